// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tivautostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The user's autostart entry: where it goes, what its Exec line runs, when it counts as on.
class TestTivAutostart : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;

    static void write(const QString &path, const QByteArray &text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private slots:
    void init() {
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toLocal8Bit());
    }
    void cleanup() {
        qunsetenv("XDG_CONFIG_HOME");
        home.reset();
    }

    // The Exec value runs exactly the program's file: no argument, no field code, nothing a
    // shell or the desktop would expand.
    void execCommand_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/usr/bin/tiv-purlex"
                               << "/usr/bin/tiv-purlex";
        QTest::newRow("blank") << "/home/a b/tiv-purlex"
                               << "\"/home/a b/tiv-purlex\"";
        // In quotes ", `, $ and \ take a backslash; the string type then doubles each backslash.
        QTest::newRow("shell expansion") << "/opt/$(rm -rf ~)/`id`/tiv-purlex"
                                         << "\"/opt/\\\\$(rm -rf ~)/\\\\`id\\\\`/tiv-purlex\"";
        QTest::newRow("quote and backslash") << "/opt/a\"b\\c/tiv-purlex"
                                             << "\"/opt/a\\\\\"b\\\\\\\\c/tiv-purlex\"";
        QTest::newRow("field code") << "/opt/100%u/tiv-purlex"
                                    << "/opt/100%%u/tiv-purlex";
        QTest::newRow("semicolon") << "/opt/a;b/tiv-purlex"
                                   << "\"/opt/a;b/tiv-purlex\"";
        // Cannot be written safely: nothing.
        QTest::newRow("relative") << "tiv-purlex"
                                  << "";
        QTest::newRow("line break") << "/opt/a\nExec=evil/tiv-purlex"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void execCommand() {
        QFETCH(QString, program);
        QFETCH(QString, expected);
        QCOMPARE(TivAutostart::ExecCommand(program), expected);
    }

    void writesAndRemovesTheEntry() {
        const QString entry =
            home->path() + QStringLiteral("/config/autostart/com.morvanesoftware.purlex.desktop");
        QCOMPARE(TivAutostart::EntryPath(), entry);
        QVERIFY(!TivAutostart::IsEnabled());
        QString problem;
        QVERIFY(
            TivAutostart::SetEnabled(true, QStringLiteral("/opt/my apps/tiv-purlex"), &problem));
        QVERIFY(TivAutostart::IsEnabled());
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Exec=\"/opt/my apps/tiv-purlex\"")));
        QVERIFY(lines.contains(QStringLiteral("TryExec=/opt/my apps/tiv-purlex")));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        file.close();
        QVERIFY(TivAutostart::SetEnabled(false, QString(), &problem));
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!TivAutostart::IsEnabled());
        // Turning off what is off is no failure.
        QVERIFY(TivAutostart::SetEnabled(false, QString(), &problem));
    }

    void refusesAPathItCannotWriteSafely() {
        QString problem;
        QVERIFY(!TivAutostart::SetEnabled(true, QStringLiteral("/opt/a\nb"), &problem));
        QVERIFY(!problem.isEmpty());
        QVERIFY(!QFile::exists(TivAutostart::EntryPath()));
    }

    // Entries as users and desktops leave them.
    void whatCountsAsOn_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("on");
        const QByteArray head = "[Desktop Entry]\nType=Application\nExec=tiv-purlex\n";
        QTest::newRow("own entry") << "com.morvanesoftware.purlex.desktop" << head << true;
        QTest::newRow("copied by hand") << "tiv-purlex.desktop" << head << true;
        QTest::newRow("hidden") << "com.morvanesoftware.purlex.desktop" << head + "Hidden=true\n"
                                << false;
        QTest::newRow("switched off in GNOME")
            << "tiv-purlex.desktop" << head + "X-GNOME-Autostart-enabled=false\n"
            << false;
        QTest::newRow("hidden in another group only")
            << "com.morvanesoftware.purlex.desktop" << head + "[Desktop Action x]\nHidden=true\n"
            << true;
        QTest::newRow("another program's entry") << "other.desktop" << head << false;
    }

    void whatCountsAsOn() {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(bool, on);
        const QString path = home->path() + QStringLiteral("/config/autostart/") + name;
        write(path, text);
        QCOMPARE(TivAutostart::IsEnabled(), on);
        // Off removes either of the program's entries, and never another program's.
        QVERIFY(TivAutostart::SetEnabled(false, QString()));
        QCOMPARE(QFile::exists(path), name == QLatin1String("other.desktop"));
        QVERIFY(!TivAutostart::IsEnabled());
    }

    // The hand-made copy goes when the program writes its own, so a login starts it once.
    void ownEntryReplacesTheHandMadeOne() {
        write(TivAutostart::HandMadeEntryPath(), "[Desktop Entry]\nExec=tiv-purlex\n");
        QVERIFY(TivAutostart::SetEnabled(true, QStringLiteral("/usr/bin/tiv-purlex")));
        QVERIFY(!QFile::exists(TivAutostart::HandMadeEntryPath()));
        QVERIFY(QFile::exists(TivAutostart::EntryPath()));
    }

    // A relative XDG_CONFIG_HOME is not a place: the folder under the home folder is used.
    void relativeConfigHomeIsIgnored() {
        qputenv("XDG_CONFIG_HOME", "relative/config");
        QCOMPARE(TivAutostart::EntryPath(),
                 QDir::homePath() +
                     QStringLiteral("/.config/autostart/com.morvanesoftware.purlex.desktop"));
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(TivAutostart::EntryPath(),
                 QDir::homePath() +
                     QStringLiteral("/.config/autostart/com.morvanesoftware.purlex.desktop"));
    }
};

QTEST_GUILESS_MAIN(TestTivAutostart)
#include "tst_tivautostart.moc"
