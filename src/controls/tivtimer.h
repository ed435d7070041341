// SPDX-License-Identifier: GPL-3.0-or-later
// Custom controls (src/controls): the appearance colours, switch, slider, icon button and its
// icons, text canvas, mode timer and clock. Uses platform only (the desktop's accent colour).
#pragma once

#include <QObject>
#include <QTimer>

// What a timer does when its period has elapsed. The numbers are the modes the window's timers
// have always been described with (0 off, 1 once, 2 repeating); nothing stores them.
enum class TivTimerMode : int { Off = 0, Once = 1, Repeating = 2 };

// The program's one timer type; the period is in ms. Reset restarts the countdown and fires once
// a full period later, also when the timer is off (it then fires once). A handler stops its own
// timer by switching it off.
class TivTimer : public QObject {
    Q_OBJECT
public:
    explicit TivTimer(TivTimerMode mode = TivTimerMode::Off, int period = 1000,
                      QObject *parent = nullptr);

    TivTimerMode Mode() const { return mMode; }
    // Switching on a timer that already runs keeps its countdown; switching it off cancels it.
    void setMode(TivTimerMode mode);
    int Period() const { return mPeriod; }
    // A new period restarts a running countdown.
    void setPeriod(int ms);
    void Reset();

signals:
    void Action();

private:
    void fire();

    TivTimerMode mMode = TivTimerMode::Off;
    int mPeriod = 1000;
    QTimer mTimer;
};
