// SPDX-License-Identifier: GPL-3.0-or-later
// The settings, about and button pages are built the first time they are needed: a window at
// rest has none of their widgets, each way of reaching a page builds it whole (its contents, its
// place, its controls in Tab order after the header), and until the settings page exists the
// window goes by the stored settings and keeps the changes made meanwhile as the page would.
#include "windowtest_helper.h"

#include "strings/tivstrings.h"
#include "texts/tivtextslots.h"
#include "window/tivpictures.h"
#include "window/tivshape.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// The stored choices of these tests, none of them the default.
Settings storedSettings() {
    Settings settings;
    settings.keys = TivKeyCombination::ControlShift;
    settings.automatic = true;
    settings.caseMode = TivCaseMode::Title;
    settings.displayTime = 8;
    return settings;
}

void storeSettings(const Settings &settings) {
    TivConfig::setValue(TivSettings::KeysSelection, qint64(settings.keys));
    TivConfig::setValue(TivSettings::SwitchCopy, settings.automatic);
    TivConfig::setValue(TivSettings::ConvertCase, qint64(settings.caseMode));
    TivConfig::setValue(TivSettings::ShowTime, qint64(settings.displayTime));
}

// Where a control is in window coordinates.
QRect windowRect(QWidget *control) {
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

} // namespace

class TestTivPageBuild : public QObject {
    Q_OBJECT
    WindowTestStore store;
    TivDummyPlatform *platform = nullptr;
    std::unique_ptr<Main> main;
    WindowParts ui() const { return WindowParts(*main); }

    bool anyBuilt() const {
        const WindowParts parts(*main);
        return parts.pages->built(TivPage::Settings) || parts.pages->built(TivPage::About) ||
               parts.pages->built(TivPage::Buttons);
    }

    // The widgets of the pages built on demand, by their classes: none while they are not built.
    bool noPageWidgets() const {
        return main->findChildren<TivSettingsPage *>().isEmpty() &&
               main->findChildren<TivAboutPage *>().isEmpty() &&
               main->findChildren<TivButtonPage *>().isEmpty() &&
               main->findChildren<TivTextsEditor *>().isEmpty() &&
               main->findChildren<QComboBox *>().isEmpty() &&
               main->findChildren<QPlainTextEdit *>().isEmpty() &&
               main->findChildren<QPushButton *>().isEmpty();
    }

    // One press of the key combination and its release, as the polled watcher sees them.
    void pressKeys(const Settings &settings) {
        TivModifiers down;
        down.control = settings.keys == TivKeyCombination::ControlShift;
        down.option = settings.keys == TivKeyCombination::OptionShift;
        down.shift = true;
        platform->modifiers = down;
        fire(ui().watcherClock);
        platform->modifiers = TivModifiers();
        runToEnd(ui().fadeClock);
        fire(ui().watcherClock);
    }

private slots:
    void init() {
        platform = store.Prepare();
        storeSettings(storedSettings());
        // A renamed text, which the button page and the editor must show.
        TivConfig::setValue(TivRecords::KeyOfSlot(4), TivRecords::Encode(u"Quatre"_s, u"four"_s));
    }

    void cleanup() {
        main.reset();
        QGuiApplication::clipboard()->clear();
    }

    // At start, and after a conversion by the keys and the panel's fade, the three pages do not
    // exist; the window goes by the stored settings: the case change and the key combination of
    // the store, its display time, its keys on the information page.
    void notBuiltAtRest() {
        main = WindowTestStore::OpenWindow();
        QVERIFY(!anyBuilt());
        QVERIFY(noPageWidgets());
        const Settings stored = storedSettings();
        QCOMPARE(main->settings(), stored);
        QCOMPARE(main->panel().displayTimeMs(), stored.displayTime * 250);
        QVERIFY(ui().infoPage->keysLine()->text().contains(u"ctrl+shift"_s));
        QCOMPARE(ui().infoPage->keysPicture()->Backdrop().cacheKey(),
                 TivPictures::Get(u"PicKeysC"_s).cacheKey());

        auto *data = new QMimeData;
        data->setHtml(u"<b>hello</b> world"_s);
        QGuiApplication::clipboard()->setMimeData(data);
        pressKeys(stored);
        QCOMPARE(ui().pages->Value(), TivPage::Text);
        QCOMPARE(ui().textPage->text(), u"Hello World"_s);
        main->panelInput({TivPanelState::Input::Escape});
        runToEnd(ui().fadeClock);
        QVERIFY(!main->isVisible());
        QVERIFY(!anyBuilt());
        QVERIFY(noPageWidgets());

        // Closing saves the stored values back as they were, and builds nothing either.
        main->close();
        QVERIFY(noPageWidgets());
        QCOMPARE(TivSettings::Load(), stored);
    }

