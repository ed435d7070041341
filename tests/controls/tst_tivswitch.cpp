// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/tivswitch.h"
#include "controls/tivtimer.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {
const QColor Background(255, 0, 255);
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The settings page's switch: 40 x 20, shown, with a clock the test steps by hand.
struct Fixture {
    TivSwitch sw;
    qint64 now = 5'000'000; // microseconds

    Fixture() {
        sw.resize(40, 20);
        sw.setClock([this] { return now; });
        sw.show();
        if (!QTest::qWaitForWindowExposed(&sw))
            qWarning("switch not exposed");
        // The first tick finds nothing to do and stops the timer.
        sw.AnimationStep();
    }

    void advanceMs(int ms) {
        now += qint64(ms) * 1000;
        sw.AnimationStep();
    }

    // Turns the switch on (or off) from code and lets the knob arrive.
    void settle(bool value) {
        sw.setValue(value);
        advanceMs(1000);
    }

    QImage render() {
        QImage image(sw.size(), QImage::Format_ARGB32);
        image.fill(Background);
        sw.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};
} // namespace

class TestTivSwitch : public QObject {
    Q_OBJECT

private slots:
    void defaults() {
        TivSwitch sw;
        QCOMPARE(sw.Value(), false);
        QCOMPARE(sw.Speed(), 100);
        QCOMPARE(sw.onColor(), QColor(0x00, 0xD4, 0x00));
        QCOMPARE(sw.offColor(), QColor(0xD4, 0xD4, 0xD4));
        QCOMPARE(sw.size(), QSize(46, 24));
        QCOMPARE(sw.focusPolicy(), Qt::StrongFocus);
        QCOMPARE(sw.TimerAnim()->Mode(), TivTimerMode::Repeating);
        QCOMPARE(sw.TimerAnim()->Period(), 20);
    }

    void timerAtCreationStopsItselfWithKnobAtRest() {
        // The real clock: whatever it reads, an unchanged switch stays off at rest.
        TivSwitch sw;
        QTRY_COMPARE(sw.TimerAnim()->Mode(), TivTimerMode::Off);
        QCOMPARE(sw.knobPosition(), 0);
    }

    void knobTravel_data() {
        QTest::addColumn<bool>("value");
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<int>("pos");
        QTest::addColumn<bool>("running");

        QTest::newRow("on, at the change") << true << 0 << 0 << true;
        QTest::newRow("on, 50 ms") << true << 50 << 10 << true;
        QTest::newRow("on, 60 ms") << true << 60 << 12 << true;
        QTest::newRow("on, 100 ms") << true << 100 << 20 << false;
        QTest::newRow("on, late tick") << true << 400 << 20 << false;
        QTest::newRow("off, at the change") << false << 0 << 20 << true;
        QTest::newRow("off, 50 ms") << false << 50 << 10 << true;
        QTest::newRow("off, 60 ms") << false << 60 << 8 << true;
        QTest::newRow("off, 100 ms") << false << 100 << 0 << false;
        QTest::newRow("off, late tick") << false << 400 << 0 << false;
    }

    void knobTravel() {
        QFETCH(bool, value);
        QFETCH(int, elapsedMs);
        QFETCH(int, pos);
        QFETCH(bool, running);

        Fixture f;
        if (!value)
            f.settle(true);
        f.sw.setValue(value);
        QCOMPARE(f.sw.TimerAnim()->Mode(), TivTimerMode::Repeating);
        f.advanceMs(elapsedMs);
        QCOMPARE(f.sw.knobPosition(), pos);
        QCOMPARE(f.sw.TimerAnim()->Mode(), running ? TivTimerMode::Repeating : TivTimerMode::Off);
    }

    void knobDrawnAtBothEnds() {
        Fixture f;
        QImage image = f.render();
        QCOMPARE(image.pixelColor(10, 10), White);    // knob centre
        QCOMPARE(image.pixelColor(32, 10), Black);    // track
        QCOMPARE(image.pixelColor(0, 0), Background); // nothing painted behind the pill

        f.settle(true);
        image = f.render();
        QCOMPARE(image.pixelColor(30, 10), White);
        QCOMPARE(image.pixelColor(5, 10), Black);
        QCOMPARE(image.pixelColor(39, 0), Background);
    }

