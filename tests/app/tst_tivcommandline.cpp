// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tivcommandline.h"

#include <QTest>

using Action = TivCommandLine::Action;
Q_DECLARE_METATYPE(TivCommandLine::Action)

class TestTivCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::newRow("nothing") << QStringList() << Action::Show;
        QTest::newRow("convert") << QStringList{"--convert"} << Action::Convert;
        QTest::newRow("texts") << QStringList{"--texts"} << Action::Texts;
        QTest::newRow("settings") << QStringList{"--settings"} << Action::Settings;
        QTest::newRow("about") << QStringList{"--about"} << Action::About;
        QTest::newRow("quit") << QStringList{"--quit"} << Action::Quit;
        QTest::newRow("undo") << QStringList{"--undo"} << Action::Undo;
        QTest::newRow("help") << QStringList{"--help"} << Action::Help;
        QTest::newRow("-h") << QStringList{"-h"} << Action::Help;
        QTest::newRow("version") << QStringList{"--version"} << Action::Version;
        QTest::newRow("-v") << QStringList{"-v"} << Action::Version;
        QTest::newRow("same action twice") << QStringList{"--quit", "--quit"} << Action::Quit;
        // Help and version answer whatever else is asked, help first.
        QTest::newRow("help after an action") << QStringList{"--convert", "-h"} << Action::Help;
        QTest::newRow("action after help") << QStringList{"--help", "--quit"} << Action::Help;
        QTest::newRow("version and help") << QStringList{"-v", "--help"} << Action::Help;
        QTest::newRow("help and version") << QStringList{"--help", "-v"} << Action::Help;
        QTest::newRow("version after an action") << QStringList{"--about", "-v"} << Action::Version;
        QTest::newRow("two actions") << QStringList{"--convert", "--quit"} << Action::Invalid;
        QTest::newRow("unknown") << QStringList{"--frobnicate"} << Action::Invalid;
        QTest::newRow("unknown beside help") << QStringList{"--help", "-x"} << Action::Invalid;
        QTest::newRow("word without dashes") << QStringList{"convert"} << Action::Invalid;
        QTest::newRow("single dash long") << QStringList{"-convert"} << Action::Invalid;
        QTest::newRow("option with a value") << QStringList{"--convert=1"} << Action::Invalid;
        QTest::newRow("empty argument") << QStringList{""} << Action::Invalid;
    }

    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        const TivCommandLine::Parsed parsed = TivCommandLine::Parse(arguments);
        QCOMPARE(parsed.action, action);
        // A wrong command line always says what is wrong; a right one never complains.
        QCOMPARE(parsed.error.isEmpty(), action != Action::Invalid);
    }

    void requestWords_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QByteArray>("word");
        QTest::newRow("show") << Action::Show << QByteArray("show");
        QTest::newRow("convert") << Action::Convert << QByteArray("convert");
        QTest::newRow("texts") << Action::Texts << QByteArray("texts");
        QTest::newRow("settings") << Action::Settings << QByteArray("settings");
        QTest::newRow("about") << Action::About << QByteArray("about");
        QTest::newRow("quit") << Action::Quit << QByteArray("quit");
        QTest::newRow("undo") << Action::Undo << QByteArray("undo");
    }

    void requestWords() {
        QFETCH(Action, action);
        QFETCH(QByteArray, word);
        QCOMPARE(TivCommandLine::RequestWord(action), word);
        QCOMPARE(TivCommandLine::FromRequestWord(word), std::optional<Action>(action));
    }

    void notRequests_data() {
        QTest::addColumn<QByteArray>("word");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("help") << QByteArray("help");
        QTest::newRow("version") << QByteArray("version");
        QTest::newRow("option spelling") << QByteArray("--convert");
        QTest::newRow("upper case") << QByteArray("CONVERT");
        QTest::newRow("trailing space") << QByteArray("quit ");
        QTest::newRow("carriage return") << QByteArray("quit\r");
    }

    void notRequests() {
        QFETCH(QByteArray, word);
        QCOMPARE(TivCommandLine::FromRequestWord(word), std::nullopt);
    }

    // Help, version and a wrong command line travel nowhere.
    void informationalActionsHaveNoWord() {
        for (Action action : {Action::Help, Action::Version, Action::Invalid})
            QVERIFY(TivCommandLine::RequestWord(action).isEmpty());
    }

    void helpNamesEveryOption() {
        const QString help = TivCommandLine::HelpText();
        for (const char *option : {"--convert", "--texts", "--settings", "--about", "--quit",
                                   "--undo", "--help", "-h", "--version", "-v"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        QVERIFY(help.endsWith(u'\n'));
        QCOMPARE(TivCommandLine::VersionText(QStringLiteral("1.7 (60)")),
                 QStringLiteral("Tiv Purlex 1.7 (60)\n"));
    }
};

QTEST_APPLESS_MAIN(TestTivCommandLine)
#include "tst_tivcommandline.moc"
