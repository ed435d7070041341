// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivshape.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {

// How a screen reader meets a shape: a picture is an image, named by what it shows (the owner
// sets the accessible name); a plain line or box only sets parts of the page apart, a separator,
// which needs no name and which screen readers pass over.
class TivShapeAccessible : public QAccessibleWidget {
public:
    explicit TivShapeAccessible(TivShape *shape) : QAccessibleWidget(shape) {}

    QAccessible::Role role() const override {
        return static_cast<const TivShape *>(widget())->Backdrop().isNull() ? QAccessible::Separator
                                                                            : QAccessible::Graphic;
    }
};

QAccessibleInterface *shapeAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("TivShape") && object && object->isWidgetType())
        return new TivShapeAccessible(static_cast<TivShape *>(object));
    return nullptr;
}

} // namespace

TivShape::TivShape(QWidget *parent) : QWidget(parent) {
    static const bool accessible = (QAccessible::installFactory(shapeAccessible), true);
    Q_UNUSED(accessible)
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
