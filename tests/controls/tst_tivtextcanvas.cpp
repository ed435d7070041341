// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/tivtextcanvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextLayout>

namespace {

const QSize kWindowArea(560, 350);
const QRgb kInk = qRgb(212, 212, 212);

// The control painted into a transparent image of its size (without the window background that
// a parentless widget would get).
QImage shot(TivTextCanvas &canvas) {
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The smallest rectangle holding every pixel of the text itself: light pixels, not the dark
// outline around them.
QRect inkBounds(const QImage &image) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 40 && qGray(p) > 90)
                r |= QRect(x, y, 1, 1);
        }
    return r;
}

// Every pixel that is not fully transparent: the text with its outline.
QRect paintBounds(const QImage &image) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

bool hasInkColour(const QImage &image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == kInk)
                return true;
    return false;
}

QFont pixelFont(const TivTextCanvas &canvas, int size) {
    QFont f = canvas.font();
    f.setPixelSize(size);
    return f;
}

double ascentAt(const TivTextCanvas &canvas, int size) {
    return QFontMetricsF(pixelFont(canvas, size), &canvas).ascent();
}

QString words(int count) {
    static const QStringList pool = {QStringLiteral("plain"),     QStringLiteral("text"),
                                     QStringLiteral("clipboard"), QStringLiteral("converts"),
                                     QStringLiteral("a"),         QStringLiteral("keyboard"),
                                     QStringLiteral("window"),    QStringLiteral("Purlex")};
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << pool.at((i * 5 + 3) % pool.size());
    return out.join(u' ');
}

QString paragraph(int length) {
    QString text;
    while (text.size() < length)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog, twice. ");
    return text.left(length);
}

} // namespace

class TestTivTextCanvas : public QObject {
    Q_OBJECT
private slots:
    void shortWordLargestAndCentred();
    void tooWideForOneLine_data();
    void tooWideForOneLine();
    void tallerThanTheControl();
    void emptyDrawsNothing();
    void keepsTheFirst800_data();
    void keepsTheFirst800();
    void everyWriteRepaints();
    void enlargingRefits();
    void fastFitEqualsLoop_data();
    void fastFitEqualsLoop();
    void drawnGlyphsArePixelSized_data();
    void drawnGlyphsArePixelSized();
    void moreThanFitsEndsWithEllipsis_data();
    void moreThanFitsEndsWithEllipsis();
    void outlineAroundTheText();
    void linesAgainstTheirDirectionsSide_data();
    void linesAgainstTheirDirectionsSide();
    void lineDrawnAsTheLayoutDrawsIt_data();
    void lineDrawnAsTheLayoutDrawsIt();
};

void TestTivTextCanvas::shortWordLargestAndCentred() {
    TivTextCanvas canvas;
    canvas.resize(kWindowArea);
    canvas.setValue(QStringLiteral("Tiv"));
    const QImage image = shot(canvas);
    const TivTextCanvas::Layout l = canvas.lastLayout();

    QCOMPARE(l.size, 98);
    QVERIFY(l.w > 0 && l.w < kWindowArea.width());
    QVERIFY(l.h > 0 && l.h < kWindowArea.height());
    QCOMPARE(l.x, (kWindowArea.width() - l.w) / 2);
    QCOMPARE(l.y, int((kWindowArea.height() - l.h) / 2.0 + ascentAt(canvas, 98)));

    // The ink is centred (up to the letters' side bearings) and light grey.
    const QRect ink = inkBounds(image);
    QVERIFY(!ink.isEmpty());
    const int left = ink.left();
    const int right = kWindowArea.width() - 1 - ink.right();
    QVERIFY2(qAbs(left - right) <= 16, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
    QVERIFY(ink.top() > 0 && ink.bottom() < kWindowArea.height() - 1);
    QVERIFY(ink.bottom() <= l.y + 1);
    QVERIFY(hasInkColour(image));
}

void TestTivTextCanvas::tooWideForOneLine_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("paragraph") << paragraph(800);
    QTest::newRow("one long word") << QString(300, u'W');
}

