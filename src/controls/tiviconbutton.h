// SPDX-License-Identifier: GPL-3.0-or-later
// Custom controls (src/controls): the appearance colours, switch, slider, icon button and its
// icons, text canvas, mode timer and clock. Uses platform only (the desktop's accent colour).
#pragma once

#include "controls/tivicons.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QWidget>

// A small square button that draws one of the built-in monochrome icons, tinted by its state:
// iconColor at rest, the highlight colour while pressed or switched on. With Switch set, each
// click inside flips Value. The highlight is selectColor, or with UseActiveColor whatever the
// holder answers to ActiveColor. Tab reaches it; Space, Enter or a screen reader's press action
// work as a click. Screen readers see a button (a toggle button with Switch) named by its
// accessible name, or else by its tooltip: name it by what it does.
//
// The icon is chosen once, when the control opens (first polish, or first paint if it is
// painted before being polished): changing ButtonType after that has no visible effect.
class TivIconButton : public QWidget {
    Q_OBJECT
public:
    explicit TivIconButton(QWidget *parent = nullptr);

    // One of the built-in icons; a value outside them shows no icon.
    TivIcon ButtonType() const { return mButtonType; }
    void setButtonType(TivIcon type) { mButtonType = type; }

    // What a click released inside does: for a switch Value flips, then Action.
    void click();

    bool Switch() const { return mSwitch; }
    void setSwitch(bool on) { mSwitch = on; }

    // Writing repaints the control and never raises Action.
    bool Value() const { return mValue; }
    void setValue(bool on);

    QColor iconColor() const { return mIconColor; }
    void setIconColor(const QColor &c);
    QColor selectColor() const { return mSelectColor; }
    void setSelectColor(const QColor &c);
    bool UseActiveColor() const { return mUseActiveColor; }
    void setUseActiveColor(bool on);

    // Fills the whole control before the icon is drawn; an invalid colour means no background.
    QColor backgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(const QColor &c);

    // The icon built when the control opened: 16 x 16 with a 16- and a 32-pixel bitmap. Null
    // before the control opens and when ButtonType is not one of the built-in icons.
    QIcon IcIcon() const { return mIcIcon; }

    // An empty, transparent image for drawing in points at `scale`: (width x scale) by
    // (height x scale) pixels, each truncated, 32-bit premultiplied ARGB, 72 x scale dpi.
    static QImage NewRetinaPicture(int width, int height, double scale);

    QSize sizeHint() const override { return {16, 16}; }

signals:
    // The mouse button was released inside the control (for a switch, after Value flipped).
    void Action();
    // Asked during a paint while pressed or switched on, when UseActiveColor is set. `c` holds
    // opaque black on entry, which stays the highlight if nobody answers.
    void ActiveColor(QColor &c);
    void MouseEnter();
    void MouseExit();

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void open();
    bool isInside(const QPointF &p) const;
    // Tells screen readers that a switch went on or off.
    void announceState();

    TivIcon mButtonType = TivIcon::Quit;
    bool mSwitch = false;
    bool mValue = false;
    bool mDown = false;
    bool mOpened = false;
    bool mUseActiveColor = true;
    QColor mIconColor{255, 255, 255};
    QColor mSelectColor{0x00, 0x80, 0xFF};
    QColor mBackgroundColor;
    QIcon mIcIcon;
};
