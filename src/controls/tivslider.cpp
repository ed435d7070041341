// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivslider.h"

#include "controls/tivcolor.h"
#include "controls/tivfocusmark.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QKeyEvent>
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
// What screen readers see of a slider: its value and range, moved by setting a value or by the
// increase and decrease actions, each as the keys move it.
class TivSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TivSliderAccessible(TivSlider *slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {}

    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        const QString shown = control()->valueText();
        if (t == QAccessible::Value)
            return shown.isEmpty() ? QString::number(control()->Value()) : shown;
        // Desktop bridges that carry no value text (AT-SPI) read it from the description.
        if (t == QAccessible::Description && !shown.isEmpty())
            return shown;
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return control()->Value(); }
    void setCurrentValue(const QVariant &value) override {
        if (control()->isEnabled())
            control()->moveToValue(int(std::lround(value.toDouble())));
    }
    QVariant maximumValue() const override { return control()->Maximum(); }
    QVariant minimumValue() const override { return control()->Minimum(); }
    QVariant minimumStepSize() const override { return 1; }

    QStringList actionNames() const override {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override {
        if (name == increaseAction() || name == decreaseAction()) {
            if (control()->isEnabled())
                control()->stepValue(name == increaseAction() ? 1 : -1);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    TivSlider *control() const { return static_cast<TivSlider *>(widget()); }
};

QAccessibleInterface *sliderAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("TivSlider") && object && object->isWidgetType())
        return new TivSliderAccessible(static_cast<TivSlider *>(object));
    return nullptr;
}

} // namespace

TivSlider::TivSlider(QWidget *parent) : QWidget(parent) {
    static const bool accessible = (QAccessible::installFactory(sliderAccessible), true);
    Q_UNUSED(accessible)
    // Reached with Tab and taken by a click, so the keys go on from where the mouse left it.
    setFocusPolicy(Qt::StrongFocus);
    resize(sizeHint());
    takeGeometry();
    TivFocusMark::attach(this);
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
    announceValue();
}

void TivSlider::setValueText(const QString &text) {
    if (text == mValueText)
        return;
    mValueText = text;
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void TivSlider::announceValue() {
    QAccessibleValueChangeEvent event(this, mValue);
    QAccessible::updateAccessibility(&event);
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
    if (e->type() == QEvent::Polish || e->type() == QEvent::ParentChange)
        TivFocusMark::attach(this);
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

int TivSlider::valueAt(int p) const {
    return truncated(mMinimum + p * mFactor);
}

void TivSlider::takeCursor(int p) {
    CursorValue = p;
    const int before = mValue;
    mValue = valueAt(CursorValue);
    if (mValue != oValue) {
        emit ValueChanged(mValue);
        oValue = mValue;
    }
    if (mValue != before)
        announceValue();
}

bool TivSlider::stepValue(int direction) {
    // The positions a mouse could put the knob at, searched from the knob outwards; a value
    // written from code may lie outside them, and the first step brings it back in.
    if (direction > 0) {
        for (int p = std::max(0, CursorValue + 1); p <= 100; ++p)
            if (valueAt(p) > mValue) {
                takeCursor(p);
                update();
                return true;
            }
    } else if (direction < 0) {
        for (int p = std::min(100, CursorValue - 1); p >= 0; --p)
            if (valueAt(p) < mValue) {
                takeCursor(p);
                update();
                return true;
            }
    }
    return false;
}

bool TivSlider::stepCursor(int percent) {
    return moveCursorTo(int(std::clamp<qint64>(qint64(CursorValue) + percent, 0, 100)));
}

bool TivSlider::moveCursorTo(int p) {
    if (p == CursorValue)
        return false;
    takeCursor(p);
    update();
    return true;
}

bool TivSlider::moveToValue(int v) {
    if (v == mValue)
        return false;
    int best = 0;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int p = 0; p <= 100; ++p) {
        const qint64 distance = std::abs(qint64(valueAt(p)) - v);
        if (distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    const int before = mValue;
    takeCursor(best);
    update();
    return mValue != before;
}

void TivSlider::keyPressEvent(QKeyEvent *e) {
    if (e->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        stepValue(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        stepValue(1);
        break;
    case Qt::Key_PageDown:
        stepCursor(-PageStep);
        break;
    case Qt::Key_PageUp:
        stepCursor(PageStep);
        break;
    case Qt::Key_Home:
        moveCursorTo(0);
        break;
    case Qt::Key_End:
        moveCursorTo(100);
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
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
