// SPDX-License-Identifier: GPL-3.0-or-later
// Custom controls (src/controls): the appearance colours, switch, slider, icon button and its
// icons, text canvas, mode timer and clock. Uses platform only (the desktop's accent colour).
#pragma once

#include <QColor>
#include <QFocusFrame>
#include <QPointer>

// The ring that shows which control has the keyboard focus. The program's own controls fill
// their whole area with their drawing, so the ring is a sibling laid just around the control,
// above it, that lets the pointer through. It shows when the focus came from the keyboard (Tab,
// a shortcut; the program or the window's activation once the keys have moved the focus in the
// window) or when a key is pressed on a control the pointer focused, and hides with the focus or
// the control. Two lines keep it visible on the panel's dark frame and on a
// light desktop behind the translucent window alike: the accent colour outside, white inside.
//
// It is a focus frame as Qt knows it, so that screen readers never meet it: the ring is a
// drawing of the focus the control already reports, and a widget of its own would show up in
// the accessible tree as an empty, nameless node beside every control.
class TivFocusMark : public QFocusFrame {
    Q_OBJECT
public:
    // The ring's distance outside the control, its two lines' widths, and its corner radius when
    // the holder gives none (a rounded rectangle as high as the control is a pill).
    static constexpr int Margin = 3;
    static constexpr qreal OuterWidth = 2.0;
    static constexpr qreal InnerWidth = 1.0;
    static constexpr QColor InnerColor = QColor(255, 255, 255);

    // Follows `target` from now on; the mark belongs to the target's parent and follows it to a
    // new one (no parent: no mark; call again once it has one). `radius` < 0: half the ring's
    // height. Calling it again for the same control returns the mark it has.
    // `margin`: how far outside the control the ring lies; 0 lays it over the control's own edge
    // (where the parent would cut off a ring outside, as at the edge of a container).
    static TivFocusMark *attach(QWidget *target, qreal radius = -1, int margin = Margin);
    // The mark attached to a control, if any.
    static TivFocusMark *of(const QWidget *target);

    // The accent colour of the outer line in the current appearance.
    static QColor OuterColor();

    QWidget *target() const { return mTarget; }
    int margin() const { return mMargin; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TivFocusMark(QWidget *target, qreal radius, int margin);
    ~TivFocusMark() override;
    // Lets the control go: no more following, and the control forgets its mark.
    void detach();
    void follow();
    void showMark(bool on);

    QPointer<QWidget> mTarget;
    qreal mRadius;
    int mMargin;
};
