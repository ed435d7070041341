// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/tivtextcanvas.h"
#include "controls/tivtimer.h"
#include "platform/dummy/tivdummyplatform.h"
#include "window/tivmain.h"
#include "window/tivpagepanel.h"
#include "windowtest_helper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using Action = TivCommandLine::Action;
Q_DECLARE_METATYPE(TivCommandLine::Action)

// Requests from outside (a later start, the tray) and the window's manners on the desktop, on
// the offscreen platform with a dummy desktop.
class TestTivMainRequests : public QObject {
    Q_OBJECT
    WindowTestStore store;
    TivDummyPlatform *platform = nullptr;
    std::unique_ptr<Main> main;
    // The window's insides that the checks below reach.
    WindowParts ui() const { return WindowParts(*main); }

    // The panel as it is most of the time: faded out while another program is active.
    void fadeOut() {
        activeByTheUser(*main);
        main->panelInput({TivPanelState::Input::Deactivated});
        fire(ui().countdownClock);
        runToEnd(ui().fadeClock);
        QCOMPARE(main->panel().opacity(), 0.0);
        QVERIFY(!main->isVisible());
    }

    static void putRichText(const QString &plain) {
        auto *data = new QMimeData;
        data->setText(plain);
        data->setHtml(QStringLiteral("<b>%1</b>").arg(plain));
        QGuiApplication::clipboard()->setMimeData(data);
    }

private slots:
    void init() {
        platform = store.Prepare();
        main = WindowTestStore::OpenWindow();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        runToEnd(ui().heightClock);
        runToEnd(ui().fadeClock);
    }

    void cleanup() { main.reset(); }

    void actions_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("page");      // the page afterwards
        QTest::addColumn<bool>("inFront");  // asked the desktop to activate the window
        QTest::addColumn<bool>("converts"); // the clipboard is plain text afterwards
        QTest::newRow("show") << Action::Show << 3 << true << false;
        QTest::newRow("convert") << Action::Convert << 0 << false << true;
        QTest::newRow("texts") << Action::Texts << 4 << true << false;
        QTest::newRow("settings") << Action::Settings << 1 << true << false;
        QTest::newRow("about") << Action::About << 2 << true << false;
    }

    // From a faded-out panel: the request fades it in, on its page, and then it goes as after a
    // key press: the display countdown, and out again unless the user has made it active.
    void actions() {
        QFETCH(Action, action);
        QFETCH(int, page);
        QFETCH(bool, inFront);
        QFETCH(bool, converts);
        Settings upperCase = main->settings();
        upperCase.caseMode = TivCaseMode::Upper;
        main->setSettings(upperCase);
        putRichText(QStringLiteral("Mixed Text"));
        fadeOut();
        const int activations = platform->activateCount;

        main->RunRequest(action);
        QCOMPARE(platform->activateCount - activations, inFront ? 1 : 0);
        QCOMPARE(ui().pages->Value(), static_cast<TivPage>(page));
        QCOMPARE(ui().fadeClock->Mode(), TivTimerMode::Repeating);
        fire(ui().fadeClock);
        QVERIFY(main->isVisible());
        runToEnd(ui().fadeClock);
        QCOMPARE(main->panel().opacity(), 1.0);
        QVERIFY(!main->panel().showingByRequest());
        QCOMPARE(ui().countdownClock->Mode(), TivTimerMode::Once);

        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        if (converts) {
            QCOMPARE(data->text(), QStringLiteral("MIXED TEXT"));
            QCOMPARE(data->formats(), QStringList{QStringLiteral("text/plain")});
            QCOMPARE(ui().textPage->canvas()->Value(), QStringLiteral("MIXED TEXT"));
        } else {
            QVERIFY(data->hasHtml());
        }

        // The desktop never made it active (a dummy desktop does not): it goes after its time.
        fire(ui().countdownClock);
        runToEnd(ui().fadeClock);
        QCOMPARE(main->panel().opacity(), 0.0);
        QVERIFY(!main->isVisible());
    }

    // Brought to the front by a request while another program was active: leaving the panel
    // fades it out at once, as after a double press of the keys.
    void frontRequestThenDeactivation() {
        fadeOut();
        main->RunRequest(Action::Texts);
        runToEnd(ui().fadeClock);
        main->panelInput({TivPanelState::Input::Activated}); // the desktop's activation arrives
        main->panelInput(
            {TivPanelState::Input::Deactivated}); // the user clicks into another program
        QCOMPARE(ui().fadeClock->Mode(), TivTimerMode::Repeating);
        runToEnd(ui().fadeClock);
        QCOMPARE(main->panel().opacity(), 0.0);
    }

    void quitSavesAndQuits() {
        QVERIFY(!QFile::exists(store.configFile()));
        main->RunRequest(Action::Quit);
        QVERIFY(!main->isVisible());
        QVERIFY(QFile::exists(store.configFile()));
    }

    void escape_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("noHide");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("fades");
        QTest::newRow("active") << true << false << int(Qt::NoModifier) << true;
        QTest::newRow("inactive") << false << false << int(Qt::NoModifier) << false;
        QTest::newRow("help dialog open") << true << true << int(Qt::NoModifier) << false;
        QTest::newRow("shift+escape") << true << false << int(Qt::ShiftModifier) << false;
    }

    // Escape on the active panel fades it out at once; it stays where it should stay.
    void escape() {
        QFETCH(bool, active);
        QFETCH(bool, noHide);
        QFETCH(int, modifiers);
        QFETCH(bool, fades);
        activeByTheUser(*main);
        if (!active)
            main->panelInput({TivPanelState::Input::Deactivated}); // a countdown, no fade yet
        QCOMPARE(ui().fadeClock->Mode(), TivTimerMode::Off);
        if (noHide)
            main->panelInput({TivPanelState::Input::HoldStarted});
        QTest::keyClick(main.get(), Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
        main->panelInput({TivPanelState::Input::HoldEnded});
        QCOMPARE(ui().fadeClock->Mode(), fades ? TivTimerMode::Repeating : TivTimerMode::Off);
        runToEnd(ui().fadeClock);
        QCOMPARE(main->panel().opacity(), fades ? 0.0 : 1.0);
        if (fades)
            QVERIFY(!main->panel().active());
    }

    void desktopManners() {
        QVERIFY(!main->windowIcon().isNull());
        QVERIFY(platform->skipTaskbar);
        // Asked again each time the panel comes back after a fade.
        fadeOut();
        platform->skipTaskbar = false;
        main->RunRequest(Action::Convert);
        runToEnd(ui().fadeClock);
        QVERIFY(platform->skipTaskbar);
    }
};

QTEST_MAIN(TestTivMainRequests)
#include "tst_tivmain_requests.moc"
