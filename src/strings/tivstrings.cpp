#include "tivstrings.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::array<TivStrings::Entry, 31> kCatalogue{{
    {"Cons_Help", "Aide"},
    {"Cons_Settings", "Réglages"},
    {"Cons_Title", "Tiv Purlex"},
    {"Cons_About", "A propos de Tiv Purlex"},
    {"Cons_Copyright", "© Morvane Software"},
    {"Cons_AllRights", "Tous droits réservés."},
    {"Cons_Info",
     "Tiv Purlex convertit le contenu du presse-papiers en texte brut\net efface le formatage."},
    {"Cons_Info1",
     "Utilisez la combinaison des touches $$\npour convertir le texte et afficher cette fenêtre."},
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
     "Appuyez deux fois sur la combinaison de touches pour afficher une page avec 15 boutons."
     "\n\nPour chacun de ces boutons, vous pouvez définir un texte qui sera automatiquement "
     "copié dans le presse-papiers lors de la sélection du bouton.\n\nVous pouvez également "
     "modifier le nom des boutons directement dans cette liste."},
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
}};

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

std::vector<std::unique_ptr<QTranslator>> &translators() {
    static std::vector<std::unique_ptr<QTranslator>> list;
    return list;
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
    const QString text = translated(QByteArray("Main.") + name);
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
    return true;
}

void InstallTranslators(QCoreApplication &) {
    // The first of the user's languages that we ship wins; French needs no file.
    for (const QString &language : QLocale().uiLanguages()) {
        const QString code = language.section(QLatin1Char('-'), 0, 0).toLower();
        if (code == QLatin1String("fr"))
            return;
        if (InstallLanguage(code))
            return;
    }
}

void RemoveTranslators() {
    for (auto &translator : translators())
        QCoreApplication::removeTranslator(translator.get());
    translators().clear();
}

} // namespace TivStrings
