// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivtextcanvas.h"

#include "controls/tivfocusmark.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

// Sizes are pixels, like every other size in the window (a typographic point would come out a
// third larger on a 96 dpi desktop).
QFont fontAt(const QFont &base, int size) {
    QFont f(base);
    f.setPixelSize(size);
    return f;
}

bool isBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The text as one line: line breaks count as spaces.
QString asOneLine(const QString &text) {
    QString flat = text;
    for (QChar &c : flat) {
        if (isBreak(c))
            c = u' ';
    }
    return flat;
}

// The text with each line break (CR LF, CR, LF, paragraph separator) as the one character the
// layout breaks lines at.
QString withLineBreaks(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        out.append(isBreak(c) ? QChar(QChar::LineSeparator) : c);
    }
    return out;
}

double oneLineWidth(const QString &flat, const QFont &font, const QPaintDevice *device) {
    QTextLayout layout(flat, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double width = 0;
    if (line.isValid()) {
        line.setLineWidth(1e6);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

// Lays the text out in lines of `width`, breaking between words and inside a word that is wider
// than a line; returns the total height. Used both to measure and to draw. A right-to-left text
// (by its first strong character, as the layout itself decides) has its lines against the right
// edge; any other against the left.
double wrap(QTextLayout &layout, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const bool rightToLeft = layout.text().isRightToLeft();
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

double wrappedHeight(const QString &broken, const QFont &font, const QPaintDevice *device,
                     int width) {
    QTextLayout layout(broken, font, device);
    return wrap(layout, width);
}

// One step of the fit: both measures strictly inside the area.
bool fits(const QString &flat, const QString &broken, int size, QSize area, const QFont &base,
          const QPaintDevice *device) {
    const QFont font = fontAt(base, size);
    if (int(oneLineWidth(flat, font, device)) >= area.width())
        return false;
    return int(wrappedHeight(broken, font, device, area.width())) < area.height();
}

// Above this size in device pixels Qt draws no glyph from its cache: it fills the outlines of a
// line's glyphs, all of them as one path.
constexpr double LargestCachedGlyph = 64;

// Draws a line as QTextLine::draw does where Qt fills the glyphs' outlines, but the outlines in
// groups that share no pixel, each filled on its own. The rasterizer works through a large path
// in horizontal bands, going through the whole path again for each band, so one path of ten
// 98-pixel glyphs costs some twenty times the ten glyphs filled one by one. The pixels are the
// same: a pixel's coverage comes from one group only, glyphs that touch a pixel together (a
// joined script, a mark over its letter) are filled together, and every outline lies where the
// line's own path puts it (the line's origin on the same 1/64-pixel grid, each glyph at its
// place in the layout). False, with nothing drawn, when a glyph has no outline to fill (a colour
// emoji) or no font of its own to take it from: the line is then drawn whole.
bool drawOutlineGroups(QPainter &p, const QTextLine &line, QPointF at, const QColor &color,
                       TivTextCanvas::GlyphOutlines *kept) {
    struct Glyph {
        QPainterPath path;
        QRect pixels;
    };
    std::vector<Glyph> glyphs;
    // Qt's 1/64-pixel coordinates, cut towards zero.
    const QPointF origin(std::trunc(at.x() * 64) / 64, std::trunc(at.y() * 64) / 64);
    for (const QGlyphRun &run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        // A font file's own glyphs: not the boxes Qt draws for characters no font has.
        if (!font.isValid() || font.fontTable("head").isEmpty())
            return false;
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            QPainterPath path =
                kept ? kept->outline(font, indexes.at(i)) : font.pathForGlyph(indexes.at(i));
            if (path.isEmpty()) {
                if (!font.boundingRect(indexes.at(i)).isEmpty())
                    return false;
                continue;
            }
            path.translate(origin + positions.at(i));
            const QRect pixels = p.transform()
                                     .mapRect(path.controlPointRect())
                                     .toAlignedRect()
                                     .adjusted(-1, -1, 1, 1);
            glyphs.push_back({std::move(path), pixels});
        }
    }
    // Glyphs whose pixels meet, directly or through others, form one group.
    std::vector<std::size_t> group(glyphs.size());
    std::iota(group.begin(), group.end(), std::size_t(0));
    const auto root = [&group](std::size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        for (std::size_t j = i + 1; j < glyphs.size(); ++j) {
            if (glyphs[i].pixels.intersects(glyphs[j].pixels))
                group[root(j)] = root(i);
        }
    }
    std::vector<QPainterPath> paths(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        QPainterPath &path = paths[root(i)];
        path.setFillRule(Qt::WindingFill);
        path.addPath(glyphs[i].path);
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, p.testRenderHint(QPainter::TextAntialiasing));
    for (const QPainterPath &path : paths) {
        if (!path.isEmpty())
            p.fillPath(path, color);
    }
    p.restore();
    return true;
}

} // namespace

QPainterPath TivTextCanvas::GlyphOutlines::outline(const QRawFont &font, quint32 index) {
    const std::pair<QRawFont, quint32> key(font, index);
    const auto found = mKept.constFind(key);
    if (found != mKept.constEnd())
        return *found;
    return *mKept.insert(key, font.pathForGlyph(index));
}

namespace {

// What screen readers see of the canvas: static text named by the text it shows (unless the
// holder names it), the whole text readable through the text interface.
class TivTextCanvasAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TivTextCanvasAccessible(TivTextCanvas *canvas)
        : QAccessibleWidget(canvas, QAccessible::StaticText) {}

    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value ||
            (t == QAccessible::Name && widget()->accessibleName().isEmpty()))
            return value();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        if (widget()->focusPolicy() & Qt::TabFocus) {
            s.focusable = true;
            s.focused = widget()->hasFocus();
        }
        return s;
    }

    // Text interface: the text as stored (what the canvas draws), nothing selectable.
    void selection(int, int *startOffset, int *endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString all = value();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset =
            std::clamp(endOffset < 0 ? int(all.size()) : endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(value().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return QString();
    }

private:
    QString value() const { return static_cast<TivTextCanvas *>(widget())->Value(); }
};

QAccessibleInterface *canvasAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("TivTextCanvas") && object && object->isWidgetType())
        return new TivTextCanvasAccessible(static_cast<TivTextCanvas *>(object));
    return nullptr;
}

} // namespace

