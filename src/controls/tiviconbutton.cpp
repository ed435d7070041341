// SPDX-License-Identifier: GPL-3.0-or-later
#include "tiviconbutton.h"

#include "tivicons.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace {
constexpr int kIconPoints = 16;
} // namespace

TivIconButton::TivIconButton(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    resize(kIconPoints, kIconPoints);
}

void TivIconButton::setValue(bool on) {
    mValue = on;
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
        QPixmap pixmap;
        pixmap.loadFromData(TivIconPng(mButtonType, size), "PNG");
        icon.addPixmap(pixmap);
    }
    mIcIcon = icon;
}

bool TivIconButton::event(QEvent *e) {
    if (e->type() == QEvent::Polish)
        open();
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
        if (mSwitch)
            mValue = !mValue;
        // The holder may close the window from its handler.
        QPointer<TivIconButton> self(this);
        emit Action();
        if (!self)
            return;
    }
    mDown = false;
    update();
}

void TivIconButton::enterEvent(QEnterEvent *) {
    emit MouseEnter();
}

void TivIconButton::leaveEvent(QEvent *) {
    emit MouseExit();
}
