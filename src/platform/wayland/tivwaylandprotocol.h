// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

struct wl_interface;
struct wl_proxy;
struct wl_seat;

// What the compositor tells about the clipboard, to whoever listens to a data-control object.
class TivDataControlDeviceEvents {
public:
    virtual ~TivDataControlDeviceEvents() = default;
    // A new offer; its mime types follow, then a selection event names it (or it is dropped).
    virtual void dataOffer(wl_proxy *offer) = 0;
    // The clipboard now holds `offer` (nothing when null).
    virtual void selection(wl_proxy *offer) = 0;
    virtual void primarySelection(wl_proxy *offer) = 0;
    // The seat is gone, and with it the clipboard.
    virtual void finished() = 0;
};
class TivDataControlOfferEvents {
public:
    virtual ~TivDataControlOfferEvents() = default;
    virtual void offerType(const char *mimeType) = 0;
};
class TivDataControlSourceEvents {
public:
    virtual ~TivDataControlSourceEvents() = default;
    // A program pastes: write the data of `mimeType` to `fd`, then close it.
    virtual void send(const char *mimeType, int fd) = 0;
    // Another program (or a newer source of ours) took the clipboard.
    virtual void cancelled() = 0;
};

// The two data-control protocols (ext_data_control_manager_v1, the standard one, and
// zwlr_data_control_manager_v1 of wlroots compositors and KWin) have the same messages in the
// same order; the code speaks to either through this table of their generated functions.
struct TivDataControlProtocol {
    const char *name;
    const wl_interface *managerInterface;
    uint32_t version;
    wl_proxy *(*getDevice)(wl_proxy *manager, wl_seat *seat);
    wl_proxy *(*createSource)(wl_proxy *manager);
    void (*destroyManager)(wl_proxy *manager);
    void (*setSelection)(wl_proxy *device, wl_proxy *source);
    void (*destroyDevice)(wl_proxy *device);
    void (*offer)(wl_proxy *source, const char *mimeType);
    void (*destroySource)(wl_proxy *source);
    void (*receive)(wl_proxy *offer, const char *mimeType, int fd);
    void (*destroyOffer)(wl_proxy *offer);
    void (*listenDevice)(wl_proxy *device, TivDataControlDeviceEvents *events);
    void (*listenSource)(wl_proxy *source, TivDataControlSourceEvents *events);
    void (*listenOffer)(wl_proxy *offer, TivDataControlOfferEvents *events);

    // The standard protocol, and version 1 of the wlroots one (the primary selection, which
    // version 2 adds, is of no use here).
    static const TivDataControlProtocol ext;
    static const TivDataControlProtocol wlr;
};
