// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QWidget>

// A plain drawn shape of the window: a rounded or square rectangle with a fill and a border, or
// a canvas that shows a picture as its backdrop. It takes no input. Screen readers meet a
// picture as an image named by its accessible name, which its owner gives it, and a plain shape
// as a separator.
class TivShape : public QWidget {
    Q_OBJECT
public:
    explicit TivShape(QWidget *parent = nullptr);

    void setFillColor(const QColor &color);
    QColor FillColor() const { return mFill; }
    void setBorder(const QColor &color, int thickness);
    void setCorner(int diameter) { mCorner = diameter; }
    void setBackdrop(const QPixmap &picture);
    QPixmap Backdrop() const { return mBackdrop; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor mFill;
    QColor mBorder;
    int mBorderWidth = 0;
    int mCorner = 0;
    QPixmap mBackdrop;
};
