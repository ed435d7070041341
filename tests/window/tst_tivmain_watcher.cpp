// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowtest_helper.h"

#include "app/mainmenu.h"
#include "controls/tiviconbutton.h"
#include "controls/tivswitch.h"
#include "controls/tivtextcanvas.h"
#include "conversion/tivkeywatcher.h"
#include "conversion/tivwatcherscheduler.h"
#include "strings/tivstrings.h"
#include "texts/tivtextslots.h"
#include "window/tivpagepanel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Counts the paints a widget gets, and those of its whole area.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget *widget) : mWidget(widget) { widget->installEventFilter(this); }
    int paints = 0;
    int whole = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == mWidget && event->type() == QEvent::Paint) {
            ++paints;
            if (QRegion(mWidget->rect())
                    .subtracted(static_cast<QPaintEvent *>(event)->region())
                    .isEmpty())
                ++whole;
        }
        return false;
    }

private:
    QWidget *mWidget;
};
} // namespace

// The window's keyboard timer and the platform's change reports. Where the platform reports
// changes of the keys and of the clipboard, the timer stops once the watcher is at rest and a
// report runs a tick at once; elsewhere the timer runs all the time.
class TestTivMainWatcher : public QObject {
    Q_OBJECT
    WindowTestStore store;
    TivDummyPlatform *platform = nullptr;
    std::unique_ptr<Main> main;
    // The window's insides that the checks below reach.
    WindowParts ui() const { return WindowParts(*main); }

