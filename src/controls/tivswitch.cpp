// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivswitch.h"

#include "controls/tivfocusmark.h"
#include "controls/tivtimer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <limits>

namespace {

// What screen readers see of a switch: a check box with its state, toggled by its action.
class TivSwitchAccessible : public QAccessibleWidget {
public:
    explicit TivSwitchAccessible(TivSwitch *sw) : QAccessibleWidget(sw, QAccessible::CheckBox) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = control()->Value();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override {
        if (name == toggleAction() || name == pressAction()) {
            if (control()->isEnabled())
                control()->toggle();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override {
        if (name == toggleAction())
            return {QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    TivSwitch *control() const { return static_cast<TivSwitch *>(widget()); }
};

QAccessibleInterface *switchAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("TivSwitch") && object && object->isWidgetType())
        return new TivSwitchAccessible(static_cast<TivSwitch *>(object));
    return nullptr;
}

} // namespace

TivSwitch::TivSwitch(QWidget *parent)
    : QWidget(parent), mStartTime(-std::numeric_limits<double>::infinity()),
      mClock(tivSystemClock()), mTimerAnim(new TivTimer(TivTimerMode::Repeating, 20, this)) {
    static const bool accessible = (QAccessible::installFactory(switchAccessible), true);
    Q_UNUSED(accessible)
    // Reached with Tab and taken by a click, as a check box is.
    setFocusPolicy(Qt::StrongFocus);
    resize(sizeHint());
    takeGeometry();
    TivFocusMark::attach(this);
    connect(mTimerAnim, &TivTimer::Action, this, &TivSwitch::AnimationStep);
}

void TivSwitch::setValue(bool value) {
    if (value == mValue)
        return;
    mValue = value;
    mStartTime = double(mClock()) / 1000.0;
    mTimerAnim->setMode(TivTimerMode::Repeating);
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TivSwitch::toggle() {
    setValue(!mValue);
    mTimerAnim->setMode(TivTimerMode::Repeating);
    emit Action();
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
    if (e->type() == QEvent::Polish || e->type() == QEvent::ParentChange)
        TivFocusMark::attach(this);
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
    if (p.x() > 0 && p.x() < width() && p.y() > 0 && p.y() < height())
        toggle();
}

void TivSwitch::keyPressEvent(QKeyEvent *e) {
    // The space bar toggles, as on a check box; held down it toggles once.
    if (e->key() == Qt::Key_Space && !(e->modifiers() & ~Qt::KeypadModifier)) {
        if (!e->isAutoRepeat())
            toggle();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TivSwitch::enterEvent(QEnterEvent *e) {
    emit MouseEnter();
    QWidget::enterEvent(e);
}

void TivSwitch::leaveEvent(QEvent *e) {
    emit MouseExit();
    QWidget::leaveEvent(e);
}
