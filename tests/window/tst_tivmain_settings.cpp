// SPDX-License-Identifier: GPL-3.0-or-later
// The settings page (loading the four options at open, their live effects, saving at close),
// the information page's key text and picture, and the about page's version line and link.

#include "app/tivapp.h"
#include "app/tivbundleversion.h"
#include "config/tivconfig.h"
#include "config/tivsettings.h"
#include "controls/tivcolor.h"
#include "controls/tivslider.h"
#include "controls/tivswitch.h"
#include "controls/tivtimer.h"
#include "platform/dummy/tivdummyplatform.h"
#include "strings/tivstrings.h"
#include "texts/tivrecords.h"
#include "window/tivlabel.h"
#include "window/tivmain.h"
#include "window/tivpagepanel.h"
#include "window/tivpictures.h"
#include "window/tivshape.h"
#include "windowtest_helper.h"

#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

const char *const KeyPictures[] = {"PicKeysA", "PicKeysB", "PicKeysC", "PicKeysD"};

// Answers one translation id with a fixed text; everything else stays untranslated.
class OneTextTranslator : public QTranslator {
public:
    OneTextTranslator(const char *id, QString text) : mId(id), mText(std::move(text)) {}
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *sourceText, const char *, int) const override {
        return sourceText && mId == sourceText ? mText : QString();
    }

private:
    QByteArray mId;
    QString mText;
};

// Counts the presses that reach the window itself (which would start a drag by the background).
class PressSpy : public QObject {
public:
    explicit PressSpy(QWidget *window) : mWindow(window) { window->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == mWindow && event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }

private:
    QWidget *mWindow;
};

} // namespace

// Each test prepares the configuration store as the start-up would have left it, then opens the
// window on the offscreen platform with a dummy desktop.
class TestTivMainSettings : public QObject {
    Q_OBJECT
    WindowTestStore store;
    TivDummyPlatform *platform = nullptr;
    std::unique_ptr<Main> main;
    // The window's insides that the checks below reach.
    WindowParts ui() const { return WindowParts(*main); }
    std::vector<QUrl> opened;
    QLocale defaultLocale;

    QString configFile() const { return store.configFile(); }

    void openWindow() {
        main = WindowTestStore::OpenWindow([this](const QUrl &url) { opened.push_back(url); });
    }

    void showPage(TivPage page) {
        main->show();
        ui().pages->setValue(page);
        runToEnd(ui().heightClock);
    }

    int checkedCase() const {
        int checked = -1;
        for (int i = 0; i < 4; ++i) {
            if (ui().settingsPage->caseButton(i)->isChecked()) {
                if (checked >= 0)
                    return -2; // more than one
                checked = i;
            }
        }
        return checked;
    }

    QString infoWith(const QString &keys) const {
        QString text = Cons_Info1();
        return text.replace(text.indexOf(QLatin1String("$$")), 2, keys);
    }

    qint64 backdropKey(TivShape *canvas) const { return canvas->Backdrop().cacheKey(); }

    static qint64 pictureKey(const char *name) {
        return TivPictures::Get(QString::fromLatin1(name)).cacheKey();
    }

    // The element line that follows a key's line in the file text.
    static QString entryOf(const QString &fileText, const QString &key) {
        const QStringList lines = fileText.split(QLatin1Char('\n'));
        const qsizetype at = lines.indexOf(QStringLiteral("  <key>%1</key>").arg(key));
        return at >= 0 && at + 1 < lines.size() ? lines.at(at + 1) : QString();
    }

