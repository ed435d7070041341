// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivcommandline.h"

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
    return QStringLiteral(
        "Usage: tiv-purlex [ACTION]\n"
        "Turns styled text on the clipboard into plain text when a pair of modifier keys is\n"
        "pressed. Only one Tiv Purlex runs per user and display: a second start hands its\n"
        "action to the running one (and starts it first when none runs).\n"
        "\n"
        "Actions:\n"
        "  (none)       start, or bring the running Tiv Purlex to the front\n"
        "  --convert    convert the clipboard now, with the saved case change\n"
        "  --texts      show the page of predefined-text buttons\n"
        "  --settings   show the settings page\n"
        "  --about      show the about page\n"
        "  --quit       save the settings and quit the running Tiv Purlex\n"
        "  --undo       put the clipboard back as it was before the last conversion\n"
        "  -h, --help     print this help and exit\n"
        "  -v, --version  print the version and exit\n"
        "\n"
        "Bind \"tiv-purlex --convert\" to a desktop shortcut where the modifier keys cannot be\n"
        "watched (Wayland). Exit status: 0 done, 1 failure (no X11 display, no answer from the\n"
        "running instance), 2 wrong usage. See tiv-purlex(1).\n");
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
