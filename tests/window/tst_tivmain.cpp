// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainmenu.h"
#include "app/tivapp.h"
#include "config/tivconfig.h"
#include "config/tivsettings.h"
#include "controls/tivcolor.h"
#include "controls/tiviconbutton.h"
#include "controls/tivslider.h"
#include "controls/tivswitch.h"
#include "controls/tivtextcanvas.h"
#include "controls/tivtimer.h"
#include "conversion/tivkeywatcher.h"
#include "platform/dummy/tivdummyplatform.h"
#include "strings/tivstrings.h"
#include "texts/tivrecords.h"
#include "window/tivlabel.h"
#include "window/tivlistbox.h"
#include "window/tivmain.h"
#include "window/tivpagepanel.h"
#include "window/tivpresentation.h"
#include "window/tivshape.h"
#include "windowtest_helper.h"

#include <QAction>
#include <QBackingStore>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The window on the offscreen platform, with a fresh configuration store and a dummy desktop.
class TestTivMain : public QObject {
    Q_OBJECT
    WindowTestStore store;
    TivDummyPlatform *platform = nullptr;
    std::unique_ptr<Main> main;
    // The window's insides that the checks below reach.
    WindowParts ui() const { return WindowParts(*main); }

    QString configFile() const { return store.configFile(); }

    // Steps the height animation to its end.
    void finishHeight() { runToEnd(ui().heightClock); }

    QRect windowRect(QWidget *control) const {
        return QRect(control->mapTo(main.get(), QPoint(0, 0)), control->size());
    }

private slots:
    void init() {
        platform = store.Prepare();
        main = WindowTestStore::OpenWindow();
        finishHeight();
    }

    void cleanup() { main.reset(); }

    void openState() {
        QCOMPARE(main->panel().opacity(), 1.0);
        QCOMPARE(main->nativeAlpha(), 1.0);
        QCOMPARE(ui().pages->Value(), TivPage::Information);
        QCOMPARE(main->height(), 200);
        QVERIFY(main->panel().active());
        QVERIFY(main->panel().raisedByProgram());
        QVERIFY(main->movableByBackground());
        QVERIFY(platform->onAllDesktops);
        QCOMPARE(ui().title->text(), Cons_Title());
        QCOMPARE(main->windowTitle(), Cons_Title());
    }

