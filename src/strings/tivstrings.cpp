// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivstrings.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Each key is marked for lupdate, with the French text as the translators' source (the //%
// lines), so that the update_translations target keeps the .ts files complete.
constexpr std::array<TivStrings::Entry, 41> kCatalogue{{
    //% "Aide"
    {"Cons_Help", QT_TRID_NOOP("Main.Cons_Help"), "Aide"},
    //% "Réglages"
    {"Cons_Settings", QT_TRID_NOOP("Main.Cons_Settings"), "Réglages"},
    //% "Tiv Purlex"
    {"Cons_Title", QT_TRID_NOOP("Main.Cons_Title"), "Tiv Purlex"},
    //% "A propos de Tiv Purlex"
    {"Cons_About", QT_TRID_NOOP("Main.Cons_About"), "A propos de Tiv Purlex"},
    //% "© Morvane Software"
    {"Cons_Copyright", QT_TRID_NOOP("Main.Cons_Copyright"), "© Morvane Software"},
    //% "Logiciel libre sous licence GPL-3.0-or-later."
    {"Cons_AllRights", QT_TRID_NOOP("Main.Cons_AllRights"),
     "Logiciel libre sous licence GPL-3.0-or-later."},
    //% "Tiv Purlex convertit le contenu du presse-papiers en texte brut\n"
    //% "et efface le formatage."
    {"Cons_Info", QT_TRID_NOOP("Main.Cons_Info"),
     "Tiv Purlex convertit le contenu du presse-papiers en texte brut\n"
     "et efface le formatage."},
    //% "Utilisez la combinaison des touches $$\n"
    //% "pour convertir le texte et afficher cette fenêtre."
    {"Cons_Info1", QT_TRID_NOOP("Main.Cons_Info1"),
     "Utilisez la combinaison des touches $$\n"
     "pour convertir le texte et afficher cette fenêtre."},
    //% "Convertir automatiquement tous les textes copiés"
    {"Cons_ClearCopy", QT_TRID_NOOP("Main.Cons_ClearCopy"),
     "Convertir automatiquement tous les textes copiés"},
    //% "Durée d'affichage après une conversion"
    {"Cons_DisplayTime", QT_TRID_NOOP("Main.Cons_DisplayTime"),
     "Durée d'affichage après une conversion"},
    //% "sec"
    {"Cons_Sec", QT_TRID_NOOP("Main.Cons_Sec"), "sec"},
    //% "Modifier les majuscules et les minuscules du texte converti"
    {"Cons_SetCase", QT_TRID_NOOP("Main.Cons_SetCase"),
     "Modifier les majuscules et les minuscules du texte converti"},
    //% "Non"
    {"Cons_No", QT_TRID_NOOP("Main.Cons_No"), "Non"},
    //% "MAJUSCULE"
    {"Cons_Uppercase", QT_TRID_NOOP("Main.Cons_Uppercase"), "MAJUSCULE"},
    //% "Chaque 1er En Majuscule"
    {"Cons_Titlecase", QT_TRID_NOOP("Main.Cons_Titlecase"), "Chaque 1er En Majuscule"},
    //% "minuscule"
    {"Cons_Lowercase", QT_TRID_NOOP("Main.Cons_Lowercase"), "minuscule"},
    //% "Sélection de la combinaison des touches"
    {"Cons_KeysSelection", QT_TRID_NOOP("Main.Cons_KeysSelection"),
     "Sélection de la combinaison des touches"},
    //% "Le contenu du presse-papiers a été supprimé"
    {"Cons_Deleted", QT_TRID_NOOP("Main.Cons_Deleted"),
     "Le contenu du presse-papiers a été supprimé"},
    //% "Appuyez deux fois sur la combinaison de touches pour afficher une page avec 15 "
    //% "boutons.\n\n"
    //% "Pour chacun de ces boutons, vous pouvez définir un texte qui sera automatiquement "
    //% "copié dans le presse-papiers lors de la sélection du bouton.\n\n"
    //% "Vous pouvez également modifier le nom des boutons directement dans cette liste."
    {"Cons_DoubleKeysSelection", QT_TRID_NOOP("Main.Cons_DoubleKeysSelection"),
     "Appuyez deux fois sur la combinaison de touches pour afficher une page avec 15 "
     "boutons.\n\n"
     "Pour chacun de ces boutons, vous pouvez définir un texte qui sera automatiquement "
     "copié dans le presse-papiers lors de la sélection du bouton.\n\n"
     "Vous pouvez également modifier le nom des boutons directement dans cette liste."},
    //% "Texte par défaut"
    {"Cons_DefaultText", QT_TRID_NOOP("Main.Cons_DefaultText"), "Texte par défaut"},
    //% "Textes prédéfinis"
    {"Cons_PredefinedTexts", QT_TRID_NOOP("Main.Cons_PredefinedTexts"), "Textes prédéfinis"},
    //% "Copier"
    {"Cons_Copy", QT_TRID_NOOP("Main.Cons_Copy"), "Copier"},
    //% "Coller"
    {"Cons_Paste", QT_TRID_NOOP("Main.Cons_Paste"), "Coller"},
    //% "Tout sélectionner "
    {"Cons_SelectAll", QT_TRID_NOOP("Main.Cons_SelectAll"), "Tout sélectionner "},
    //% "Couper"
    {"Cons_Cut", QT_TRID_NOOP("Main.Cons_Cut"), "Couper"},
    //% "Supprimer"
    {"Cons_Delete", QT_TRID_NOOP("Main.Cons_Delete"), "Supprimer"},
    //% "Modifier"
    {"Cons_Edit", QT_TRID_NOOP("Main.Cons_Edit"), "Modifier"},
    //% "Préférences..."
    {"Cons_Preferences", QT_TRID_NOOP("Main.Cons_Preferences"), "Préférences..."},
    //% "Nom du bouton"
    {"Cons_ButtonName", QT_TRID_NOOP("Main.Cons_ButtonName"), "Nom du bouton"},
    //% "Quitter l'application"
    {"Cons_QuitApp", QT_TRID_NOOP("Main.Cons_QuitApp"), "Quitter l'application"},
    //% "Configuration des textes prédéfinis"
    {"Cons_PredefinedTextsConfig", QT_TRID_NOOP("Main.Cons_PredefinedTextsConfig"),
     "Configuration des textes prédéfinis"},
    //% "Rien à convertir : le presse-papiers ne contient pas de texte."
    {"Cons_NothingToConvert", QT_TRID_NOOP("Main.Cons_NothingToConvert"),
     "Rien à convertir : le presse-papiers ne contient pas de texte."},
    //% "Rien n'a été converti : le programme qui détient le presse-papiers n'a pas répondu."
    {"Cons_NoAnswer", QT_TRID_NOOP("Main.Cons_NoAnswer"),
     "Rien n'a été converti : le programme qui détient le presse-papiers n'a pas répondu."},
    // "%1" is the largest copy the program reads, as DataSize() writes it.
    //% "Rien n'a été converti : le texte copié est trop grand (plus de %1)."
    {"Cons_TooLarge", QT_TRID_NOOP("Main.Cons_TooLarge"),
     "Rien n'a été converti : le texte copié est trop grand (plus de %1)."},
    //% "Quitter"
    {"Cons_Quit", QT_TRID_NOOP("Main.Cons_Quit"), "Quitter"},
    // Names and tooltips of the icon buttons that the other texts do not describe.
    //% "Vider le presse-papiers"
    {"Cons_ClearClipboard", QT_TRID_NOOP("Main.Cons_ClearClipboard"), "Vider le presse-papiers"},
    //% "Aide sur les textes prédéfinis"
    {"Cons_HelpTexts", QT_TRID_NOOP("Main.Cons_HelpTexts"), "Aide sur les textes prédéfinis"},
    // The menu item that moves the window from the keyboard.
    //% "Déplacer"
    {"Cons_Move", QT_TRID_NOOP("Main.Cons_Move"), "Déplacer"},
    // The spelling menu of the predefined-text area: the word under the pointer goes into the
    // user's own word list, or is let pass until the program ends.
    //% "Ajouter au dictionnaire"
    {"Cons_AddToDictionary", QT_TRID_NOOP("Main.Cons_AddToDictionary"), "Ajouter au dictionnaire"},
    //% "Ignorer"
    {"Cons_IgnoreWord", QT_TRID_NOOP("Main.Cons_IgnoreWord"), "Ignorer"},
    // What a screen reader reads for a predefined text's button, or its row in the list, while
    // the text has no name.
    //% "Sans nom"
    {"Cons_NoName", QT_TRID_NOOP("Main.Cons_NoName"), "Sans nom"},
}};

