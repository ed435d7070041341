// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP (logout, kill, Ctrl+C) into a call on the event loop, so the
// program can close its window the normal way and save its settings.
namespace TivQuitSignals {
// Installs the handlers; onSignal runs on the GUI thread once per signal received.
void Install(std::function<void()> onSignal);
} // namespace TivQuitSignals
