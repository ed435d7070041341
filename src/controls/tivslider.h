// SPDX-License-Identifier: GPL-3.0-or-later
// Custom controls (src/controls): the appearance colours, switch, slider, icon button and its
// icons, text canvas, mode timer and clock. Uses platform only (the desktop's accent colour).
#pragma once

#include <QColor>
#include <QWidget>

// A horizontal slider drawn by the program: a thin rounded track, the part left of the knob in
// an active colour, and a round knob with a soft shadow. It maps Minimum..Maximum onto a knob
// position of 0 to 100 percent and follows clicks, drags and horizontal scrolling, and the keys
// while it has the focus: the arrows step to the next value, Page Up and Page Down move the knob
// by a tenth of the travel, Home and End to the ends. Keys, like the mouse, move the knob and
// report the value the new position gives. Screen readers see a slider named by its label (the
// QLabel whose buddy it is) with its value, described by the value as the holder shows it.
// BackgroundColor and ActiveColor hand out a colour by reference (it holds the default on
// entry), so connect them with Qt::DirectConnection.
class TivSlider : public QWidget {
    Q_OBJECT
public:
    explicit TivSlider(QWidget *parent = nullptr);

    int Value() const { return mValue; }
    // Stores the value as given (not clamped), moves the knob to it and raises ValueChanged,
    // also when the value is the same as before. With an empty range the knob goes to the left
    // end.
    void setValue(int v);
    int Minimum() const { return mMinimum; }
    // A new end of the range moves the knob only at the next write of Value or the next mouse
    // or scroll action.
    void setMinimum(int v);
    int Maximum() const { return mMaximum; }
    void setMaximum(int v);

    // Moves the knob, as a mouse would, to the nearest position that gives another value:
    // direction > 0 to the next greater value, < 0 to the next smaller one. False at the end.
    bool stepValue(int direction);
    // Moves the knob by `percent` of the travel, stopping at 0 and 100. False when it stays.
    bool stepCursor(int percent);
    // Moves the knob to the first position that gives the value nearest to v (screen readers
    // setting a value). False when the value stays.
    bool moveToValue(int v);
    // The share of the travel Page Up and Page Down move the knob by.
    static constexpr int PageStep = 10;

    // The value as the holder shows it ("1,25 sec"), for screen readers; empty: the number.
    QString valueText() const { return mValueText; }
    void setValueText(const QString &text);

    // Knob position in percent of the travel, 0 to 100 (outside for a Value outside the range).
    int cursorValue() const { return CursorValue; }
    // The mouse button is down on the control.
    bool mousePressed() const { return MousePressed; }

    QSize sizeHint() const override { return QSize(120, 16); }

signals:
    void ValueChanged(int value);
    void BackgroundColor(QColor &c);
    void ActiveColor(QColor &c);
    // The control has its geometry and is about to show for the first time.
    void Open();
    void MouseEnter();
    void MouseExit();

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void takeGeometry();
    void computeFactor();
    // Moves the knob to percent p and reports the resulting value if a mouse or scroll action
    // has not reported it already.
    void takeCursor(int p);
    // Follows the pointer at x; returns whether the knob moved.
    bool followPointer(double x);
    // Puts the knob at percent p; false when it is there already.
    bool moveCursorTo(int p);
    // The value the knob at percent p gives.
    int valueAt(int p) const;
    // Tells screen readers that the value changed.
    void announceValue();

    int mValue = 50;
    int mMinimum = 0;
    int mMaximum = 100;
    // Value units per percent of travel; 0 until the range is first set.
    double mFactor = 0;
    // Knob position in percent of the travel.
    int CursorValue = 50;
    // The value last reported to the holder; mouse and scroll actions report only a new one.
    int oValue = 0;
    bool MousePressed = false;
    int mHeight = 0;
    int mMiddle = 0;
    int mWidth = 0;
    bool mOpened = false;
    // Horizontal wheel movement below one notch, kept for the next event.
    qint64 mWheelRest = 0;
    QString mValueText;
};
