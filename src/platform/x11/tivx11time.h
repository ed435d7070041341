// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Qt stamps its clipboard ownership requests with the X time of the last event it handled. When
// another program has just copied, that may be the very time of its copy; the X server then
// gives us the clipboard, but the other program ignores the notice (it dates from when it
// already owned the clipboard) and goes on thinking it owns it. Moving Qt's time on first makes
// every previous owner hear that it lost the clipboard.
namespace TivX11Time {

// Changes a property on one of Qt's own windows and lets Qt handle the notice, which carries
// the X server's present time, until that time is later than `after` (a time of the X server).
// Events other than that notice wait (no user input, no timers). Gives up after `timeoutMs`;
// returns whether Qt's time is now later than `after`.
bool advanceQtTime(uint32_t after, int timeoutMs = 250);

// Whether X time `a` comes after `b` (X times wrap around every 49.7 days).
inline bool later(uint32_t a, uint32_t b) {
    return int32_t(a - b) > 0;
}

} // namespace TivX11Time
