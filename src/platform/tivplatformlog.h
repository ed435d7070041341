// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// The platform layer's logging categories, all of the program's "tiv.*" family. Each says when
// the layer falls back to something less able than it wanted; none ever carries the clipboard's
// content (sizes and types only). Warnings and the status lines the README names show by
// default; the details need QT_LOGGING_RULES (for example "tiv.*.debug=true").
Q_DECLARE_LOGGING_CATEGORY(tivClipboard) // "tiv.clipboard": which reader, and its fallbacks
Q_DECLARE_LOGGING_CATEGORY(tivX11)       // "tiv.x11": the X server's extensions, connections
Q_DECLARE_LOGGING_CATEGORY(tivPortal)    // "tiv.portal": the desktop portal's appearance
Q_DECLARE_LOGGING_CATEGORY(tivShortcuts) // "tiv.shortcuts": the portal's global shortcuts
Q_DECLARE_LOGGING_CATEGORY(tivWayland)   // "tiv.wayland": the compositor's data-control
Q_DECLARE_LOGGING_CATEGORY(tivSignals)   // "tiv.signals": quitting on the system's signals