// The one control-scoped key the window looks up (the first case label), with the same French
// text as its window-level key.
//% "Non"
[[maybe_unused]] constexpr const char *kLabelCaseNo = QT_TRID_NOOP("Main.LabelCase.Cons_No");

const TivStrings::Entry *find(const char *name) {
    for (const auto &entry : kCatalogue)
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

// The translation of an id, or a null string when no installed translator holds it.
QString translated(const QByteArray &id) {
    const QString text = qtTrId(id.constData());
    if (text == QLatin1String(id))
        return QString();
    return text;
}

// The locale of the language installed last ("fr" for the built-in texts).
QString &numberLocale() {
    static QString locale = QStringLiteral("fr");
    return locale;
}

std::vector<std::unique_ptr<QTranslator>> &translators() {
    static std::vector<std::unique_ptr<QTranslator>> list;
    return list;
}

// The language of Qt's own texts, until InstallQtTexts() installs them; empty once done.
QString &qtTextsWaiting() {
    static QString code;
    return code;
}

} // namespace

namespace TivStrings {

std::span<const Entry> Catalogue() {
    return kCatalogue;
}

QString Lookup(const char *name) {
    const Entry *entry = find(name);
    if (!entry)
        return QString();
    const QString text = translated(entry->key);
    return text.isNull() ? QString::fromUtf8(entry->french) : text;
}

QString LookupScoped(const char *control, const char *name) {
    if (!find(name))
        return QString();
    const QString text = translated(QByteArray("Main.") + control + '.' + name);
    return text.isNull() ? Lookup(name) : text;
}

bool InstallLanguage(const QString &code) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/i18n/tivpurlex_%1.qm").arg(code)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    translators().push_back(std::move(translator));
    numberLocale() = code;
    return true;
}

