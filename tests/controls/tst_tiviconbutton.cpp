// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/tiviconbutton.h"
#include "controls/tivicons.h"

#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// The control painted into a transparent image of its size at `scale` (without the window
// background that a parentless widget would get).
QImage shot(TivIconButton &b, qreal scale = 1) {
    QImage image(QSize(16, 16) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    b.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage iconImage(int type, int size) {
    return QImage::fromData(TivIconPng(TivIcon(type), size), "PNG")
        .convertToFormat(QImage::Format_ARGB32);
}

// A pixel that the icon covers completely at 16 pixels.
QPoint solidPixel(int type) {
    const QImage icon = iconImage(type, 16);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) == 255)
                return {x, y};
    return {-1, -1};
}

QColor colourAt(const QImage &image, QPoint p) {
    return image.pixelColor(p).toRgb();
}

void mouse(TivIconButton &b, QEvent::Type type, QPointF pos,
           Qt::MouseButton button = Qt::LeftButton) {
    Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    if (type == QEvent::MouseMove)
        button = Qt::NoButton;
    QMouseEvent e(type, pos, b.mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(&b, &e);
}

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kGrey(0xB3, 0xB3, 0xB3);
const QColor kGreen(0x20, 0xC0, 0x40);

} // namespace

class TestTivIconButton : public QObject {
    Q_OBJECT
private slots:
    // Only PNG is read, by Qt's own reader; anything else gives a null image.
    void readPngTakesPngOnly_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size"); // empty: a null image
        const QByteArray png = TivIconPng(TivIcon::Help, 32);
        QTest::newRow("PNG") << png << QSize(32, 32);
        QTest::newRow("truncated PNG") << png.left(png.size() / 2) << QSize();
        QTest::newRow("GIF") << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14) << QSize();
        QTest::newRow("BMP header") << QByteArray("BM\x3a\x00\x00\x00", 6) << QSize();
        QTest::newRow("empty") << QByteArray() << QSize();
    }

    void readPngTakesPngOnly() {
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        const QImage image = TivReadPng(data);
        QCOMPARE(image.isNull(), size.isEmpty());
        if (!size.isEmpty())
            QCOMPARE(image.size(), size);
    }

    void builtInIcons_data();
    void builtInIcons();
    void tint_data();
    void tint();
    void click_data();
    void click();
    void switchClickedTwice();
    void valueFromCodeRaisesNothing();
    void noIcon_data();
    void noIcon();
    void buttonTypeReadWhenOpened();
    void drawnFromTheMatchingBitmap_data();
    void drawnFromTheMatchingBitmap();
    void partlyTransparentLines();
    void newRetinaPicture_data();
    void newRetinaPicture();
    void enterAndExit();
};

void TestTivIconButton::builtInIcons_data() {
    QTest::addColumn<int>("type");
    for (int type = 0; type < TivIconCount; ++type)
        QTest::addRow("icon %d", type) << type;
}

// Each icon is one colour with its shape in the alpha channel, at 16 and 32 pixels.
void TestTivIconButton::builtInIcons() {
    QFETCH(int, type);
    for (int size : {16, 32}) {
        const QImage icon = iconImage(type, size);
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(QImage::fromData(TivIconPng(TivIcon(type), size), "PNG").hasAlphaChannel());
        QSet<QRgb> colours;
        int covered = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb p = icon.pixel(x, y);
                if (qAlpha(p) > 0) {
                    colours.insert(p & 0xFFFFFF);
                    ++covered;
                }
            }
        QCOMPARE(colours.size(), 1);
        QVERIFY2(covered > size * size / 5, "the shape covers a fair part of the square");
        QVERIFY2(covered < size * size, "the shape leaves something out");
    }
    QVERIFY(TivIconPng(TivIcon(type), 24).isEmpty());
}

