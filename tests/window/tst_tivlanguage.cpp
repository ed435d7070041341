// SPDX-License-Identifier: GPL-3.0-or-later
// The language the program speaks: the user's language list decides it once, and the window's
// texts, Qt's own texts (the text area's menu, dialog buttons) and --help all follow it.
#include "app/tivcommandline.h"
#include "strings/tivstrings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHash>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The texts of a plain text editor's standard context menu, separators left out, without the
// shortcut part Qt appends after a tab.
QStringList contextMenuTexts() {
    QPlainTextEdit editor(QStringLiteral("Hallo"));
    const std::unique_ptr<QMenu> menu(editor.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    return texts;
}

QString cancelText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

} // namespace

class TestTivLanguage : public QObject {
    Q_OBJECT

private slots:
    // Each case starts from a session that names no language.
    void init() {
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            qunsetenv(name);
    }
    void cleanup() { TivStrings::RemoveTranslators(); }

    // One table: the environment a session gives the program, and what the user then reads.
    void userLanguageList_data() {
        QTest::addColumn<QString>("environment"); // NAME=value pairs, separated by spaces
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");

        QTest::newRow("German locale") << "LANG=de_DE.UTF-8"
                                       << "de"
                                       << "de_DE";
        QTest::newRow("British English") << "LANG=en_GB.UTF-8"
                                         << "en"
                                         << "en_GB";
        QTest::newRow("French locale") << "LANG=fr_CA.UTF-8"
                                       << "fr"
                                       << "fr_CA";
        QTest::newRow("list past an unknown first entry") << "LANGUAGE=es:en LANG=es_ES.UTF-8"
                                                          << "en"
                                                          << "en";
        QTest::newRow("list with territories") << "LANGUAGE=it_IT:de_CH:en"
                                               << "de"
                                               << "de_CH";
        QTest::newRow("list in Qt's form") << "LANGUAGE=de-AT"
                                           << "de"
                                           << "de_AT";
        QTest::newRow("French first in the list") << "LANGUAGE=fr:de LANG=de_DE.UTF-8"
                                                  << "fr"
                                                  << "fr";
        QTest::newRow("empty list entries") << "LANGUAGE=::en:"
                                            << "en"
                                            << "en";
        QTest::newRow("list, then the locale") << "LANGUAGE=es LANG=de_DE.UTF-8"
                                               << "de"
                                               << "de_DE";
        QTest::newRow("LC_ALL over LANG") << "LC_ALL=de_DE.UTF-8 LANG=en_US.UTF-8"
                                          << "de"
                                          << "de_DE";
        QTest::newRow("LC_ALL over LC_MESSAGES") << "LC_ALL=en_US.UTF-8 LC_MESSAGES=de_DE.UTF-8"
                                                 << "en"
                                                 << "en_US";
        QTest::newRow("LC_MESSAGES over LANG") << "LC_MESSAGES=en_US.UTF-8 LANG=de_DE.UTF-8"
                                               << "en"
                                               << "en_US";
        QTest::newRow("modifier ignored") << "LANG=de_DE@euro"
                                          << "de"
                                          << "de_DE";
        // French where the list holds none of the program's languages.
        QTest::newRow("none of ours") << "LANGUAGE=es:it LANG=es_ES.UTF-8"
                                      << "fr"
                                      << "fr";
        QTest::newRow("C locale") << "LANG=C.UTF-8"
                                  << "fr"
                                  << "fr";
        QTest::newRow("POSIX locale") << "LC_ALL=POSIX"
                                      << "fr"
                                      << "fr";
        QTest::newRow("nothing set") << ""
                                     << "fr"
                                     << "fr";
        QTest::newRow("not a language") << "LANGUAGE=../de:x LANG=en"
                                        << "en"
                                        << "en";
    }

    void userLanguageList() {
        QFETCH(QString, environment);
        QFETCH(QString, language);
        QFETCH(QString, locale);
        for (const QString &pair : environment.split(u' ', Qt::SkipEmptyParts))
            qputenv(pair.section(u'=', 0, 0).toLatin1(), pair.section(u'=', 1).toUtf8());

        QCOMPARE(TivStrings::InterfaceLanguage(), language);
        QCOMPARE(TivStrings::InterfaceLocale(), locale);
        QCOMPARE(TivStrings::InstallTranslators(*qApp), language);

        struct Shown {
            QString settings;        // one of the program's own texts
            QStringList contextMenu; // Qt's: the text area's standard context menu
            QString cancel;          // Qt's: a dialog button
            QString helpFirstLine;   // --help
        };
        const QHash<QString, Shown> expected = {
            {QStringLiteral("fr"),
             {QStringLiteral("Réglages"),
              {"&Annuler", "&Rétablir", "Co&uper", "Cop&ier", "Co&ller", "Supprimer",
               "Tout sélectionner"},
              QStringLiteral("Annuler"),
              QStringLiteral("Usage : tiv-purlex [ACTION]")}},
            {QStringLiteral("en"),
             {QStringLiteral("Settings"),
              {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"},
              QStringLiteral("Cancel"),
              QStringLiteral("Usage: tiv-purlex [ACTION]")}},
            {QStringLiteral("de"),
             {QStringLiteral("Einstellungen"),
              {"&Rückgängig", "Wieder&herstellen", "&Ausschneiden", "&Kopieren", "Einf&ügen",
               "Löschen", "Alles auswählen"},
              QStringLiteral("Abbrechen"),
              QStringLiteral("Aufruf: tiv-purlex [AKTION]")}},
        };
        const Shown &shown = expected[language];
        QCOMPARE(Cons_Settings(), shown.settings);
        // Qt's own texts wait until something shows them (Qt speaks English until then).
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
        TivStrings::InstallQtTexts();
        QCOMPARE(contextMenuTexts(), shown.contextMenu);
        QCOMPARE(cancelText(), shown.cancel);
        QCOMPARE(TivCommandLine::HelpText().section(u'\n', 0, 0), shown.helpFirstLine);
    }

    // The help names every option in each language, the option names untranslated, and keeps
    // to 88 columns.
    void helpInEachLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("fr") << "fr"
                            << "afficher cette aide et quitter";
        QTest::newRow("en") << "en"
                            << "print this help and exit";
        QTest::newRow("de") << "de"
                            << "diese Hilfe ausgeben und beenden";
    }

    void helpInEachLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, phrase);
        qputenv("LANGUAGE", language.toLatin1());
        TivStrings::InstallTranslators(*qApp);
        const QString help = TivCommandLine::HelpText();
        QVERIFY2(help.contains(phrase), qPrintable(help));
        for (const char *option : {"--convert", "--texts", "--settings", "--about", "--quit",
                                   "--undo", "-h, --help", "-v, --version", "tiv-purlex(1)"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        QVERIFY(help.endsWith(u'\n'));
        for (const QString &line : help.split(u'\n'))
            QVERIFY2(line.size() <= 88, qPrintable(line));
    }
};

QTEST_MAIN(TestTivLanguage)
#include "tst_tivlanguage.moc"
