// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivshape.h"

#include <QPainter>

TivShape::TivShape(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TivShape::setFillColor(const QColor &color) {
    if (mFill == color)
        return;
    mFill = color;
    update();
}

void TivShape::setBorder(const QColor &color, int thickness) {
    mBorder = color;
    mBorderWidth = thickness;
    update();
}

void TivShape::setBackdrop(const QPixmap &picture) {
    mBackdrop = picture;
    update();
}

void TivShape::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (mFill.isValid() || mBorderWidth > 0) {
        p.setBrush(mFill.isValid() ? QBrush(mFill) : Qt::NoBrush);
        p.setPen(mBorderWidth > 0 ? QPen(mBorder, mBorderWidth) : Qt::NoPen);
        const qreal inset = mBorderWidth / 2.0;
        const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        if (mCorner > 0)
            p.drawRoundedRect(r, mCorner / 2.0, mCorner / 2.0);
        else
            p.drawRect(r);
    }
    if (!mBackdrop.isNull())
        p.drawPixmap(0, 0, mBackdrop);
}
