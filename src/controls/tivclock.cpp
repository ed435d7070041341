// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivclock.h"

#include <QElapsedTimer>

TivClock tivSystemClock() {
    return [] {
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return timer.nsecsElapsed() / 1000;
    };
}
