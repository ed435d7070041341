// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small pieces shared by the X11 backend's own connections (the event listener and the
// clipboard reader), which talk to the same X server as Qt but over connections of their own.

#include <QByteArray>

#include <cstdlib>
#include <memory>

struct TivX11Freer {
    void operator()(void *p) const { std::free(p); }
};
// An xcb reply, freed when it goes out of scope.
template <typename T> using TivX11Reply = std::unique_ptr<T, TivX11Freer>;

// The name of the display Qt's own connection is on (empty when Qt does not run on xcb), so
// that our connections reach the same X server.
QByteArray tivQtDisplayName();
