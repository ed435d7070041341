// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <functional>

// A microsecond clock. Controls that animate take one so tests can step time by hand.
using TivClock = std::function<qint64()>;

// The real clock: microseconds since an arbitrary start, monotonic.
TivClock tivSystemClock();
