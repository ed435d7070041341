// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintestview_helper.h"
#include "windowtest_helper.h"

#include "controls/tivswitch.h"
#include "controls/tivtextcanvas.h"
#include "conversion/tivkeywatcher.h"
#include "conversion/tivwatcherscheduler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

// The window's keyboard timer and the platform's change reports. Where the platform reports
// changes of the keys and of the clipboard, the timer stops once the watcher is at rest and a
// report runs a tick at once; elsewhere the timer runs all the time.
class TestTivMainWatcher : public QObject {
    Q_OBJECT
    WindowTestStore store;
    TivDummyPlatform *platform = nullptr;
    std::unique_ptr<Main> main;
    // The window's insides that the checks below reach.
    MainTestView ui() const { return MainTestView(*main); }

    // Lets every timer of the window run out while nothing happens, ticking the keyboard timer
    // for as long as it runs (at most 60 ticks).
    void idle() {
        for (int i = 0; i < 60 && ui().TimerKeyboard->Mode() != TivTimerMode::Off; ++i) {
            runToEnd(ui().TimerAlpha);
            runToEnd(ui().TimerWinHeight);
            if (ui().TimerHide->Mode() != TivTimerMode::Off) {
                ui().TimerHide->setMode(TivTimerMode::Off);
                fire(ui().TimerHide);
            }
            if (ui().TimerDeactivated->Mode() != TivTimerMode::Off)
                fire(ui().TimerDeactivated);
            fire(ui().TimerKeyboard);
        }
    }

    void convertEveryCopy() {
        Settings settings = main->settings();
        settings.automatic = true;
        main->setSettings(settings);
    }

    void open(bool inputEvents) {
        platform = store.Prepare();
        platform->inputEvents = inputEvents;
        main = WindowTestStore::OpenWindow();
    }

private slots:
    void cleanup() {
        main.reset();
        QGuiApplication::clipboard()->clear();
    }

    void reportsRunTicksAtOnce_data() {
        QTest::addColumn<bool>("byCopy");
        QTest::newRow("key combination") << false;
        QTest::newRow("copy with automatic conversion") << true;
    }

    void reportsRunTicksAtOnce() {
        QFETCH(bool, byCopy);
        open(true);
        QVERIFY(ui().Scheduler()->eventDriven());
        QVERIFY(platform->onInput);
        if (byCopy)
            convertEveryCopy();
        QGuiApplication::clipboard()->setText(u"first text"_s);
        idle();
        QCOMPARE(ui().TimerKeyboard->Mode(), TivTimerMode::Off);
        QVERIFY(ui().Watcher()->atRest());

        // The report alone converts: no timer tick in between.
        if (byCopy)
            QGuiApplication::clipboard()->setText(u"copied text"_s);
        else
            platform->modifiers.control = platform->modifiers.shift = true;
        platform->onInput();
        QCOMPARE(ui().TivText->Value(), byCopy ? u"copied text"_s : u"first text"_s);
        QVERIFY(ui().showCycle());
        QCOMPARE(ui().TimerKeyboard->Mode(), TivTimerMode::Repeating);

        // Keys up: the timer runs until the show cycle is over and the quiet ticks are counted.
        platform->modifiers = TivModifiers();
        platform->onInput();
        QCOMPARE(ui().TimerKeyboard->Mode(), TivTimerMode::Repeating);
        idle();
        QCOMPARE(ui().TimerKeyboard->Mode(), TivTimerMode::Off);
        QVERIFY(!ui().showCycle());
        QVERIFY(ui().Watcher()->atRest());
    }

    // A key held down keeps the timer running, so that holding the combination is counted.
    void keyDownKeepsTicking() {
        open(true);
        idle();
        QCOMPARE(ui().TimerKeyboard->Mode(), TivTimerMode::Off);
        platform->modifiers.shift = true;
        platform->onInput();
        idle();
        QCOMPARE(ui().TimerKeyboard->Mode(), TivTimerMode::Repeating);
        platform->modifiers = TivModifiers();
        platform->onInput();
        idle();
        QCOMPARE(ui().TimerKeyboard->Mode(), TivTimerMode::Off);
    }

    // Turning automatic conversion on, with a copy made while it was off, converts at once:
    // the switch wakes the watcher.
    void switchTurnedOnWakesTheWatcher() {
        open(true);
        idle();
        QGuiApplication::clipboard()->setText(u"made while off"_s);
        platform->onInput();
        idle();
        QCOMPARE(ui().TimerKeyboard->Mode(), TivTimerMode::Off);
        ui().TivSwitchCopy->setValue(true);
        emit ui().TivSwitchCopy->Action();
        QTRY_COMPARE(ui().TivText->Value(), u"made while off"_s);
    }

    // A write outside a tick (a predefined text) is compared by the automatic check at once, as
    // the next polled tick would compare it, although the platform does not report it.
    void ownWriteOutsideATickIsLookedAt() {
        open(true);
        convertEveryCopy();
        QGuiApplication::clipboard()->setText(u"copied"_s);
        platform->onInput();
        idle();
        // The switch's animation and whatever else is pending run out first.
        QTest::qWait(200);
        idle();
        QCOMPARE(ui().TimerKeyboard->Mode(), TivTimerMode::Off);
        QCOMPARE(ui().Watcher()->lastClipboard, u"copied"_s);
        ui().WritePlainClipboard(u"predefined"_s);
        QTRY_COMPARE(ui().Watcher()->lastClipboard, u"predefined"_s);
    }

    // The key combination and the case change come from the settings value, whatever the page's
    // controls were last set to.
    void goesByTheSettingsValue() {
        open(true);
        Settings settings = main->settings();
        settings.keys = TivKeyCombination::ControlOption;
        settings.caseMode = TivCaseMode::Upper;
        main->setSettings(settings);
        QGuiApplication::clipboard()->setText(u"some text"_s);
        idle();
        platform->modifiers.control = platform->modifiers.shift = true;
        platform->onInput();
        QVERIFY(!ui().showCycle());
        platform->modifiers = TivModifiers();
        platform->onInput();
        idle();
        platform->modifiers.control = platform->modifiers.option = true;
        platform->onInput();
        QVERIFY(ui().showCycle());
        QCOMPARE(ui().TivText->Value(), u"SOME TEXT"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"SOME TEXT"_s);
    }

    void withoutReportsTheTimerNeverStops() {
        open(false);
        QVERIFY(!ui().Scheduler()->eventDriven());
        idle();
        QCOMPARE(ui().TimerKeyboard->Mode(), TivTimerMode::Repeating);
        QVERIFY(ui().Watcher()->atRest());
    }
};

QTEST_MAIN(TestTivMainWatcher)
#include "tst_tivmain_watcher.moc"