// Wider than the control even at 14 points: 12 points, from the left edge, wrapped at the
// control's width (a word longer than a line is broken too), centred vertically while it is
// shorter than the control.
void TestTivTextCanvas::tooWideForOneLine() {
    QFETCH(QString, text);
    TivTextCanvas canvas;
    canvas.resize(kWindowArea);
    canvas.setValue(text);
    const QImage image = shot(canvas);
    const TivTextCanvas::Layout l = canvas.lastLayout();

    QCOMPARE(l.size, 12);
    QCOMPARE(l.w, kWindowArea.width());
    QCOMPARE(l.x, 0);
    QVERIFY(l.h < kWindowArea.height());
    QCOMPARE(l.y, int((kWindowArea.height() - l.h) / 2.0 + ascentAt(canvas, 12)));

    const QRect ink = inkBounds(image);
    QVERIFY2(ink.left() <= 3, qPrintable(QString::number(ink.left())));
    QVERIFY2(ink.right() >= kWindowArea.width() - 40, qPrintable(QString::number(ink.right())));
    QVERIFY2(ink.height() > 3 * ascentAt(canvas, 12), "several lines");
    QVERIFY(ink.top() > l.y - ascentAt(canvas, 12) - 2);
}

void TestTivTextCanvas::tallerThanTheControl() {
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("Line %1 of the list").arg(i);
    TivTextCanvas canvas;
    canvas.resize(kWindowArea);
    canvas.setValue(lines.join(u'\n'));
    const QImage image = shot(canvas);
    const TivTextCanvas::Layout l = canvas.lastLayout();

    QCOMPARE(l.size, 12);
    QCOMPARE(l.h, kWindowArea.height());
    QCOMPARE(l.y, int(ascentAt(canvas, 12)));
    const QRect ink = inkBounds(image);
    QVERIFY(ink.top() < l.y);
    // Whole lines run on to the bottom edge; none is cut in half there.
    const double lineHeight = QFontMetricsF(pixelFont(canvas, 12), &canvas).height();
    QVERIFY2(ink.bottom() >= kWindowArea.height() - 2 * lineHeight, "lines run on to the bottom");
    QVERIFY(canvas.lastElided());
}

void TestTivTextCanvas::emptyDrawsNothing() {
    TivTextCanvas canvas;
    canvas.resize(kWindowArea);
    QVERIFY(canvas.Value().isEmpty());
    QVERIFY(inkBounds(shot(canvas)).isEmpty());
    canvas.setValue(QStringLiteral("x"));
    QVERIFY(!inkBounds(shot(canvas)).isEmpty());
    canvas.setValue(QString());
    QVERIFY(inkBounds(shot(canvas)).isEmpty());
}

void TestTivTextCanvas::keepsTheFirst800_data() {
    const QString smile = QStringLiteral("\U0001F600");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("short") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("800") << paragraph(800) << paragraph(800);
    QTest::newRow("801") << paragraph(801) << paragraph(800);
    QTest::newRow("5000") << paragraph(5000) << paragraph(800);
    // A character outside the basic plane (two UTF-16 units) counts as one.
    QTest::newRow("the 800th is an emoji")
        << QString(799, u'a') + smile + QStringLiteral("bc") << QString(799, u'a') + smile;
    QTest::newRow("an emoji before the cut") << QString(798, u'a') + smile + QStringLiteral("bc")
                                             << QString(798, u'a') + smile + QStringLiteral("b");
    QTest::newRow("the 801st is an emoji") << QString(800, u'a') + smile << QString(800, u'a');
    QTest::newRow("an emoji ends the text")
        << QString(798, u'a') + smile << QString(798, u'a') + smile;
    QTest::newRow("800 emoji") << smile.repeated(800) << smile.repeated(800);
    QTest::newRow("1000 emoji") << smile.repeated(1000) << smile.repeated(800);
    QTest::newRow("emoji and letters")
        << (smile + u'a').repeated(450) << (smile + u'a').repeated(400);
    // A lone surrogate half is a character of its own.
    QTest::newRow("lone high half") << QString(799, u'a') + QChar(0xD83D) + QStringLiteral("bc")
                                    << QString(799, u'a') + QChar(0xD83D);
}

// The first 800 characters are kept: code points, whatever their UTF-16 length.
void TestTivTextCanvas::keepsTheFirst800() {
    QFETCH(QString, text);
    QFETCH(QString, kept);
    TivTextCanvas canvas;
    canvas.setValue(text);
    QCOMPARE(canvas.Value(), kept);
}

// Each write schedules one repaint, also when the text does not change.
void TestTivTextCanvas::everyWriteRepaints() {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    TivTextCanvas canvas;
    canvas.resize(200, 100);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QCoreApplication::processEvents();
    canvas.installEventFilter(&counter);
    for (int i = 1; i <= 3; ++i) {
        canvas.setValue(QStringLiteral("same"));
        QTRY_COMPARE(counter.paints, i);
    }
}

