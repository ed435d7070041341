// SPDX-License-Identifier: GPL-3.0-or-later
// Custom controls (src/controls): the appearance colours, switch, slider, icon button and its
// icons, text canvas, mode timer and clock. Uses platform only (the desktop's accent colour).
#pragma once

#include "controls/tivclock.h"

#include <QColor>
#include <QWidget>

class TivTimer;

// An on/off switch drawn by the program: a pill-shaped track and a round white knob that slides
// from one end to the other whenever the value changes. A click, the space bar while it has the
// focus, or a screen reader's toggle action toggles it and raises Action. Screen readers see it as
// a check box named by its label (the QLabel whose buddy it is) or its accessible name.
// The holder picks the track colour on every paint through ActiveColor, which must be connected
// with Qt::DirectConnection since it hands out the colour by reference.
class TivSwitch : public QWidget {
    Q_OBJECT
public:
    explicit TivSwitch(QWidget *parent = nullptr);

    bool Value() const { return mValue; }
    // A new value starts the knob's travel; the current value changes nothing. Never raises
    // Action.
    void setValue(bool value);

    // What a click does: the opposite value, the knob's travel, and Action.
    void toggle();

    // Milliseconds for one full travel of the knob.
    int Speed() const { return mSpeed; }
    void setSpeed(int ms) { mSpeed = ms; }

    // Kept for the holder; the drawing takes its colour from ActiveColor only.
    QColor onColor() const { return monColor; }
    void setOnColor(const QColor &c);
    QColor offColor() const { return moffColor; }
    void setOffColor(const QColor &c);

    // The clock the animation reads, in microseconds (tests pass a hand-stepped one).
    void setClock(TivClock clock);

    // One step of the knob animation: the action of TimerAnim.
    void AnimationStep();

    // The animation timer: repeating, 20 ms, running while the knob travels.
    TivTimer *TimerAnim() const { return mTimerAnim; }
    // Left edge of the knob: 0 at the off end, width - height at the on end.
    int knobPosition() const { return mPos; }

    QSize sizeHint() const override { return QSize(46, 24); }

signals:
    void Action();
    // c is opaque black on entry; the holder sets it to the track colour.
    void ActiveColor(QColor &c);
    void MouseEnter();
    void MouseExit();

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    // Takes the knob's travel from the control's size.
    void takeGeometry();

    bool mValue = false;
    int mSpeed = 100;
    QColor monColor{0x00, 0xD4, 0x00};
    QColor moffColor{0xD4, 0xD4, 0xD4};
    int mPos = 0;
    int mDistance = 0;
    // Time of the last change of Value in ms. Before any change it lies infinitely far back, so
    // the knob rests at the off end whatever the clock reads.
    double mStartTime;
    TivClock mClock;
    TivTimer *mTimerAnim;
};
