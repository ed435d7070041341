// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/tivcolor.h"
#include "controls/tivslider.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {
const QColor Background(255, 255, 255);

// The settings page's slider: 100 x 18, Value 2 then range 1 to 20 as it is created, then the
// value written again as the window does when it opens; shown.
struct Fixture {
    TivSlider slider;

    explicit Fixture(int minimum = 1, int maximum = 20, int value = 2) {
        slider.resize(100, 18);
        slider.setValue(value);
        slider.setMinimum(minimum);
        slider.setMaximum(maximum);
        slider.setValue(value);
        slider.show();
        if (!QTest::qWaitForWindowExposed(&slider))
            qWarning("slider not exposed");
    }

    QImage render() {
        QImage image(slider.size(), QImage::Format_ARGB32);
        image.fill(Background);
        slider.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Sends a wheel event; returns whether the slider took it.
    bool wheel(QPoint angleDelta, QPoint pixelDelta = QPoint()) {
        QWheelEvent e(QPointF(50, 9), QPointF(50, 9), pixelDelta, angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &e);
        return e.isAccepted();
    }
};

QList<int> values(const QSignalSpy &spy) {
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).toInt());
    return out;
}
} // namespace

class TestTivSlider : public QObject {
    Q_OBJECT

private slots:
    void init() { TivColor::TivdarkMode = false; }

    void defaults() {
        TivSlider slider;
        QCOMPARE(slider.Value(), 50);
        QCOMPARE(slider.Minimum(), 0);
        QCOMPARE(slider.Maximum(), 100);
        QCOMPARE(slider.cursorValue(), 50);
        QCOMPARE(slider.size(), QSize(120, 16));
        QCOMPARE(slider.focusPolicy(), Qt::StrongFocus);
    }

