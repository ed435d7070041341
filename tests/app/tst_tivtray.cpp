// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tivautostart.h"
#include "app/tivtray.h"
#include "controls/tiviconbutton.h"
#include "controls/tivicons.h"
#include "strings/tivstrings.h"
#include "strings/tivtraytexts.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Qt's image format plugins loaded in this process (their libraries in /proc/self/maps).
QStringList imageFormatPlugins() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/"))
            found << QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1));
    found.removeDuplicates();
    return found;
}

} // namespace

// The tray icon's menu and clicks on the offscreen platform, which has no tray: the actions
// must work all the same, and nothing may break for want of a tray.
class TestTivTray : public QObject {
    Q_OBJECT

    QStringList calls;
    bool automatic = false;  // the setting the check item shows and sets
    bool restorable = false; // a conversion's original is kept
    TivTray::Handlers recordingHandlers() {
        auto record = [this](const char *name) { return [this, name] { calls << name; }; };
        return {record("convert"),
                record("texts"),
                record("settings"),
                record("about"),
                record("quit"),
                record("toggle"),
                [this] { return automatic; },
                [this](bool on) {
                    calls << (on ? "automatic on" : "automatic off");
                    automatic = on;
                },
                record("restore"),
                [this] { return restorable; }};
    }
    // Each test's own autostart folder.
    std::unique_ptr<QTemporaryDir> configHome;