// Enlarging the control fits the same text again, up to 98 pixels.
void TestTivTextCanvas::enlargingRefits() {
    TivTextCanvas canvas;
    canvas.setValue(QStringLiteral("Plain text, at last"));
    int previous = 0;
    for (QSize area : {QSize(100, 80), QSize(560, 350), QSize(1100, 500), QSize(2400, 600)}) {
        canvas.resize(area);
        shot(canvas);
        const int size = canvas.lastLayout().size;
        QCOMPARE(size, TivTextCanvas::FitSize(canvas.Value(), area, canvas.font(), &canvas));
        QVERIFY(size >= previous);
        previous = size;
    }
    QCOMPARE(previous, 98);
    QCOMPARE(TivTextCanvas::FitSize(canvas.Value(), QSize(100, 80), canvas.font(), &canvas), 12);
}

void TestTivTextCanvas::fastFitEqualsLoop_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one letter") << QStringLiteral("i");
    QTest::newRow("spaces") << QStringLiteral("     ");
    QTest::newRow("line breaks only") << QStringLiteral("\n\n\r\n");
    QTest::newRow("two short lines") << QStringLiteral("Tiv\nPurlex");
    QTest::newRow("five lines") << QStringLiteral("a\nbb\nccc\ndddd\neeeee");
    QTest::newRow("tab") << QStringLiteral("left\tright");
    QTest::newRow("accents") << QStringLiteral("Épreuve à l'œil nu, déjà vue");
    QTest::newRow("cjk") << QStringLiteral("剪贴板上的纯文本");
    QTest::newRow("arabic") << QStringLiteral("نص عادي في الحافظة");
    QTest::newRow("emoji") << QStringLiteral("ok \U0001F600\U0001F44D");
    QTest::newRow("long word") << QString(120, u'm');
    QTest::newRow("paragraph") << paragraph(800);
    for (int n = 1; n <= 40; n += 3)
        QTest::addRow("%d words", n) << words(n);
    for (int n = 4; n <= 30; n += 9)
        QTest::addRow("%d words on lines", n) << words(n).replace(u' ', u'\n');
}

// The faster search picks exactly the size the plain loop picks, in many control sizes.
void TestTivTextCanvas::fastFitEqualsLoop() {
    QFETCH(QString, text);
    TivTextCanvas canvas;
    const QFont font = canvas.font();
    QList<QSize> areas = {{0, 0}, {1, 1}, {16, 16}, {560, 350}, {560, 40}, {40, 560}, {3000, 2000}};
    for (int w = 60; w <= 1400; w += 97)
        for (int h : {20, 45, 90, 180, 400})
            areas << QSize(w, h);
    for (QSize area : areas) {
        const int loop = TivTextCanvas::FitSize(text, area, font, &canvas);
        const int fast = TivTextCanvas::FastFitSize(text, area, font, &canvas);
        if (loop != fast)
            QFAIL(qPrintable(QStringLiteral("%1x%2: loop %3, fast %4")
                                 .arg(area.width())
                                 .arg(area.height())
                                 .arg(loop)
                                 .arg(fast)));
        QVERIFY(loop >= 12 && loop <= 98 && loop % 2 == 0);
    }
}

void TestTivTextCanvas::drawnGlyphsArePixelSized_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("area");
    // Capitals only: their ink is as tall as the font's cap height.
    QTest::newRow("one letter, largest size") << QStringLiteral("H") << kWindowArea;
    QTest::newRow("a title") << QStringLiteral("TIV PURLEX") << kWindowArea;
    QTest::newRow("a line that takes a middle size")
        << QStringLiteral("THE LITTLE TEXT THAT FILLS THE LINE") << kWindowArea;
    QTest::newRow("a short panel") << QStringLiteral("HELLO") << QSize(560, 150);
}

// The glyphs as drawn have the pixel size that the fit chose: a size of 98 draws capitals about
// 70 pixels tall, whatever the screen's resolution; and they lie inside the control.
void TestTivTextCanvas::drawnGlyphsArePixelSized() {
    QFETCH(QString, text);
    QFETCH(QSize, area);
    TivTextCanvas canvas;
    canvas.resize(area);
    canvas.setValue(text);
    const QImage image = shot(canvas);
    const int size = canvas.lastLayout().size;
    QCOMPARE(size, TivTextCanvas::FitSize(text, area, canvas.font(), &canvas));

    const QRect ink = inkBounds(image);
    const QFontMetricsF metrics(pixelFont(canvas, size), &canvas);
    QVERIFY2(qAbs(ink.height() - metrics.capHeight()) <= 2.5,
             qPrintable(QStringLiteral("size %1: ink %2 px tall, cap height %3 px")
                            .arg(size)
                            .arg(ink.height())
                            .arg(metrics.capHeight())));
    QVERIFY(ink.height() < size);
    QVERIFY(QRect(QPoint(0, 0), area).contains(ink));
    QVERIFY(ink.width() < area.width());
    QVERIFY(!canvas.lastElided());
}

