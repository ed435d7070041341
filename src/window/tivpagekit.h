// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/tiviconbutton.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class TivLabel;

// What the window and its pages are built from: places that follow the window's size, and the
// window's styles of labels and icon buttons.
namespace TivPageKit {

// The window's design size, and where the page panel starts below the header.
constexpr int DesignWidth = 600;
constexpr int DesignHeight = 400;
constexpr int PanelTop = 24;

constexpr Qt::Edges LT = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges LTR = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges LTRB = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
constexpr Qt::Edges TR = Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges RB = Qt::RightEdge | Qt::BottomEdge;

inline QColor rgb(unsigned value) {
    return QColor::fromRgb(value);
}

// A transparent, single-line, left-aligned label in one colour. A size is in the window's
// points, one pixel each at 1x (typographic points would come out a third larger on a 96 dpi
// desktop and overflow the design's boxes).
TivLabel *makeLabel(QWidget *parent, const QString &text, const QColor &color, int size = 0);

TivIconButton *makeIconButton(QWidget *parent, TivIcon type, bool isSwitch, const QColor &select,
                              bool useActiveColor);

// Gives a control the name a screen reader reads for it: the text of the label beside it, which
// becomes the label's buddy where the two share a parent.
void nameByLabel(QWidget *control, TivLabel *label);

// The program's focus ring around a standard control too, where the style's own mark is faint
// on the dark panel (radio buttons, lists, text areas, push buttons). `radius` < 0: round ends;
// `inside`: over the control's own edge, where its container would cut off a ring outside it.
void markFocus(QWidget *control, qreal radius = -1, bool inside = false);

// Controls at their design rectangles, given in window coordinates at the design size. Each
// keeps its distances to the edges it is anchored to as the window's size changes; a control
// whose parent sits at `origin` in window coordinates (a page below the header) is placed
// relative to it.
// Where a control designed at `design` (window coordinates at the design size) goes in a
// window of `windowSize`: moved with the right or bottom edge it is anchored to, stretched when
// anchored to both opposite edges.
QRect anchoredRect(QRect design, Qt::Edges anchors, QSize windowSize);

class Anchors {
public:
    explicit Anchors(QPoint origin = QPoint()) : mOrigin(origin) {}

    void place(QWidget *control, int left, int top, int width, int height, Qt::Edges anchors);
    // Places every control for a window of this size.
    void apply(QSize windowSize) const;

private:
    struct Anchored {
        QWidget *control;
        QRect design;
        Qt::Edges anchors;
    };
    QPoint mOrigin;
    std::vector<Anchored> mAnchored;
};

} // namespace TivPageKit

// One page of the page panel: a transparent widget whose controls keep their design places as
// the window's size changes. The window lays out every page, also the hidden ones, whenever
// its size changes.
class TivPanelPage : public QWidget {
    Q_OBJECT
public:
    explicit TivPanelPage(QWidget *parent = nullptr);
    void layOut(QSize windowSize) const { mAnchors.apply(windowSize); }

protected:
    TivPageKit::Anchors mAnchors{QPoint(0, TivPageKit::PanelTop)};
};
