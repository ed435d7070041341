// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/tivcommandline.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWidget;
class TivPortalShortcuts;

// The triggers of a Wayland session, where the key combination is seen only while an X11
// window has the focus: the desktop portal's global shortcuts "Convert the clipboard" and
// "Predefined texts", and the settings page's line saying which trigger works where.
namespace TivWaylandTriggers {

// Whether the program runs in a Wayland session (its window through XWayland).
bool isWaylandSession();

// On a Wayland session: registers the shortcuts with the portal (in the background), for as
// long as `owner` lives; a press of a shortcut hands its action to `run`. Returns the
// shortcuts, whose state the settings page's line shows; does nothing and returns null
// elsewhere.
TivPortalShortcuts *install(QObject *owner, std::function<void(TivCommandLine::Action)> run);

// Puts the line saying which trigger works where under `popupKeys`, the key-combination pop-up
// of the settings page, kept current with the state of `shortcuts`. Does nothing without them
// (outside a Wayland session).
void addSettingsLine(QWidget *popupKeys, const TivPortalShortcuts *shortcuts);

// What a press of the desktop shortcut `shortcut` asks for: "convert" converts the clipboard and
// shows the result, "texts" shows the button page in front (as tiv-purlex --convert, --texts);
// nothing for an id that is not ours.
std::optional<TivCommandLine::Action> action(const QString &shortcut);

// The line under the key-combination pop-up: whether the desktop took the shortcuts.
QString settingsLine(bool portalShortcuts);

} // namespace TivWaylandTriggers
