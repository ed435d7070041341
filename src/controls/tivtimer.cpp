// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivtimer.h"

#include <algorithm>

TivTimer::TivTimer(int mode, int period, QObject *parent) : QObject(parent) {
    mTimer.setTimerType(Qt::PreciseTimer);
    connect(&mTimer, &QTimer::timeout, this, &TivTimer::fire);
    setPeriod(period);
    setMode(mode);
}

void TivTimer::setMode(int mode) {
    mMode = std::clamp(mode, 0, 2);
    if (mMode == 0) {
        mTimer.stop();
        return;
    }
    mTimer.setSingleShot(mMode == 1);
    if (!mTimer.isActive())
        mTimer.start();
}

void TivTimer::setPeriod(int ms) {
    mPeriod = std::max(0, ms);
    mTimer.setInterval(mPeriod);
}

void TivTimer::Reset() {
    if (mMode == 0) {
        mMode = 1;
        mTimer.setSingleShot(true);
    }
    mTimer.start();
}

void TivTimer::fire() {
    // A single-shot timer is off again by the time its handler runs.
    if (mMode == 1)
        mMode = 0;
    emit Action();
}
