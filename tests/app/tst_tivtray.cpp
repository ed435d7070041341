// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tivtray.h"
#include "strings/tivstrings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

// The tray icon's menu and clicks on the offscreen platform, which has no tray: the actions
// must work all the same, and nothing may break for want of a tray.
class TestTivTray : public QObject {
    Q_OBJECT

    QStringList calls;
    TivTray::Handlers recordingHandlers() {
        auto record = [this](const char *name) { return [this, name] { calls << name; }; };
        return {record("convert"), record("texts"), record("settings"),
                record("about"),   record("quit"),  record("front")};
    }

private slots:
    void init() {
        calls.clear();
        TivStrings::RemoveTranslators();
    }
    void cleanup() { TivStrings::RemoveTranslators(); }

    void menuActions_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("handler");
        QTest::newRow("convert now") << 0 << "convert";
        QTest::newRow("predefined texts") << 1 << "texts";
        QTest::newRow("settings") << 2 << "settings";
        QTest::newRow("about") << 3 << "about";
        QTest::newRow("quit") << 4 << "quit";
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
        const QList<QAction *> named{tray.ConvertNow, tray.PredefinedTexts, tray.Settings,
                                     tray.About, tray.Quit};
        QCOMPARE(items, named);
        items[row]->trigger();
        QCOMPARE(calls, QStringList{handler});
    }

    void clicksOnTheIcon_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("left click") << int(QSystemTrayIcon::Trigger) << QStringList{"front"};
        QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << QStringList{"front"};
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

    // The window's texts where it has them, the tray's own translation otherwise.
    void captions_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("convertNow");
        QTest::newRow("fr") << "fr"
                            << "Convertir maintenant";
        QTest::newRow("en") << "en"
                            << "Convert now";
        QTest::newRow("de") << "de"
                            << "Jetzt umwandeln";
    }

    void captions() {
        QFETCH(QString, language);
        QFETCH(QString, convertNow);
        if (language != QLatin1String("fr"))
            QVERIFY(TivStrings::InstallLanguage(language));
        TivTray tray(recordingHandlers());
        QStringList shown;
        for (QAction *action :
             {tray.ConvertNow, tray.PredefinedTexts, tray.Settings, tray.About, tray.Quit})
            shown << action->text();
        const QStringList expected{convertNow, Cons_PredefinedTexts(), Cons_Preferences(),
                                   Cons_About(), Cons_QuitApp()};
        QCOMPARE(shown, expected);
        if (language == QLatin1String("fr"))
            QCOMPARE(shown[4], QStringLiteral("Quitter l'application"));
        else
            QVERIFY(shown[4] != QStringLiteral("Quitter l'application"));
    }
};

QTEST_MAIN(TestTivTray)
#include "tst_tivtray.moc"
