// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivfocusmark.h"

#include "controls/tivcolor.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QVariant>
#include <algorithm>

namespace {
constexpr const char *kMarkProperty = "tivFocusMark";
} // namespace

TivFocusMark::TivFocusMark(QWidget *target, qreal radius, int margin)
    : QFocusFrame(target->parentWidget()), mTarget(target), mRadius(radius), mMargin(margin) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    target->installEventFilter(this);
    target->setProperty(kMarkProperty, QVariant::fromValue<QObject *>(this));
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

TivFocusMark *TivFocusMark::attach(QWidget *target, qreal radius, int margin) {
    if (!target || !target->parentWidget())
        return nullptr;
    if (TivFocusMark *mark = of(target))
        return mark;
    return new TivFocusMark(target, radius, margin);
}

TivFocusMark *TivFocusMark::of(const QWidget *target) {
    if (!target)
        return nullptr;
    return qobject_cast<TivFocusMark *>(target->property(kMarkProperty).value<QObject *>());
}

TivFocusMark::~TivFocusMark() {
    detach();
}

void TivFocusMark::detach() {
    if (!mTarget)
        return;
    mTarget->removeEventFilter(this);
    mTarget->setProperty(kMarkProperty, QVariant());
    mTarget = nullptr;
}

QColor TivFocusMark::OuterColor() {
    return TivColor::TivaccentColor();
}

void TivFocusMark::follow() {
    if (mTarget)
        setGeometry(mTarget->geometry().adjusted(-mMargin, -mMargin, mMargin, mMargin));
}

void TivFocusMark::showMark(bool on) {
    if (on && mTarget && mTarget->isVisible()) {
        follow();
        raise();
        show();
    } else {
        hide();
    }
}

bool TivFocusMark::eventFilter(QObject *watched, QEvent *event) {
    if (watched != mTarget)
        return QFocusFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        // As with the standard controls: Tab or a shortcut shows the ring; a click does not;
        // the window coming to the front or the program moving the focus shows it once the
        // keyboard has moved the focus in this window.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::ShortcutFocusReason;
        showMark(byKeys || (reason != Qt::MouseFocusReason &&
                            mTarget->window()->testAttribute(Qt::WA_KeyboardFocusChange)));
        break;
    }
    case QEvent::KeyPress:
        // From the first key on, the keyboard is what the user works with.
        if (mTarget->hasFocus() && isHidden())
            showMark(true);
        break;
    case QEvent::FocusOut:
    case QEvent::Hide:
        showMark(false);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        follow();
        break;
    case QEvent::ParentChange:
        // The ring stays beside its control wherever the control goes.
        if (mTarget->parentWidget() != parentWidget()) {
            hide();
            if (mTarget->parentWidget())
                setParent(mTarget->parentWidget());
            else {
                detach();
                deleteLater();
            }
        }
        break;
    case QEvent::Show:
        if (mTarget->hasFocus())
            showMark(true);
        break;
    default:
        break;
    }
    return QFocusFrame::eventFilter(watched, event);
}

void TivFocusMark::paintEvent(QPaintEvent *) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(Qt::NoBrush);
    const QRectF outer =
        QRectF(rect()).adjusted(OuterWidth / 2, OuterWidth / 2, -OuterWidth / 2, -OuterWidth / 2);
    const qreal radius = mRadius < 0 ? height() / 2.0 : mRadius + mMargin;
    const qreal outerRadius =
        std::max<qreal>(0, std::min(radius, outer.height() / 2) - OuterWidth / 2);
    g.setPen(QPen(OuterColor(), OuterWidth));
    g.drawRoundedRect(outer, outerRadius, outerRadius);
    // The inner line lies right inside the outer one, up to the control's edge.
    const qreal inset = OuterWidth / 2 + InnerWidth / 2;
    const QRectF inner = outer.adjusted(inset, inset, -inset, -inset);
    const qreal innerRadius = std::max<qreal>(0, outerRadius - inset);
    g.setPen(QPen(InnerColor, InnerWidth));
    g.drawRoundedRect(inner, innerRadius, innerRadius);
}
