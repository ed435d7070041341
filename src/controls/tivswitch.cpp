// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivswitch.h"

#include "controls/tivtimer.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <limits>

TivSwitch::TivSwitch(QWidget *parent)
    : QWidget(parent), mStartTime(-std::numeric_limits<double>::infinity()),
      mClock(tivSystemClock()), mTimerAnim(new TivTimer(TivTimerMode::Repeating, 20, this)) {
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
    takeGeometry();
    connect(mTimerAnim, &TivTimer::Action, this, &TivSwitch::AnimationStep);
}

void TivSwitch::setValue(bool value) {
    if (value == mValue)
        return;
    mValue = value;
    mStartTime = double(mClock()) / 1000.0;
    mTimerAnim->setMode(TivTimerMode::Repeating);
}

void TivSwitch::setOnColor(const QColor &c) {
    monColor = c;
    update();
}

void TivSwitch::setOffColor(const QColor &c) {
    moffColor = c;
    update();
}

void TivSwitch::setClock(TivClock clock) {
    mClock = clock ? std::move(clock) : tivSystemClock();
}

void TivSwitch::takeGeometry() {
    mDistance = width() - height();
    // A knob at rest stays at its end when the size is settled late (before the control shows).
    if (mTimerAnim->Mode() == TivTimerMode::Off)
        mPos = mValue ? mDistance : 0;
}

bool TivSwitch::event(QEvent *e) {
    if (e->type() == QEvent::Polish)
        takeGeometry();
    return QWidget::event(e);
}

void TivSwitch::resizeEvent(QResizeEvent *e) {
    takeGeometry();
    QWidget::resizeEvent(e);
}

void TivSwitch::AnimationStep() {
    // The knob's place is a function of the time since the change alone, so late or skipped
    // ticks do not slow it down. It always starts from the end it leaves.
    const double t = double(mClock()) / 1000.0 - mStartTime;
    // The share of the travel done. Kept within 0..1: no change yet (t infinite), a clock that
    // went back, or a Speed of 0 or less (which means: no animation) all stay well defined.
    double done = mSpeed > 0 ? t / mSpeed : 1.0;
    if (!(done < 1.0))
        done = 1.0;
    if (done < 0.0)
        done = 0.0;
    if (mValue) {
        mPos = int(done * mDistance);
        if (width() - height() <= mPos)
            mTimerAnim->setMode(TivTimerMode::Off);
    } else {
        mPos = int(mDistance - done * mDistance);
        if (mPos <= 0)
            mTimerAnim->setMode(TivTimerMode::Off);
    }
    update();
}

void TivSwitch::paintEvent(QPaintEvent *) {
    const int w = width();
    const int h = height();
    QColor track(0, 0, 0);
    emit ActiveColor(track);

    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    // A pill two points shorter than the control at top and bottom.
    const QRectF pill(0, 2, w, h - 4);
    const qreal radius = (h - 4) / 2.0;
    g.setPen(Qt::NoPen);
    g.setBrush(track);
    g.drawRoundedRect(pill, radius, radius);

    // A faint outline: grey 64 at alpha 23 of 255. The one-point pen runs just inside the pill.
    g.setPen(QPen(QColor(64, 64, 64, 23), 1));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    // The knob is as high as the control and overlaps the track above and below.
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::white);
    g.drawEllipse(QRectF(mPos, 0, h, h));
}

void TivSwitch::mousePressEvent(QMouseEvent *e) {
    // Taking the press is what brings the release here.
    if (e->button() == Qt::LeftButton)
        e->accept();
    else
        e->ignore();
}

void TivSwitch::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const QPointF p = e->position();
    // Only a release strictly inside counts; on the edge or outside the click is abandoned.
    if (p.x() > 0 && p.x() < width() && p.y() > 0 && p.y() < height()) {
        setValue(!mValue);
        mTimerAnim->setMode(TivTimerMode::Repeating);
        emit Action();
    }
}

void TivSwitch::enterEvent(QEnterEvent *e) {
    emit MouseEnter();
    QWidget::enterEvent(e);
}

void TivSwitch::leaveEvent(QEvent *e) {
    emit MouseExit();
    QWidget::leaveEvent(e);
}