void TestTivTextCanvas::moreThanFitsEndsWithEllipsis_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<bool>("elided");
    const QSize small(560, 150); // the text page at the window's usual height
    QTest::newRow("short text") << QStringLiteral("short") << small << false;
    QTest::newRow("wrapped text that fits") << paragraph(300) << small << false;
    QTest::newRow("wrapped text taller than the control")
        << paragraph(800) << QSize(560, 80) << true;
    QTest::newRow("many short lines")
        << words(4).replace(u' ', u'\n').repeated(20) << small << true;
    QTest::newRow("cut at 800 characters") << paragraph(801) << kWindowArea << true;
    QTest::newRow("exactly 800 characters") << paragraph(800) << kWindowArea << false;
}

// Text that does not fit even at the smallest size shows whole lines, the last of them ending
// with "…"; the value itself (what the clipboard got) is not touched.
void TestTivTextCanvas::moreThanFitsEndsWithEllipsis() {
    QFETCH(QString, text);
    QFETCH(QSize, area);
    QFETCH(bool, elided);
    TivTextCanvas canvas;
    canvas.resize(area);
    canvas.setValue(text);
    const QImage image = shot(canvas);
    const QStringList lines = canvas.lastLines();
    QVERIFY(!lines.isEmpty());
    QCOMPARE(canvas.lastElided(), elided);
    QCOMPARE(lines.last().endsWith(QChar(0x2026)), elided);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QVERIFY(!lines.at(i).endsWith(QChar(0x2026)));
    QCOMPARE(canvas.Value(), text.left(TivTextCanvas::MaxLength));

    // The last line shown, with its ellipsis, lies inside the control.
    const QRect painted = paintBounds(image);
    QVERIFY(QRect(QPoint(0, 0), area).contains(painted));
    const QFontMetricsF metrics(pixelFont(canvas, canvas.lastLayout().size), &canvas);
    QVERIFY(metrics.horizontalAdvance(lines.last()) <= area.width());
}

// The text has a dark outline: right beside a letter's light stroke the pixels are dark and
// partly opaque; far from the text nothing is painted.
void TestTivTextCanvas::outlineAroundTheText() {
    TivTextCanvas canvas;
    canvas.resize(kWindowArea);
    canvas.setValue(QStringLiteral("I"));
    const QImage image = shot(canvas);
    const QRect ink = inkBounds(image);
    QVERIFY(!ink.isEmpty());
    const int y = ink.center().y();
    // Just left of the stroke, past its anti-aliased edge.
    const QRgb beside = image.pixel(ink.left() - 2, y);
    QVERIFY2(qAlpha(beside) >= 80 && qGray(beside) < 60,
             qPrintable(QStringLiteral("%1 %2").arg(qAlpha(beside)).arg(qGray(beside))));
    QCOMPARE(qAlpha(image.pixel(ink.left() - 6, y)), 0);
    QCOMPARE(qAlpha(image.pixel(5, 5)), 0);
}

void TestTivTextCanvas::linesAgainstTheirDirectionsSide_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rightToLeft");
    // Each wraps to several lines of different lengths at the smallest size.
    const QString hebrew =
        QStringLiteral("\u05D6\u05D4\u05D5 \u05D8\u05E7\u05E1\u05D8 \u05E2\u05D1\u05E8\u05D9 "
                       "\u05D0\u05E8\u05D5\u05DA \u05DE\u05D0\u05D5\u05D3 ");
    const QString arabic =
        QStringLiteral("\u0647\u0630\u0627 \u0646\u0635 \u0639\u0631\u0628\u064A "
                       "\u0637\u0648\u064A\u0644 \u062C\u062F\u0627 ");
    QTest::newRow("Hebrew") << hebrew.repeated(14) + QStringLiteral("\u05E1\u05D5\u05E3") << true;
    QTest::newRow("Arabic") << arabic.repeated(14) +
                                   QStringLiteral("\u0646\u0647\u0627\u064A\u0629")
                            << true;
    QTest::newRow("Latin") << paragraph(400) + QStringLiteral("\nthe end") << false;
    QTest::newRow("Hebrew lines") << (hebrew + u'\n' + hebrew.repeated(3) + u'\n').repeated(3)
                                  << true;
}

