// SPDX-License-Identifier: GPL-3.0-or-later
#include "strings/tivstrings.h"

#include <algorithm>

#include <QHash>
#include <QLocale>
#include <QTest>
#include <QTranslator>

namespace {

// A translator that answers from a fixed table of ids, to steer the scoped lookup precisely.
class TableTranslator : public QTranslator {
public:
    explicit TableTranslator(QHash<QByteArray, QString> table) : mTable(std::move(table)) {}
    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override {
        if (context && *context)
            return QString();
        return mTable.value(QByteArray(sourceText));
    }
    bool isEmpty() const override { return mTable.isEmpty(); }

private:
    QHash<QByteArray, QString> mTable;
};

// Every id a translation must cover: the catalogue's keys and the one control-scoped key.
QList<QByteArray> allIds() {
    QList<QByteArray> ids;
    for (const auto &entry : TivStrings::Catalogue())
        ids << QByteArray(entry.key);
    ids << QByteArrayLiteral("Main.LabelCase.Cons_No");
    return ids;
}

QString frenchOf(const QByteArray &id) {
    const QByteArray name = id.mid(id.lastIndexOf('.') + 1);
    for (const auto &entry : TivStrings::Catalogue())
        if (name == entry.name)
            return QString::fromUtf8(entry.french);
    return QString();
}

} // namespace

