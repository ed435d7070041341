// SPDX-License-Identifier: GPL-3.0-or-later
// Platform layer (src/platform): all that differs between desktops, one interface with its
// backends (dummy/, x11/, wayland/, unix/). Uses Qt and the system's libraries only.
#pragma once

#include <QLoggingCategory>
#include <QString>

// The platform layer's logging categories, of the program's "tiv.*" family. They say when the
// layer falls back to something less able than it wanted; none ever carries the clipboard's
// content (kinds and sizes only). Nothing shows unless turned on (QT_LOGGING_RULES="tiv.*=true"),
// except the lines tiv.wayland and tiv.shortcuts have always written: which way the clipboard
// and the shortcuts of a Wayland session go, and why not.
Q_DECLARE_LOGGING_CATEGORY(tivClipboard) // "tiv.clipboard": the reader chosen, reads, writes
Q_DECLARE_LOGGING_CATEGORY(tivX11)       // "tiv.x11": the X server's extensions, connections
Q_DECLARE_LOGGING_CATEGORY(tivPortal)    // "tiv.portal": the desktop portal's appearance
Q_DECLARE_LOGGING_CATEGORY(tivSignals)   // "tiv.signals": quitting on the system's signals
Q_DECLARE_LOGGING_CATEGORY(tivInstance)  // "tiv.instance": the single-instance socket
Q_DECLARE_LOGGING_CATEGORY(tivShortcuts) // "tiv.shortcuts": the portal's global shortcuts
Q_DECLARE_LOGGING_CATEGORY(tivWayland)   // "tiv.wayland": the compositor's data-control

// The line a Wayland session without data-control logs: what the XWayland clipboard sees on this
// desktop (XDG_CURRENT_DESKTOP, e.g. "GNOME" or "ubuntu:GNOME").
QString tivXWaylandNote(const QString &desktop);
