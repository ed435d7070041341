// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivslider.h"

#include "controls/tivcolor.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Truncates toward zero into the int range (huge values stick to its ends).
int truncated(double v) {
    if (std::isnan(v))
        return 0;
    return int(std::clamp(std::trunc(v), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}
} // namespace

TivSlider::TivSlider(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
    takeGeometry();
}

void TivSlider::computeFactor() {
    mFactor = (double(mMaximum) - double(mMinimum)) / 100.0;
}

void TivSlider::setValue(int v) {
    mValue = v;
    // With an empty range (Maximum equal to Minimum, or no range set yet) every value sits at the
    // left end rather than dividing by zero.
    CursorValue = mFactor != 0 ? truncated((double(v) - mMinimum) / mFactor) : 0;
    update();
    // The holder now knows v, so a later mouse or scroll action that lands on v has nothing new
    // to report, and one that lands on the value reported before this write does.
    oValue = v;
    emit ValueChanged(v);
}

void TivSlider::setMinimum(int v) {
    mMinimum = v;
    computeFactor();
}

void TivSlider::setMaximum(int v) {
    mMaximum = v;
    computeFactor();
}

void TivSlider::takeGeometry() {
    mHeight = height() - 1;
    mMiddle = (height() - 1) / 2;
    mWidth = width() - mHeight;
}

bool TivSlider::event(QEvent *e) {
    // Polish comes once, before the first show (or render): the control opens there.
    if (e->type() == QEvent::Polish && !mOpened) {
        mOpened = true;
        takeGeometry();
        computeFactor();
        const bool handled = QWidget::event(e);
        emit Open();
        return handled;
    }
    return QWidget::event(e);
}

void TivSlider::resizeEvent(QResizeEvent *e) {
    takeGeometry();
    QWidget::resizeEvent(e);
}

void TivSlider::takeCursor(int p) {
    CursorValue = p;
    mValue = truncated(mMinimum + CursorValue * mFactor);
    if (mValue != oValue) {
        emit ValueChanged(mValue);
        oValue = mValue;
    }
}

bool TivSlider::followPointer(double x) {
    if (mWidth <= 0)
        return false;
    const double p = (x - mMiddle) / mWidth * 100.0;
    if (p == CursorValue)
        return false;
    takeCursor(int(std::clamp(std::trunc(p), 0.0, 100.0)));
    return true;
}

void TivSlider::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    MousePressed = true;
    followPointer(e->position().x());
    update();
    e->accept();
}

void TivSlider::mouseMoveEvent(QMouseEvent *e) {
    if (!MousePressed) {
        e->ignore();
        return;
    }
    if (followPointer(e->position().x()))
        update();
}

void TivSlider::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    MousePressed = false;
    update();
}

void TivSlider::wheelEvent(QWheelEvent *e) {
    // dx counts steps to the right: one per whole wheel notch (120 units of angleDelta, whose
    // sign Qt gives the other way round: positive is to the left), or one per pixel when the
    // device reports pixels (touchpads). Notch fractions from fine-grained wheels add up until
    // they make a whole step. The vertical wheel is not used.
    qint64 dx = 0;
    if (e->pixelDelta().x() != 0) {
        dx = -qint64(e->pixelDelta().x());
    } else {
        mWheelRest -= e->angleDelta().x();
        dx = mWheelRest / 120;
        mWheelRest -= dx * 120;
    }
    // Nothing to move: leave the value alone (re-deriving it from the knob's percent could
    // shift a value written from code).
    if (dx != 0) {
        const qint64 n = qint64(CursorValue) + dx;
        // A step that would leave the track is dropped, not clamped to the end.
        if (n >= 0 && n <= 100) {
            takeCursor(int(n));
            update();
        }
    }
    // Never taken, so the holder still sees it.
    e->ignore();
}

void TivSlider::paintEvent(QPaintEvent *) {
    const bool dark = TivColor::TivdarkMode;
    const int knob = truncated(mMiddle + CursorValue / 100.0 * mWidth);

    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);

    QColor c = dark ? QColor(48, 48, 48) : QColor(212, 212, 212);
    emit BackgroundColor(c);
    g.setBrush(c);
    g.drawRoundedRect(QRectF(mMiddle, mMiddle - 2, mWidth, 5), 2, 2);

    c = dark ? QColor(92, 92, 92) : QColor(162, 162, 162);
    emit ActiveColor(c);
    if (knob > mMiddle) {
        g.setBrush(c);
        g.drawRoundedRect(QRectF(mMiddle, mMiddle - 2, knob - mMiddle, 5), 2, 2);
    }

    const int left = knob - mMiddle;
    // Two faint discs, the second a point lower, give a shadow heavier below the knob: grey 32
    // at alpha 43 of 255.
    g.setBrush(QColor(32, 32, 32, 43));
    g.drawEllipse(QRectF(left, 0, mHeight, mHeight));
    g.drawEllipse(QRectF(left, 1, mHeight, mHeight));

    QColor knobColor;
    if (dark)
        knobColor = MousePressed ? QColor(202, 202, 202) : QColor(232, 232, 232);
    else
        knobColor = MousePressed ? QColor(238, 238, 238) : QColor(255, 255, 255);
    g.setBrush(knobColor);
    g.drawEllipse(QRectF(left + 1, 1, mHeight - 2, mHeight - 2));
}

void TivSlider::enterEvent(QEnterEvent *e) {
    emit MouseEnter();
    QWidget::enterEvent(e);
}

void TivSlider::leaveEvent(QEvent *e) {
    emit MouseExit();
    QWidget::leaveEvent(e);
}