    void timersAsCreated_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("period");
        QTest::newRow("keyboard") << "TimerKeyboard" << 2 << 75;
        QTest::newRow("alpha") << "TimerAlpha" << 2 << 20; // the open handler's activation fades in
        QTest::newRow("height") << "TimerWinHeight" << 0 << 20;
        QTest::newRow("info") << "TimerInfo" << 0 << 2000;
        QTest::newRow("update buttons") << "TimerUpdateButtons" << 0 << 20;
        QTest::newRow("deactivated") << "TimerDeactivated" << 1 << 2000;
    }

    void timersAsCreated() {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(int, period);
        const std::map<QString, TivTimer *> timers{{"TimerKeyboard", ui().watcherClock},
                                                   {"TimerAlpha", ui().fadeClock},
                                                   {"TimerWinHeight", ui().heightClock},
                                                   {"TimerInfo", ui().noticeClock},
                                                   {"TimerUpdateButtons", ui().orderStoreClock},
                                                   {"TimerDeactivated", ui().deactivationClock}};
        TivTimer *timer = timers.at(name);
        QCOMPARE(timer->Mode(), static_cast<TivTimerMode>(mode));
        QCOMPARE(timer->Period(), period);
    }

    void layout_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("page");
        QTest::addColumn<QRect>("at400");
        QTest::addColumn<QRect>("at200");
        QTest::newRow("TivQuit") << "TivQuit" << -1 << QRect(6, 6, 16, 16) << QRect(6, 6, 16, 16);
        QTest::newRow("LabelTitle")
            << "LabelTitle" << -1 << QRect(60, 3, 480, 20) << QRect(60, 3, 480, 20);
        QTest::newRow("TivGrid") << "TivGrid" << -1 << QRect(536, 6, 16, 16)
                                 << QRect(536, 6, 16, 16);
        QTest::newRow("TivAbout") << "TivAbout" << -1 << QRect(556, 6, 16, 16)
                                  << QRect(556, 6, 16, 16);
        QTest::newRow("TivSettings")
            << "TivSettings" << -1 << QRect(576, 6, 16, 16) << QRect(576, 6, 16, 16);
        QTest::newRow("MainPanel")
            << "MainPanel" << -1 << QRect(0, 24, 600, 376) << QRect(0, 24, 600, 176);
        QTest::newRow("TivText") << "TivText" << 0 << QRect(20, 30, 560, 350)
                                 << QRect(20, 30, 560, 150);
        QTest::newRow("TivDelete")
            << "TivDelete" << 0 << QRect(576, 376, 16, 16) << QRect(576, 176, 16, 16);
        QTest::newRow("PopupKeys")
            << "PopupKeys" << 1 << QRect(410, 45, 160, 20) << QRect(410, 45, 160, 20);
        QTest::newRow("TivSwitchCopy")
            << "TivSwitchCopy" << 1 << QRect(530, 80, 40, 20) << QRect(530, 80, 40, 20);
        QTest::newRow("RadioCase3")
            << "RadioCase3" << 1 << QRect(410, 130, 20, 20) << QRect(410, 130, 20, 20);
        QTest::newRow("LabelCase1")
            << "LabelCase1" << 1 << QRect(160, 130, 100, 20) << QRect(160, 130, 100, 20);
        QTest::newRow("TivsliderTime")
            << "TivsliderTime" << 1 << QRect(470, 158, 100, 18) << QRect(470, 158, 100, 18);
        QTest::newRow("TivHelp") << "TivHelp" << 1 << QRect(554, 202, 16, 16)
                                 << QRect(554, 202, 16, 16);
        QTest::newRow("ListButton")
            << "ListButton" << 1 << QRect(30, 225, 280, 155) << QRect(30, 225, 280, 155);
        QTest::newRow("DetailArea")
            << "DetailArea" << 1 << QRect(320, 225, 250, 155) << QRect(320, 225, 250, 155);
        QTest::newRow("RoundRecSettings")
            << "RoundRecSettings" << 1 << QRect(10, 30, 580, 360) << QRect(10, 30, 580, 160);
        QTest::newRow("Canvas1") << "Canvas1" << 2 << QRect(36, 44, 128, 128)
                                 << QRect(36, 44, 128, 128);
        QTest::newRow("LabelAllRight")
            << "LabelAllRight" << 2 << QRect(200, 165, 380, 15) << QRect(200, 165, 380, 15);
        QTest::newRow("CanvasKeys")
            << "CanvasKeys" << 3 << QRect(250, 100, 100, 34) << QRect(250, 100, 100, 34);
        QTest::newRow("LabelInfo1")
            << "LabelInfo1" << 3 << QRect(20, 145, 560, 50) << QRect(20, 145, 560, 50);
        QTest::newRow("ButtonClip0")
            << "ButtonClip0" << 4 << QRect(18, 35, 180, 20) << QRect(18, 35, 180, 20);
        QTest::newRow("ButtonClip14")
            << "ButtonClip14" << 4 << QRect(402, 163, 180, 20) << QRect(402, 163, 180, 20);
        QTest::newRow("ButtonClip7")
            << "ButtonClip7" << 4 << QRect(210, 99, 180, 20) << QRect(210, 99, 180, 20);
    }

    void layout() {
        QFETCH(QString, control);
        QFETCH(int, page);
        QFETCH(QRect, at400);
        QFETCH(QRect, at200);
        const std::map<QString, QWidget *> controls{
            {"TivQuit", ui().quitButton},
            {"LabelTitle", ui().title},
            {"TivGrid", ui().textsButton},
            {"TivAbout", ui().aboutButton},
            {"TivSettings", ui().settingsButton},
            {"MainPanel", ui().pages},
            {"TivText", ui().textPage->canvas()},
            {"TivDelete", ui().textPage->clearButton()},
            {"PopupKeys", ui().settingsPage->keysPopup()},
            {"TivSwitchCopy", ui().settingsPage->automaticSwitch()},
            {"RadioCase3", ui().settingsPage->caseButton(3)},
            {"LabelCase1", ui().settingsPage->caseButtonLabel(1)},
            {"TivsliderTime", ui().settingsPage->displayTimeSlider()},
            {"TivHelp", ui().settingsPage->helpButton()},
            {"ListButton", ui().editor->list()},
            {"DetailArea", ui().editor->textArea()},
            {"RoundRecSettings", ui().settingsPage->frame()},
            {"Canvas1", ui().aboutPage->logo()},
            {"LabelAllRight", ui().aboutPage->rights()},
            {"CanvasKeys", ui().infoPage->keysPicture()},
            {"LabelInfo1", ui().infoPage->keysLine()},
            {"ButtonClip0", ui().buttonPage->button(0)},
            {"ButtonClip14", ui().buttonPage->button(14)},
            {"ButtonClip7", ui().buttonPage->button(7)},
        };
        QWidget *w = controls.at(control);
        // On its page: the page's own control, or one of a part of the page (the editor).
        if (page >= 0)
            QVERIFY(ui().pages->Page(static_cast<TivPage>(page))->isAncestorOf(w));
        main->panelInput({TivPanelState::Input::SetHeight, 400});
        QCOMPARE(windowRect(w), at400);
        main->panelInput({TivPanelState::Input::SetHeight, 200});
        QCOMPARE(windowRect(w), at200);
    }

    void initialTexts() {
        // The names a Linux keyboard shows, in the order of the stored index.
        const QStringList keys{"alt+shift", "super+shift", "ctrl+shift", "ctrl+alt"};
        QCOMPARE(ui().settingsPage->keysPopup()->count(), keys.size());
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(ui().settingsPage->keysPopup()->itemText(i), keys.at(i));
        QCOMPARE(ui().quitButton->toolTip(), Cons_QuitApp());
        QCOMPARE(ui().editor->list()->headerItem()->text(0), QStringLiteral("N°"));
        QCOMPARE(ui().editor->list()->headerItem()->text(1), Cons_ButtonName());
        QCOMPARE(ui().settingsPage->caseButtonLabel(0)->text(), Cons_No());
        QCOMPARE(ui().aboutPage->name()->text(), Cons_Title());
        QVERIFY(ui().aboutPage->name()->font().bold());
        QCOMPARE(ui().aboutPage->name()->font().pixelSize(), 32);
        QCOMPARE(ui().infoPage->keysLine()->font().pixelSize(), 16);
        QCOMPARE(ui().settingsPage->caseButtonLabel(1)->font().pixelSize(), 11);
        QVERIFY(ui().aboutPage->link()->font().underline());
        QCOMPARE(ui().aboutPage->link()->text(), QStringLiteral("www.morvanesoftware.com"));
        QCOMPARE(ui().aboutPage->rights()->text(), Cons_AllRights());
        QCOMPARE(ui().settingsButton->ButtonType(), TivIcon::Settings);
        QVERIFY(ui().settingsButton->Switch());
        QVERIFY(!ui().quitButton->Switch());
        QVERIFY(!ui().textPage->clearButton()->UseActiveColor());
        QCOMPARE(ui().textPage->clearButton()->selectColor(), QColor(255, 0, 0));
    }

    void activityChange_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("keyActived");
        QTest::addColumn<int>("transparency");
        QTest::addColumn<int>("alphaMode");
        QTest::addColumn<int>("hideMode");
        QTest::newRow("light, raised by us: fade out now") << false << true << 128 << 2 << 0;
        QTest::newRow("light, after a single press: countdown") << false << false << 128 << 0 << 1;
        QTest::newRow("dark, raised by us") << true << true << 64 << 2 << 0;
    }

    void activityChange() {
        QFETCH(bool, dark);
        QFETCH(bool, keyActived);
        QFETCH(int, transparency);
        QFETCH(int, alphaMode);
        QFETCH(int, hideMode);
        TivColor::TivdarkMode = dark;
        runToEnd(ui().fadeClock);
        if (!keyActived)
            activeByTheUser(*main);
        QCOMPARE(main->panel().raisedByProgram(), keyActived);
        main->panelInput({TivPanelState::Input::Deactivated});
        QVERIFY(!main->panel().active());
        QVERIFY(!main->panel().raisedByProgram());
        QCOMPARE(main->backgroundColor().alpha(), 255 - transparency);
        QCOMPARE(ui().fadeClock->Mode(), static_cast<TivTimerMode>(alphaMode));
        QCOMPARE(ui().countdownClock->Mode(), static_cast<TivTimerMode>(hideMode));

        runToEnd(ui().fadeClock);
        main->panelInput({TivPanelState::Input::Activated});
        QCOMPARE(ui().fadeClock->Mode(), TivTimerMode::Repeating);
        QCOMPARE(main->backgroundColor().alpha(), 255 - (dark ? 32 : 64));
    }

    void deactivationTimer() {
        // Not activated within 2 s of creation: the window deactivates (and, raised by us at
        // open, fades out at once).
        QVERIFY(main->panel().raisedByProgram());
        fire(ui().deactivationClock);
        QVERIFY(!main->panel().active());
        QCOMPARE(ui().fadeClock->Mode(), TivTimerMode::Repeating);
        runToEnd(ui().fadeClock);
        QCOMPARE(main->panel().opacity(), 0.0);
        QCOMPARE(main->nativeAlpha(), 0.0);
    }

    void activateBringsBackFadedOutWindow() {
        main->show();
        fire(ui().deactivationClock); // raised by us at open: fades out at once
        runToEnd(ui().fadeClock);
        QVERIFY(!main->isVisible());
        // A request to show it brings it to the front, which needs it back on the screen.
        main->RunRequest(TivCommandLine::Action::Show);
        QVERIFY(main->isVisible());
        QCOMPARE(platform->activateCount, 1);
    }

    // Faded out, the window lets its image go (under X11 half a megabyte shared with the
    // server); shown again, it paints itself whole into an image of its size before the screen
    // gets anything.
    void fadedOutWindowKeepsNoImage() {
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QTRY_COMPARE(main->backingStore()->size(), main->size());
        // What the screen shows of the window.
        const auto shown = [this] { return main->screen()->grabWindow(main->winId()).toImage(); };
        const QImage before = shown();
        QVERIFY(!before.isNull());
        fire(ui().deactivationClock);
        runToEnd(ui().fadeClock);
        QVERIFY(!main->isVisible());
        const QSize hidden = main->backingStore()->size();
        QVERIFY2(hidden.width() * hidden.height() <= 1,
                 qPrintable(QStringLiteral("%1x%2").arg(hidden.width()).arg(hidden.height())));

        main->RunRequest(TivCommandLine::Action::Show);
        QVERIFY(main->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QTRY_COMPARE(main->backingStore()->size(), main->size());
        QTRY_COMPARE(shown(), before);
    }

    void noHideIgnoresDeactivation() {
        main->panelInput({TivPanelState::Input::HoldStarted});
        const QColor before = main->backgroundColor();
        main->panelInput({TivPanelState::Input::Deactivated});
        QVERIFY(main->panel().active());
        QCOMPARE(main->backgroundColor(), before);
        main->panelInput({TivPanelState::Input::HoldEnded});
        main->panelInput({TivPanelState::Input::Deactivated});
        QVERIFY(!main->panel().active());
    }

    void hideTimerDoesNotHideActiveWindow() {
        runToEnd(ui().fadeClock);
        QCOMPARE(ui().fadeClock->Mode(), TivTimerMode::Off);
        fire(ui().countdownClock);
        QCOMPARE(ui().fadeClock->Mode(), TivTimerMode::Repeating);
        fire(ui().fadeClock);
        QCOMPARE(main->panel().opacity(), 1.0);
        QCOMPARE(ui().fadeClock->Mode(), TivTimerMode::Off);
    }

    void alphaOpaqueLeavesMyAlpha() {
        main->setAlphaOpaque(true);
        QCOMPARE(main->nativeAlpha(), 0.0);
        QCOMPARE(main->panel().opacity(), 1.0);
        fire(ui().fadeClock);
        QCOMPARE(main->nativeAlpha(), 1.0);
    }

    void pages_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("about");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<int>("height");
        QTest::newRow("text") << 0 << Cons_Title() << false << false << false << 200;
        QTest::newRow("settings") << 1 << Cons_Settings() << false << false << true << 400;
        QTest::newRow("about") << 2 << Cons_About() << false << true << false << 200;
        QTest::newRow("buttons") << 4 << Cons_PredefinedTexts() << true << false << false << 200;
    }

    void pages() {
        QFETCH(int, page);
        QFETCH(QString, title);
        QFETCH(bool, grid);
        QFETCH(bool, about);
        QFETCH(bool, settings);
        QFETCH(int, height);
        ui().pages->setValue(static_cast<TivPage>(page));
        QCOMPARE(ui().title->text(), title);
        QCOMPARE(ui().textsButton->Value(), grid);
        QCOMPARE(ui().aboutButton->Value(), about);
        QCOMPARE(ui().settingsButton->Value(), settings);
        if (height != 200) {
            QVERIFY(ui().pages->isHidden()); // hidden while the height changes
            QCOMPARE(ui().heightClock->Mode(), TivTimerMode::Repeating);
        }
        finishHeight();
        QCOMPARE(main->height(), height);
        QVERIFY(!ui().pages->isHidden());
    }

    void toggleOffReturnsToTextOrInformation_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("with a text") << "converted" << 0;
        QTest::newRow("without") << "" << 3;
    }

    void toggleOffReturnsToTextOrInformation() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        ui().textPage->canvas()->setValue(text);
        ui().pages->setValue(TivPage::Settings);
        finishHeight();
        QCOMPARE(main->height(), 400);
        // A click on the highlighted settings button switches it off.
        ui().settingsButton->setValue(false);
        emit ui().settingsButton->Action();
        QCOMPARE(ui().pages->Value(), static_cast<TivPage>(expected));
        QVERIFY(!ui().settingsButton->Value());
        finishHeight();
        QCOMPARE(main->height(), 200);
    }

    void aboutFromButtonPage() {
        ui().pages->setValue(TivPage::Buttons);
        ui().aboutButton->setValue(true);
        emit ui().aboutButton->Action();
        QCOMPARE(ui().pages->Value(), TivPage::About);
        QVERIFY(!ui().textsButton->Value());
    }

    void menu() {
        ui().pages->setValue(TivPage::Buttons);
        ui().menu->MenuAbout->trigger();
        QCOMPARE(ui().pages->Value(), TivPage::About);
        ui().menu->MenuPrefs->trigger();
        QCOMPARE(ui().pages->Value(), TivPage::Settings);
        QCOMPARE(ui().menu->MenuPrefs->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
        QCOMPARE(ui().menu->FileQuit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QCOMPARE(ui().menu->EditSelectAll->text(), Cons_SelectAll());
    }

    void editActionsActOnFocusedText() {
        ui().pages->setValue(TivPage::Settings);
        finishHeight();
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        ui().editor->textArea()->setEnabled(true);
        ui().editor->textArea()->setPlainText(QStringLiteral("plain words"));
        ui().editor->textArea()->setFocus();
        QCOMPARE(QApplication::focusWidget(), ui().editor->textArea());
        ui().menu->EditSelectAll->trigger();
        QCOMPARE(ui().editor->textArea()->textCursor().selectedText(),
                 QStringLiteral("plain words"));
        ui().menu->EditClear->trigger();
        QCOMPARE(ui().editor->textArea()->toPlainText(), QString());
    }

    // The background menu's edit items, chosen in the menu as a user does: each acts on what has
    // the focus (the text area, the name being edited, the text page's text for Copy) and is
    // disabled where there is nothing to act on.
    void editItemsActOrAreDisabled_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("enabled"); // the items enabled, by their first letters
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("clipboard"); // after the item, empty: not looked at
        QTest::addColumn<QString>("textAfter"); // the focused text after the item
        QTest::newRow("text page, Copy")
            << u"text page"_s << u"C"_s << u"C"_s << u"shown text"_s << QString();
        QTest::newRow("information page")
            << u"information page"_s << QString() << QString() << QString() << QString();
        QTest::newRow("text area, nothing selected")
            << u"text area"_s << u"PA"_s << u"A"_s << QString() << u"plain words"_s;
        QTest::newRow("text area, all selected, Cut")
            << u"text area selected"_s << u"XCPDA"_s << u"X"_s << u"plain words"_s << QString();
        QTest::newRow("text area, all selected, Delete")
            << u"text area selected"_s << u"XCPDA"_s << u"D"_s << QString() << QString();
        QTest::newRow("empty text area")
            << u"empty text area"_s << u"P"_s << u"P"_s << QString() << u"pasted"_s;
        QTest::newRow("name being edited, Copy")
            << u"name"_s << u"XCPDA"_s << u"C"_s << u"Mail body EN"_s << u"Mail body EN"_s;
    }

    void editItemsActOrAreDisabled() {
        QFETCH(QString, focus);
        QFETCH(QString, enabled);
        QFETCH(QString, chosen);
        QFETCH(QString, clipboard);
        QFETCH(QString, textAfter);
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QGuiApplication::clipboard()->setText(u"pasted"_s);

        QWidget *focused = nullptr;
        const auto focusedText = [&]() -> QString {
            if (auto *line = qobject_cast<QLineEdit *>(focused))
                return line->text();
            if (auto *plain = qobject_cast<QPlainTextEdit *>(focused))
                return plain->toPlainText();
            return QString();
        };
        if (focus == u"text page"_s || focus == u"information page"_s) {
            ui().textPage->canvas()->setValue(focus == u"text page"_s ? u"shown text"_s
                                                                      : QString());
            ui().pages->setValue(focus == u"text page"_s ? TivPage::Text : TivPage::Information);
            finishHeight();
        } else {
            ui().pages->setValue(TivPage::Settings);
            finishHeight();
            if (focus == u"name"_s) {
                ui().editor->list()->SelectRow(0);
                ui().editor->list()->editItem(ui().editor->list()->topLevelItem(0), 1);
                QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
                focused = QApplication::focusWidget();
                qobject_cast<QLineEdit *>(focused)->selectAll();
            } else {
                ui().editor->textArea()->setEnabled(true);
                ui().editor->textArea()->setPlainText(
                    focus == u"empty text area"_s ? QString() : u"plain words"_s);
                ui().editor->textArea()->setFocus();
                focused = ui().editor->textArea();
                if (focus == u"text area selected"_s)
                    ui().editor->textArea()->selectAll();
            }
            QCOMPARE(QApplication::focusWidget(), focused);
        }

        // The menu opens on the background, as a right click there opens it.
        MainMenu *menu = ui().menu;
        QMenu *popup = menu->EditMenu();
        popup->popup(main->mapToGlobal(QPoint(300, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        const QList<std::pair<QChar, QAction *>> items = {{u'X', menu->EditCut},
                                                          {u'C', menu->EditCopy},
                                                          {u'P', menu->EditPaste},
                                                          {u'D', menu->EditClear},
                                                          {u'A', menu->EditSelectAll}};
        QAction *choice = nullptr;
        for (const auto &[letter, item] : items) {
            QVERIFY2(item->isEnabled() == enabled.contains(letter),
                     qPrintable(item->text() + u" enabled: "_s +
                                (item->isEnabled() ? u"yes"_s : u"no"_s)));
            if (chosen.contains(letter))
                choice = item;
        }
        if (!choice) {
            popup->close();
            return;
        }
        popup->setActiveAction(choice);
        QTest::keyClick(popup, Qt::Key_Return);
        QTRY_VERIFY(!popup->isVisible());
        if (!clipboard.isEmpty())
            QTRY_COMPARE(QGuiApplication::clipboard()->text(), clipboard);
        if (focused) {
            QCOMPARE(QApplication::focusWidget(), focused);
            if (chosen == u"A"_s)
                QVERIFY(qobject_cast<QPlainTextEdit *>(focused)->textCursor().hasSelection());
            else
                QCOMPARE(focusedText(), textAfter);
        }
        // Closed, the items are enabled again for their shortcuts.
        for (const auto &[letter, item] : items)
            QVERIFY(item->isEnabled());
    }

    void quitWritesSettings() {
        QVERIFY(!QFile::exists(configFile()));
        main->show();
        ui().menu->FileQuit->trigger();
        QVERIFY(!main->isVisible());
        QVERIFY(QFile::exists(configFile()));
        TivConfig::Init();
        TivConfig::Read();
        QCOMPARE(TivConfig::Value(TivSettings::KeysSelection).toDouble(), 2.0);
    }

    // After the help dialog the panel has the focus again, or counts as left and fades out as
    // after a click elsewhere; it never stays shown and active with the focus elsewhere.
    void helpDialogGivesThePanelBack_data() {
        QTest::addColumn<bool>("focusComesBack");
        QTest::newRow("the window manager gives the focus back") << true;
        QTest::newRow("the focus goes elsewhere") << false;
    }

    void helpDialogGivesThePanelBack() {
        QFETCH(bool, focusComesBack);
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QTRY_VERIFY(main->panel().active());
        ui().pages->setValue(TivPage::Settings);
        finishHeight();
        runToEnd(ui().fadeClock);
        // The dialog takes the focus from the panel while it is open; when it closes, the window
        // manager gives the focus back, or to another program's window.
        QWidget dialog;
        QWidget elsewhere;
        main->setHelpDialog([&] {
            dialog.show();
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QVERIFY(main->panel().active());
            dialog.hide();
            if (!focusComesBack) {
                elsewhere.show();
                elsewhere.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
            }
        });
        platform->grantsActivation = focusComesBack;
        emit ui().settingsPage->helpButton()->Action();
        QTest::qWait(Main::HelpReturnMs + 200);
        if (focusComesBack) {
            QTRY_VERIFY(main->isActiveWindow());
            QVERIFY(main->panel().active());
            QCOMPARE(ui().fadeClock->Mode(), TivTimerMode::Off);
            QCOMPARE(main->panel().opacity(), 1.0);
        } else {
            QVERIFY(!main->isActiveWindow());
            QVERIFY(!main->panel().active());
            // Started by the user, the panel leaving fades it out at once.
            QCOMPARE(ui().fadeClock->Mode(), TivTimerMode::Repeating);
            runToEnd(ui().fadeClock);
            QCOMPARE(main->panel().opacity(), 0.0);
        }
        platform->grantsActivation = true;
    }

    void helpDialogHoldsNoHide() {
        bool noHideDuring = false;
        main->setHelpDialog([&] { noHideDuring = main->panel().held(); });
        emit ui().settingsPage->helpButton()->Action();
        QVERIFY(noHideDuring);
        QVERIFY(!main->panel().held());
    }

    void dragByBackgroundSwitchesOverControls() {
        QVERIFY(main->movableByBackground());
        emit ui().quitButton->MouseEnter();
        QVERIFY(!main->movableByBackground());
        emit ui().quitButton->MouseExit();
        QVERIFY(main->movableByBackground());
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(ui().editor->textArea(), &enter);
        QVERIFY(!main->movableByBackground());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(ui().editor->textArea(), &leave);
        QVERIFY(main->movableByBackground());
    }

    void dragByBackgroundMovesWindow_data() {
        QTest::addColumn<bool>("movable");
        QTest::newRow("background") << true;
        QTest::newRow("over a control") << false;
    }

    void dragByBackgroundMovesWindow() {
        QFETCH(bool, movable);
        main->show();
        // The pointer over a control that takes presses switches dragging off.
        if (!movable)
            emit ui().quitButton->MouseEnter();
        QCOMPARE(main->movableByBackground(), movable);
        const QPoint start = main->pos();
        // A press on the information page's empty area falls through to the window.
        const QPoint at(300, 120);
        QTest::mousePress(main.get(), Qt::LeftButton, {}, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(40, 25)),
                         QPointF(main->mapToGlobal(at + QPoint(40, 25))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main.get(), &move);
        QTest::mouseRelease(main.get(), Qt::LeftButton, {}, at + QPoint(40, 25));
        QCOMPARE(main->pos(), movable ? start + QPoint(40, 25) : start);
    }

    // Started by the user, the panel comes to the front and stays (the two-second deactivation
    // timer is stopped by the activation); the later shows after a fade-out leave the focus
    // where it is.
    void onlyTheFirstShowTakesTheFocus() {
        const int asked = platform->activateCount;
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QTRY_VERIFY(main->isActiveWindow());
        QVERIFY(main->panel().active());
        QCOMPARE(ui().deactivationClock->Mode(), TivTimerMode::Off);
        QVERIFY(platform->activateCount > asked);

        // The panel fades out and a conversion shows it again: without asking for the focus.
        // (The offscreen platform activates every window it shows; the window system honours
        // the attribute, as the end-to-end test of the start-up checks.)
        QVERIFY(main->testAttribute(Qt::WA_ShowWithoutActivating));
        main->hide();
        const int askedBefore = platform->activateCount;
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QTest::qWait(50);
        QVERIFY(main->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(platform->activateCount, askedBefore);
    }

    // Each show asks tiling window managers to float the panel, with its size as both its
    // smallest and largest, through the height animation too; without a compositor the panel
    // is shaped to its rounded outline and filled opaque, and a compositor that starts or ends
    // is followed at the next show.
    void floatsAndFollowsTheCompositorAtEachShow() {
        platform->composited = false;
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QVERIFY(platform->floating);
        QCOMPARE(main->minimumSize(), main->size());
        QCOMPARE(main->maximumSize(), main->size());
        QVERIFY(!main->compositing());
        QCOMPARE(main->mask(), TivPresentation::RoundedRegion(main->size(), 8));
        QImage drawn(main->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        main->render(&drawn);
        QCOMPARE(drawn.pixelColor(main->width() / 2, 2).alpha(), 255);

        // The mask follows the height animation, and so do the size hints.
        ui().pages->setValue(TivPage::Settings);
        fire(ui().heightClock);
        QCOMPARE(main->maximumHeight(), main->height());
        QCOMPARE(main->mask(), TivPresentation::RoundedRegion(main->size(), 8));
        finishHeight();
        QCOMPARE(main->size(), QSize(600, 400));
        QCOMPARE(main->mask(), TivPresentation::RoundedRegion(main->size(), 8));

        platform->composited = true;
        main->hide();
        main->show();
        QVERIFY(main->compositing());
        QVERIFY(main->mask().isEmpty());
        drawn.fill(Qt::transparent);
        main->render(&drawn);
        QVERIFY(drawn.pixelColor(main->width() / 2, 2).alpha() < 255);

        platform->composited = false;
        main->hide();
        main->show();
        QVERIFY(!main->compositing());
        QVERIFY(!main->mask().isEmpty());
    }

    // The panel comes back where it was, whatever happened before it faded out, even when the
    // window system lost the place of the window while it was off the screen (a window manager
    // that releases an unmapped window reports it at 0, 0 inside its old frame).
    void panelKeepsItsPlace_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("placeLost");
        for (const bool lost : {false, true})
            for (const char *before : {"nothing", "drag", "settings page", "button page"})
                QTest::addRow("%s%s", before, lost ? ", place lost while hidden" : "")
                    << QString::fromLatin1(before) << lost;
    }

    void panelKeepsItsPlace() {
        QFETCH(QString, before);
        QFETCH(bool, placeLost);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QPoint place = main->pos();
        if (before == u"drag"_s) {
            const QPoint at(300, 120);
            QTest::mousePress(main.get(), Qt::LeftButton, {}, at);
            QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(70, 45)),
                             QPointF(main->mapToGlobal(at + QPoint(70, 45))), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(main.get(), &move);
            QTest::mouseRelease(main.get(), Qt::LeftButton, {}, at + QPoint(70, 45));
            place += QPoint(70, 45);
            QCOMPARE(main->pos(), place);
        } else if (before == u"settings page"_s) {
            ui().pages->setValue(TivPage::Settings);
            finishHeight();
        } else if (before == u"button page"_s) {
            ui().pages->setValue(TivPage::Buttons);
            finishHeight();
        }
        QCOMPARE(main->pos(), place);

        // Fade out: the window goes off the screen.
        main->panelInput({TivPanelState::Input::Deactivated});
        runToEnd(ui().fadeClock);
        QVERIFY(!main->isVisible());
        if (placeLost) {
            // What the widget then believes: it sits at 0, 0.
            main->move(0, 0);
            QCOMPARE(main->pos(), QPoint(0, 0));
        }

        // The key combination: a conversion (back to the text page, with its height animation)
        // and a fade in. Every step keeps the place.
        ui().textPage->canvas()->setValue(u"converted"_s);
        ui().pages->setValue(TivPage::Text);
        main->panelInput({TivPanelState::Input::ShowCycleStarted}); // as the watcher on a press
        fire(ui().fadeClock);
        QVERIFY(main->isVisible());
        for (int i = 0; i < 50 && (ui().heightClock->Mode() != TivTimerMode::Off ||
                                   ui().fadeClock->Mode() != TivTimerMode::Off);
             ++i) {
            if (ui().heightClock->Mode() != TivTimerMode::Off)
                fire(ui().heightClock);
            if (ui().fadeClock->Mode() != TivTimerMode::Off)
                fire(ui().fadeClock);
            QCOMPARE(main->pos(), place);
        }
        main->panelInput({TivPanelState::Input::ShowCycleEnded});
        QCOMPARE(main->height(), 200);
        QCOMPARE(main->pos(), place);
        QCOMPARE(main->place(), place);
    }

    // A conversion shows the converted text; a clipboard without text shows a notice instead of
    // the previous text and keeps what the clipboard holds.
    void convertShowsTextOrNotice_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << u"fresh text"_s << false << u"fresh text"_s;
        QTest::newRow("picture only") << QString() << true << Cons_NothingToConvert();
        QTest::newRow("empty clipboard") << QString() << false << Cons_NothingToConvert();
    }

    void convertShowsTextOrNotice() {
        QFETCH(QString, plain);
        QFETCH(bool, image);
        QFETCH(QString, shown);
        ui().textPage->canvas()->setValue(u"previous text"_s);
        ui().pages->setValue(TivPage::Settings);
        finishHeight();

        if (plain.isNull() && !image) {
            QGuiApplication::clipboard()->clear();
        } else {
            auto *data = new QMimeData; // the clipboard takes it
            if (!plain.isNull())
                data->setText(plain);
            if (image) {
                QImage picture(4, 4, QImage::Format_RGB32);
                picture.fill(Qt::red);
                data->setImageData(picture);
            }
            QGuiApplication::clipboard()->setMimeData(data);
        }

        // Converted as a request from outside asks for it.
        main->RunRequest(TivCommandLine::Action::Convert);
        QCOMPARE(ui().textPage->canvas()->Value(), shown);
        QCOMPARE(ui().pages->Value(), TivPage::Text);
        const QMimeData *after = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(after && after->hasImage(), image);
        QCOMPARE(after ? after->text() : QString(), plain.isNull() ? QString() : plain);
    }

    // Seen through the panel over a white or a black window, in every state, the text page's
    // text stands out from the pixels right beside it at 4.5:1 or more.
    void textLegibleOverAnyWindow_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QColor>("behind");
        for (const bool dark : {false, true})
            for (const bool active : {true, false})
                for (const QColor &behind : {QColor(Qt::white), QColor(Qt::black)})
                    QTest::addRow("%s %s over %s", dark ? "dark" : "light",
                                  active ? "active" : "inactive",
                                  behind == Qt::white ? "white" : "black")
                        << dark << active << behind;
    }

    void textLegibleOverAnyWindow() {
        QFETCH(bool, dark);
        QFETCH(bool, active);
        QFETCH(QColor, behind);
        TivColor::TivdarkMode = dark;
        main->panelInput(
            {active ? TivPanelState::Input::Activated : TivPanelState::Input::Deactivated});
        ui().textPage->canvas()->setValue(u"I"_s);
        ui().pages->setValue(TivPage::Text);
        finishHeight();

        QImage window(main->size(), QImage::Format_ARGB32_Premultiplied);
        window.fill(Qt::transparent);
        main->render(&window);
        QImage seen(main->size(), QImage::Format_RGB32);
        seen.fill(behind);
        {
            QPainter p(&seen);
            p.drawImage(0, 0, window);
        }
        TivColor::TivdarkMode = false;

        // The letter's stroke across the middle row of the text canvas: its light pixels.
        const QRect area = windowRect(ui().textPage->canvas());
        const int row = area.center().y();
        QRect stroke;
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(seen.pixel(x, row)) > 200)
                stroke |= QRect(x, row, 1, 1);
        QVERIFY(!stroke.isEmpty());
        QVERIFY(stroke.width() < 40);
        const QPoint middle = stroke.center();
        const QColor text = seen.pixelColor(middle);
        for (const QPoint beside :
             {QPoint(stroke.left() - 2, middle.y()), QPoint(stroke.right() + 2, middle.y())}) {
            const double ratio = TivPresentation::ContrastRatio(text, seen.pixelColor(beside));
            QVERIFY2(ratio >= 4.5, qPrintable(u"%1 against %2: %3"_s
                                                  .arg(text.name(), seen.pixelColor(beside).name())
                                                  .arg(ratio)));
        }
    }

    // Every label of the window holds its text in each shipped language, on every page and with
    // every key pair named: no text is cut at its label's fixed width or height.
    void everyLabelFitsInEveryLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("fr") << u"fr"_s;
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("de") << u"de"_s;
    }

    void everyLabelFitsInEveryLanguage() {
        QFETCH(QString, language);
        main.reset();
        if (language != u"fr"_s)
            QVERIFY(TivStrings::InstallLanguage(language));
        main = WindowTestStore::OpenWindow();
        TivStrings::RemoveTranslators();

        const QHash<const QLabel *, QString> names = {
            {ui().title, u"LabelTitle"_s},
            {ui().settingsPage->keysLabel(), u"KeysLabel"_s},
            {ui().settingsPage->automaticLabel(), u"AutomaticLabel"_s},
            {ui().settingsPage->caseLabel(), u"CaseLabel"_s},
            {ui().settingsPage->caseButtonLabel(0), u"LabelCase(0)"_s},
            {ui().settingsPage->caseButtonLabel(1), u"LabelCase(1)"_s},
            {ui().settingsPage->caseButtonLabel(2), u"LabelCase(2)"_s},
            {ui().settingsPage->caseButtonLabel(3), u"LabelCase(3)"_s},
            {ui().settingsPage->displayTimeLabel(), u"DisplayTimeLabel"_s},
            {ui().settingsPage->displayTimeValue(), u"LabelTimeSet"_s},
            {ui().settingsPage->textsLabel(), u"TextsLabel"_s},
            {ui().settingsPage->textLabel(), u"TextLabel"_s},
            {ui().aboutPage->name(), u"TextSoftware"_s},
            {ui().aboutPage->versionLine(), u"LabelVersion"_s},
            {ui().aboutPage->link(), u"TextWeb"_s},
            {ui().aboutPage->copyright(), u"LabelCopyright"_s},
            {ui().aboutPage->rights(), u"LabelAllRight"_s},
            {ui().infoPage->headline(), u"LabelInfo"_s},
            {ui().infoPage->keysLine(), u"LabelInfo1"_s},
        };
        QStringList cut;
        const auto check = [&cut, &names](const QLabel *label) {
            const QFontMetricsF metrics(label->font(), label);
            const QString text = label->text();
            if (text.isEmpty())
                return;
            if (label->wordWrap()) {
                const QRectF needed =
                    metrics.boundingRect(QRectF(0, 0, label->width(), 10000),
                                         Qt::TextWordWrap | label->alignment(), text);
                if (needed.height() > label->height() || needed.width() > label->width())
                    cut << u"%1 \"%2\": %3 x %4 in %5 x %6"_s.arg(names.value(label), text)
                               .arg(needed.width())
                               .arg(needed.height())
                               .arg(label->width())
                               .arg(label->height());
                return;
            }
            const QStringList lines = text.split(u'\n');
            double widest = 0;
            for (const QString &line : lines)
                widest = std::max(widest, metrics.horizontalAdvance(line));
            const double tall = lines.size() * metrics.height();
            if (widest > label->width() || tall > label->height())
                cut << u"%1 \"%2\": %3 x %4 in %5 x %6"_s.arg(names.value(label), text)
                           .arg(widest)
                           .arg(tall)
                           .arg(label->width())
                           .arg(label->height());
        };
        const auto checkAll = [&] {
            for (const TivLabel *label : main->findChildren<TivLabel *>()) {
                QVERIFY(names.contains(label));
                check(label);
            }
        };
        for (TivPage page : {TivPage::Settings, TivPage::About, TivPage::Buttons, TivPage::Text,
                             TivPage::Information}) {
            ui().pages->setValue(page);
            finishHeight();
            checkAll();
        }
        for (int keys = 0; keys < ui().settingsPage->keysPopup()->count(); ++keys) {
            ui().settingsPage->keysPopup()->setCurrentIndex(keys);
            check(ui().infoPage->keysLine());
        }
        for (int value : {1, 10, 20}) {
            ui().settingsPage->displayTimeSlider()->setValue(value);
            check(ui().settingsPage->displayTimeValue());
        }
        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"; "_s)));
    }

    // The standard controls of the settings page follow the appearance, as the desktop tells it
    // at start-up and at every change: dark fields with light text on a dark desktop, and radio
    // buttons whose circles stand out from the settings frame.
    void standardControlsFollowAppearance_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light desktop") << false;
        QTest::newRow("dark desktop") << true;
    }

    void standardControlsFollowAppearance() {
        QFETCH(bool, dark);
        main.reset();
        App app;
        platform->dark = !dark;
        app.Open();
        main = WindowTestStore::OpenWindow();
        platform->dark = dark;
        app.AppearanceChanged(); // the desktop switched after the start
        ui().pages->setValue(TivPage::Settings);
        finishHeight();

        // Fields: the text area, the list, the pop-up.
        for (QWidget *field : std::initializer_list<QWidget *>{ui().editor->textArea(),
                                                               ui().editor->list()->viewport(),
                                                               ui().settingsPage->keysPopup()}) {
            const QPalette pal = field->palette();
            const QPalette::ColorRole back =
                field == ui().settingsPage->keysPopup() ? QPalette::Button : QPalette::Base;
            const QPalette::ColorRole fore =
                field == ui().settingsPage->keysPopup() ? QPalette::ButtonText : QPalette::Text;
            QCOMPARE(pal.color(back).lightness() < 128, dark);
            QVERIFY(TivPresentation::ContrastRatio(pal.color(fore), pal.color(back)) >= 4.5);
        }
        // The text area as drawn: its field is the palette's, not a fixed white.
        const QImage area = ui().editor->textArea()->grab().toImage();
        const QColor field = area.pixelColor(area.width() / 2, area.height() - 20);
        QCOMPARE(field.lightness() < 128, dark);

        // A radio button's circle against the frame it sits on.
        const QRect frame = windowRect(ui().settingsPage->frame());
        QImage page(main->size(), QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::transparent);
        main->render(&page); // its paint fills the frame with the appearance's colour
        const QRect radio = windowRect(ui().settingsPage->caseButton(1));
        QVERIFY(frame.contains(radio));
        const QColor frameFill = page.pixelColor(radio.left() - 4, radio.center().y());
        double best = 1;
        for (int x = radio.left(); x <= radio.right(); ++x)
            best = std::max(best, TivPresentation::ContrastRatio(
                                      page.pixelColor(x, radio.center().y()), frameFill));
        TivColor::TivdarkMode = false;
        QVERIFY2(best >= 3.0, qPrintable(QString::number(best)));
    }

    void endOfDeletionNotice() {
        ui().pages->setValue(TivPage::Text);
        ui().textPage->canvas()->setValue(QStringLiteral("notice"));
        ui().noticeClock->setMode(TivTimerMode::Once);
        fire(ui().noticeClock);
        QCOMPARE(ui().textPage->canvas()->Value(), QString());
        QCOMPARE(ui().pages->Value(), TivPage::Information);
        QCOMPARE(ui().noticeClock->Mode(), TivTimerMode::Off);
    }

    void paintTakesAccentColour() {
        TivColor::AppActive = true;
        main->show();
        QImage image(main->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        main->render(&image);
        QCOMPARE(main->accentColor(), TivColor::TivaccentColor());
        TivColor::AppActive = false;
        main->render(&image);
        QCOMPARE(main->accentColor(), TivColor::TivdisabledControlColor());
        QCOMPARE(ui().settingsPage->frame()->FillColor(), TivColor::TivFrameFillColor());
        // The rounded background: a corner pixel stays clear, the middle is the fill.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QVERIFY(qAlpha(image.pixel(300, 100)) > 0);
    }
};

QTEST_MAIN(TestTivMain)
#include "tst_tivmain.moc"
