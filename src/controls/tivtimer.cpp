// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivtimer.h"

#include <algorithm>

TivTimer::TivTimer(TivTimerMode mode, int period, QObject *parent) : QObject(parent) {
    mTimer.setTimerType(Qt::PreciseTimer);
    connect(&mTimer, &QTimer::timeout, this, &TivTimer::fire);
    setPeriod(period);
    setMode(mode);
}

void TivTimer::setMode(TivTimerMode mode) {
    mMode = mode;
    if (mMode == TivTimerMode::Off) {
        mTimer.stop();
        return;
    }
    mTimer.setSingleShot(mMode == TivTimerMode::Once);
    if (!mTimer.isActive())
        mTimer.start();
}

void TivTimer::setPeriod(int ms) {
    mPeriod = std::max(0, ms);
    mTimer.setInterval(mPeriod);
}

void TivTimer::Reset() {
    if (mMode == TivTimerMode::Off) {
        mMode = TivTimerMode::Once;
        mTimer.setSingleShot(true);
    }
    mTimer.start();
}

void TivTimer::fire() {
    // A single-shot timer is off again by the time its handler runs.
    if (mMode == TivTimerMode::Once)
        mMode = TivTimerMode::Off;
    emit Action();
}
