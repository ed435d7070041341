// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

// Who holds the X11 clipboard, as far as it matters on a Wayland desktop. There the window
// manager of XWayland is the compositor itself, and it hands every Wayland program's copy to X11
// programs by taking the X11 clipboard with a window of its own: a clipboard held by a window of
// the window manager's connection is a Wayland copy, not an X11 program's.
class TivX11ClipboardOwner {
public:
    // Over a connection of its own to the display named (Qt's when empty).
    explicit TivX11ClipboardOwner(const QByteArray &displayName = QByteArray());
    ~TivX11ClipboardOwner();
    TivX11ClipboardOwner(const TivX11ClipboardOwner &) = delete;
    TivX11ClipboardOwner &operator=(const TivX11ClipboardOwner &) = delete;

    bool isValid() const { return mC != nullptr; }
    // Whether the clipboard's owner now is a window of the same X connection as the window
    // manager's (the owner of WM_S0: XWayland has one screen). False when there is no owner, no
    // window manager, or no connection. One round trip to the X server, no other program asked.
    bool heldByWindowManager();

private:
    xcb_connection_t *mC = nullptr;
    xcb_atom_t mClipboard = XCB_NONE;
    xcb_atom_t mWindowManager = XCB_NONE;
    uint32_t mClientMask = 0;
};
