// SPDX-License-Identifier: GPL-3.0-or-later
// Platform layer (src/platform): all that differs between desktops, one interface with its
// backends (dummy/, x11/, wayland/, unix/). Uses Qt and the system's libraries only.
#pragma once

#include <QDBusConnection>
#include <QString>

// The session bus, without waiting for it. A desktop service that hangs the bus (it accepts
// connections but never answers) would otherwise hold every caller of
// QDBusConnection::sessionBus() — ours, and Qt's own tray, menus and accessibility — for as long
// as the bus stays stuck, since Qt connects on one thread and makes every caller wait for it.
//
// So the program asks the bus once, at start-up and before anything else connects to it,
// whether it answers, with a bound of its own; a bus that does not answer in time is given up
// for the whole run (Qt's users then find no bus at once, as on a system without one). The
// unix/ implementation speaks the first line of the bus protocol itself.
namespace TivSessionBus {

// The longest start-up waits for the bus to answer.
constexpr int StartBoundMs = 700;

enum class State {
    Unknown, // not checked yet
    Answers, // the bus answered (or its kind of address cannot be checked without connecting)
    Absent,  // no session bus to be found: nothing to wait for
    GivenUp, // the bus did not answer within the bound: not used in this run
};

// Checks the session bus within `boundMs` and, when it does not answer, keeps every later
// connection attempt in this process from reaching it. Called once, early; later calls return
// the first answer.
State CheckAtStart(int boundMs = StartBoundMs);
State state();

// The session bus for the program's own D-Bus users: Qt's shared connection when the bus
// answered at start-up, an unconnected one when it was given up.
QDBusConnection connection();

// Whether one address of the bus's kind ("unix:path=...", "unix:abstract=...") answers the
// first line of the protocol within `boundMs`. Exposed for tests.
State probeAddress(const QString &addresses, int boundMs);

} // namespace TivSessionBus