    // A value given to the window before the settings page exists (the tray's switch) is kept
    // as the page keeps it, choices outside the page's own taken as the nearest, with the same
    // effects on the panel and the information page; the page, once built, shows it.
    void settingsBeforeThePage_data() {
        QTest::addColumn<int>("keys");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("caseMode");
        QTest::addColumn<int>("displayTime");
        QTest::newRow("the tray's switch off") << 2 << false << 3 << 8;
        QTest::newRow("other keys, case and time") << 0 << true << 1 << 20;
        QTest::newRow("choices past the last") << 9 << true << 7 << 2;
        QTest::newRow("choices before the first") << -1 << false << -3 << 1;
    }

    void settingsBeforeThePage() {
        QFETCH(int, keys);
        QFETCH(bool, automatic);
        QFETCH(int, caseMode);
        QFETCH(int, displayTime);
        Settings given;
        given.keys = static_cast<TivKeyCombination>(keys);
        given.automatic = automatic;
        given.caseMode = static_cast<TivCaseMode>(caseMode);
        given.displayTime = displayTime;

        // The reference: a window whose settings page was built before.
        main = WindowTestStore::OpenWindow();
        ui().pages->Page(TivPage::Settings);
        main->setSettings(given);
        const Settings expected = main->settings();
        const int expectedTime = main->panel().displayTimeMs();
        const QString expectedKeys = ui().infoPage->keysLine()->text();

        main.reset();
        main = WindowTestStore::OpenWindow();
        main->setSettings(given);
        QVERIFY(!ui().pages->built(TivPage::Settings));
        QCOMPARE(main->settings(), expected);
        QCOMPARE(main->panel().displayTimeMs(), expectedTime);
        QCOMPARE(ui().infoPage->keysLine()->text(), expectedKeys);

        ui().pages->setValue(TivPage::Settings);
        QCOMPARE(main->settings(), expected);
        QCOMPARE(ui().settingsPage->keysPopup()->currentIndex(), int(expected.keys));
        QCOMPARE(ui().settingsPage->automaticSwitch()->Value(), expected.automatic);
        QVERIFY(ui().settingsPage->caseButton(int(expected.caseMode))->isChecked());
        QCOMPARE(ui().settingsPage->displayTimeSlider()->Value(), expected.displayTime);
        QCOMPARE(main->panel().displayTimeMs(), expectedTime);
        QCOMPARE(ui().infoPage->keysLine()->text(), expectedKeys);
    }

    // Each way to each page builds it, in the event that switches to it, whole: its title and
    // toggle, its height, its controls at their places and after the header in Tab order, and
    // what it shows (the stored settings and texts, the version). It is built once.
    void firstShowBuildsThePage_data() {
        QTest::addColumn<TivPage>("page");
        QTest::addColumn<QString>("way");
        for (const QString &way : {u"header toggle"_s, u"menu"_s, u"keyboard"_s, u"request"_s})
            QTest::addRow("settings, %s", qPrintable(way)) << TivPage::Settings << way;
        for (const QString &way : {u"header toggle"_s, u"menu"_s, u"keyboard"_s, u"request"_s})
            QTest::addRow("about, %s", qPrintable(way)) << TivPage::About << way;
        for (const QString &way :
             {u"header toggle"_s, u"double press"_s, u"keyboard"_s, u"request"_s})
            QTest::addRow("buttons, %s", qPrintable(way)) << TivPage::Buttons << way;
    }

