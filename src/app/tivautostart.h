// SPDX-License-Identifier: GPL-3.0-or-later
// Application shell (src/app): start-up and the application object, the activity guard, the
// bundle version, command line, menu and tray. Uses platform, config, controls, strings, texts.
#pragma once

#include <QString>

// Starting the program at login: the user's own autostart entry, as the desktops read it
// (the XDG autostart folder, $XDG_CONFIG_HOME/autostart or ~/.config/autostart).
namespace TivAutostart {

// The entry this program writes: <folder>/com.morvanesoftware.purlex.desktop.
QString EntryPath();
// Older releases told users to copy the installed login entry here by hand: it counts as on,
// and turning the choice off removes it too.
QString HandMadeEntryPath();

// Whether the program starts at login: one of the two entries is there and not switched off
// (Hidden=true, or X-GNOME-Autostart-enabled=false, as desktops honour them).
bool IsEnabled();

// Writes the entry to start `program` (an absolute path) at login, or removes both entries.
// False, with a reason in `problem`, when that could not be done.
bool SetEnabled(bool enabled, const QString &program, QString *problem = nullptr);

// The entry's text for `program`.
QString EntryText(const QString &program);

// `program` as the Exec key's command line holds it: quoted by the desktop-entry rules when it
// holds a reserved character, so the desktop runs exactly this file with no argument and no
// shell reading its name. Empty when the path cannot be written safely (not absolute, or it
// holds a control character).
QString ExecCommand(const QString &program);

} // namespace TivAutostart