void TestTivIconButton::tint_data() {
    QTest::addColumn<bool>("value");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("useActiveColor");
    QTest::addColumn<bool>("handler"); // answers kGreen
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("asked");

    QTest::newRow("rest") << false << false << false << false << kWhite << 0;
    QTest::newRow("rest, active colour not asked") << false << false << true << true << kWhite << 0;
    QTest::newRow("pressed, select colour") << false << true << false << true << kGrey << 0;
    QTest::newRow("pressed, active colour") << false << true << true << true << kGreen << 1;
    QTest::newRow("pressed, nobody answers") << false << true << true << false << kBlack << 1;
    QTest::newRow("switched on, select colour") << true << false << false << false << kGrey << 0;
    QTest::newRow("switched on, active colour") << true << false << true << true << kGreen << 1;
    QTest::newRow("switched on, nobody answers") << true << false << true << false << kBlack << 1;
    QTest::newRow("switched on and pressed") << true << true << true << true << kGreen << 1;
}

void TestTivIconButton::tint() {
    QFETCH(bool, value);
    QFETCH(bool, pressed);
    QFETCH(bool, useActiveColor);
    QFETCH(bool, handler);
    QFETCH(QColor, expected);
    QFETCH(int, asked);

    TivIconButton b;
    b.setSelectColor(kGrey);
    b.setUseActiveColor(useActiveColor);
    b.setValue(value);
    QList<QColor> onEntry;
    if (handler)
        connect(&b, &TivIconButton::ActiveColor, &b, [&](QColor &c) {
            onEntry << c;
            c = kGreen;
        });
    int activeColor = 0;
    connect(&b, &TivIconButton::ActiveColor, &b, [&](QColor &) { ++activeColor; });
    if (pressed)
        mouse(b, QEvent::MouseButtonPress, QPointF(8, 8));

    const QImage image = shot(b);
    QCOMPARE(colourAt(image, solidPixel(0)), expected);
    QCOMPARE(activeColor, asked);
    for (const QColor &c : onEntry)
        QCOMPARE(c, QColor(0, 0, 0, 255));
}

void TestTivIconButton::click_data() {
    QTest::addColumn<QList<QPointF>>("drags");
    QTest::addColumn<QList<bool>>("highlighted"); // after each drag
    QTest::addColumn<QPointF>("release");
    QTest::addColumn<int>("actions");

    QTest::newRow("release inside") << QList<QPointF>{} << QList<bool>{} << QPointF(8, 8) << 1;
    QTest::newRow("release right of it")
        << QList<QPointF>{} << QList<bool>{} << QPointF(30, 8) << 0;
    QTest::newRow("release on the right edge")
        << QList<QPointF>{} << QList<bool>{} << QPointF(16, 8) << 0;
    QTest::newRow("release on the left edge")
        << QList<QPointF>{} << QList<bool>{} << QPointF(0, 8) << 0;
    QTest::newRow("release on the top edge")
        << QList<QPointF>{} << QList<bool>{} << QPointF(8, 0) << 0;
    QTest::newRow("release above") << QList<QPointF>{} << QList<bool>{} << QPointF(8, -3) << 0;
    QTest::newRow("out and back in")
        << QList<QPointF>{{12, 8}, {20, 8}, {16, 8}, {15.5, 8}, {8, 8}}
        << QList<bool>{true, false, false, true, true} << QPointF(8, 8) << 1;
    QTest::newRow("out, released outside")
        << QList<QPointF>{{8, 8}, {8, 16}} << QList<bool>{true, false} << QPointF(8, 16) << 0;
}

// Pressed shows the highlight while the pointer stays strictly inside; a release inside raises
// Action once; afterwards the icon is back at rest.
void TestTivIconButton::click() {
    QFETCH(QList<QPointF>, drags);
    QFETCH(QList<bool>, highlighted);
    QFETCH(QPointF, release);
    QFETCH(int, actions);

    TivIconButton b;
    b.setUseActiveColor(false);
    b.setSelectColor(kGrey);
    QSignalSpy action(&b, &TivIconButton::Action);
    const QPoint probe = solidPixel(0);

    mouse(b, QEvent::MouseButtonPress, QPointF(8, 8));
    QCOMPARE(colourAt(shot(b), probe), kGrey);
    for (int i = 0; i < drags.size(); ++i) {
        mouse(b, QEvent::MouseMove, drags[i]);
        QCOMPARE(colourAt(shot(b), probe), highlighted[i] ? kGrey : kWhite);
    }
    QCOMPARE(action.count(), 0);
    mouse(b, QEvent::MouseButtonRelease, release);
    QCOMPARE(action.count(), actions);
    QCOMPARE(colourAt(shot(b), probe), kWhite);
    QCOMPARE(b.Value(), false);
}