    void trackColourFromHolder() {
        Fixture f;
        const QColor accent(0x0A, 0x5F, 0xFE);
        QColor onEntry;
        connect(
            &f.sw, &TivSwitch::ActiveColor, &f.sw,
            [&](QColor &c) {
                onEntry = c;
                c = accent;
            },
            Qt::DirectConnection);
        const QImage image = f.render();
        QCOMPARE(onEntry, Black);
        QCOMPARE(image.pixelColor(32, 10), accent);
        QCOMPARE(image.pixelColor(10, 10), White);
        // The track is two points shorter than the control; above it only the knob paints.
        QCOMPARE(image.pixelColor(32, 0), Background);
    }

    void faintOutline() {
        Fixture f;
        const QColor track(200, 200, 200);
        connect(
            &f.sw, &TivSwitch::ActiveColor, &f.sw, [&](QColor &c) { c = track; },
            Qt::DirectConnection);
        const QImage image = f.render();
        // Grey 64 at 23/255 over the track, on the pill's top edge away from the knob.
        const QColor edge = image.pixelColor(30, 2);
        QVERIFY2(edge.red() < track.red() && edge.red() > track.red() - 30,
                 qPrintable(edge.name()));
        QCOMPARE(image.pixelColor(30, 3), track);
    }

    void oneClickTogglesAndReportsOnce() {
        Fixture f;
        QSignalSpy action(&f.sw, &TivSwitch::Action);
        QTest::mouseClick(&f.sw, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(f.sw.Value(), true);
        QCOMPARE(action.count(), 1);
        QCOMPARE(f.sw.TimerAnim()->Mode(), TivTimerMode::Repeating);
        f.advanceMs(100);
        QCOMPARE(f.sw.knobPosition(), 20);
        QCOMPARE(f.sw.TimerAnim()->Mode(), TivTimerMode::Off);

        QTest::mouseClick(&f.sw, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(f.sw.Value(), false);
        QCOMPARE(action.count(), 2);
    }

    void releasePosition_data() {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("toggles");

        QTest::newRow("inside, near top left") << QPoint(1, 1) << true;
        QTest::newRow("inside, near bottom right") << QPoint(39, 19) << true;
        QTest::newRow("left edge") << QPoint(0, 10) << false;
        QTest::newRow("right edge") << QPoint(40, 10) << false;
        QTest::newRow("top edge") << QPoint(20, 0) << false;
        QTest::newRow("bottom edge") << QPoint(20, 20) << false;
        QTest::newRow("outside right") << QPoint(60, 10) << false;
        QTest::newRow("outside left") << QPoint(-5, 10) << false;
    }

    void releasePosition() {
        QFETCH(QPoint, release);
        QFETCH(bool, toggles);

        Fixture f;
        QSignalSpy action(&f.sw, &TivSwitch::Action);
        QTest::mousePress(&f.sw, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(f.sw.Value(), false); // the press alone changes nothing
        QTest::mouseRelease(&f.sw, Qt::LeftButton, {}, release);
        QCOMPARE(f.sw.Value(), toggles);
        QCOMPARE(action.count(), toggles ? 1 : 0);
        QCOMPARE(f.sw.TimerAnim()->Mode(), toggles ? TivTimerMode::Repeating : TivTimerMode::Off);
    }

    void otherButtonsDoNothing() {
        Fixture f;
        QSignalSpy action(&f.sw, &TivSwitch::Action);
        QTest::mouseClick(&f.sw, Qt::RightButton, {}, QPoint(20, 10));
        QCOMPARE(f.sw.Value(), false);
        QCOMPARE(action.count(), 0);
    }

    void valueFromCode() {
        Fixture f;
        QSignalSpy action(&f.sw, &TivSwitch::Action);
        PaintCounter counter;
        f.sw.installEventFilter(&counter);
        QCoreApplication::processEvents();
        counter.paints = 0;

        // The same value: no timer, no repaint.
        f.sw.setValue(false);
        QCoreApplication::processEvents();
        QCOMPARE(f.sw.TimerAnim()->Mode(), TivTimerMode::Off);
        QCOMPARE(counter.paints, 0);

        // A new value animates but is not a user's action.
        f.sw.setValue(true);
        QCOMPARE(f.sw.TimerAnim()->Mode(), TivTimerMode::Repeating);
        f.advanceMs(100);
        QCOMPARE(f.sw.knobPosition(), 20);
        QCOMPARE(action.count(), 0);

        f.sw.setValue(true);
        QCOMPARE(f.sw.TimerAnim()->Mode(), TivTimerMode::Off);
    }

    void togglingMidTravelStartsFromTheEndItLeaves() {
        Fixture f;
        f.sw.setValue(true);
        f.advanceMs(50);
        QCOMPARE(f.sw.knobPosition(), 10);

        f.sw.setValue(false);
        f.advanceMs(0);
        QCOMPARE(f.sw.knobPosition(), 20);
        f.advanceMs(50);
        QCOMPARE(f.sw.knobPosition(), 10);
        f.advanceMs(50);
        QCOMPARE(f.sw.knobPosition(), 0);
        QCOMPARE(f.sw.TimerAnim()->Mode(), TivTimerMode::Off);
    }

    void colourPropertiesRepaintWithoutChangingTheLook() {
        Fixture f;
        PaintCounter counter;
        f.sw.installEventFilter(&counter);
        QCoreApplication::processEvents();
        const QImage before = f.render();

        counter.paints = 0;
        f.sw.setOnColor(QColor(255, 0, 0));
        QCoreApplication::processEvents();
        QVERIFY(counter.paints > 0);
        counter.paints = 0;
        f.sw.setOffColor(QColor(0, 0, 255));
        QCoreApplication::processEvents();
        QVERIFY(counter.paints > 0);

        QCOMPARE(f.sw.onColor(), QColor(255, 0, 0));
        QCOMPARE(f.sw.offColor(), QColor(0, 0, 255));
        QCOMPARE(f.render(), before);
    }

    void speedSetsTheTravelTime() {
        Fixture f;
        f.sw.setSpeed(400);
        f.sw.setValue(true);
        f.advanceMs(100);
        QCOMPARE(f.sw.knobPosition(), 5);
        f.advanceMs(300);
        QCOMPARE(f.sw.knobPosition(), 20);
        QCOMPARE(f.sw.TimerAnim()->Mode(), TivTimerMode::Off);
    }

    void nonPositiveSpeedJumpsToTheEnd() {
        Fixture f;
        f.sw.setSpeed(0);
        f.sw.setValue(true);
        f.advanceMs(0);
        QCOMPARE(f.sw.knobPosition(), 20);
        QCOMPARE(f.sw.TimerAnim()->Mode(), TivTimerMode::Off);
        f.sw.setSpeed(-5);
        f.sw.setValue(false);
        f.advanceMs(0);
        QCOMPARE(f.sw.knobPosition(), 0);
    }

    void sizeSettledBeforeShowing() {
        // The holder sizes the switch and turns it on before it first shows.
        TivSwitch sw;
        qint64 now = 0;
        sw.setClock([&] { return now; });
        sw.resize(40, 20);
        sw.setValue(true);
        now += 500'000;
        sw.AnimationStep();
        sw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sw));
        QCOMPARE(sw.knobPosition(), 20);
        sw.setValue(false);
        now += 50'000;
        sw.AnimationStep();
        QCOMPARE(sw.knobPosition(), 10);
    }

    void realTimerMovesTheKnob() {
        TivSwitch sw;
        sw.resize(40, 20);
        sw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sw));
        QTest::mouseClick(&sw, Qt::LeftButton, {}, QPoint(20, 10));
        QTRY_COMPARE(sw.TimerAnim()->Mode(), TivTimerMode::Off);
        QCOMPARE(sw.knobPosition(), 20);
    }

    void pointerEnterAndExit() {
        TivSwitch sw;
        QSignalSpy enter(&sw, &TivSwitch::MouseEnter);
        QSignalSpy exit(&sw, &TivSwitch::MouseExit);
        QEnterEvent enterEvent(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&sw, &enterEvent);
        QCOMPARE(enter.count(), 1);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&sw, &leave);
        QCOMPARE(exit.count(), 1);
    }
};

QTEST_MAIN(TestTivSwitch)
#include "tst_tivswitch.moc"