    // Lets every timer of the window run out while nothing happens, ticking the keyboard timer
    // for as long as it runs (at most 60 ticks).
    void idle() {
        for (int i = 0; i < 60 && ui().watcherClock->Mode() != TivTimerMode::Off; ++i) {
            runToEnd(ui().fadeClock);
            runToEnd(ui().heightClock);
            if (ui().countdownClock->Mode() != TivTimerMode::Off) {
                ui().countdownClock->setMode(TivTimerMode::Off);
                fire(ui().countdownClock);
            }
            if (ui().deactivationClock->Mode() != TivTimerMode::Off)
                fire(ui().deactivationClock);
            fire(ui().watcherClock);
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
        QVERIFY(main->scheduler()->eventDriven());
        QVERIFY(platform->onInput);
        if (byCopy)
            convertEveryCopy();
        QGuiApplication::clipboard()->setText(u"first text"_s);
        idle();
        QCOMPARE(ui().watcherClock->Mode(), TivTimerMode::Off);
        QVERIFY(main->watcher()->atRest());

        // The report alone converts: no timer tick in between.
        if (byCopy)
            QGuiApplication::clipboard()->setText(u"copied text"_s);
        else
            platform->modifiers.control = platform->modifiers.shift = true;
        platform->onInput();
        QCOMPARE(ui().textPage->canvas()->Value(), byCopy ? u"copied text"_s : u"first text"_s);
        QVERIFY(main->watcher()->showCycle);
        QCOMPARE(ui().watcherClock->Mode(), TivTimerMode::Repeating);

        // Keys up: the timer runs until the show cycle is over and the quiet ticks are counted.
        platform->modifiers = TivModifiers();
        platform->onInput();
        QCOMPARE(ui().watcherClock->Mode(), TivTimerMode::Repeating);
        idle();
        QCOMPARE(ui().watcherClock->Mode(), TivTimerMode::Off);
        QVERIFY(!main->watcher()->showCycle);
        QVERIFY(main->watcher()->atRest());
    }

    // A copy larger than the reader takes is not converted, whatever asks for it: the panel says
    // that it is too large, with the reader's limit, and the clipboard keeps the copy. Automatic
    // conversion says it once for the copy, as for an owner that does not answer.
    void tooLargeCopySaysSo_data() {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("key combination") << u"keys"_s;
        // A later start with --convert, the tray's "Convert now", a desktop shortcut.
        QTest::newRow("request") << u"request"_s;
        QTest::newRow("automatic conversion") << u"automatic"_s;
    }

    void tooLargeCopySaysSo() {
        QFETCH(QString, trigger);
        open(true);
        main->setClipboardMaxBytes(64);
        if (trigger == u"automatic")
            convertEveryCopy();
        QGuiApplication::clipboard()->setText(u"first text"_s);
        platform->onInput();
        idle();

        const QString large(65, u'x');
        QGuiApplication::clipboard()->setText(large);
        if (trigger == u"keys") {
            platform->modifiers.control = platform->modifiers.shift = true;
            platform->onInput();
            platform->modifiers = TivModifiers();
            platform->onInput();
        } else if (trigger == u"request") {
            main->RunRequest(TivCommandLine::Action::Convert);
        } else {
            platform->onInput();
        }
        const QString notice =
            u"Rien n'a été converti : le texte copié est trop grand (plus de 64 octets)."_s;
        QCOMPARE(ui().textPage->canvas()->Value(), notice);
        QCOMPARE(ui().pages->Value(), TivPage::Text);
        QCOMPARE(QGuiApplication::clipboard()->text(), large);

        // Once over, the same copy brings no second notice by itself.
        idle();
        ui().textPage->canvas()->setValue(QString());
        platform->onInput();
        idle();
        QVERIFY(ui().textPage->canvas()->Value().isEmpty());

        // A copy within the limit converts again.
        QGuiApplication::clipboard()->setText(QString(64, u'y'));
        if (trigger == u"automatic")
            platform->onInput();
        else
            main->RunRequest(TivCommandLine::Action::Convert);
        QCOMPARE(ui().textPage->canvas()->Value(), QString(64, u'y'));
    }

    // A key held down keeps the timer running, so that holding the combination is counted.
    void keyDownKeepsTicking() {
        open(true);
        idle();
        QCOMPARE(ui().watcherClock->Mode(), TivTimerMode::Off);
        platform->modifiers.shift = true;
        platform->onInput();
        idle();
        QCOMPARE(ui().watcherClock->Mode(), TivTimerMode::Repeating);
        platform->modifiers = TivModifiers();
        platform->onInput();
        idle();
        QCOMPARE(ui().watcherClock->Mode(), TivTimerMode::Off);
    }

    // Turning automatic conversion on, with a copy made while it was off, converts at once:
    // the switch wakes the watcher.
    void switchTurnedOnWakesTheWatcher() {
        open(true);
        idle();
        QGuiApplication::clipboard()->setText(u"made while off"_s);
        platform->onInput();
        idle();
        QCOMPARE(ui().watcherClock->Mode(), TivTimerMode::Off);
        ui().settingsPage->automaticSwitch()->setValue(true);
        emit ui().settingsPage->automaticSwitch()->Action();
        QTRY_COMPARE(ui().textPage->canvas()->Value(), u"made while off"_s);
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
        QCOMPARE(ui().watcherClock->Mode(), TivTimerMode::Off);
        QCOMPARE(main->watcher()->lastClipboard, u"copied"_s);
        // A predefined text chosen on the button page is written outside any tick.
        TivTextSlots::FromStore().Set(0, u"Name"_s, u"predefined"_s);
        emit ui().buttonPage->textChosen(0);
        QTRY_COMPARE(main->watcher()->lastClipboard, u"predefined"_s);
    }

    // The program's own writes are no copies: with automatic conversion on, a predefined text,
    // the clear button and the menu's Copy of the shown text start no conversion, and the clear
    // button's notice stays.
    void ownWritesAreNoCopies_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("predefined text") << u"predefined"_s;
        QTest::newRow("clear button") << u"clear"_s;
        QTest::newRow("Copy of the text page") << u"copy"_s;
    }

    void ownWritesAreNoCopies() {
        QFETCH(QString, write);
        open(true);
        // Upper case: a conversion of the program's own write would show in what it wrote.
        Settings settings = main->settings();
        settings.automatic = true;
        settings.caseMode = TivCaseMode::Upper;
        main->setSettings(settings);
        QGuiApplication::clipboard()->setText(u"a user's copy"_s);
        platform->onInput();
        idle();
        QTest::qWait(200);
        idle();
        QCOMPARE(ui().textPage->canvas()->Value(), u"A USER'S COPY"_s);
        QVERIFY(!main->watcher()->showCycle);

        QString written;
        if (write == u"predefined"_s) {
            emit ui().buttonPage->textChosen(0);
            written = ui().textPage->canvas()->Value();
            QVERIFY(written != written.toUpper());
        } else if (write == u"clear"_s) {
            emit ui().textPage->clearButton()->Action();
            QVERIFY(ui().textPage->canvas()->Value().contains(Cons_Deleted()));
        } else {
            ui().textPage->canvas()->setValue(u"shown text"_s);
            ui().pages->setValue(TivPage::Text);
            ui().menu->updateEditItems();
            QVERIFY(ui().menu->EditCopy->isEnabled());
            ui().menu->EditCopy->trigger();
            written = u"shown text"_s;
        }
        const QString shown = ui().textPage->canvas()->Value();
        QCOMPARE(QGuiApplication::clipboard()->text(), written);
        // The ticks that look at the write (it wakes the watcher) and whatever follows.
        QTest::qWait(100);
        idle();
        QVERIFY(!main->watcher()->showCycle);
        QCOMPARE(QGuiApplication::clipboard()->text(), written);
        QCOMPARE(ui().textPage->canvas()->Value(), shown);
    }