void TestTivIconButton::switchClickedTwice() {
    TivIconButton b;
    b.setSwitch(true);
    b.setUseActiveColor(false);
    b.setSelectColor(kGrey);
    QList<bool> seen;
    connect(&b, &TivIconButton::Action, &b, [&] { seen << b.Value(); });
    const QPoint probe = solidPixel(0);

    mouse(b, QEvent::MouseButtonPress, QPointF(5, 5));
    mouse(b, QEvent::MouseButtonRelease, QPointF(5, 5));
    QCOMPARE(seen, QList<bool>{true});
    QCOMPARE(colourAt(shot(b), probe), kGrey); // stays highlighted between the clicks

    mouse(b, QEvent::MouseButtonPress, QPointF(5, 5));
    mouse(b, QEvent::MouseButtonRelease, QPointF(5, 5));
    QCOMPARE(seen, (QList<bool>{true, false}));
    QCOMPARE(colourAt(shot(b), probe), kWhite);

    // A release outside leaves the switch alone.
    mouse(b, QEvent::MouseButtonPress, QPointF(5, 5));
    mouse(b, QEvent::MouseButtonRelease, QPointF(40, 5));
    QCOMPARE(b.Value(), false);
    QCOMPARE(seen.size(), 2);

    // Other mouse buttons do not click.
    mouse(b, QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton);
    mouse(b, QEvent::MouseButtonRelease, QPointF(5, 5), Qt::RightButton);
    QCOMPARE(b.Value(), false);
    QCOMPARE(seen.size(), 2);
}

void TestTivIconButton::valueFromCodeRaisesNothing() {
    TivIconButton b;
    b.setSwitch(true);
    b.setUseActiveColor(false);
    b.setSelectColor(kGrey);
    QSignalSpy action(&b, &TivIconButton::Action);
    b.setValue(true);
    QCOMPARE(b.Value(), true);
    QCOMPARE(colourAt(shot(b), solidPixel(0)), kGrey);
    b.setValue(false);
    QCOMPARE(colourAt(shot(b), solidPixel(0)), kWhite);
    QCOMPARE(action.count(), 0);
}

void TestTivIconButton::noIcon_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QColor>("background");
    QTest::newRow("6") << 6 << QColor();
    QTest::newRow("-1") << -1 << QColor();
    QTest::newRow("6 on a background") << 6 << QColor(0x30, 0x40, 0x50);
}

// A button without an icon paints only its background, and still clicks.
void TestTivIconButton::noIcon() {
    QFETCH(int, type);
    QFETCH(QColor, background);
    TivIconButton b;
    b.setButtonType(TivIcon(type));
    b.setBackgroundColor(background);
    for (bool pressed : {false, true}) {
        if (pressed)
            mouse(b, QEvent::MouseButtonPress, QPointF(8, 8));
        const QImage image = shot(b);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (background.isValid())
                    QCOMPARE(colourAt(image, {x, y}), background);
                else
                    QCOMPARE(qAlpha(image.pixel(x, y)), 0);
            }
    }
    QVERIFY(b.IcIcon().isNull());
    QSignalSpy action(&b, &TivIconButton::Action);
    mouse(b, QEvent::MouseButtonRelease, QPointF(8, 8));
    QCOMPARE(action.count(), 1);
}

// The icon comes from ButtonType as it is when the control opens; later changes do nothing.
void TestTivIconButton::buttonTypeReadWhenOpened() {
    TivIconButton b;
    b.setButtonType(TivIcon::About);
    const QImage first = shot(b);
    const QImage about = iconImage(3, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            QVERIFY(qAbs(qAlpha(first.pixel(x, y)) - qAlpha(about.pixel(x, y))) <= 1);

    b.setButtonType(TivIcon(6));
    QCOMPARE(shot(b), first);
    b.setButtonType(TivIcon::Quit);
    QCOMPARE(shot(b), first);
    QCOMPARE(b.ButtonType(), TivIcon::Quit);
}

void TestTivIconButton::drawnFromTheMatchingBitmap_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scale");
    for (int type = 0; type < TivIconCount; ++type)
        for (int scale : {1, 2})
            QTest::addRow("icon %d at %dx", type, scale) << type << scale;
}

