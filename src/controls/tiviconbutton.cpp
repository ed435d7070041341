// SPDX-License-Identifier: GPL-3.0-or-later
#include "tiviconbutton.h"

#include "controls/tivfocusmark.h"
#include "tivicons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace {
constexpr int kIconPoints = 16;

// What screen readers see of an icon button: a button, or a toggle button with its state,
// named by what it does, pressed by its action.
class TivIconButtonAccessible : public QAccessibleWidget {
public:
    explicit TivIconButtonAccessible(TivIconButton *button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        // The picture says nothing: without a name of its own the button is named by its
        // tooltip, and then needs no description repeating it.
        if (t == QAccessible::Name && text.isEmpty())
            text = widget()->toolTip();
        if (t == QAccessible::Description && widget()->accessibleName().isEmpty() &&
            widget()->accessibleDescription().isEmpty())
            text.clear();
        return text;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Reached with Tab though a click leaves the focus where it is: still focusable.
        if (widget()->focusPolicy() & Qt::TabFocus) {
            s.focusable = true;
            s.focused = widget()->hasFocus();
        }
        if (control()->Switch()) {
            s.checkable = true;
            s.checked = control()->Value();
        }
        return s;
    }
    QStringList actionNames() const override {
        QStringList names{pressAction()};
        if (control()->Switch())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override {
        if (name == pressAction() || (name == toggleAction() && control()->Switch())) {
            if (control()->isEnabled())
                control()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override {
        if (name == pressAction())
            return {QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText),
                    QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    TivIconButton *control() const { return static_cast<TivIconButton *>(widget()); }
};

QAccessibleInterface *iconButtonAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("TivIconButton") && object && object->isWidgetType())
        return new TivIconButtonAccessible(static_cast<TivIconButton *>(object));
    return nullptr;
}

} // namespace

TivIconButton::TivIconButton(QWidget *parent) : QWidget(parent) {
    static const bool accessible = (QAccessible::installFactory(iconButtonAccessible), true);
    Q_UNUSED(accessible)
    // Reached with Tab; a click does not take the focus from where the user is typing.
    setFocusPolicy(Qt::TabFocus);
    resize(kIconPoints, kIconPoints);
    TivFocusMark::attach(this, 3);
}

void TivIconButton::setValue(bool on) {
    const bool changed = on != mValue;
    mValue = on;
    update();
    if (changed && mSwitch)
        announceState();
}

void TivIconButton::announceState() {
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TivIconButton::click() {
    if (mSwitch)
        setValue(!mValue);
    // The holder may close the window from its handler.
    QPointer<TivIconButton> self(this);
    emit Action();
    if (self)
        update();
}

void TivIconButton::setIconColor(const QColor &c) {
    mIconColor = c;
    update();
}

void TivIconButton::setSelectColor(const QColor &c) {
    mSelectColor = c;
    update();
}

void TivIconButton::setUseActiveColor(bool on) {
    mUseActiveColor = on;
    update();
}

void TivIconButton::setBackgroundColor(const QColor &c) {
    mBackgroundColor = c;
    update();
}

QImage TivIconButton::NewRetinaPicture(int width, int height, double scale) {
    QImage image(int(width * scale), int(height * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    const int dpi = int(72 * scale);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// Builds the icon from ButtonType as it is now; runs once.
void TivIconButton::open() {
    if (mOpened)
        return;
    mOpened = true;
    if (const int type = static_cast<int>(mButtonType); type < 0 || type >= TivIconCount)
        return;
    QIcon icon;
    for (int size : {16, 32}) {
        icon.addPixmap(QPixmap::fromImage(TivReadPng(TivIconPng(mButtonType, size))));
    }
    mIcIcon = icon;
}

bool TivIconButton::event(QEvent *e) {
    if (e->type() == QEvent::Polish)
        open();
    if (e->type() == QEvent::Polish || e->type() == QEvent::ParentChange)
        TivFocusMark::attach(this, 3);
    return QWidget::event(e);
}

void TivIconButton::paintEvent(QPaintEvent *) {
    open();
    QPainter g(this);
    if (mBackgroundColor.isValid())
        g.fillRect(rect(), mBackgroundColor);

    QColor tint = mIconColor;
    if (mValue || mDown) {
        if (mUseActiveColor) {
            QColor c(0, 0, 0);
            emit ActiveColor(c);
            tint = c;
        } else {
            tint = mSelectColor;
        }
    }
    if (mIcIcon.isNull())
        return;

    // The scale of the surface being painted: the window's scale on screen (its backing store),
    // the image's when the control is rendered into an image.
    const QPaintEngine *engine = g.paintEngine();
    const double scale = engine && engine->paintDevice()
                             ? engine->paintDevice()->devicePixelRatioF()
                             : devicePixelRatioF();
    QImage tinted = NewRetinaPicture(kIconPoints, kIconPoints, scale);
    tinted.fill(tint);
    {
        // Keep the tint only where the icon is drawn, as opaque as the icon is there.
        const QPixmap icon = mIcIcon.pixmap(QSize(kIconPoints, kIconPoints), scale);
        QPainter mask(&tinted);
        mask.setRenderHint(QPainter::SmoothPixmapTransform);
        mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        mask.drawPixmap(QRectF(0, 0, kIconPoints, kIconPoints), icon, QRectF(icon.rect()));
    }
    g.drawImage(QPointF(0, 0), tinted);
}

bool TivIconButton::isInside(const QPointF &p) const {
    return p.x() > 0 && p.x() < width() && p.y() > 0 && p.y() < height();
}

void TivIconButton::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    mDown = true;
    update();
    e->accept();
}

void TivIconButton::mouseMoveEvent(QMouseEvent *e) {
    if (!(e->buttons() & Qt::LeftButton)) {
        e->ignore();
        return;
    }
    mDown = isInside(e->position());
    update();
}

void TivIconButton::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    if (isInside(e->position())) {
        QPointer<TivIconButton> self(this);
        click();
        if (!self)
            return;
    }
    mDown = false;
    update();
}

void TivIconButton::keyPressEvent(QKeyEvent *e) {
    // Space, Enter and Return press the button, once however long they are held.
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!(e->modifiers() & ~Qt::KeypadModifier)) {
            if (!e->isAutoRepeat())
                click();
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

void TivIconButton::enterEvent(QEnterEvent *) {
    emit MouseEnter();
}

void TivIconButton::leaveEvent(QEvent *) {
    emit MouseExit();
}
