// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Keeps the desktop from slowing the program's timers down while it sits in the background,
// by holding a process activity open with the system. Linux has no such throttling, so there
// the activity only records its options; the state and the option arithmetic stay the same.
class TivActivityGuard {
public:
    TivActivityGuard() = default;
    ~TivActivityGuard();
    TivActivityGuard(const TivActivityGuard &) = delete;
    TivActivityGuard &operator=(const TivActivityGuard &) = delete;

    void start();
    void stop();
    bool active() const { return token != 0; }

    // The activity options start() passes, from the option flags below.
    quint64 Options() const;

    QString Reason;
    bool isBackgroundTask = false;
    bool allowIdleSystemSleep = true;
    bool displaySleepDisabled = false;
    bool suddenTerminationDisabled = false;
    bool automaticTerminationDisabled = false;
    bool latencyCritical = false;

private:
    quintptr cProcessInfo = 0;
    quintptr token = 0;
};