    QString fileText() const {
        QFile file(configFile());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

private slots:
    void initTestCase() { defaultLocale = QLocale(); }

    void init() {
        platform = store.Prepare();
        opened.clear();
    }

    void cleanup() {
        main.reset();
        QLocale::setDefault(defaultLocale);
        TivStrings::RemoveTranslators();
    }

    // ---- Loading at open ----

    // The display time is written as numbers are in the interface's language, whatever the
    // session's number locale: French and German with a decimal comma, English with a point.
    void firstStart_data() {
        QTest::addColumn<QString>("language"); // installed; "fr" is built in
        QTest::addColumn<QLocale>("locale");   // the session's number locale
        QTest::addColumn<QString>("timeText");
        const QLocale c = QLocale::c();
        const QLocale english(QLocale::English);
        const QLocale french(QLocale::French);
        const QLocale german(QLocale::German);
        QTest::newRow("French, C numbers") << "fr" << c << "1,25 sec";
        QTest::newRow("French, English numbers") << "fr" << english << "1,25 sec";
        QTest::newRow("English, C numbers") << "en" << c << "1.25 sec";
        QTest::newRow("English, French numbers") << "en" << french << "1.25 sec";
        QTest::newRow("German, C numbers") << "de" << c << "1,25 Sek.";
        QTest::newRow("German, English numbers") << "de" << english << "1,25 Sek.";
        QTest::newRow("German, German numbers") << "de" << german << "1,25 Sek.";
    }

    void firstStart() {
        QFETCH(QString, language);
        QFETCH(QLocale, locale);
        QFETCH(QString, timeText);
        QLocale::setDefault(locale);
        if (language != QLatin1String("fr"))
            QVERIFY(TivStrings::InstallLanguage(language));
        openWindow();
        QCOMPARE(ui().settingsPage->keysPopup()->currentIndex(), 2);
        QCOMPARE(ui().settingsPage->keysPopup()->currentText(), QStringLiteral("ctrl+shift"));
        QVERIFY(!ui().settingsPage->automaticSwitch()->Value());
        QCOMPARE(checkedCase(), 0);
        QCOMPARE(ui().settingsPage->displayTimeSlider()->Value(), 5);
        QCOMPARE(ui().settingsPage->displayTimeValue()->text(), timeText);
        // ... and read so by a screen reader.
        QCOMPARE(ui().settingsPage->displayTimeSlider()->valueText(), timeText);
        QCOMPARE(ui().countdownClock->Period(), 1250);
        QCOMPARE(ui().infoPage->keysLine()->text(), infoWith(QStringLiteral("ctrl+shift")));
        QVERIFY(ui().infoPage->keysLine()->text().contains(QLatin1String("ctrl+shift")));
        QVERIFY(!ui().infoPage->keysPicture()->Backdrop().isNull());
        QCOMPARE(backdropKey(ui().infoPage->keysPicture()), pictureKey("PicKeysC"));
        // Loading reads the store; nothing is written before the window closes.
        QVERIFY(!QFile::exists(configFile()));
    }

    void storedCase_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("selected");
        QTest::newRow("1") << QVariant(qint64(1)) << 1;
        QTest::newRow("7 is limited to 3") << QVariant(qint64(7)) << 3;
        QTest::newRow("-2 is limited to 0") << QVariant(qint64(-2)) << 0;
        QTest::newRow("2.9 counts as 2") << QVariant(2.9) << 2;
        QTest::newRow("2.0 read from a file") << QVariant(2.0) << 2;
        QTest::newRow("a text reads as 0") << QVariant(QStringLiteral("3")) << 0;
        QTest::newRow("absent reads as 0") << QVariant() << 0;
    }

    void storedCase() {
        QFETCH(QVariant, stored);
        QFETCH(int, selected);
        TivConfig::setValue(TivSettings::ConvertCase, stored);
        openWindow();
        QCOMPARE(checkedCase(), selected);
    }

