// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/tiviconbutton.h"
#include "controls/tivslider.h"
#include "controls/tivswitch.h"
#include "controls/tivtextcanvas.h"
#include "strings/tivstrings.h"
#include "texts/tivrecords.h"
#include "texts/tivtextslots.h"
#include "window/tivaboutpage.h"
#include "window/tivbuttonpage.h"
#include "window/tivexacttext.h"
#include "window/tivinfopage.h"
#include "window/tivlabel.h"
#include "window/tivlistbox.h"
#include "window/tivpictures.h"
#include "window/tivsettingspage.h"
#include "window/tivshape.h"
#include "window/tivtextpage.h"
#include "window/tivtextseditor.h"

#include "testconfigstore.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The pages on their own, without the window: what each shows for a value, what it says the
// user did, and where its controls sit as the window's size changes.
class TestTivPages : public QObject {
    Q_OBJECT
private slots:
    void infoPageShowsKeys_data() {
        QTest::addColumn<int>("keys");
        QTest::addColumn<QString>("picture"); // empty: the picture shown before stays
        QTest::newRow("first") << 0 << u"PicKeysA"_s;
        QTest::newRow("last") << 3 << u"PicKeysD"_s;
        QTest::newRow("none chosen") << -1 << QString();
        QTest::newRow("past the four") << 4 << QString();
    }

    void infoPageShowsKeys() {
        QFETCH(int, keys);
        QFETCH(QString, picture);
        TivInfoPage page;
        page.showKeys(TivKeyCombination::ControlShift, u"ctrl+shift"_s);
        const qint64 before = page.keysPicture()->Backdrop().cacheKey();
        page.showKeys(static_cast<TivKeyCombination>(keys), u"some+keys"_s);
        QVERIFY(page.keysLine()->text().contains(u"some+keys"_s));
        QVERIFY(!page.keysLine()->text().contains(u"$$"_s));
        QCOMPARE(page.keysPicture()->Backdrop().cacheKey(),
                 picture.isEmpty() ? before : TivPictures::Get(picture).cacheKey());
    }

    void textPageShowsTextAndAsksToClear() {
        TivTextPage page;
        page.showText(u"converted"_s);
        QCOMPARE(page.text(), u"converted"_s);
        QCOMPARE(page.canvas()->Value(), u"converted"_s);
        QSignalSpy clear(&page, &TivTextPage::clearChosen);
        emit page.clearButton()->Action();
        QCOMPARE(clear.size(), 1);
        QCOMPARE(page.text(), u"converted"_s); // what clearing does is the window's
    }