TivTextCanvas::TivTextCanvas(QWidget *parent) : QWidget(parent) {
    static const bool accessible = (QAccessible::installFactory(canvasAccessible), true);
    Q_UNUSED(accessible)
    setFocusPolicy(Qt::NoFocus);
}

bool TivTextCanvas::event(QEvent *e) {
    // A holder that lets the keyboard reach the text gets a ring around it too.
    if ((e->type() == QEvent::Polish || e->type() == QEvent::ParentChange) &&
        focusPolicy() != Qt::NoFocus)
        TivFocusMark::attach(this, 8);
    return QWidget::event(e);
}

qsizetype TivTextCanvas::KeptLength(const QString &text) {
    // A character outside the basic plane is two UTF-16 units and counts once.
    qsizetype at = 0;
    for (int characters = 0; characters < MaxLength && at < text.size(); ++characters)
        at += (text.at(at).isHighSurrogate() && at + 1 < text.size() &&
               text.at(at + 1).isLowSurrogate())
                  ? 2
                  : 1;
    return at;
}

void TivTextCanvas::setValue(const QString &text) {
    const qsizetype keep = KeptLength(text);
    const QString before = mValue;
    mValue = text.left(keep);
    mCut = keep < text.size();
    update();
    if (mValue != before) {
        QAccessibleTextUpdateEvent changed(this, 0, before, mValue);
        QAccessible::updateAccessibility(&changed);
        if (accessibleName().isEmpty()) {
            QAccessibleEvent renamed(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
    }
}

int TivTextCanvas::FitSize(const QString &text, QSize area, const QFont &base,
                           const QPaintDevice *device) {
    const QString flat = asOneLine(text);
    const QString broken = withLineBreaks(text);
    int size = LargestSize + 2;
    for (;;) {
        size -= 2;
        if (size < SmallestSize + 1 || fits(flat, broken, size, area, base, device))
            break;
    }
    return size;
}

// Both measures grow with the text size (the one-line width, and the wrapped height, which only
// matters once the text fits on one line and then is the number of lines given by the text's own
// line breaks times the line height), so the sizes that fit are all sizes up to some largest one.
// That largest one is what the loop above stops at, and a binary search finds it too. The two
// ends are tried first: a short text usually fits at 98 points, a long one not even at 14.
int TivTextCanvas::FastFitSize(const QString &text, QSize area, const QFont &base,
                               const QPaintDevice *device) {
    const QString flat = asOneLine(text);
    const QString broken = withLineBreaks(text);
    const auto sizeAt = [](int index) { return LargestSize - 2 * index; };
    const int count = (LargestSize - SmallestSize) / 2; // 98 down to 14
    const auto fitsAt = [&](int index) {
        return fits(flat, broken, sizeAt(index), area, base, device);
    };
    if (fitsAt(0))
        return LargestSize;
    if (!fitsAt(count - 1))
        return SmallestSize;
    // The first index that fits lies in (lo, hi].
    int lo = 0;
    int hi = count - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (fitsAt(mid))
            hi = mid;
        else
            lo = mid;
    }
    return sizeAt(hi);
}

TivTextCanvas::Layout TivTextCanvas::LayoutFor(const QString &text, QSize area, const QFont &base,
                                               const QPaintDevice *device) {
    Layout l;
    l.size = FastFitSize(text, area, base, device);
    const QFont font = fontAt(base, l.size);
    const int w = int(oneLineWidth(asOneLine(text), font, device));
    const int h = int(wrappedHeight(withLineBreaks(text), font, device, area.width()));
    l.w = qMax(0, qMin(w, area.width()));
    l.h = qMax(0, qMin(h, area.height()));
    l.x = int((area.width() - l.w) / 2.0);
    l.y = int((area.height() - l.h) / 2.0 + QFontMetricsF(font, device).ascent());
    return l;
}

void TivTextCanvas::DrawLine(QPainter &p, const QTextLayout &layout, int index, QPointF at,
                             GlyphOutlines *kept) {
    const QTextLine line = layout.lineAt(index);
    const QFont &font = layout.font();
    const double scale = std::sqrt(std::abs(p.transform().determinant())) *
                         (p.device() ? p.device()->devicePixelRatioF() : 1.0);
    const bool outlines = font.pixelSize() * scale > LargestCachedGlyph &&
                          !(font.styleStrategy() & QFont::NoAntialias);
    if (!outlines || !drawOutlineGroups(p, line, at, p.pen().color(), kept))
        line.draw(&p, at);
}

void TivTextCanvas::paintEvent(QPaintEvent *) {
    QPainter g(this);
    const QPaintDevice *device = g.device();
    mLastLayout = LayoutFor(mValue, size(), font(), device);
    mLastLines.clear();
    mLastElided = false;

    const QFont font = fontAt(this->font(), mLastLayout.size);
    const QString broken = withLineBreaks(mValue);
    QTextLayout layout(broken, font, device);
    wrap(layout, width());
    if (layout.lineCount() == 0)
        return;

    // The lines that fit whole; when some are left over (or the kept text was cut), the last
    // one shown ends with an ellipsis so that the user sees there is more.
    int shown = 0;
    while (shown < layout.lineCount() &&
           layout.lineAt(shown).position().y() + layout.lineAt(shown).height() <= height() + 0.5)
        ++shown;
    shown = qMax(shown, 1);
    const bool more = shown < layout.lineCount() || mCut;
    QString lastLine;
    if (more) {
        const QTextLine last = layout.lineAt(shown - 1);
        const QString rest = asOneLine(broken.mid(last.textStart())) + QChar(0x2026); // "…"
        lastLine = QFontMetricsF(font, device).elidedText(rest, Qt::ElideRight, width());
        if (!lastLine.endsWith(QChar(0x2026)))
            lastLine += QChar(0x2026);
        mLastElided = true;
    }
    for (int i = 0; i < shown; ++i) {
        const QTextLine line = layout.lineAt(i);
        mLastLines << ((more && i == shown - 1)
                           ? lastLine
                           : broken.mid(line.textStart(), line.textLength()).trimmed());
    }

    // (x, y) is the first line's baseline and the left edge of the text's block, w wide. The
    // lines are laid out in the control's width against the side the text's direction wants:
    // a right-to-left text's block ends at x + w, so its lines are moved to end there.
    const bool rightToLeft = broken.isRightToLeft();
    const double shift = rightToLeft ? mLastLayout.w - width() : 0;
    const QPointF origin(mLastLayout.x + shift, mLastLayout.y - layout.lineAt(0).ascent());
    // The glyphs' outlines are read from their fonts once for the nine draws.
    GlyphOutlines outlines;
    const auto drawLines = [&](QPainter &p, QPointF at) {
        for (int i = 0; i < shown; ++i) {
            const QTextLine line = layout.lineAt(i);
            if (more && i == shown - 1) {
                p.setFont(font);
                p.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
                const double inset =
                    rightToLeft ? width() - QFontMetricsF(font, device).horizontalAdvance(lastLine)
                                : 0;
                p.drawText(at + line.position() + QPointF(inset, line.ascent()), lastLine);
            } else {
                DrawLine(p, layout, i, at, &outlines);
            }
        }
    };

    // A soft dark outline under the text keeps it legible over a light desktop seen through the
    // translucent panel: the text is drawn in black around its own place, and that ring is laid
    // down half transparent.
    const qreal dpr = devicePixelRatioF();
    QImage halo(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    halo.setDevicePixelRatio(dpr);
    halo.fill(Qt::transparent);
    {
        QPainter h(&halo);
        h.setPen(HaloColor);
        const qreal r = HaloRadius;
        for (const QPointF d : {QPointF(-r, 0), QPointF(r, 0), QPointF(0, -r), QPointF(0, r),
                                QPointF(-r * 0.7, -r * 0.7), QPointF(r * 0.7, -r * 0.7),
                                QPointF(-r * 0.7, r * 0.7), QPointF(r * 0.7, r * 0.7)})
            drawLines(h, origin + d);
    }
    g.save();
    g.setOpacity(HaloOpacity);
    g.drawImage(QPointF(0, 0), halo);
    g.restore();

    g.setPen(TextColor);
    drawLines(g, origin);
}
