// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/tiviconbutton.h"
#include "controls/tivtextcanvas.h"
#include "strings/tivstrings.h"
#include "texts/tivrecords.h"
#include "texts/tivtextslots.h"
#include "window/tivaboutpage.h"
#include "window/tivbuttonpage.h"
#include "window/tivinfopage.h"
#include "window/tivlabel.h"
#include "window/tivpictures.h"
#include "window/tivshape.h"
#include "window/tivtextpage.h"

#include "testconfigstore.h"

#include <QPushButton>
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
