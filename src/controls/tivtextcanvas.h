// SPDX-License-Identifier: GPL-3.0-or-later
// Custom controls (src/controls): the appearance colours, switch, slider, icon button and its
// icons, text canvas, mode timer and clock. Uses platform only (the desktop's accent colour).
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPaintDevice;
class QPainter;
class QTextLayout;

// Shows one text centred in light grey (a right-to-left text's lines against the right edge of
// its block, a left-to-right one's against the left), at the largest even size from 98 down to 14
// pixels at which it fits on one line inside the control, or wrapped at the control's width at 12
// pixels when it fits at none of them; when even then it is taller than the control, or was cut to
// MaxLength, the last line shown ends with "…". A soft dark outline keeps the text legible over
// whatever shows through the window. Takes no input; the size is worked out again on every paint.
// Screen readers read it as static text, the whole text through the text interface; a holder that
// lets Tab reach it (a focus policy) gets the focus ring around it.
class TivTextCanvas : public QWidget {
    Q_OBJECT
public:
    // The most characters kept (code points: one outside the basic plane, such as an emoji,
    // counts once although it is two UTF-16 units).
    static constexpr int MaxLength = 800;
    static constexpr int LargestSize = 98;
    static constexpr int SmallestSize = 12;
    // The text's colour and its outline: black around the glyphs, HaloRadius pixels wide, laid
    // down at HaloOpacity.
    static constexpr QColor TextColor = QColor(212, 212, 212);
    static constexpr QColor HaloColor = QColor(0, 0, 0);
    static constexpr double HaloOpacity = 0.5;
    static constexpr double HaloRadius = 1.5;

    explicit TivTextCanvas(QWidget *parent = nullptr);

    QString Value() const { return mValue; }
    // Keeps the first MaxLength characters and repaints, also when the text is unchanged.
    void setValue(const QString &text);
    // How many UTF-16 units of the text its first MaxLength characters take.
    static qsizetype KeptLength(const QString &text);

    // Where and how big a paint draws the text: pixel size, the first line's baseline at (x, y),
    // and the clamped one-line width and wrapped height that placed it.
    struct Layout {
        int size = SmallestSize;
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
    };

    // The text size in pixels a paint uses in `area`: 98, 96, ... down to 14, the first size at
    // which the one-line width is less than the area's width and the height wrapped at the
    // area's width is less than its height; 12 when none fits. Measures are taken for `device`;
    // none means the screen.
    static int FitSize(const QString &text, QSize area, const QFont &base,
                       const QPaintDevice *device = nullptr);
    // The same answer as FitSize, found with fewer measures.
    static int FastFitSize(const QString &text, QSize area, const QFont &base,
                           const QPaintDevice *device = nullptr);
    // The full placement of a paint, built on FastFitSize.
    static Layout LayoutFor(const QString &text, QSize area, const QFont &base,
                            const QPaintDevice *device = nullptr);

    // Glyph outlines read from their fonts (hinted: each font's own program runs for them), kept
    // for further draws of the same lines while their layout lives.
    class GlyphOutlines {
    public:
        QPainterPath outline(const QRawFont &font, quint32 index);

    private:
        QHash<std::pair<QRawFont, quint32>, QPainterPath> mKept;
    };
    // Draws line `index` of a laid-out text at `at` in the painter's pen colour, with the same
    // pixels as QTextLine::draw, faster at the large sizes where Qt fills the glyphs' outlines
    // (each group of glyphs that share pixels filled on its own, not the line as one path).
    // Outlines are taken from `kept` when given.
    static void DrawLine(QPainter &p, const QTextLayout &layout, int index, QPointF at,
                         GlyphOutlines *kept = nullptr);

    // The placement used by the latest paint, the lines it drew and whether its last line ends
    // with the ellipsis that says there is more (tests).
    Layout lastLayout() const { return mLastLayout; }
    QStringList lastLines() const { return mLastLines; }
    bool lastElided() const { return mLastElided; }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QString mValue;
    bool mCut = false; // the text given was longer than MaxLength
    Layout mLastLayout;
    QStringList mLastLines;
    bool mLastElided = false;
};
