// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivactivityguard.h"

#include "platform/tivplatform.h"

namespace {
// The system's activity option bits.
constexpr quint64 ActivityBackground = 0xFF;
constexpr quint64 ActivityLatencyCritical = 0xFF00000000ULL;
constexpr quint64 ActivityUserInitiatedAllowingIdleSystemSleep = 0xEFFFFF;
constexpr quint64 ActivityUserInitiated = 0xFFFFFF;
constexpr quint64 ActivityAutomaticTerminationDisabled = 0x8000;
constexpr quint64 ActivityIdleDisplaySleepDisabled = 0x10000000000ULL;
constexpr quint64 ActivitySuddenTerminationDisabled = 0x4000;
} // namespace

TivActivityGuard::~TivActivityGuard() {
    if (active())
        stop();
}

quint64 TivActivityGuard::Options() const {
    quint64 options;
    if (isBackgroundTask)
        options = ActivityBackground;
    else if (latencyCritical)
        options = ActivityLatencyCritical;
    else if (allowIdleSystemSleep)
        options = ActivityUserInitiatedAllowingIdleSystemSleep;
    else
        options = ActivityUserInitiated;
    if (automaticTerminationDisabled)
        options |= ActivityAutomaticTerminationDisabled;
    if (displaySleepDisabled)
        options |= ActivityIdleDisplaySleepDisabled;
    if (suddenTerminationDisabled)
        options |= ActivitySuddenTerminationDisabled;
    return options;
}

void TivActivityGuard::start() {
    if (active())
        return;
    static quintptr nextToken = 0;
    cProcessInfo = 1;
    TivPlatform::instance().beginActivity(Options(), Reason);
    token = ++nextToken;
}

void TivActivityGuard::stop() {
    if (!active())
        return;
    TivPlatform::instance().endActivity();
    token = 0;
    cProcessInfo = 0;
}
