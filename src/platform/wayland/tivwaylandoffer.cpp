// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivwaylandoffer.h"

TivWaylandOffer::TivWaylandOffer(const TivDataControlProtocol &protocol, wl_proxy *proxy)
    : mProtocol(protocol), mProxy(proxy) {
    mProtocol.listenOffer(mProxy, this);
}

TivWaylandOffer::~TivWaylandOffer() {
    mProtocol.destroyOffer(mProxy);
}

void TivWaylandOffer::receive(const QByteArray &type, int fd) {
    mProtocol.receive(mProxy, type.constData(), fd);
}

void TivWaylandOffer::offerType(const char *mimeType) {
    if (mTypes.size() < MaxTypes)
        mTypes.append(QByteArray(mimeType));
}
