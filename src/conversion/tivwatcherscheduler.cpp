// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivwatcherscheduler.h"

bool TivWatcherScheduler::eventArrived() {
    if (!mEventDriven)
        return false;
    mCause = Cause::Event;
    return true;
}

bool TivWatcherScheduler::wake() {
    if (!mEventDriven || mTimerRunning)
        return false;
    mCause = Cause::Event;
    return true;
}

bool TivWatcherScheduler::timerFired() {
    mCause = Cause::Timer;
    return true;
}

TivWatcherScheduler::Timer TivWatcherScheduler::tickDone(bool atRest) {
    if (!mEventDriven)
        return Timer::Keep;
    if (atRest) {
        mTimerRunning = false;
        return Timer::Stop;
    }
    const bool restart = mCause == Cause::Event || !mTimerRunning;
    mTimerRunning = true;
    return restart ? Timer::Restart : Timer::Keep;
}