    // The settings page pauses automatic conversion while the panel is on the screen (the user
    // is editing); once the panel has faded out, every copy converts.
    void settingsPagePausesOnlyWhileShown() {
        open(true);
        convertEveryCopy();
        ui().pages->setValue(TivPage::Settings);
        runToEnd(ui().heightClock);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        idle();
        QGuiApplication::clipboard()->setText(u"copied while editing"_s);
        platform->onInput();
        QTest::qWait(100);
        idle();
        QCOMPARE(ui().pages->Value(), TivPage::Settings);
        QVERIFY(ui().textPage->canvas()->Value() != u"copied while editing"_s);

        // The user clicks elsewhere: the panel fades out, still on the settings page.
        main->setAlphaOpaque(true);
        QVERIFY(!main->isVisible());
        QTRY_COMPARE(ui().textPage->canvas()->Value(), u"copied while editing"_s);

        // On the settings page again, and faded out: a copy converts at once.
        ui().pages->setValue(TivPage::Settings);
        runToEnd(ui().heightClock);
        idle();
        main->setAlphaOpaque(true);
        QVERIFY(!main->isVisible());
        QCOMPARE(ui().pages->Value(), TivPage::Settings);
        QGuiApplication::clipboard()->setText(u"copied later"_s);
        platform->onInput();
        QTRY_COMPARE(ui().textPage->canvas()->Value(), u"copied later"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"copied later"_s);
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
        QVERIFY(!main->watcher()->showCycle);
        platform->modifiers = TivModifiers();
        platform->onInput();
        idle();
        platform->modifiers.control = platform->modifiers.option = true;
        platform->onInput();
        QVERIFY(main->watcher()->showCycle);
        QCOMPARE(ui().textPage->canvas()->Value(), u"SOME TEXT"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"SOME TEXT"_s);
    }

    // A flood of copies while the panel is on the screen paints each converted text once, and
    // repaints the text alone, not the whole window: also where the clipboard's write lets
    // events run while it waits (as the X11 write does for the X server's answer).
    void floodOfCopiesPaintsEachTextOnce_data() {
        QTest::addColumn<bool>("writeRunsEvents");
        QTest::newRow("write returns at once") << false;
        QTest::newRow("write lets events run") << true;
    }

    void floodOfCopiesPaintsEachTextOnce() {
        QFETCH(bool, writeRunsEvents);
        open(true);
        convertEveryCopy();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QGuiApplication::clipboard()->setText(u"first copy"_s);
        platform->onInput();
        runToEnd(ui().fadeClock);
        runToEnd(ui().heightClock);
        QTRY_COMPARE(ui().textPage->canvas()->Value(), u"first copy"_s);
        QVERIFY(main->isVisible());
        QCoreApplication::processEvents();

        QMetaObject::Connection running;
        if (writeRunsEvents)
            running = connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                              [] { QCoreApplication::processEvents(); });
        const PaintCount canvas(ui().textPage->canvas());
        const PaintCount window(main.get());
        const int copies = 5;
        for (int i = 1; i <= copies; ++i) {
            const QString copy = u"copy %1"_s.arg(i);
            QGuiApplication::clipboard()->setText(copy);
            platform->onInput();
            QCoreApplication::processEvents();
            QCOMPARE(ui().textPage->canvas()->Value(), copy);
            QCOMPARE(QGuiApplication::clipboard()->text(), copy);
        }
        disconnect(running);
        QCOMPARE(canvas.paints, copies);
        QCOMPARE(window.whole, 0);
    }

    void withoutReportsTheTimerNeverStops() {
        open(false);
        QVERIFY(!main->scheduler()->eventDriven());
        idle();
        QCOMPARE(ui().watcherClock->Mode(), TivTimerMode::Repeating);
        QVERIFY(main->watcher()->atRest());
    }
};

QTEST_MAIN(TestTivMainWatcher)
#include "tst_tivmain_watcher.moc"