    void opensOnceWithItsGeometry() {
        TivSlider slider;
        QSignalSpy open(&slider, &TivSlider::Open);
        slider.resize(100, 18);
        slider.setMinimum(1);
        slider.setMaximum(20);
        slider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        QCOMPARE(open.count(), 1);
        slider.hide();
        slider.show();
        QCOMPARE(open.count(), 1);
        // Knob diameter 17, travel 83: a click 41.5 points right of the track's start is 50%.
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(50, 9));
        QCOMPARE(slider.cursorValue(), 50);
    }

    void click_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("value");

        QTest::newRow("very left") << 0 << 0 << 1;
        QTest::newRow("track start") << 8 << 0 << 1;
        QTest::newRow("left of the control") << -30 << 0 << 1;
        QTest::newRow("middle") << 50 << 50 << 10;
        QTest::newRow("track end") << 91 << 100 << 20;
        QTest::newRow("right end") << 99 << 100 << 20;
        QTest::newRow("right of the control") << 400 << 100 << 20;
    }

    void click() {
        QFETCH(int, x);
        QFETCH(int, cursor);
        QFETCH(int, value);

        Fixture f;
        QSignalSpy changed(&f.slider, &TivSlider::ValueChanged);
        QTest::mousePress(&f.slider, Qt::LeftButton, {}, QPoint(x, 9));
        QCOMPARE(f.slider.cursorValue(), cursor);
        QCOMPARE(f.slider.Value(), value);
        QCOMPARE(values(changed), QList<int>{value});
        QVERIFY(f.slider.mousePressed());
        QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, QPoint(x, 9));
        QVERIFY(!f.slider.mousePressed());
        QCOMPARE(changed.count(), 1);
    }

    void dragReportsEachValueOnce() {
        Fixture f;
        QSignalSpy changed(&f.slider, &TivSlider::ValueChanged);
        QTest::mousePress(&f.slider, Qt::LeftButton, {}, QPoint(0, 9));
        for (int x = 1; x <= 110; ++x)
            QTest::mouseMove(&f.slider, QPoint(x, 9));
        QList<int> expected;
        for (int v = 1; v <= 20; ++v)
            expected.append(v);
        QCOMPARE(values(changed), expected);

        // Back a little: positions that round to the same value say nothing more.
        changed.clear();
        for (int x = 110; x >= 88; --x)
            QTest::mouseMove(&f.slider, QPoint(x, 9));
        QCOMPARE(values(changed), (QList<int>{19}));
        QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, QPoint(88, 9));
        QCOMPARE(f.slider.Value(), 19);
    }

    void moveWithoutPressDoesNothing() {
        Fixture f;
        QSignalSpy changed(&f.slider, &TivSlider::ValueChanged);
        QTest::mouseMove(&f.slider, QPoint(80, 9));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.slider.Value(), 2);
    }

    void otherButtonsDoNothing() {
        Fixture f;
        QTest::mousePress(&f.slider, Qt::RightButton, {}, QPoint(80, 9));
        QVERIFY(!f.slider.mousePressed());
        QCOMPARE(f.slider.Value(), 2);
    }

    void writingValue() {
        Fixture f;
        QSignalSpy changed(&f.slider, &TivSlider::ValueChanged);
        f.slider.setValue(5);
        f.slider.setValue(5);
        QCOMPARE(values(changed), (QList<int>{5, 5}));
        // (5 - 1) / 0.19 = 21.05
        QCOMPARE(f.slider.cursorValue(), 21);

        // Not clamped: the knob leaves the track until the next mouse action.
        f.slider.setValue(30);
        QCOMPARE(f.slider.Value(), 30);
        QCOMPARE(f.slider.cursorValue(), 152);
        f.render();
        QTest::mouseClick(&f.slider, Qt::LeftButton, {}, QPoint(99, 9));
        QCOMPARE(f.slider.Value(), 20);
    }

    void mouseAfterWriteReportsTheNewValue() {
        Fixture f;
        QTest::mouseClick(&f.slider, Qt::LeftButton, {}, QPoint(0, 9)); // reports 1
        f.slider.setValue(5);
        QSignalSpy changed(&f.slider, &TivSlider::ValueChanged);
        // Back to 1: the holder last heard 5, so it must hear of 1.
        QTest::mouseClick(&f.slider, Qt::LeftButton, {}, QPoint(0, 9));
        QCOMPARE(values(changed), QList<int>{1});
        // And a click that lands on the written value tells it nothing new.
        f.slider.setValue(10);
        changed.clear();
        QTest::mouseClick(&f.slider, Qt::LeftButton, {}, QPoint(50, 9));
        QCOMPARE(f.slider.Value(), 10);
        QCOMPARE(changed.count(), 0);
    }

    void clickOnTheKnobsPercentKeepsAWrittenValue() {
        // 117 wide: a travel of exactly 100 points, so x - 8 is the percent.
        Fixture f;
        f.slider.resize(117, 18);
        f.slider.setValue(5); // 21%, which maps back to 4.99
        QSignalSpy changed(&f.slider, &TivSlider::ValueChanged);
        QTest::mousePress(&f.slider, Qt::LeftButton, {}, QPoint(29, 9));
        QCOMPARE(f.slider.Value(), 5);
        QCOMPARE(changed.count(), 0);
        QTest::mouseMove(&f.slider, QPoint(30, 9));
        QCOMPARE(f.slider.cursorValue(), 22);
        QCOMPARE(f.slider.Value(), 5); // 5.18
        QCOMPARE(changed.count(), 0);
    }

    void rangeChangeLeavesTheKnob() {
        Fixture f;
        f.slider.setValue(10);
        const int cursor = f.slider.cursorValue();
        f.slider.setMaximum(200);
        f.slider.setMinimum(-50);
        QCOMPARE(f.slider.cursorValue(), cursor);
        QCOMPARE(f.slider.Value(), 10);
        // The next write uses the new range.
        f.slider.setValue(75);
        QCOMPARE(f.slider.cursorValue(), 50);
    }

    void emptyRangeIsSafe_data() {
        QTest::addColumn<bool>("setRange");
        QTest::newRow("before any range") << false;
        QTest::newRow("maximum equals minimum") << true;
    }

    void emptyRangeIsSafe() {
        QFETCH(bool, setRange);
        TivSlider slider;
        slider.resize(100, 18);
        if (setRange) {
            slider.setMinimum(5);
            slider.setMaximum(5);
        }
        QSignalSpy changed(&slider, &TivSlider::ValueChanged);
        slider.setValue(7);
        QCOMPARE(slider.cursorValue(), 0);
        QCOMPARE(slider.Value(), 7);
        QCOMPARE(values(changed), QList<int>{7});
    }

    void wheel_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QPoint>("angleDelta");
        QTest::addColumn<QPoint>("pixelDelta");
        QTest::addColumn<int>("cursor");

        // Qt counts a step to the right as a negative horizontal angle.
        const QPoint right3(-360, 0);
        QTest::newRow("+3 at 99 is dropped") << 99 << right3 << QPoint() << 99;
        QTest::newRow("+3 at 97 reaches the end") << 97 << right3 << QPoint() << 100;
        QTest::newRow("+3 at 50") << 50 << right3 << QPoint() << 53;
        QTest::newRow("-3 at 2 is dropped") << 2 << QPoint(360, 0) << QPoint() << 2;
        QTest::newRow("-3 at 3 reaches the start") << 3 << QPoint(360, 0) << QPoint() << 0;
        QTest::newRow("vertical only") << 50 << QPoint(0, -360) << QPoint() << 50;
        QTest::newRow("vertical part not used") << 50 << QPoint(-120, 480) << QPoint() << 51;
        QTest::newRow("pixels, right") << 50 << QPoint(-120, 0) << QPoint(-5, 0) << 55;
        QTest::newRow("pixels, left") << 50 << QPoint(120, 0) << QPoint(4, 0) << 46;
        QTest::newRow("part of a notch") << 50 << QPoint(-60, 0) << QPoint() << 50;
    }

    void wheel() {
        QFETCH(int, start);
        QFETCH(QPoint, angleDelta);
        QFETCH(QPoint, pixelDelta);
        QFETCH(int, cursor);

        Fixture f(0, 100, start);
        QCOMPARE(f.slider.cursorValue(), start);
        QSignalSpy changed(&f.slider, &TivSlider::ValueChanged);
        QVERIFY(!f.wheel(angleDelta, pixelDelta));
        QCOMPARE(f.slider.cursorValue(), cursor);
        QCOMPARE(f.slider.Value(), cursor);
        QCOMPARE(changed.count(), cursor == start ? 0 : 1);
    }

    void wheelNotchPartsAddUp() {
        Fixture f(0, 100, 50);
        f.wheel(QPoint(-40, 0));
        f.wheel(QPoint(-40, 0));
        QCOMPARE(f.slider.cursorValue(), 50);
        f.wheel(QPoint(-40, 0));
        QCOMPARE(f.slider.cursorValue(), 51);
    }

    void verticalWheelKeepsAWrittenValue() {
        // Value 5 sits at 21% and 21% maps back to 4.99: nothing may re-derive it.
        Fixture f;
        f.slider.setValue(5);
        QSignalSpy changed(&f.slider, &TivSlider::ValueChanged);
        f.wheel(QPoint(0, 120));
        QCOMPARE(f.slider.Value(), 5);
        QCOMPARE(changed.count(), 0);
    }

    void knobColour_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("normal");
        QTest::addColumn<QColor>("pressed");

        QTest::newRow("light") << false << QColor(0xFF, 0xFF, 0xFF) << QColor(0xEE, 0xEE, 0xEE);
        QTest::newRow("dark") << true << QColor(0xE8, 0xE8, 0xE8) << QColor(0xCA, 0xCA, 0xCA);
    }

    void knobColour() {
        QFETCH(bool, dark);
        QFETCH(QColor, normal);
        QFETCH(QColor, pressed);

        TivColor::TivdarkMode = dark;
        Fixture f;
        // A press at the track's start puts the knob's centre at (8.5, 8.5).
        QTest::mousePress(&f.slider, Qt::LeftButton, {}, QPoint(8, 9));
        QCOMPARE(f.render().pixelColor(8, 8), pressed);
        // Released far outside the control: the knob is itself again.
        QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, QPoint(300, 60));
        QCOMPARE(f.render().pixelColor(8, 8), normal);
    }

    void trackColours_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("track");
        QTest::addColumn<QColor>("active");

        QTest::newRow("light") << false << QColor(0xD4, 0xD4, 0xD4) << QColor(0xA2, 0xA2, 0xA2);
        QTest::newRow("dark") << true << QColor(0x30, 0x30, 0x30) << QColor(0x5C, 0x5C, 0x5C);
    }

    void trackColours() {
        QFETCH(bool, dark);
        QFETCH(QColor, track);
        QFETCH(QColor, active);

        TivColor::TivdarkMode = dark;
        Fixture f;
        f.slider.setValue(10); // 47%: knob from x 39 to 56
        QImage image = f.render();
        QCOMPARE(image.pixelColor(20, 8), active);
        QCOMPARE(image.pixelColor(80, 8), track);
        QCOMPARE(image.pixelColor(80, 4), Background); // the track is 5 points high
        QCOMPARE(image.pixelColor(3, 8), Background);  // and starts at the knob's radius

        // The holder sees the defaults and may replace them.
        QColor trackOnEntry, activeOnEntry;
        const QColor accent(200, 30, 90), back(10, 120, 10);
        connect(
            &f.slider, &TivSlider::BackgroundColor, &f.slider,
            [&](QColor &c) {
                trackOnEntry = c;
                c = back;
            },
            Qt::DirectConnection);
        connect(
            &f.slider, &TivSlider::ActiveColor, &f.slider,
            [&](QColor &c) {
                activeOnEntry = c;
                c = accent;
            },
            Qt::DirectConnection);
        image = f.render();
        QCOMPARE(trackOnEntry, track);
        QCOMPARE(activeOnEntry, active);
        QCOMPARE(image.pixelColor(20, 8), accent);
        QCOMPARE(image.pixelColor(80, 8), back);
    }

    void knobAtTheLeftEndHasNoActivePart() {
        Fixture f;
        f.slider.setValue(1);
        const QImage image = f.render();
        QCOMPARE(image.pixelColor(60, 8), QColor(0xD4, 0xD4, 0xD4));
        QCOMPARE(image.pixelColor(20, 8), QColor(0xD4, 0xD4, 0xD4));
    }

    void softShadowBelowTheKnob() {
        Fixture f;
        f.slider.setValue(1); // knob's left edge at 0
        const QImage image = f.render();
        // Row 17 only the lower shadow disc reaches: grey 32 at 43/255 over white.
        const QColor shade = image.pixelColor(8, 17);
        QVERIFY2(qAbs(shade.red() - 217) <= 3, qPrintable(shade.name()));
        QCOMPARE(image.pixelColor(40, 17), Background);
    }

    void pointerEnterAndExit() {
        TivSlider slider;
        QSignalSpy enter(&slider, &TivSlider::MouseEnter);
        QSignalSpy exit(&slider, &TivSlider::MouseExit);
        QEnterEvent enterEvent(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&slider, &enterEvent);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&slider, &leave);
        QCOMPARE(enter.count(), 1);
        QCOMPARE(exit.count(), 1);
    }
};

QTEST_MAIN(TestTivSlider)
#include "tst_tivslider.moc"
