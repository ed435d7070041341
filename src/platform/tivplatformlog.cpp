// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivplatformlog.h"

// QtFatalMsg as the lowest level shown: no level these categories log at shows by default.
Q_LOGGING_CATEGORY(tivClipboard, "tiv.clipboard", QtFatalMsg)
Q_LOGGING_CATEGORY(tivX11, "tiv.x11", QtFatalMsg)
Q_LOGGING_CATEGORY(tivPortal, "tiv.portal", QtFatalMsg)
Q_LOGGING_CATEGORY(tivSignals, "tiv.signals", QtFatalMsg)
Q_LOGGING_CATEGORY(tivInstance, "tiv.instance", QtFatalMsg)
// Their information and warnings show, as they always have (README: Wayland); details do not.
Q_LOGGING_CATEGORY(tivShortcuts, "tiv.shortcuts", QtInfoMsg)
Q_LOGGING_CATEGORY(tivWayland, "tiv.wayland", QtInfoMsg)

QString tivXWaylandNote(const QString &desktop) {
    // What reaches XWayland is the compositor's choice. Mutter hands every copy both ways at
    // once, whichever window has the focus; others (KWin, wlroots) only while an X11 window has
    // it, but those offer data-control and do not come here.
    const bool gnome = desktop.split(u':').contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
    if (gnome)
        return QStringLiteral("No data-control clipboard from the compositor: using the XWayland "
                              "clipboard, to which GNOME hands every copy made in Wayland programs "
                              "at once, whichever window has the focus");
    return QStringLiteral("No data-control clipboard from the compositor (not offered, or not "
                          "reachable): using the XWayland clipboard, which sees a copy made in a "
                          "Wayland program only when the compositor hands it to X11 programs "
                          "(many do so only while an X11 window has the focus)");
}