class TestTivStrings : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        TivStrings::RemoveTranslators();
        QLocale::setDefault(QLocale::system());
    }

    // Without any translation every text is its French default, exactly.
    void frenchDefaults_data() {
        QTest::addColumn<QString>("expected");
        const QList<QPair<const char *, const char *>> rows = {
            {"Cons_Help", "Aide"},
            {"Cons_Settings", "Réglages"},
            {"Cons_Title", "Tiv Purlex"},
            {"Cons_About", "A propos de Tiv Purlex"},
            {"Cons_Copyright", "© Morvane Software"},
            {"Cons_AllRights", "Logiciel libre sous licence GPL-3.0-or-later."},
            {"Cons_Info", "Tiv Purlex convertit le contenu du presse-papiers en texte brut\n"
                          "et efface le formatage."},
            {"Cons_Info1", "Utilisez la combinaison des touches $$\n"
                           "pour convertir le texte et afficher cette fenêtre."},
            {"Cons_ClearCopy", "Convertir automatiquement tous les textes copiés"},
            {"Cons_DisplayTime", "Durée d'affichage après une conversion"},
            {"Cons_Sec", "sec"},
            {"Cons_SetCase", "Modifier les majuscules et les minuscules du texte converti"},
            {"Cons_No", "Non"},
            {"Cons_Uppercase", "MAJUSCULE"},
            {"Cons_Titlecase", "Chaque 1er En Majuscule"},
            {"Cons_Lowercase", "minuscule"},
            {"Cons_KeysSelection", "Sélection de la combinaison des touches"},
            {"Cons_Deleted", "Le contenu du presse-papiers a été supprimé"},
            {"Cons_DoubleKeysSelection",
             "Appuyez deux fois sur la combinaison de touches pour afficher une page avec 15 "
             "boutons.\n\nPour chacun de ces boutons, vous pouvez définir un texte qui sera "
             "automatiquement copié dans le presse-papiers lors de la sélection du bouton.\n\n"
             "Vous pouvez également modifier le nom des boutons directement dans cette liste."},
            {"Cons_DefaultText", "Texte par défaut"},
            {"Cons_PredefinedTexts", "Textes prédéfinis"},
            {"Cons_Copy", "Copier"},
            {"Cons_Paste", "Coller"},
            {"Cons_SelectAll", "Tout sélectionner "},
            {"Cons_Cut", "Couper"},
            {"Cons_Delete", "Supprimer"},
            {"Cons_Edit", "Modifier"},
            {"Cons_Preferences", "Préférences..."},
            {"Cons_ButtonName", "Nom du bouton"},
            {"Cons_QuitApp", "Quitter l'application"},
            {"Cons_PredefinedTextsConfig", "Configuration des textes prédéfinis"},
            {"Cons_NothingToConvert",
             "Rien à convertir : le presse-papiers ne contient pas de texte."},
            {"Cons_NoAnswer", "Rien n'a été converti : le programme qui détient le "
                              "presse-papiers n'a pas répondu."},
            {"Cons_TooLarge",
             "Rien n'a été converti : le texte copié est trop grand (plus de %1)."},
            {"Cons_Quit", "Quitter"},
            {"Cons_ClearClipboard", "Vider le presse-papiers"},
            {"Cons_HelpTexts", "Aide sur les textes prédéfinis"},
            {"Cons_Move", "Déplacer"},
            {"Cons_AddToDictionary", "Ajouter au dictionnaire"},
            {"Cons_IgnoreWord", "Ignorer"},
            {"Cons_NoName", "Sans nom"},
        };
        // The table and the catalogue list the same names in the same order.
        const auto catalogue = TivStrings::Catalogue();
        QCOMPARE(qsizetype(catalogue.size()), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(catalogue[size_t(i)].name, rows[i].first);
            QTest::newRow(rows[i].first) << QString::fromUtf8(rows[i].second);
        }
    }

    void frenchDefaults() {
        QFETCH(QString, expected);
        const char *name = QTest::currentDataTag();
        QCOMPARE(TivStrings::Lookup(name), expected);
        QCOMPARE(TivStrings::LookupScoped("LabelCase", name), expected);
        // The translation id is "Main." followed by the name.
        const auto catalogue = TivStrings::Catalogue();
        const auto entry = std::find_if(catalogue.begin(), catalogue.end(), [name](const auto &e) {
            return qstrcmp(e.name, name) == 0;
        });
        QCOMPARE(QByteArray(entry->key), QByteArray("Main.") + name);
    }

    void accessorsAndSpecialCharacters() {
        QCOMPARE(Cons_Title(), QStringLiteral("Tiv Purlex"));
        QVERIFY(Cons_SelectAll().endsWith(u"sélectionner "));
        QVERIFY(!Cons_SelectAll().endsWith(QLatin1String("  ")));
        QVERIFY(Cons_Preferences().endsWith(QLatin1String("..."))); // three full stops
        QCOMPARE(Cons_Info().count(QLatin1Char('\n')), 1);
        QCOMPARE(Cons_Info1().count(QLatin1Char('\n')), 1);
        QCOMPARE(Cons_DoubleKeysSelection().split(QStringLiteral("\n\n")).size(), 3);
        QVERIFY(TivStrings::Lookup("Cons_Unknown").isEmpty());
        QVERIFY(TivStrings::LookupScoped("LabelCase", "Cons_Unknown").isEmpty());
    }

    // Each shipped language translates every id (nothing falls back to French once the language
    // is installed) and keeps the French text's line structure and its "$$" marker.
    void everyKeyTranslated_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("de") << QStringLiteral("de");
    }

    void everyKeyTranslated() {
        QFETCH(QString, code);
        QTranslator file;
        QVERIFY(file.load(QStringLiteral(":/i18n/tivpurlex_%1.qm").arg(code)));
        QVERIFY(TivStrings::InstallLanguage(code));
        for (const QByteArray &id : allIds()) {
            const QString translation = file.translate(nullptr, id.constData());
            QVERIFY2(!translation.isEmpty(), id.constData());
            const QByteArray name = id.mid(id.lastIndexOf('.') + 1);
            if (id.count('.') == 1)
                QCOMPARE(TivStrings::Lookup(name.constData()), translation);
            else
                QCOMPARE(TivStrings::LookupScoped("LabelCase", name.constData()), translation);

            const QString french = frenchOf(id);
            QVERIFY2(translation.count(QLatin1Char('\n')) == french.count(QLatin1Char('\n')),
                     id.constData());
            QVERIFY2(translation.count(QStringLiteral("\n\n")) ==
                         french.count(QStringLiteral("\n\n")),
                     id.constData());
            QVERIFY2(translation.count(QStringLiteral("$$")) == french.count(QStringLiteral("$$")),
                     id.constData());
            QVERIFY2(translation.count(QStringLiteral("%1")) == french.count(QStringLiteral("%1")),
                     id.constData());
        }
        QCOMPARE(Cons_Title(), QStringLiteral("Tiv Purlex"));
    }

    void installedLanguageGivesItsTexts_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("info1");
        QTest::addColumn<QString>("labelCaseNo");
        QTest::addColumn<QString>("nothingToConvert");
        QTest::addColumn<QString>("quit");
        QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Einstellungen")
                            << QStringLiteral("Verwenden Sie die Tastenkombination $$,\num den "
                                              "Text umzuwandeln und dieses Fenster anzuzeigen.")
                            << QStringLiteral("Nein")
                            << QStringLiteral(
                                   "Nichts umzuwandeln: Die Zwischenablage enthält keinen Text.")
                            << QStringLiteral("Beenden");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Settings")
                            << QStringLiteral("Use the key combination $$\nto convert the text "
                                              "and show this window.")
                            << QStringLiteral("No")
                            << QStringLiteral("Nothing to convert: the clipboard holds no text.")
                            << QStringLiteral("Quit");
    }

    void installedLanguageGivesItsTexts() {
        QFETCH(QString, code);
        QFETCH(QString, settings);
        QFETCH(QString, info1);
        QFETCH(QString, labelCaseNo);
        QFETCH(QString, nothingToConvert);
        QFETCH(QString, quit);
        QVERIFY(TivStrings::InstallLanguage(code));
        QCOMPARE(Cons_NothingToConvert(), nothingToConvert);
        QCOMPARE(Cons_Quit(), quit);
        QCOMPARE(Cons_Settings(), settings);
        QCOMPARE(Cons_Info1(), info1);
        QCOMPARE(TivStrings::LookupScoped("LabelCase", "Cons_No"), labelCaseNo);
        QCOMPARE(Cons_No(), labelCaseNo);

        TivStrings::RemoveTranslators();
        QCOMPARE(Cons_Settings(), QStringLiteral("Réglages"));
        QCOMPARE(TivStrings::LookupScoped("LabelCase", "Cons_No"), QStringLiteral("Non"));
    }

    // The about page's rights line states the licence the program is shipped under, in every
    // language, and claims no reserved rights.
    void rightsLineStatesTheLicence_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fr") << QStringLiteral("fr")
                            << QStringLiteral("Logiciel libre sous licence GPL-3.0-or-later.");
        QTest::newRow("en") << QStringLiteral("en")
                            << QStringLiteral("Free software under the GPL-3.0-or-later licence.");
        QTest::newRow("de") << QStringLiteral("de")
                            << QStringLiteral("Freie Software unter der Lizenz GPL-3.0-or-later.");
    }

    void rightsLineStatesTheLicence() {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(TivStrings::InstallTranslators({code}), code);
        QCOMPARE(Cons_AllRights(), expected);
        QVERIFY(Cons_AllRights().contains(QLatin1String("GPL-3.0-or-later")));
        for (const char *claim : {"réservés", "reserved", "vorbehalten"})
            QVERIFY2(!Cons_AllRights().contains(QString::fromUtf8(claim), Qt::CaseInsensitive),
                     claim);
    }

    // "Main.<control>.<name>" first, then "Main.<name>", then French.
    void scopedLookupFallsBack_data() {
        QTest::addColumn<QString>("scoped");
        QTest::addColumn<QString>("windowLevel");
        QTest::addColumn<QString>("expectedScoped");
        QTest::addColumn<QString>("expectedWindowLevel");
        QTest::newRow("both") << "S"
                              << "W"
                              << "S"
                              << "W";
        QTest::newRow("scoped only") << "S" << QString() << "S"
                                     << "Non";
        QTest::newRow("window level only") << QString() << "W"
                                           << "W"
                                           << "W";
        QTest::newRow("neither") << QString() << QString() << "Non"
                                 << "Non";
    }

    void scopedLookupFallsBack() {
        QFETCH(QString, scoped);
        QFETCH(QString, windowLevel);
        QFETCH(QString, expectedScoped);
        QFETCH(QString, expectedWindowLevel);
        QHash<QByteArray, QString> table;
        if (!scoped.isNull())
            table.insert("Main.LabelCase.Cons_No", scoped);
        if (!windowLevel.isNull())
            table.insert("Main.Cons_No", windowLevel);
        table.insert("Main.Cons_Help", QStringLiteral("H")); // never empty
        TableTranslator translator(table);
        QCoreApplication::installTranslator(&translator);
        QCOMPARE(TivStrings::LookupScoped("LabelCase", "Cons_No"), expectedScoped);
        QCOMPARE(Cons_No(), expectedWindowLevel);
        // Another control has no scoped key of its own.
        QCOMPARE(TivStrings::LookupScoped("Label5", "Cons_No"), expectedWindowLevel);
        QCoreApplication::removeTranslator(&translator);
    }

    void unknownLanguageStaysFrench() {
        QVERIFY(!TivStrings::InstallLanguage(QStringLiteral("xx")));
        QVERIFY(!TivStrings::InstallLanguage(QString()));
        QCOMPARE(Cons_Settings(), QStringLiteral("Réglages"));
        QCOMPARE(TivStrings::LookupScoped("LabelCase", "Cons_No"), QStringLiteral("Non"));
    }

    // The forms of locale names in LANGUAGE and the locale variables: language, optional script
    // and territory joined by '_' or '-', then a code set or modifier that does not count.
    void shippedLocaleReadsLocaleNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("locale"); // empty: not taken
        QTest::newRow("language") << "de"
                                  << "de";
        QTest::newRow("territory") << "de_CH"
                                   << "de_CH";
        QTest::newRow("dash and cases") << "EN-gb"
                                        << "en_GB";
        QTest::newRow("code set") << "de_CH.UTF-8"
                                  << "de_CH";
        QTest::newRow("modifier") << "de_DE@euro"
                                  << "de_DE";
        QTest::newRow("modifier before a dot") << "de@x.y"
                                               << "de";
        QTest::newRow("code set alone") << "en."
                                        << "en";
        QTest::newRow("script") << "de_Latn_CH"
                                << "de_CH";
        QTest::newRow("script, no territory") << "de-Latn"
                                              << "de";
        QTest::newRow("numeric region") << "en_150"
                                        << "en_150";
        QTest::newRow("three-letter language not shipped") << "gsw_CH"
                                                           << "";
        QTest::newRow("one-letter language") << "d"
                                             << "";
        QTest::newRow("four letters") << "deut"
                                      << "";
        QTest::newRow("empty territory") << "de_"
                                         << "";
        QTest::newRow("doubled separator") << "de__CH"
                                           << "";
        QTest::newRow("long territory") << "de_CHE"
                                        << "";
        QTest::newRow("two-digit region") << "de_12"
                                          << "";
        QTest::newRow("part after the territory") << "de_CH_x"
                                                  << "";
        QTest::newRow("path") << "../de"
                              << "";
        QTest::newRow("non-ASCII letter") << "dé"
                                          << "";
        QTest::newRow("C locale") << "C.UTF-8"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void shippedLocaleReadsLocaleNames() {
        QFETCH(QString, name);
        QFETCH(QString, locale);
        QCOMPARE(TivStrings::ShippedLocale({name}), locale);
        // A name that is not taken leaves the next one its turn.
        if (locale.isEmpty())
            QCOMPARE(TivStrings::ShippedLocale({name, QStringLiteral("en_US")}),
                     QStringLiteral("en_US"));
    }

    // The first of the user's languages that the program ships wins; French is built in.
    void installTranslatorsPicksFirstShipped_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("settings");
        // Numbers as the language chosen writes them (with the territory the entry named).
        QTest::addColumn<QString>("number");
        const QString de = QStringLiteral("Einstellungen");
        const QString en = QStringLiteral("Settings");
        const QString fr = QStringLiteral("Réglages");
        QTest::newRow("German") << "" << QStringList{"de-DE"} << "de" << de << "1,25";
        QTest::newRow("unshipped first")
            << "" << QStringList{"it-IT", "de-CH", "en-US"} << "de" << de << "1.25";
        QTest::newRow("underscore form") << "" << QStringList{"en_GB"} << "en" << en << "1.25";
        QTest::newRow("French first")
            << "" << QStringList{"fr-CA", "de-DE"} << "fr" << fr << "1,25";
        QTest::newRow("none shipped") << "" << QStringList{"C", "it"} << "" << fr << "1,25";
        QTest::newRow("no languages") << "" << QStringList{} << "" << fr << "1,25";
        QTest::newRow("replaces earlier") << "de" << QStringList{"en-US"} << "en" << en << "1.25";
        QTest::newRow("French replaces earlier")
            << "de" << QStringList{"fr"} << "fr" << fr << "1,25";
    }

    void installTranslatorsPicksFirstShipped() {
        QFETCH(QString, before);
        QFETCH(QStringList, languages);
        QFETCH(QString, code);
        QFETCH(QString, settings);
        QFETCH(QString, number);
        QLocale::setDefault(QLocale::c());
        if (!before.isEmpty())
            QVERIFY(TivStrings::InstallLanguage(before));
        QCOMPARE(TivStrings::InstallTranslators(languages), code);
        QCOMPARE(Cons_Settings(), settings);
        QCOMPARE(TivStrings::NumberLocale().toString(1.25, 'f', 2), number);
    }

    // Sizes in binary units as the interface's language writes them, with a decimal only where
    // the size is no whole number of its unit.
    void dataSizeInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        const qint64 MiB = 1024 * 1024;
        QTest::newRow("fr, the reader's cap") << "fr" << 256 * MiB << "256 Mio";
        QTest::newRow("en, the reader's cap") << "en" << 256 * MiB << "256 MiB";
        QTest::newRow("de, the reader's cap") << "de" << 256 * MiB << "256 MiB";
        QTest::newRow("fr, half a unit") << "fr" << 3 * MiB / 2 << "1,5 Mio";
        QTest::newRow("en, half a unit") << "en" << 3 * MiB / 2 << "1.5 MiB";
        QTest::newRow("de-CH, half a unit") << "de-CH" << 3 * MiB / 2 << "1.5 MiB";
        QTest::newRow("en, kibibytes") << "en" << qint64(4096) << "4 KiB";
        QTest::newRow("de, gibibytes") << "de" << 2048 * MiB << "2 GiB";
        QTest::newRow("en, bytes") << "en" << qint64(1000) << "1,000 bytes";
        QTest::newRow("de, bytes") << "de" << qint64(1000) << "1.000 Bytes";
    }

    void dataSizeInTheInterfaceLanguage() {
        QFETCH(QString, language);
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        TivStrings::InstallTranslators({language});
        QCOMPARE(TivStrings::DataSize(bytes), expected);
        // The notice of a copy too large takes it where its text says.
        const QString notice = Cons_TooLarge().arg(TivStrings::DataSize(bytes));
        QVERIFY2(notice.contains(expected) && !notice.contains(u'%'), qPrintable(notice));
    }

    // The program's own call follows the user's language list (LANGUAGE, then the locale).
    void installTranslatorsFollowsLocale() {
        const QByteArray language = qgetenv("LANGUAGE");
        const QByteArray all = qgetenv("LC_ALL");
        qputenv("LANGUAGE", "");
        qputenv("LC_ALL", "de_DE.UTF-8");
        TivStrings::InstallTranslators(*QCoreApplication::instance());
        QCOMPARE(Cons_About(), QStringLiteral("Über Tiv Purlex"));

        qputenv("LC_ALL", "it_IT.UTF-8");
        TivStrings::InstallTranslators(*QCoreApplication::instance());
        QCOMPARE(Cons_About(), QStringLiteral("A propos de Tiv Purlex"));
        qputenv("LANGUAGE", language);
        qputenv("LC_ALL", all);
    }
};

QTEST_GUILESS_MAIN(TestTivStrings)
#include "tst_tivstrings.moc"
