// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

// Moving a frameless window from the keyboard, as window managers move framed ones (their
// Alt+F7): once started, the arrows move the window 10 pixels a press and Shift with the arrows
// one pixel, always keeping it whole on a screen; Enter ends the move where the window is,
// Escape puts it back where the move began. A click, the window losing the focus or any other
// key ends it where it is (the key then does what it does).
//
// While it runs every key meant for the window comes here first, whichever of its controls has
// the focus: the arrows move the window instead of the slider or the list under the focus.
class TivKeyboardMove : public QObject {
    Q_OBJECT
public:
    // `place` moves the window, as a drag of the window does.
    TivKeyboardMove(QWidget *window, std::function<void(QPoint)> place);
    ~TivKeyboardMove() override;

    static constexpr int Step = 10;
    static constexpr int FineStep = 1;

    void start();
    // Ends the move where the window is (nothing when none runs).
    void finish();
    // Ends the move with the window back where it began.
    void cancel();
    bool running() const { return mRunning; }

    // Where one arrow key (with its modifiers) takes a window at `place` of `size`: 10 pixels,
    // one with Shift, never off the `area` it is kept on (the screen's available area). The
    // place itself for any other key.
    static QPoint Moved(QPoint place, QSize size, QRect area, int key,
                        Qt::KeyboardModifiers modifiers);
    // The nearest place for a window of `size` wholly inside `area` (its top left corner in the
    // area where the window is larger than it).
    static QPoint KeptInside(QPoint place, QSize size, QRect area);

signals:
    void runningChanged(bool running);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stop();
    // The available area of the screen the window would be on after a step to `place`: the
    // screen under its centre there, else the one it is on now.
    QRect areaFor(QPoint place) const;

    QWidget *mWindow;
    std::function<void(QPoint)> mPlace;
    bool mRunning = false;
    QPoint mStart;
};