    void buttonPageShowsTextsAndTheOneChosen() {
        TestConfigStore store;
        QVERIFY(store.Open());
        TivRecords::StoreDefaults();
        TivTextSlots texts = TivTextSlots::FromStore();
        QVERIFY(texts.Set(0, u"Fish & Chips"_s, u"menu"_s));
        QVERIFY(texts.Set(7, u"Blank"_s, u"  "_s));
        TivButtonPage page;
        page.showTexts(texts);
        QCOMPARE(page.button(0)->text(), u"Fish && Chips"_s);
        QVERIFY(page.button(0)->isEnabled());
        QCOMPARE(page.button(7)->text(), u"Blank"_s);
        QVERIFY(!page.button(7)->isEnabled());

        QSignalSpy chosen(&page, &TivButtonPage::textChosen);
        page.show();
        QTest::mouseClick(page.button(0), Qt::LeftButton);
        QTest::mouseClick(page.button(7), Qt::LeftButton); // disabled: nothing
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 0);
    }

    void aboutPageLinkAndVersion() {
        TivAboutPage page;
        page.showVersion(u"1.7 (60)"_s, u"x86-64"_s);
        QCOMPARE(page.versionLine()->text(), u"Version 1.7 (60) - x86-64"_s);
        QCOMPARE(page.link()->text(), TivAboutPage::ProductPage.host());
        page.layOut(QSize(600, 400));
        QSignalSpy chosen(&page, &TivAboutPage::productPageChosen);
        QTest::mousePress(page.link(), Qt::LeftButton, {}, QPoint(40, 10));
        QTest::mouseRelease(page.link(), Qt::LeftButton, {}, QPoint(40, 10));
        QTest::mousePress(page.link(), Qt::LeftButton, {}, QPoint(40, 10));
        QTest::mouseRelease(page.link(), Qt::LeftButton, {}, QPoint(40, 60)); // dragged off
        QCOMPARE(chosen.size(), 1);
    }

    // A value shown is kept as the page shows it; a choice outside the page's own counts as
    // the nearest of them.
    void settingsPageShowsValue_data() {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("caseMode");
        QTest::addColumn<int>("shownKeys");
        QTest::addColumn<int>("shownCase");
        QTest::newRow("inside the choices") << 2 << 3 << 2 << 3;
        QTest::newRow("past the last") << 9 << 7 << 3 << 3;
        QTest::newRow("below the first") << -1 << -2 << 0 << 0;
    }

    void settingsPageShowsValue() {
        QFETCH(int, keys);
        QFETCH(int, caseMode);
        QFETCH(int, shownKeys);
        QFETCH(int, shownCase);
        TivSettingsPage page;
        QSignalSpy keysShown(&page, &TivSettingsPage::keysShown);
        QSignalSpy keysChosen(&page, &TivSettingsPage::keysChosen);
        QSignalSpy automatic(&page, &TivSettingsPage::automaticToggled);
        QSignalSpy displayTime(&page, &TivSettingsPage::displayTimeChanged);
        Settings value;
        value.keys = static_cast<TivKeyCombination>(keys);
        value.caseMode = static_cast<TivCaseMode>(caseMode);
        value.automatic = true;
        value.displayTime = 8;
        page.showSettings(value);

        Settings kept = value;
        kept.keys = static_cast<TivKeyCombination>(shownKeys);
        kept.caseMode = static_cast<TivCaseMode>(shownCase);
        QCOMPARE(page.settings(), kept);
        QCOMPARE(page.keysPopup()->currentIndex(), shownKeys);
        QVERIFY(page.caseButton(shownCase)->isChecked());
        QVERIFY(page.automaticSwitch()->Value());
        QCOMPARE(page.displayTimeSlider()->Value(), 8);
        QCOMPARE(page.displayTimeValue()->text(), QStringLiteral("2,00 ") + Cons_Sec());
        // Showing a value tells the information page the keys and the panel the display time,
        // and is no choice of the user's.
        QCOMPARE(keysShown.size(), 1);
        QCOMPARE(keysShown.at(0).at(0).value<TivKeyCombination>(), kept.keys);
        QCOMPARE(keysShown.at(0).at(1).toString(), page.keysPopup()->itemText(shownKeys));
        QCOMPARE(displayTime.size(), 1);
        QCOMPARE(displayTime.at(0).at(0).toInt(), 8);
        QCOMPARE(keysChosen.size(), 0);
        QCOMPARE(automatic.size(), 0);
    }

    // What the user does on the page changes its value and says so.
    void settingsPageTakesTheUsersChoices() {
        TivSettingsPage page;
        page.showSettings(Settings());
        page.layOut(QSize(600, 400));
        page.show();
        QSignalSpy keysChosen(&page, &TivSettingsPage::keysChosen);
        QSignalSpy keysShown(&page, &TivSettingsPage::keysShown);
        QSignalSpy automatic(&page, &TivSettingsPage::automaticToggled);
        QSignalSpy displayTime(&page, &TivSettingsPage::displayTimeChanged);
        QSignalSpy help(&page, &TivSettingsPage::helpChosen);

        page.keysPopup()->setCurrentIndex(1);
        QCOMPARE(page.settings().keys, TivKeyCombination::CommandShift);
        QCOMPARE(keysChosen.size(), 1);
        QCOMPARE(keysShown.size(), 1);

        QTest::mouseClick(page.automaticSwitch(), Qt::LeftButton);
        QVERIFY(page.settings().automatic);
        QCOMPARE(automatic.size(), 1);

        // A press on a case's label selects its radio button.
        QTest::mousePress(page.caseButtonLabel(2), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(page.caseButton(2)->isChecked());
        QCOMPARE(page.settings().caseMode, TivCaseMode::Lower);
        QTest::mouseClick(page.caseButton(1), Qt::LeftButton);
        QCOMPARE(page.settings().caseMode, TivCaseMode::Upper);

        page.displayTimeSlider()->setValue(20);
        QCOMPARE(page.settings().displayTime, 20);
        QCOMPARE(displayTime.size(), 1);
        QCOMPARE(page.displayTimeValue()->text(), QStringLiteral("5,00 ") + Cons_Sec());

        emit page.helpButton()->Action();
        QCOMPARE(help.size(), 1);
    }

    // The editor on its own: the rows show the store's names, a short edit is stored at once,
    // a long one when something asks for what waits.
    void textsEditorStoresEdits() {
        TestConfigStore store;
        QVERIFY(store.Open());
        TivRecords::StoreDefaults();
        QVERIFY(TivTextSlots::FromStore().Set(1, u"Second"_s, u"second text"_s));
        TivTextsEditor editor;
        editor.load();
        QCOMPARE(editor.list()->RowCount(), TivTextSlots::Count);
        QCOMPARE(editor.list()->Name(1), u"Second"_s);
        QCOMPARE(editor.list()->SelectedRow(), 0);

        // Each store says so once it is done, so that a listener reads the store as edited;
        // filling the editor and selecting a row store nothing and say nothing.
        QStringList seen;
        connect(&editor, &TivTextsEditor::textsEdited, this,
                [&seen] { seen << TivTextSlots::FromStore().Text(1); });
        editor.list()->SelectRow(1);
        QCOMPARE(editor.exactText()->text(), u"second text"_s);
        QVERIFY(seen.isEmpty());
        editor.textArea()->setPlainText(u"changed"_s);
        QCOMPARE(TivTextSlots::FromStore().Text(1), u"changed"_s);
        QCOMPARE(seen, QStringList{u"changed"_s});

        const QString longText(TivTextsEditor::AtOnceSize + 1, u'x');
        editor.textArea()->setPlainText(longText);
        QCOMPARE(TivTextSlots::FromStore().Text(1), u"changed"_s);
        QCOMPARE(seen.size(), 1);
        editor.storePendingEdit();
        QCOMPARE(TivTextSlots::FromStore().Text(1), longText);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last(), longText);
        editor.storePendingEdit();
        QCOMPARE(seen.size(), 2);
    }

    // Places in the page's own coordinates (the page starts 24 below the window's top).
    void placesFollowTheWindowSize_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("canvas");
        QTest::addColumn<QRect>("clear");
        QTest::addColumn<QRect>("keysLine");
        QTest::newRow("design size") << QSize(600, 400) << QRect(20, 6, 560, 350)
                                     << QRect(576, 352, 16, 16) << QRect(20, 121, 560, 50);
        QTest::newRow("200 high") << QSize(600, 200) << QRect(20, 6, 560, 150)
                                  << QRect(576, 152, 16, 16) << QRect(20, 121, 560, 50);
        QTest::newRow("wider") << QSize(700, 200) << QRect(20, 6, 660, 150)
                               << QRect(676, 152, 16, 16) << QRect(20, 121, 660, 50);
    }

    void placesFollowTheWindowSize() {
        QFETCH(QSize, window);
        QFETCH(QRect, canvas);
        QFETCH(QRect, clear);
        QFETCH(QRect, keysLine);
        TivTextPage text;
        TivInfoPage info;
        text.layOut(window);
        info.layOut(window);
        QCOMPARE(text.canvas()->geometry(), canvas);
        QCOMPARE(text.clearButton()->geometry(), clear);
        QCOMPARE(info.keysLine()->geometry(), keysLine);
    }
};

QTEST_MAIN(TestTivPages)
#include "tst_tivpages.moc"
