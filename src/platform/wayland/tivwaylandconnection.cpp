// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivwaylandconnection.h"

#include "platform/tivplatformlog.h"
#include "tivwaylandoffer.h"

#include <wayland-client.h>

#include <algorithm>

TivWaylandConnection::TivWaylandConnection(Events &events) : mEvents(events) {}

TivWaylandConnection::~TivWaylandConnection() {
    close();
}

int TivWaylandConnection::connectDisplay(const QByteArray &socketName) {
    mDisplay = wl_display_connect(socketName.isEmpty() ? nullptr : socketName.constData());
    if (!mDisplay) {
        qCDebug(tivWayland) << "Cannot connect to the compositor" << socketName;
        return -1;
    }
    return wl_display_get_fd(mDisplay);
}

bool TivWaylandConnection::bind() {
    static const wl_registry_listener registryListener = {&TivWaylandConnection::onGlobal,
                                                          &TivWaylandConnection::onGlobalRemove};
    mRegistry = wl_display_get_registry(mDisplay);
    wl_registry_add_listener(mRegistry, &registryListener, this);
    if (wl_display_roundtrip(mDisplay) < 0)
        return false;

    Global global;
    if (mExtGlobal.name) {
        mProtocol = &TivDataControlProtocol::ext;
        global = mExtGlobal;
    } else if (mWlrGlobal.name) {
        mProtocol = &TivDataControlProtocol::wlr;
        global = mWlrGlobal;
    } else {
        qCDebug(tivWayland, "The compositor offers no data-control manager");
        return false;
    }
    if (!mSeatGlobal.name) {
        qCDebug(tivWayland, "The compositor offers no seat");
        return false;
    }
    mSeat = static_cast<wl_seat *>(
        wl_registry_bind(mRegistry, mSeatGlobal.name, &wl_seat_interface, 1));
    mManager = static_cast<wl_proxy *>(
        wl_registry_bind(mRegistry, global.name, mProtocol->managerInterface,
                         std::min(global.version, mProtocol->version)));
    mDevice = mProtocol->getDevice(mManager, mSeat);
    mProtocol->listenDevice(mDevice, this);
    // The compositor answers with the current selection.
    return wl_display_roundtrip(mDisplay) >= 0;
}

void TivWaylandConnection::close() {
    mAnnounced.clear();
    if (mProtocol) {
        if (mDevice)
            mProtocol->destroyDevice(mDevice);
        if (mManager)
            mProtocol->destroyManager(mManager);
    }
    mDevice = nullptr;
    mManager = nullptr;
    if (mSeat)
        wl_seat_destroy(mSeat);
    mSeat = nullptr;
    if (mRegistry)
        wl_registry_destroy(mRegistry);
    mRegistry = nullptr;
    if (mDisplay) {
        wl_display_flush(mDisplay);
        wl_display_disconnect(mDisplay);
    }
    mDisplay = nullptr;
}

void TivWaylandConnection::setSelection(wl_proxy *source) {
    mProtocol->setSelection(mDevice, source);
}

void TivWaylandConnection::onGlobal(void *data, wl_registry *, uint32_t name, const char *interface,
                                    uint32_t version) {
    auto *self = static_cast<TivWaylandConnection *>(data);
    const QByteArray which(interface);
    if (which == wl_seat_interface.name && self->mSeatGlobal.name == 0)
        self->mSeatGlobal = {name, version};
    else if (which == TivDataControlProtocol::ext.name)
        self->mExtGlobal = {name, version};
    else if (which == TivDataControlProtocol::wlr.name)
        self->mWlrGlobal = {name, version};
}

void TivWaylandConnection::dataOffer(wl_proxy *offer) {
    mAnnounced.push_back(std::make_unique<TivWaylandOffer>(*mProtocol, offer));
}

std::unique_ptr<TivWaylandOffer> TivWaylandConnection::takeAnnounced(wl_proxy *offer) {
    const auto found = std::find_if(mAnnounced.begin(), mAnnounced.end(),
                                    [offer](const auto &o) { return o->proxy() == offer; });
    if (found == mAnnounced.end())
        return nullptr;
    std::unique_ptr<TivWaylandOffer> taken = std::move(*found);
    mAnnounced.erase(found);
    return taken;
}

void TivWaylandConnection::selection(wl_proxy *offer) {
    mEvents.selectionChanged(offer ? takeAnnounced(offer) : nullptr);
}

void TivWaylandConnection::primarySelection(wl_proxy *offer) {
    if (offer)
        takeAnnounced(offer).reset();
}

void TivWaylandConnection::finished() {
    mEvents.seatGone();
}