    void firstShowBuildsThePage() {
        QFETCH(TivPage, page);
        QFETCH(QString, way);
        main = WindowTestStore::OpenWindow();
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        runToEnd(ui().heightClock);
        QVERIFY(!anyBuilt());

        TivIconButton *toggle = page == TivPage::Settings ? ui().settingsButton
                                : page == TivPage::About  ? ui().aboutButton
                                                          : ui().textsButton;
        if (way == u"header toggle"_s) {
            QTest::mouseClick(toggle, Qt::LeftButton);
        } else if (way == u"menu"_s) {
            (page == TivPage::Settings ? ui().menu->MenuPrefs : ui().menu->MenuAbout)->trigger();
        } else if (way == u"keyboard"_s && page == TivPage::Settings) {
            QTest::keyClick(main.get(), Qt::Key_Comma, Qt::ControlModifier);
        } else if (way == u"keyboard"_s) {
            toggle->setFocus(Qt::TabFocusReason);
            QTest::keyClick(toggle, Qt::Key_Space);
        } else if (way == u"double press"_s) {
            // Quiet ticks first: a press soon after the start would count as a second one.
            for (int i = 0; i < 20; ++i)
                fire(ui().watcherClock);
            pressKeys(storedSettings());
            QCOMPARE(ui().pages->Value(), TivPage::Text);
            QVERIFY(!anyBuilt());
            pressKeys(storedSettings());
        } else {
            main->RunRequest(page == TivPage::Settings ? TivCommandLine::Action::Settings
                             : page == TivPage::About  ? TivCommandLine::Action::About
                                                       : TivCommandLine::Action::Texts);
        }
        // Built by the switch itself, before the height animation's first step.
        QCOMPARE(ui().pages->Value(), page);
        QVERIFY(ui().pages->built(page));
        for (TivPage other : {TivPage::Settings, TivPage::About, TivPage::Buttons})
            QCOMPARE(ui().pages->built(other), other == page);
        runToEnd(ui().heightClock);
        runToEnd(ui().fadeClock);

        QWidget *shown = ui().pages->currentWidget();
        QVERIFY(shown->isVisible());
        QVERIFY(toggle->Value());
        QCOMPARE(main->height(), page == TivPage::Settings ? 400 : 200);
        QWidget *first = nullptr; // the page's first control in Tab order
        QString title;
        switch (page) {
        case TivPage::Settings: {
            TivSettingsPage *settings = ui().settingsPage;
            QCOMPARE(shown, settings);
            title = Cons_Settings();
            first = settings->keysPopup();
            QCOMPARE(windowRect(settings->keysPopup()), QRect(410, 45, 160, 20));
            const Settings stored = storedSettings();
            QCOMPARE(settings->keysPopup()->currentIndex(), int(stored.keys));
            QCOMPARE(settings->automaticSwitch()->Value(), stored.automatic);
            QVERIFY(settings->caseButton(int(stored.caseMode))->isChecked());
            QCOMPARE(settings->displayTimeSlider()->Value(), stored.displayTime);
            QCOMPARE(ui().editor->list()->RowCount(), TivTextSlots::Count);
            QCOMPARE(ui().editor->list()->Name(3), u"Quatre"_s);
            QCOMPARE(ui().editor->list()->SelectedRow(), 0);
            QCOMPARE(settings->frame()->FillColor(), TivColor::TivFrameFillColor());
            break;
        }
        case TivPage::About:
            QCOMPARE(shown, ui().aboutPage);
            title = Cons_About();
            first = ui().aboutPage->link();
            QCOMPARE(windowRect(ui().aboutPage->link()), QRect(200, 118, 300, 20));
            QVERIFY(ui().aboutPage->versionLine()->text().contains(TivPlatform::processorLabel()));
            break;
        case TivPage::Buttons:
            QCOMPARE(shown, ui().buttonPage);
            title = Cons_PredefinedTexts();
            first = ui().buttonPage->button(0);
            QCOMPARE(windowRect(ui().buttonPage->button(0)), QRect(18, 35, 180, 20));
            QCOMPARE(ui().buttonPage->button(3)->text(), u"Quatre"_s);
            QVERIFY(ui().buttonPage->button(3)->isEnabled());
            break;
        default:
            QFAIL("not a page built on demand");
        }
        QCOMPARE(ui().title->text(), title);
        // After the header's last button, Tab goes into the page.
        QWidget *next = ui().settingsButton->nextInFocusChain();
        while (next != main.get() && !(next->isVisibleTo(main.get()) && next->isEnabled() &&
                                       (next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus))
            next = next->nextInFocusChain();
        QCOMPARE(next, first);

        // Away and back: the same page, not a second one.
        ui().pages->setValue(TivPage::Information);
        ui().pages->setValue(page);
        QCOMPARE(ui().pages->currentWidget(), shown);
    }
};

QTEST_MAIN(TestTivPageBuild)
#include "tst_tivpagebuild.moc"
