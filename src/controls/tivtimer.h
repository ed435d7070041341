// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

// The program's one timer type. Mode 0 is off, 1 fires once, 2 repeats; the period is in ms.
// Reset restarts the countdown and fires once a full period later, also when the mode is off
// (it then switches the timer to mode 1). A handler stops its own timer by setting mode 0.
class TivTimer : public QObject {
    Q_OBJECT
public:
    explicit TivTimer(int mode = 0, int period = 1000, QObject *parent = nullptr);

    int Mode() const { return mMode; }
    // Switching on a timer that already runs keeps its countdown; switching it off cancels it.
    void setMode(int mode);
    int Period() const { return mPeriod; }
    // A new period restarts a running countdown.
    void setPeriod(int ms);
    void Reset();

signals:
    void Action();

private:
    void fire();

    int mMode = 0;
    int mPeriod = 1000;
    QTimer mTimer;
};
