// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small pieces shared by the X11 backend's own connections (the event listener and the
// clipboard reader), which talk to the same X server as Qt but over connections of their own.

#include <QByteArray>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

struct TivX11Freer {
    void operator()(void *p) const { std::free(p); }
};
// An xcb reply, freed when it goes out of scope.
template <typename T> using TivX11Reply = std::unique_ptr<T, TivX11Freer>;

// The name of the display Qt's own connection is on (empty when Qt does not run on xcb), so
// that our connections reach the same X server.
QByteArray tivQtDisplayName();

// A connection of our own to the display named (Qt's display when the name is empty) and the
// root window of the screen it opened on. When the server cannot be reached or names no such
// screen, `c` is null and nothing is left open; `displayName` says which display was tried.
struct TivX11Link {
    xcb_connection_t *c = nullptr;
    xcb_window_t root = XCB_NONE;
    QByteArray displayName;
};
TivX11Link tivX11Connect(const QByteArray &displayName);

// The ids Qt's own X connection gives its windows: a window in this range belongs to this
// process (for instance the owner of a clipboard the program wrote). Empty when Qt does not run
// on xcb.
struct TivQtWindowIds {
    bool known = false;
    uint32_t base = 0;
    uint32_t mask = 0;
    bool contains(xcb_window_t window) const { return known && (window & ~mask) == base; }
};
TivQtWindowIds tivQtWindowIds();