// A wrapped text's lines start at the side its direction reads from: a right-to-left text's
// lines all end at the right edge, its short last line far from the left; a left-to-right text
// the other way round.
void TestTivTextCanvas::linesAgainstTheirDirectionsSide() {
    QFETCH(QString, text);
    QFETCH(bool, rightToLeft);
    TivTextCanvas canvas;
    canvas.resize(kWindowArea);
    canvas.setValue(text);
    const QImage image = shot(canvas);
    QCOMPARE(canvas.lastLayout().size, int(TivTextCanvas::SmallestSize));
    QVERIFY(canvas.lastLines().size() >= 3);

    // The ink of each line, band by band of the line height.
    const QFontMetricsF metrics(pixelFont(canvas, TivTextCanvas::SmallestSize), &canvas);
    const QRect ink = inkBounds(image);
    QList<QRect> lines;
    const double step = metrics.height();
    for (double top = ink.top() - 1; top < ink.bottom(); top += step) {
        QRect band;
        for (int y = int(top); y < int(top + step) && y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) > 40 && qGray(p) > 90)
                    band |= QRect(x, y, 1, 1);
            }
        if (!band.isEmpty())
            lines << band;
    }
    QVERIFY2(lines.size() >= 3, qPrintable(QString::number(lines.size())));
    int nearStart = 0;
    int shortLineGap = 0;
    for (const QRect &line : lines) {
        const int startGap = rightToLeft ? kWindowArea.width() - 1 - line.right() : line.left();
        const int endGap = rightToLeft ? line.left() : kWindowArea.width() - 1 - line.right();
        if (startGap <= 12)
            ++nearStart;
        shortLineGap = qMax(shortLineGap, endGap);
    }
    QCOMPARE(nearStart, lines.size());
    QVERIFY2(shortLineGap > 100, qPrintable(QString::number(shortLineGap)));
}

void TestTivTextCanvas::lineDrawnAsTheLayoutDrawsIt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    const struct {
        const char *name;
        QString text;
    } texts[] = {
        {"digits", QStringLiteral("flood 4711")},
        {"kerned capitals", QStringLiteral("AVATAR Wolf")},
        {"accents", QStringLiteral("\u00C7a d\u00E9j\u00E0 \u00C9T\u00C9 \u00F1")},
        {"Greek", QStringLiteral("\u039F\u0394\u039F\u03A3 \u03AC\u03C1\u03C4\u03BF\u03C2")},
        // Joined letters: neighbouring glyphs share pixels where they join.
        {"Arabic", QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0643")},
        {"Devanagari", QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947")},
        // Marks stacked on one letter, reaching over its neighbours.
        {"stacked marks", QStringLiteral("Z\u0351\u036B\u0343\u036A\u0302a\u0315\u0334lgo")},
        {"emoji", QStringLiteral("ok \U0001F642 ok")},
        {"CJK", QStringLiteral("\u6F22\u5B57\u304B\u306A")},
        {"two lines", QStringLiteral("flood\u2028Wolf 12")},
    };
    for (const auto &t : texts) {
        // The largest size, one just above Qt's glyph cache, and one it draws from the cache.
        for (const int size : {98, 66, 40})
            QTest::addRow("%s at %d", t.name, size) << t.text << size;
    }
}

// The lines of a text drawn by the canvas have exactly the pixels QTextLine::draw gives them, at
// the fractional places the outline is drawn at.
void TestTivTextCanvas::lineDrawnAsTheLayoutDrawsIt() {
    QFETCH(QString, text);
    QFETCH(int, size);
    TivTextCanvas canvas;
    QImage image(kWindowArea, QImage::Format_ARGB32_Premultiplied);
    QTextLayout layout(text, pixelFont(canvas, size), &image);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(kWindowArea.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    for (const QPointF at :
         {QPointF(10, 100), QPointF(11.3, 100.7), QPointF(8.95, 101.05), QPointF(-1.5, 98.5)}) {
        QImage drawn = image;
        drawn.fill(Qt::transparent);
        {
            QPainter p(&drawn);
            p.setPen(QColor(212, 212, 212));
            for (int i = 0; i < layout.lineCount(); ++i)
                TivTextCanvas::DrawLine(p, layout, i, at);
        }
        QImage expected = image;
        expected.fill(Qt::transparent);
        {
            QPainter p(&expected);
            p.setPen(QColor(212, 212, 212));
            for (int i = 0; i < layout.lineCount(); ++i)
                layout.lineAt(i).draw(&p, at);
        }
        QVERIFY(paintBounds(expected).isValid());
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differing += drawn.pixel(x, y) != expected.pixel(x, y);
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ at (%2, %3)")
                                                .arg(differing)
                                                .arg(at.x())
                                                .arg(at.y())));
    }
}

QTEST_MAIN(TestTivTextCanvas)
#include "tst_tivtextcanvas.moc"
