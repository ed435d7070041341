// SPDX-License-Identifier: GPL-3.0-or-later
// Platform layer (src/platform): all that differs between desktops, one interface with its
// backends (dummy/, x11/, wayland/, unix/). Uses Qt and the system's libraries only.
#pragma once

#include "platform/tivclipboardreader.h"

#include <memory>

namespace TivClipboardFactory {

// The clipboard for the running platform: the compositor's data-control in a Wayland session
// that offers it, the program's own X11 selection reader on xcb (which can give up on an owner
// that does not answer), Qt's clipboard everywhere else.
std::unique_ptr<TivClipboardReader> create();

} // namespace TivClipboardFactory