    static QAction *afterMenuOpens(TivTray &tray, QAction *item) {
        emit tray.Menu()->aboutToShow();
        return item;
    }

private slots:
    // The program's icon and the icon buttons' icons are PNG, which Qt reads by itself: reading
    // them must not load the image format plugins (and libjpeg and the like behind them), which
    // would stay loaded for the life of the process. First, before anything else reads images.
    void iconsLoadNoImageFormatPlugin() {
        QCOMPARE(imageFormatPlugins(), QStringList());
        QCOMPARE(TivTray::ApplicationIcon().availableSizes().size(), 3);
        QVERIFY(!TivTray::ApplicationIcon().pixmap(256).isNull());
        TivIconButton button;
        button.setButtonType(TivIcon::Settings);
        button.resize(16, 16);
        QImage shot(16, 16, QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        button.render(&shot);
        QVERIFY(shot != QImage(16, 16, QImage::Format_ARGB32_Premultiplied));
        QCOMPARE(imageFormatPlugins(), QStringList());
    }

    // The window, the panel and the tray show one icon, which reads its sizes from the files
    // when asked rather than keeping them decoded.
    void applicationIconIsShared() {
        QCOMPARE(TivTray::ApplicationIcon().cacheKey(), TivTray::ApplicationIcon().cacheKey());
        TivTray tray(recordingHandlers());
        QCOMPARE(tray.Icon()->icon().cacheKey(), TivTray::ApplicationIcon().cacheKey());
    }

    // Each size asked for comes from the smallest file at least as large, shrunk to it, never
    // larger than the largest file; the same picture as the file's at the sizes shipped.
    void applicationIconSizes_data() {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("file"); // the file at that size, 0: scaled
        QTest::newRow("tray, 22") << 22 << 22 << 0;
        QTest::newRow("shipped, 48") << 48 << 48 << 48;
        QTest::newRow("between, 64") << 64 << 64 << 0;
        QTest::newRow("shipped, 128") << 128 << 128 << 128;
        QTest::newRow("shipped, 256") << 256 << 256 << 256;
        QTest::newRow("larger than shipped") << 512 << 256 << 256;
    }

    void applicationIconSizes() {
        QFETCH(int, asked);
        QFETCH(int, side);
        QFETCH(int, file);
        const QIcon icon = TivTray::ApplicationIcon();
        QCOMPARE(icon.actualSize(QSize(asked, asked)), QSize(side, side));
        const QImage picture = icon.pixmap(asked).toImage();
        QCOMPARE(picture.size(), QSize(side, side));
        // The middle of the picture is drawn, not left transparent.
        QVERIFY(qAlpha(picture.pixel(side / 2, side / 2)) > 0);
        if (file) {
            const QImage shipped =
                TivReadPngFile(QStringLiteral(":/icons/tiv-purlex-%1.png").arg(file));
            QCOMPARE(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     shipped.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        // A disabled icon is drawn differently, as the style makes it.
        QVERIFY(icon.pixmap(asked, QIcon::Disabled).toImage() != picture);
    }

    void init() {
        calls.clear();
        automatic = false;
        restorable = true;
        TivStrings::RemoveTranslators();
        configHome = std::make_unique<QTemporaryDir>();
        QVERIFY(configHome->isValid());
        qputenv("XDG_CONFIG_HOME", configHome->path().toLocal8Bit());
    }
    void cleanup() {
        TivStrings::RemoveTranslators();
        qunsetenv("XDG_CONFIG_HOME");
        configHome.reset();
    }

    void menuActions_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("handler");
        QTest::newRow("convert now") << 0 << "convert";
        QTest::newRow("predefined texts") << 1 << "texts";
        QTest::newRow("restore the original") << 2 << "restore";
        QTest::newRow("settings") << 3 << "settings";
        QTest::newRow("about") << 4 << "about";
        QTest::newRow("quit") << 5 << "quit";
    }

    // Each item, in menu order, runs its own handler and no other.
    void menuActions() {
        QFETCH(int, row);
        QFETCH(QString, handler);
        TivTray tray(recordingHandlers());
        QList<QAction *> items;
        for (QAction *action : tray.Menu()->actions())
            if (!action->isSeparator())
                items << action;
        const QList<QAction *> named{
            tray.ConvertNow,   tray.PredefinedTexts, tray.RestoreOriginal, tray.AutomaticConversion,
            tray.StartAtLogin, tray.Settings,        tray.About,           tray.Quit};
        QCOMPARE(items, named);
        items.removeOne(tray.AutomaticConversion);
        items.removeOne(tray.StartAtLogin);
        items[row]->trigger();
        QCOMPARE(calls, QStringList{handler});
    }

    void clicksOnTheIcon_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("left click") << int(QSystemTrayIcon::Trigger) << QStringList{"toggle"};
        QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << QStringList{"toggle"};
        // The right click opens the menu, which the tray shows by itself.
        QTest::newRow("right click") << int(QSystemTrayIcon::Context) << QStringList();
        QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << QStringList();
    }

    void clicksOnTheIcon() {
        QFETCH(int, reason);
        QFETCH(QStringList, expected);
        TivTray tray(recordingHandlers());
        emit tray.Icon()->activated(QSystemTrayIcon::ActivationReason(reason));
        QCOMPARE(calls, expected);
    }

    void iconAndMenu() {
        TivTray tray(recordingHandlers());
        QVERIFY(!TivTray::ApplicationIcon().isNull());
        QCOMPARE(TivTray::ApplicationIcon().availableSizes().size(), 3);
        QVERIFY(!tray.Icon()->icon().isNull());
        QCOMPARE(tray.Icon()->contextMenu(), tray.Menu());
        QCOMPARE(tray.Icon()->toolTip(), Cons_Title());
    }

    // The check item shows the setting as it is when the menu opens (the switch on the settings
    // page may have changed it), and a click sets it to the other value.
    void automaticConversionItem_data() {
        QTest::addColumn<bool>("before");
        QTest::newRow("off, turned on") << false;
        QTest::newRow("on, turned off") << true;
    }

    void automaticConversionItem() {
        QFETCH(bool, before);
        TivTray tray(recordingHandlers());
        QVERIFY(tray.AutomaticConversion->isCheckable());
        automatic = before; // as the switch sets it
        QCOMPARE(afterMenuOpens(tray, tray.AutomaticConversion)->isChecked(), before);
        tray.AutomaticConversion->trigger();
        QCOMPARE(calls, QStringList{before ? "automatic off" : "automatic on"});
        QCOMPARE(automatic, !before);
        QCOMPARE(tray.AutomaticConversion->isChecked(), !before);
        // Refused by the window (the setting stays): the check mark shows the truth.
        TivTray::Handlers stubborn = recordingHandlers();
        stubborn.setAutomatic = [](bool) {};
        TivTray other(stubborn);
        other.AutomaticConversion->trigger();
        QCOMPARE(other.AutomaticConversion->isChecked(), automatic);
    }

    // "Restore the original" is offered only while a conversion's original is kept.
    void restoreItem() {
        TivTray tray(recordingHandlers());
        restorable = false;
        QVERIFY(!afterMenuOpens(tray, tray.RestoreOriginal)->isEnabled());
        restorable = true;
        QVERIFY(afterMenuOpens(tray, tray.RestoreOriginal)->isEnabled());
        tray.RestoreOriginal->trigger();
        QCOMPARE(calls, QStringList{"restore"});
    }

    // The login item writes the user's autostart entry for this very program and removes it.
    void startAtLoginItem() {
        TivTray tray(recordingHandlers());
        QVERIFY(tray.StartAtLogin->isCheckable());
        QVERIFY(!tray.StartAtLogin->isChecked());
        const QString entry =
            configHome->path() + QStringLiteral("/autostart/com.morvanesoftware.purlex.desktop");
        QCOMPARE(TivAutostart::EntryPath(), entry);

        tray.StartAtLogin->trigger();
        QVERIFY(tray.StartAtLogin->isChecked());
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        QVERIFY2(text.contains(QStringLiteral("\nExec=") +
                               TivAutostart::ExecCommand(QCoreApplication::applicationFilePath()) +
                               u'\n'),
                 qPrintable(text));
        QVERIFY(calls.isEmpty());

        tray.StartAtLogin->trigger();
        QVERIFY(!tray.StartAtLogin->isChecked());
        QVERIFY(!QFile::exists(entry));

        // Removed by hand while the program runs: the menu shows it when it opens.
        QVERIFY(TivAutostart::SetEnabled(true, QStringLiteral("/usr/bin/tiv-purlex")));
        QVERIFY(afterMenuOpens(tray, tray.StartAtLogin)->isChecked());
        QVERIFY(QFile::remove(entry));
        QVERIFY(!afterMenuOpens(tray, tray.StartAtLogin)->isChecked());
    }

    // The window's texts where it has them, the tray's own translation otherwise.
    void captions_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("own");
        QTest::newRow("fr") << "fr"
                            << QStringList{"Convertir maintenant", "Rétablir l'original",
                                           "Conversion automatique",
                                           "Lancer à l'ouverture de session"};
        QTest::newRow("en") << "en"
                            << QStringList{"Convert now", "Restore the original",
                                           "Automatic conversion", "Start at login"};
        QTest::newRow("de") << "de"
                            << QStringList{"Jetzt umwandeln", "Original wiederherstellen",
                                           "Automatische Umwandlung", "Beim Anmelden starten"};
    }

    void captions() {
        QFETCH(QString, language);
        QFETCH(QStringList, own);
        if (language != QLatin1String("fr"))
            QVERIFY(TivStrings::InstallLanguage(language));
        TivTray tray(recordingHandlers());
        QStringList shown;
        for (QAction *action :
             {tray.ConvertNow, tray.RestoreOriginal, tray.AutomaticConversion, tray.StartAtLogin,
              tray.PredefinedTexts, tray.Settings, tray.About, tray.Quit})
            shown << action->text();
        const QStringList expected = own + QStringList{Cons_PredefinedTexts(), Cons_Preferences(),
                                                       Cons_About(), Cons_QuitApp()};
        QCOMPARE(shown, expected);
        if (language == QLatin1String("fr"))
            QCOMPARE(shown[7], QStringLiteral("Quitter l'application"));
        else
            QVERIFY(shown[7] != QStringLiteral("Quitter l'application"));
    }
};

QTEST_MAIN(TestTivTray)
#include "tst_tivtray.moc"
