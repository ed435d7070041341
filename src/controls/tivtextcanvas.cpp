#include "tivtextcanvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace {

QFont fontAt(const QFont &base, int size) {
    QFont f(base);
    f.setPointSizeF(size);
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
// than a line; returns the total height. Used both to measure and to draw.
double wrap(QTextLayout &layout, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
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

} // namespace

TivTextCanvas::TivTextCanvas(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void TivTextCanvas::setValue(const QString &text) {
    qsizetype keep = qMin(text.size(), qsizetype(MaxLength));
    if (keep < text.size() && keep > 0 && text.at(keep - 1).isHighSurrogate() &&
        text.at(keep).isLowSurrogate())
        --keep;
    mValue = text.left(keep);
    update();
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

void TivTextCanvas::paintEvent(QPaintEvent *) {
    QPainter g(this);
    const QPaintDevice *device = g.device();
    mLastLayout = LayoutFor(mValue, size(), font(), device);

    QTextLayout layout(withLineBreaks(mValue), fontAt(font(), mLastLayout.size), device);
    wrap(layout, width());
    if (layout.lineCount() == 0)
        return;
    // (x, y) is the first line's baseline.
    const double top = mLastLayout.y - layout.lineAt(0).ascent();
    g.setPen(QColor(212, 212, 212));
    layout.draw(&g, QPointF(mLastLayout.x, top));
}