    void storedKeys_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("selected");
        QTest::newRow("0") << QVariant(qint64(0)) << 0;
        QTest::newRow("1.0 read from a file") << QVariant(1.0) << 1;
        QTest::newRow("7 is limited to 3") << QVariant(qint64(7)) << 3;
        QTest::newRow("-1 is limited to 0") << QVariant(qint64(-1)) << 0;
    }

    void storedKeys() {
        QFETCH(QVariant, stored);
        QFETCH(int, selected);
        TivConfig::setValue(TivSettings::KeysSelection, stored);
        openWindow();
        QCOMPARE(ui().settingsPage->keysPopup()->currentIndex(), selected);
        // The open handler fills the information page even when the entry does not change.
        QCOMPARE(ui().infoPage->keysLine()->text(),
                 infoWith(ui().settingsPage->keysPopup()->itemText(selected)));
        QCOMPARE(backdropKey(ui().infoPage->keysPicture()), pictureKey(KeyPictures[selected]));
    }

    void storedSwitch_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("absent") << QVariant() << false;
    }

    void storedSwitch() {
        QFETCH(QVariant, stored);
        QFETCH(bool, on);
        TivConfig::setValue(TivSettings::SwitchCopy, stored);
        openWindow();
        QCOMPARE(ui().settingsPage->automaticSwitch()->Value(), on);
    }

    void storedShowTime_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("period");
        QTest::newRow("35 is limited to 20") << QVariant(qint64(35)) << 20 << "5,00 sec" << 5000;
        QTest::newRow("0 stays 0") << QVariant(qint64(0)) << 0 << "0,50 sec" << 0;
        QTest::newRow("12.0 read from a file") << QVariant(12.0) << 12 << "3,00 sec" << 3000;
        QTest::newRow("-4 is limited to 0") << QVariant(qint64(-4)) << 0 << "0,50 sec" << 0;
    }

    void storedShowTime() {
        QFETCH(QVariant, stored);
        QFETCH(int, slider);
        QFETCH(QString, label);
        QFETCH(int, period);
        QLocale::setDefault(QLocale(QLocale::English));
        TivConfig::setValue(TivSettings::ShowTime, stored);
        openWindow();
        QCOMPARE(ui().settingsPage->displayTimeSlider()->Value(), slider);
        QCOMPARE(ui().settingsPage->displayTimeValue()->text(), label);
        QCOMPARE(ui().countdownClock->Period(), period);
    }

    void uninitialisedStore() {
        // No store at all: every option shows its lowest choice, and closing writes nothing.
        TivConfig::Reset();
        openWindow();
        QVERIFY(!ui().settingsPage->automaticSwitch()->Value());
        QCOMPARE(checkedCase(), 0);
        QCOMPARE(ui().settingsPage->displayTimeSlider()->Value(), 0);
        QCOMPARE(ui().settingsPage->keysPopup()->currentIndex(), 0);
        QCOMPARE(backdropKey(ui().infoPage->keysPicture()), pictureKey("PicKeysA"));
        main->close();
        QVERIFY(!QFile::exists(configFile()));
    }

    // ---- Live changes ----

    void sliderChange_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("period");
        QTest::newRow("1: the label shows at least 0,50") << 1 << "0,50 sec" << 250;
        QTest::newRow("2") << 2 << "0,50 sec" << 500;
        QTest::newRow("3") << 3 << "0,75 sec" << 750;
        QTest::newRow("20") << 20 << "5,00 sec" << 5000;
    }

    void sliderChange() {
        QFETCH(int, value);
        QFETCH(QString, label);
        QFETCH(int, period);
        QLocale::setDefault(QLocale(QLocale::English));
        openWindow();
        ui().countdownClock->setMode(TivTimerMode::Off);
        ui().settingsPage->displayTimeSlider()->setValue(value);
        QCOMPARE(ui().settingsPage->displayTimeValue()->text(), label);
        QCOMPARE(ui().countdownClock->Period(), period);
        QCOMPARE(ui().countdownClock->Mode(),
                 TivTimerMode::Off); // the period only; the timer is not started
    }

    void popupChangeShowsAtOnce_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("keys");
        QTest::newRow("alt+shift") << 0 << "alt+shift";
        QTest::newRow("super+shift") << 1 << "super+shift";
        QTest::newRow("ctrl+alt") << 3 << "ctrl+alt";
    }

    void popupChangeShowsAtOnce() {
        QFETCH(int, index);
        QFETCH(QString, keys);
        openWindow();
        ui().settingsPage->keysPopup()->setCurrentIndex(index);
        QCOMPARE(ui().infoPage->keysLine()->text(), infoWith(keys));
        QCOMPARE(backdropKey(ui().infoPage->keysPicture()), pictureKey(KeyPictures[index]));
        // The store and the file follow only at close.
        QVERIFY(!QFile::exists(configFile()));
        QCOMPARE(TivConfig::Value(TivSettings::KeysSelection).toLongLong(), 2);
        main->close();
        QCOMPARE(entryOf(fileText(), TivSettings::KeysSelection),
                 QStringLiteral("  <integer>%1</integer>").arg(index));
    }

    void noEntryKeepsPicture() {
        openWindow();
        const qint64 before = backdropKey(ui().infoPage->keysPicture());
        const QString name = ui().settingsPage->keysPopup()->currentText();
        ui().infoPage->showKeys(static_cast<TivKeyCombination>(-1), name);
        ui().infoPage->showKeys(static_cast<TivKeyCombination>(4), name);
        QCOMPARE(backdropKey(ui().infoPage->keysPicture()), before);
        ui().settingsPage->keysPopup()->setCurrentIndex(-1);
        QCOMPARE(backdropKey(ui().infoPage->keysPicture()), before);
        QCOMPARE(ui().infoPage->keysLine()->text(), infoWith(QString()));
    }

    void translationWithTwoMarkers() {
        // Only the first "$$" is replaced; a second one stays as it is.
        OneTextTranslator translator("Main.Cons_Info1", QStringLiteral("Use $$, not $$!"));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        openWindow();
        ui().settingsPage->keysPopup()->setCurrentIndex(3);
        const QString shown = ui().infoPage->keysLine()->text();
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(shown, QStringLiteral("Use ctrl+alt, not $$!"));
    }

    void labelClickSelectsCase_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("no change") << 0;
        QTest::newRow("lower case") << 2;
        QTest::newRow("title case") << 3;
    }

    void labelClickSelectsCase() {
        QFETCH(int, index);
        TivConfig::setValue(TivSettings::ConvertCase, qint64(1));
        openWindow();
        showPage(TivPage::Settings);
        QTest::mousePress(ui().settingsPage->caseButtonLabel(index), Qt::LeftButton);
        QTest::mouseRelease(ui().settingsPage->caseButtonLabel(index), Qt::LeftButton);
        QCOMPARE(checkedCase(), index);
        QCOMPARE(TivConfig::Value(TivSettings::ConvertCase).toLongLong(), 1);
        main->close();
        QCOMPARE(entryOf(fileText(), TivSettings::ConvertCase),
                 QStringLiteral("  <integer>%1</integer>").arg(index));
    }

    // ---- The settings value ----

    // Each control of the page writes its change into the value the program runs on; the store
    // is left alone.
    void pageEditsTheValue_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("switch flipped") << "switch";
        QTest::newRow("case by its radio button") << "radio";
        QTest::newRow("case by its label") << "label";
        QTest::newRow("slider") << "slider";
        QTest::newRow("pop-up") << "pop-up";
        QTest::newRow("pop-up without an entry") << "no entry";
    }

    void pageEditsTheValue() {
        QFETCH(QString, change);
        openWindow();
        showPage(TivPage::Settings);
        Settings expected = main->settings();
        QVERIFY(expected == TivSettings::Load());
        if (change == u"switch") {
            ui().settingsPage->automaticSwitch()->setValue(true);
            emit ui().settingsPage->automaticSwitch()->Action();
            expected.automatic = true;
        } else if (change == u"radio") {
            ui().settingsPage->caseButton(2)->setChecked(true);
            expected.caseMode = TivCaseMode::Lower;
        } else if (change == u"label") {
            QTest::mousePress(ui().settingsPage->caseButtonLabel(3), Qt::LeftButton);
            QTest::mouseRelease(ui().settingsPage->caseButtonLabel(3), Qt::LeftButton);
            expected.caseMode = TivCaseMode::Title;
        } else if (change == u"slider") {
            ui().settingsPage->displayTimeSlider()->setValue(9);
            expected.displayTime = 9;
        } else if (change == u"pop-up") {
            ui().settingsPage->keysPopup()->setCurrentIndex(1);
            expected.keys = TivKeyCombination::CommandShift;
        } else {
            // Only a program can take the entry away; the combination stays the last one.
            ui().settingsPage->keysPopup()->setCurrentIndex(-1);
        }
        QVERIFY(main->settings() == expected);
        QVERIFY(TivSettings::Load() != expected || change == u"no entry");
    }

    // A value given to the window shows on the page, and is what the close saves.
    void valueShowsOnThePage() {
        QLocale::setDefault(QLocale(QLocale::English));
        openWindow();
        Settings settings;
        settings.keys = TivKeyCombination::ControlOption;
        settings.automatic = true;
        settings.caseMode = TivCaseMode::Title;
        settings.displayTime = 12;
        main->setSettings(settings);
        QVERIFY(main->settings() == settings);
        QCOMPARE(ui().settingsPage->keysPopup()->currentIndex(), 3);
        QVERIFY(ui().settingsPage->automaticSwitch()->Value());
        QCOMPARE(checkedCase(), 3);
        QCOMPARE(ui().settingsPage->displayTimeSlider()->Value(), 12);
        QCOMPARE(ui().settingsPage->displayTimeValue()->text(), QStringLiteral("3,00 sec"));
        QCOMPARE(ui().countdownClock->Period(), 3000);
        QCOMPARE(ui().infoPage->keysLine()->text(), infoWith(QStringLiteral("ctrl+alt")));
        QCOMPARE(backdropKey(ui().infoPage->keysPicture()), pictureKey("PicKeysD"));
        QVERIFY(!QFile::exists(configFile()));
        main->close();
        const QString text = fileText();
        QCOMPARE(entryOf(text, TivSettings::KeysSelection),
                 QStringLiteral("  <integer>3</integer>"));
        QCOMPARE(entryOf(text, TivSettings::SwitchCopy), QStringLiteral("  <true/>"));
        QCOMPARE(entryOf(text, TivSettings::ConvertCase), QStringLiteral("  <integer>3</integer>"));
        QCOMPARE(entryOf(text, TivSettings::ShowTime), QStringLiteral("  <integer>12</integer>"));
    }

    // ---- Saving at close ----

    void closeWritesIntegersAndBooleans_data() {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("switchCopy");
        QTest::addColumn<QString>("convertCase");
        QTest::addColumn<QString>("showTime");
        QTest::addColumn<QString>("keysSelection");
        QTest::newRow("as read from a file") << false << "  <true/>"
                                             << "  <integer>1</integer>"
                                             << "  <integer>7</integer>"
                                             << "  <integer>1</integer>";
        QTest::newRow("after changes on the page") << true << "  <false/>"
                                                   << "  <integer>3</integer>"
                                                   << "  <integer>1</integer>"
                                                   << "  <integer>0</integer>";
    }

    void closeWritesIntegersAndBooleans() {
        QFETCH(bool, change);
        QFETCH(QString, switchCopy);
        QFETCH(QString, convertCase);
        QFETCH(QString, showTime);
        QFETCH(QString, keysSelection);
        // Numbers come back from a file as doubles; the file gets integers again.
        TivConfig::setValue(TivSettings::SwitchCopy, true);
        TivConfig::setValue(TivSettings::ConvertCase, 1.0);
        TivConfig::setValue(TivSettings::ShowTime, 7.0);
        TivConfig::setValue(TivSettings::KeysSelection, 1.0);
        openWindow();
        if (change) {
            // The switch flipped as a click flips it.
            ui().settingsPage->automaticSwitch()->setValue(false);
            emit ui().settingsPage->automaticSwitch()->Action();
            ui().settingsPage->caseButton(3)->setChecked(true);
            ui().settingsPage->displayTimeSlider()->setValue(1);
            ui().settingsPage->keysPopup()->setCurrentIndex(0);
        }
        main->close();
        const QString text = fileText();
        QCOMPARE(entryOf(text, TivSettings::SwitchCopy), switchCopy);
        QCOMPARE(entryOf(text, TivSettings::ConvertCase), convertCase);
        QCOMPARE(entryOf(text, TivSettings::ShowTime), showTime);
        QCOMPARE(entryOf(text, TivSettings::KeysSelection), keysSelection);
        QVERIFY(!text.contains(QLatin1String("<double>")));
        // The keys keep their places (the order their defaults were stored in), and the texts
        // are saved with them.
        QVERIFY(text.indexOf(QLatin1String("<key>KeysSelection</key>")) <
                text.indexOf(QLatin1String("<key>SwitchCopy</key>")));
        QVERIFY(text.indexOf(QLatin1String("<key>ConvertCase</key>")) <
                text.indexOf(QLatin1String("<key>ShowTime</key>")));
        QVERIFY(text.contains(QLatin1String("<key>Button1</key>")));
    }

    // ---- Colour answers ----

    void activeColours_data() {
        QTest::addColumn<bool>("slider");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("accent");
        QTest::newRow("switch on: accent") << false << true << true;
        QTest::newRow("switch off: disabled control colour") << false << false << false;
        QTest::newRow("slider: accent") << true << false << true;
    }

    void activeColours() {
        QFETCH(bool, slider);
        QFETCH(bool, switchOn);
        QFETCH(bool, accent);
        openWindow();
        // The window takes its accent colour as it paints; it differs from the disabled colour.
        TivColor::AppActive = true;
        QImage image(main->size(), QImage::Format_ARGB32_Premultiplied);
        main->render(&image);
        QVERIFY(main->accentColor() != TivColor::TivdisabledControlColor());
        ui().settingsPage->automaticSwitch()->setValue(switchOn);
        QColor c(Qt::black);
        if (slider)
            emit ui().settingsPage->displayTimeSlider()->ActiveColor(c);
        else
            emit ui().settingsPage->automaticSwitch()->ActiveColor(c);
        QCOMPARE(c, accent ? main->accentColor() : TivColor::TivdisabledControlColor());
    }

    // ---- Pictures ----

    void pictures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("PicLogo") << "PicLogo" << QSize(128, 128);
        for (const char *name : KeyPictures)
            QTest::newRow(name) << QString::fromLatin1(name) << QSize(100, 34);
    }

    void pictures() {
        // Compiled into the window library's resources, at 1x and 2x.
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QPixmap picture = TivPictures::Get(name);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.deviceIndependentSize().toSize(), size);
        QCOMPARE(picture.devicePixelRatio(), 1.0); // the offscreen screen has one pixel a point
        QCOMPARE(TivPictures::Get(name).cacheKey(), picture.cacheKey());
        QCOMPARE(QImage(TivPictures::Path(name, 2)).size(), size * 2);
        QVERIFY(QImage(TivPictures::Path(name, 1)).hasAlphaChannel());
    }

    void unknownPicture() { QVERIFY(TivPictures::Get(QStringLiteral("PicNothing")).isNull()); }

    void logoOnAboutPage() {
        openWindow();
        QCOMPARE(ui().aboutPage->logo()->Backdrop().cacheKey(), pictureKey("PicLogo"));
    }

    // ---- About page ----

    void versionLine() {
        const TivBundleVersion bundle(QStringLiteral(TIV_BUILD_DATA_DIR "/Info.plist"));
        QCOMPARE(bundle.FullVersion, QStringLiteral("1.7 (60)"));
        App app;
        app.TivVersion = std::make_unique<TivBundleVersion>(bundle);
        openWindow();
#if defined(Q_PROCESSOR_X86_64)
        QCOMPARE(ui().aboutPage->versionLine()->text(),
                 QStringLiteral("Version 1.7 (60) - x86-64"));
#elif defined(Q_PROCESSOR_ARM_64)
        QCOMPARE(ui().aboutPage->versionLine()->text(), QStringLiteral("Version 1.7 (60) - ARM64"));
#else
        QVERIFY(
            ui().aboutPage->versionLine()->text().startsWith(QLatin1String("Version 1.7 (60) - ")));
#endif
        main.reset(); // before the application object
    }

    void aboutTexts() {
        openWindow();
        QCOMPARE(ui().aboutPage->link()->text(), QStringLiteral("www.morvanesoftware.com"));
        QCOMPARE(ui().aboutPage->copyright()->text(), Cons_Copyright());
        QCOMPARE(ui().aboutPage->rights()->text(), Cons_AllRights());
        QVERIFY(!Cons_Copyright().isEmpty());
    }

    void linkRelease_data() {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("opens");
        // The label is 300 x 20.
        QTest::newRow("inside") << QPoint(40, 10) << true;
        QTest::newRow("inside, last pixel") << QPoint(299, 19) << true;
        QTest::newRow("inside, first pixel") << QPoint(1, 1) << true;
        QTest::newRow("left edge") << QPoint(0, 10) << false;
        QTest::newRow("top edge") << QPoint(40, 0) << false;
        QTest::newRow("right edge") << QPoint(300, 10) << false;
        QTest::newRow("bottom edge") << QPoint(40, 20) << false;
        QTest::newRow("moved out to the left") << QPoint(-30, 10) << false;
        QTest::newRow("moved out below") << QPoint(40, 60) << false;
    }

    void linkRelease() {
        QFETCH(QPoint, release);
        QFETCH(bool, opens);
        openWindow();
        showPage(TivPage::About);
        QCOMPARE(ui().aboutPage->link()->size(), QSize(300, 20));
        PressSpy spy(main.get());
        QTest::mousePress(ui().aboutPage->link(), Qt::LeftButton, {}, QPoint(40, 10));
        // The link takes the press: it does not reach the window, so no drag starts.
        QCOMPARE(spy.presses, 0);
        QTest::mouseRelease(ui().aboutPage->link(), Qt::LeftButton, {}, release);
        if (opens) {
            QCOMPARE(opened.size(), size_t(1));
            QCOMPARE(opened.front(),
                     QUrl(QStringLiteral("https://www.morvanesoftware.com/apps/products-purlex/"
                                         "index.html")));
        } else {
            QVERIFY(opened.empty());
        }
    }

    void linkSwitchesDragOff() {
        openWindow();
        QVERIFY(main->movableByBackground());
        emit ui().aboutPage->link()->MouseEnter();
        QVERIFY(!main->movableByBackground());
        emit ui().aboutPage->link()->MouseExit();
        QVERIFY(main->movableByBackground());
    }
};

QTEST_MAIN(TestTivMainSettings)
#include "tst_tivmain_settings.moc"
