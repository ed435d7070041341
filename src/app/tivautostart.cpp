// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivautostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr QLatin1String kDesktopId("com.morvanesoftware.purlex");

QString autostartFolder() {
    // A relative XDG_CONFIG_HOME counts as unset, as every XDG-aware desktop program treats it.
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base = !configHome.isEmpty() && QDir::isAbsolutePath(configHome)
                             ? configHome
                             : QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/autostart");
}

// A value as a desktop entry's string type holds it: a backslash doubled, no line breaks.
QString escapedValue(const QString &value) {
    QString out = value;
    out.replace(u'\\', QLatin1String("\\\\"));
    return out;
}

bool hasControlCharacter(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// The value of a key in the [Desktop Entry] group, or an empty text.
QString entryValue(const QString &text, QLatin1String key) {
    bool inGroup = false;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return QString();
}

bool entryIsOn(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.read(64 * 1024));
    return entryValue(text, QLatin1String("Hidden")) != QLatin1String("true") &&
           entryValue(text, QLatin1String("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

bool removeEntry(const QString &path, QString *problem) {
    QFile file(path);
    if (!file.exists() || file.remove())
        return true;
    if (problem)
        *problem = QStringLiteral("cannot remove %1: %2").arg(path, file.errorString());
    return false;
}

} // namespace

namespace TivAutostart {

QString EntryPath() {
    return autostartFolder() + u'/' + kDesktopId + QLatin1String(".desktop");
}

QString HandMadeEntryPath() {
    return autostartFolder() + QStringLiteral("/tiv-purlex.desktop");
}

bool IsEnabled() {
    return entryIsOn(EntryPath()) || entryIsOn(HandMadeEntryPath());
}

QString ExecCommand(const QString &program) {
    if (!QDir::isAbsolutePath(program) || hasControlCharacter(program))
        return QString();
    // Reserved characters of the Exec key: with any of them the path goes in double quotes,
    // inside which ", `, $ and \ take a backslash. A % would start a field code: it is doubled.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString command = program;
    command.replace(u'%', QLatin1String("%%"));
    bool quote = false;
    for (const QChar c : program)
        if (reserved.contains(c))
            quote = true;
    if (quote) {
        QString quoted;
        for (const QChar c : command) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        command = u'"' + quoted + u'"';
    }
    // Then the string type's own escaping applies to the whole value.
    return escapedValue(command);
}

QString EntryText(const QString &program) {
    // Written by the tray's "start at login"; the same entry as the installed login entry, with
    // the program's own path so the login starts this very program.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tiv Purlex\n"
                          "Comment=Turn styled text on the clipboard into plain text with a key "
                          "combination\n"
                          "Exec=%1\n"
                          "TryExec=%2\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "StartupNotify=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(ExecCommand(program), escapedValue(program), kDesktopId);
}

bool SetEnabled(bool enabled, const QString &program, QString *problem) {
    if (!enabled) {
        const bool own = removeEntry(EntryPath(), problem);
        const bool handMade = removeEntry(HandMadeEntryPath(), problem);
        return own && handMade;
    }
    if (ExecCommand(program).isEmpty()) {
        if (problem)
            *problem = QStringLiteral("the program's path cannot go into a login entry");
        return false;
    }
    const QString path = EntryPath();
    if (!QDir().mkpath(QFileInfo(path).path())) {
        if (problem)
            *problem = QStringLiteral("cannot create %1").arg(QFileInfo(path).path());
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(EntryText(program).toUtf8()) < 0 ||
        !file.commit()) {
        if (problem)
            *problem = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // An entry copied by hand beside it would start a second instance attempt: one is enough.
    removeEntry(HandMadeEntryPath(), nullptr);
    return true;
}

} // namespace TivAutostart
