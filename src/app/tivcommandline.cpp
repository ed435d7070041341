// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivcommandline.h"

#include <QCoreApplication>

#include <array>
#include <utility>

namespace {

struct Option {
    const char *name;
    const char *word; // the request word, null for the options that are not requests
    TivCommandLine::Action action;
};

constexpr std::array<Option, 10> kOptions{{
    {"--convert", "convert", TivCommandLine::Action::Convert},
    {"--texts", "texts", TivCommandLine::Action::Texts},
    {"--settings", "settings", TivCommandLine::Action::Settings},
    {"--about", "about", TivCommandLine::Action::About},
    {"--quit", "quit", TivCommandLine::Action::Quit},
    {"--undo", "undo", TivCommandLine::Action::Undo},
    {"--help", nullptr, TivCommandLine::Action::Help},
    {"-h", nullptr, TivCommandLine::Action::Help},
    {"--version", nullptr, TivCommandLine::Action::Version},
    {"-v", nullptr, TivCommandLine::Action::Version},
}};

} // namespace

namespace TivCommandLine {

Parsed Parse(const QStringList &arguments) {
    Parsed parsed;
    bool chosen = false;
    for (const QString &argument : arguments) {
        const Option *found = nullptr;
        for (const Option &option : kOptions)
            if (argument == QLatin1String(option.name))
                found = &option;
        if (!found)
            return {Action::Invalid, QStringLiteral("unknown option \"%1\"").arg(argument)};
        // --help and --version win over everything else, as most programs do.
        if (found->action == Action::Help || found->action == Action::Version) {
            if (parsed.action != Action::Help)
                parsed.action = found->action;
            chosen = true;
            continue;
        }
        if (parsed.action == Action::Help || parsed.action == Action::Version)
            continue;
        if (chosen && parsed.action != found->action)
            return {Action::Invalid, QStringLiteral("give one action at a time")};
        parsed.action = found->action;
        chosen = true;
    }
    return parsed;
}

QString HelpText() {
    // In the interface's language (the translators installed), French without a translation.
    // The option names stay as they are in every language.
    static const char *const french =
        "Usage : tiv-purlex [ACTION]\n"
        "Convertit le texte mis en forme du presse-papiers en texte brut quand une paire de\n"
        "touches de modification est pressée. Un seul Tiv Purlex tourne par utilisateur et par\n"
        "écran : un deuxième lancement passe son action à celui qui tourne (et le lance d'abord\n"
        "s'il n'y en a pas).\n"
        "\n"
        "Actions :\n"
        "  (aucune)     lancer, ou amener au premier plan le Tiv Purlex qui tourne\n"
        "  --convert    convertir le presse-papiers maintenant, avec la casse enregistrée\n"
        "  --texts      afficher la page des boutons de textes prédéfinis\n"
        "  --settings   afficher la page des réglages\n"
        "  --about      afficher la page « A propos »\n"
        "  --quit       enregistrer les réglages et quitter le Tiv Purlex qui tourne\n"
        "  --undo       remettre le presse-papiers tel qu'il était avant la dernière conversion\n"
        "  -h, --help     afficher cette aide et quitter\n"
        "  -v, --version  afficher la version et quitter\n"
        "\n"
        "Associez « tiv-purlex --convert » à un raccourci du bureau là où les touches de\n"
        "modification ne peuvent pas être surveillées (Wayland). Code de sortie : 0 fait,\n"
        "1 échec (pas d'écran X11, pas de réponse de l'instance qui tourne), 2 mauvais usage.\n"
        "Voir tiv-purlex(1).\n";
    // The .ts files hold the whole text above as the translators' source.
    const char *id = QT_TRID_NOOP("Help.Usage");
    const QString text = qtTrId(id);
    return text == QLatin1String(id) ? QString::fromUtf8(french) : text;
}

QString VersionText(const QString &version) {
    return QStringLiteral("Tiv Purlex %1\n").arg(version);
}

QByteArray RequestWord(Action action) {
    if (action == Action::Show)
        return QByteArrayLiteral("show");
    for (const Option &option : kOptions)
        if (option.action == action && option.word)
            return QByteArray(option.word);
    return QByteArray();
}

std::optional<Action> FromRequestWord(const QByteArray &word) {
    if (word == "show")
        return Action::Show;
    for (const Option &option : kOptions)
        if (option.word && word == option.word)
            return option.action;
    return std::nullopt;
}

} // namespace TivCommandLine