// On a 2x surface the tinted image is 32 x 32 pixels made from the 32-pixel bitmap, pixel for
// pixel (so it is sharp); on 1x from the 16-pixel one. Its alpha is the icon's alpha.
void TestTivIconButton::drawnFromTheMatchingBitmap() {
    QFETCH(int, type);
    QFETCH(int, scale);
    TivIconButton b;
    b.setButtonType(TivIcon(type));
    b.setIconColor(QColor(255, 0, 0));
    const QImage image = shot(b, scale);
    const QImage icon = iconImage(type, 16 * scale);
    QCOMPARE(image.size(), icon.size());
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int expected = qAlpha(icon.pixel(x, y));
            if (qAbs(qAlpha(p) - expected) > 1)
                QFAIL(qPrintable(QStringLiteral("alpha %1 instead of %2 at %3,%4")
                                     .arg(qAlpha(p))
                                     .arg(expected)
                                     .arg(x)
                                     .arg(y)));
            // Premultiplied red: the red channel equals the alpha, no other colour leaks in.
            QVERIFY(qAbs(qRed(p) - qAlpha(p)) <= 1);
            QCOMPARE(qGreen(p), 0);
            QCOMPARE(qBlue(p), 0);
        }
}

// The lines of the about icon come out as half-visible tint.
void TestTivIconButton::partlyTransparentLines() {
    TivIconButton b;
    b.setButtonType(TivIcon::About);
    b.setUseActiveColor(false);
    b.setSelectColor(QColor(0, 0x80, 0xFF));
    b.setValue(true);
    const QImage image = shot(b).convertToFormat(QImage::Format_ARGB32);
    int half = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) >= 110 && qAlpha(p) <= 145) {
                ++half;
                QVERIFY(qAbs(qBlue(p) - 255) <= 2);
                QVERIFY(qAbs(qGreen(p) - 0x80) <= 3);
            }
        }
    QVERIFY2(half >= 3 * 6, "three lines of at least six half-visible pixels");
}

void TestTivIconButton::newRetinaPicture_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<int>("dpi");
    QTest::newRow("1x") << 16 << 16 << 1.0 << QSize(16, 16) << 72;
    QTest::newRow("2x") << 16 << 16 << 2.0 << QSize(32, 32) << 144;
    QTest::newRow("1.5x, truncated") << 10 << 7 << 1.5 << QSize(15, 10) << 108;
    QTest::newRow("1.25x, truncated") << 3 << 5 << 1.25 << QSize(3, 6) << 90;
    QTest::newRow("dpi truncated") << 4 << 4 << 1.3 << QSize(5, 5) << 93;
}

void TestTivIconButton::newRetinaPicture() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, scale);
    QFETCH(QSize, pixels);
    QFETCH(int, dpi);
    const QImage image = TivIconButton::NewRetinaPicture(width, height, scale);
    QCOMPARE(image.size(), pixels);
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(image.devicePixelRatio(), scale);
    QCOMPARE(image.dotsPerMeterX(), qRound(dpi / 0.0254));
    QCOMPARE(image.dotsPerMeterY(), qRound(dpi / 0.0254));
    QCOMPARE(image.logicalDpiX(), dpi);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, y), QRgb(0));
}

void TestTivIconButton::enterAndExit() {
    TivIconButton b;
    QSignalSpy enter(&b, &TivIconButton::MouseEnter);
    QSignalSpy exit(&b, &TivIconButton::MouseExit);
    QEnterEvent in(QPointF(4, 4), QPointF(4, 4), b.mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(&b, &in);
    QCOMPARE(enter.count(), 1);
    QCOMPARE(exit.count(), 0);
    QEvent out(QEvent::Leave);
    QApplication::sendEvent(&b, &out);
    QCOMPARE(exit.count(), 1);
}

QTEST_MAIN(TestTivIconButton)
#include "tst_tiviconbutton.moc"
