// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tivwaylandprotocol.h"

#include <QByteArray>
#include <QList>

// One offer of another program's copy, as the compositor announces it: the mime types it is
// offered under, and the way to ask for its data. Owned by the connection; destroyed when a newer
// selection replaces it.
class TivWaylandOffer : public TivDataControlOfferEvents {
public:
    // A hostile owner could announce types without end; a handful is all anyone offers.
    static constexpr qsizetype MaxTypes = 256;

    TivWaylandOffer(const TivDataControlProtocol &protocol, wl_proxy *proxy);
    ~TivWaylandOffer() override;
    TivWaylandOffer(const TivWaylandOffer &) = delete;
    TivWaylandOffer &operator=(const TivWaylandOffer &) = delete;

    wl_proxy *proxy() const { return mProxy; }
    const QList<QByteArray> &types() const { return mTypes; }
    // Asks the owner to write the data of `type` to `fd` (the writing end of a pipe, which the
    // caller still closes on its side).
    void receive(const QByteArray &type, int fd);

    void offerType(const char *mimeType) override;

private:
    const TivDataControlProtocol &mProtocol;
    wl_proxy *mProxy;
    QList<QByteArray> mTypes;
};
