// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tivwaylandprotocol.h"

#include <QByteArray>

#include <memory>
#include <vector>

class TivWaylandOffer;
struct wl_display;
struct wl_registry;

// A connection of its own to the compositor, for the clipboard: the seat, the data-control
// manager (the standard protocol where the compositor has it, the wlroots one otherwise) and its
// device, which tells each new selection. Used by one thread only; never blocks except in
// open()'s two round trips.
class TivWaylandConnection : public TivDataControlDeviceEvents {
public:
    // What the device tells, for the clipboard that owns the connection.
    class Events {
    public:
        virtual ~Events() = default;
        // The clipboard now holds `offer` (nothing when null), which is the caller's now.
        virtual void selectionChanged(std::unique_ptr<TivWaylandOffer> offer) = 0;
        // The seat is gone, and with it the clipboard.
        virtual void seatGone() = 0;
    };

    explicit TivWaylandConnection(Events &events);
    ~TivWaylandConnection() override;
    TivWaylandConnection(const TivWaylandConnection &) = delete;
    TivWaylandConnection &operator=(const TivWaylandConnection &) = delete;

    // Connects to the compositor of `socketName` (WAYLAND_DISPLAY when empty); the descriptor,
    // or -1.
    int connectDisplay(const QByteArray &socketName);
    // Binds the seat and a data-control manager, and asks for the device; the compositor
    // answers with the current selection. False when it offers either not.
    bool bind();
    // Ends the connection; what the caller made on it (offers, sources) must be gone first.
    void close();

    const TivDataControlProtocol *protocol() const { return mProtocol; }
    wl_proxy *manager() const { return mManager; }
    wl_display *display() const { return mDisplay; }
    // Makes `source` (one of manager()'s) the clipboard's.
    void setSelection(wl_proxy *source);

    void dataOffer(wl_proxy *offer) override;
    void selection(wl_proxy *offer) override;
    void primarySelection(wl_proxy *offer) override;
    void finished() override;

private:
    struct Global {
        uint32_t name = 0;
        uint32_t version = 0;
    };
    static void onGlobal(void *data, wl_registry *, uint32_t name, const char *interface,
                         uint32_t version);
    static void onGlobalRemove(void *, wl_registry *, uint32_t) {}
    std::unique_ptr<TivWaylandOffer> takeAnnounced(wl_proxy *offer);

    Events &mEvents;
    wl_display *mDisplay = nullptr;
    wl_registry *mRegistry = nullptr;
    Global mSeatGlobal, mExtGlobal, mWlrGlobal;
    wl_seat *mSeat = nullptr;
    const TivDataControlProtocol *mProtocol = nullptr;
    wl_proxy *mManager = nullptr;
    wl_proxy *mDevice = nullptr;
    // Offers not yet named by a selection event.
    std::vector<std::unique_ptr<TivWaylandOffer>> mAnnounced;
};