QLocale NumberLocale() {
    return QLocale(numberLocale());
}

QString DataSize(qint64 bytes) {
    // A whole number of its unit without decimals ("256 Mio"), else one ("1,5 Mio"); the units
    // are the locale's own.
    qint64 unit = 1;
    while (unit <= bytes / 1024)
        unit *= 1024;
    return NumberLocale().formattedDataSize(bytes, bytes % unit == 0 ? 0 : 1);
}

QStringList UserLanguages() {
    QStringList languages;
    for (const QString &entry : qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts))
        languages << entry;
    // The locale of messages: LC_ALL overrides LC_MESSAGES, which overrides LANG.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString locale = qEnvironmentVariable(name);
        if (!locale.isEmpty()) {
            languages << locale;
            break;
        }
    }
    return languages;
}

namespace {

bool asciiLetters(QStringView text) {
    for (const QChar c : text)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return !text.isEmpty();
}

bool asciiDigits(QStringView text) {
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !text.isEmpty();
}

// The language (lower case) and the territory (upper case, or empty) of a locale name
// ("de_CH.UTF-8", "de-Latn-CH", "en@euro"); no language when it is no such name.
std::pair<QString, QString> localeParts(const QString &name) {
    // language[_-]script[_-]territory, script and territory optional, then a code set after "."
    // or a modifier after "@", both ignored. Read by hand, as a regular expression would bring
    // in the expression compiler for good at every start.
    qsizetype end = name.size();
    for (const char16_t stop : {u'.', u'@'}) {
        const qsizetype at = name.indexOf(QChar(stop));
        if (at >= 0 && at < end)
            end = at;
    }
    QList<QStringView> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= end; ++i)
        if (i == end || name.at(i) == u'_' || name.at(i) == u'-') {
            parts << QStringView(name).sliced(start, i - start);
            start = i + 1;
        }
    const QStringView language = parts.value(0);
    if (language.size() < 2 || language.size() > 3 || !asciiLetters(language))
        return {};
    qsizetype next = 1;
    if (next < parts.size() && parts.at(next).size() == 4 && asciiLetters(parts.at(next)))
        ++next; // the script
    QString territory;
    if (next < parts.size()) {
        const QStringView part = parts.at(next);
        if (!((part.size() == 2 && asciiLetters(part)) || (part.size() == 3 && asciiDigits(part))))
            return {};
        territory = part.toString().toUpper();
        ++next;
    }
    if (next != parts.size())
        return {};
    return {language.toString().toLower(), territory};
}

} // namespace

QString ShippedLocale(const QStringList &languages) {
    for (const QString &language : languages) {
        const auto [code, territory] = localeParts(language);
        if (code.isEmpty())
            continue;
        if (code != QLatin1String("fr") &&
            !QFile::exists(QStringLiteral(":/i18n/tivpurlex_%1.qm").arg(code)))
            continue;
        return territory.isEmpty() ? code : code + u'_' + territory;
    }
    return QString();
}

QString InterfaceLocale() {
    const QString locale = ShippedLocale(UserLanguages());
    return locale.isEmpty() ? QStringLiteral("fr") : locale;
}

QString InterfaceLanguage() {
    return InterfaceLocale().section(u'_', 0, 0);
}

QString InstallTranslators(const QStringList &languages) {
    RemoveTranslators();
    const QString locale = ShippedLocale(languages);
    const QString code = locale.section(u'_', 0, 0);
    if (!code.isEmpty() && code != QLatin1String("fr"))
        InstallLanguage(code);
    if (!locale.isEmpty())
        numberLocale() = locale;
    // Qt's own texts come when something shows them first.
    qtTextsWaiting() = code.isEmpty() ? QStringLiteral("fr") : code;
    return code;
}

void InstallQtTexts() {
    const QString code = std::exchange(qtTextsWaiting(), QString());
    if (code.isEmpty())
        return;
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QStringLiteral("qtbase_") + code,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        translators().push_back(std::move(qt));
    }
}

QString InstallTranslators(QCoreApplication &) {
    const QString code = InstallTranslators(UserLanguages());
    return code.isEmpty() ? QStringLiteral("fr") : code;
}

void RemoveTranslators() {
    for (auto &translator : translators())
        QCoreApplication::removeTranslator(translator.get());
    translators().clear();
    qtTextsWaiting().clear();
    numberLocale() = QStringLiteral("fr");
}

} // namespace TivStrings
