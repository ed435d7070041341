// SPDX-License-Identifier: GPL-3.0-or-later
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

    // Lets every timer of the window run out while nothing happens, ticking the keyboard timer
    // for as long as it runs (at most 60 ticks).
    void idle() {
        for (int i = 0; i < 60 && main->TimerKeyboard->Mode() != TivTimerMode::Off; ++i) {
            runToEnd(main->TimerAlpha);
            runToEnd(main->TimerWinHeight);
            if (main->TimerHide->Mode() != TivTimerMode::Off) {
                main->TimerHide->setMode(TivTimerMode::Off);
                fire(main->TimerHide);
            }
            main->TimerDeactivated->setMode(TivTimerMode::Off);
            fire(main->TimerKeyboard);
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
        QVERIFY(main->Scheduler()->eventDriven());
        QVERIFY(platform->onInput);
        if (byCopy)
            convertEveryCopy();
        QGuiApplication::clipboard()->setText(u"first text"_s);
        idle();
        QCOMPARE(main->TimerKeyboard->Mode(), TivTimerMode::Off);
        QVERIFY(main->Watcher()->atRest());

        // The report alone converts: no timer tick in between.
        if (byCopy)
            QGuiApplication::clipboard()->setText(u"copied text"_s);
        else
            platform->modifiers.control = platform->modifiers.shift = true;
        platform->onInput();
        QCOMPARE(main->TivText->Value(), byCopy ? u"copied text"_s : u"first text"_s);
        QVERIFY(main->KeySts());
        QCOMPARE(main->TimerKeyboard->Mode(), TivTimerMode::Repeating);

        // Keys up: the timer runs until the show cycle is over and the quiet ticks are counted.
        platform->modifiers = TivModifiers();
        platform->onInput();
        QCOMPARE(main->TimerKeyboard->Mode(), TivTimerMode::Repeating);
        idle();
        QCOMPARE(main->TimerKeyboard->Mode(), TivTimerMode::Off);
        QVERIFY(!main->KeySts());
        QVERIFY(main->Watcher()->atRest());
    }

    // A key held down keeps the timer running, so that holding the combination is counted.
    void keyDownKeepsTicking() {
        open(true);
        idle();
        QCOMPARE(main->TimerKeyboard->Mode(), TivTimerMode::Off);
        platform->modifiers.shift = true;
        platform->onInput();
        idle();
        QCOMPARE(main->TimerKeyboard->Mode(), TivTimerMode::Repeating);
        platform->modifiers = TivModifiers();
        platform->onInput();
        idle();
        QCOMPARE(main->TimerKeyboard->Mode(), TivTimerMode::Off);
    }

    // Turning automatic conversion on, with a copy made while it was off, converts at once:
    // the switch wakes the watcher.
    void switchTurnedOnWakesTheWatcher() {
        open(true);
        idle();
        QGuiApplication::clipboard()->setText(u"made while off"_s);
        platform->onInput();
        idle();
        QCOMPARE(main->TimerKeyboard->Mode(), TivTimerMode::Off);
        main->TivSwitchCopy->setValue(true);
        emit main->TivSwitchCopy->Action();
        QTRY_COMPARE(main->TivText->Value(), u"made while off"_s);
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
        QCOMPARE(main->TimerKeyboard->Mode(), TivTimerMode::Off);
        QCOMPARE(main->Watcher()->myLastClipboard, u"copied"_s);
        main->WritePlainClipboard(u"predefined"_s);
        QTRY_COMPARE(main->Watcher()->myLastClipboard, u"predefined"_s);
    }

    // The key combination and the case change come from the settings value, whatever the page's
    // controls were last set to.
    void goesByTheSettingsValue() {
        open(true);
        Settings settings = main->settings();
        settings.keys = TivKeyCombination::ControlOption;
        settings.caseMode = TivCase::Mode::Upper;
        main->setSettings(settings);
        QGuiApplication::clipboard()->setText(u"some text"_s);
        idle();
        platform->modifiers.control = platform->modifiers.shift = true;
        platform->onInput();
        QVERIFY(!main->KeySts());
        platform->modifiers = TivModifiers();
        platform->onInput();
        idle();
        platform->modifiers.control = platform->modifiers.option = true;
        platform->onInput();
        QVERIFY(main->KeySts());
        QCOMPARE(main->TivText->Value(), u"SOME TEXT"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"SOME TEXT"_s);
    }

    void withoutReportsTheTimerNeverStops() {
        open(false);
        QVERIFY(!main->Scheduler()->eventDriven());
        idle();
        QCOMPARE(main->TimerKeyboard->Mode(), TivTimerMode::Repeating);
        QVERIFY(main->Watcher()->atRest());
    }
};

QTEST_MAIN(TestTivMainWatcher)
#include "tst_tivmain_watcher.moc"
