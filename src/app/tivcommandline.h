// SPDX-License-Identifier: GPL-3.0-or-later
// Application shell (src/app): start-up and the application object, the activity guard, the
// bundle version, command line, menu and tray. Uses platform, config, controls, strings, texts.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The command line: the remote actions that a start hands to the running instance, and the two
// informational options. Parsed before any application object exists, so that --help and
// --version work without a display.
namespace TivCommandLine {

enum class Action {
    Show,     // no option: start, or bring the running instance to the front
    Toggle,   // no option (the tray icon's click): the panel in front, or out if it is shown
    Convert,  // --convert: convert the clipboard now, with the saved case
    Texts,    // --texts: the predefined-text buttons, in front
    Settings, // --settings
    About,    // --about
    Quit,     // --quit: save and quit the running instance
    Undo,     // --undo: the clipboard back as it was before the last conversion
    Help,     // --help, -h
    Version,  // --version, -v
    Invalid,  // anything else; Parsed::error says what
};

struct Parsed {
    Action action = Action::Show;
    QString error;
};

// Reads the arguments that follow the program's name.
Parsed Parse(const QStringList &arguments);

// What --help and --version print (each ends with a line break).
QString HelpText();
QString VersionText(const QString &version);

// The word a request carries over the instance socket, and back. Help, Version and Invalid are
// never sent and have no word.
QByteArray RequestWord(Action action);
std::optional<Action> FromRequestWord(const QByteArray &word);

} // namespace TivCommandLine
