// SPDX-License-Identifier: GPL-3.0-or-later
// Application shell (src/app): start-up and the application object, the activity guard, the
// bundle version, command line, menu and tray. Uses platform, config, controls, strings, texts.
#pragma once

#include <QString>

// The program's version as the bundle's Info.plist declares it.
class TivBundleVersion {
public:
    // Reads Contents/Info.plist, two folders above the executable.
    TivBundleVersion();
    // Reads the given Info.plist (tests, tools).
    explicit TivBundleVersion(const QString &infoPlistPath);

    QString ShortVersion;
    QString FullVersion;
    QString NonRelease;

    // The same reading, from the text of an Info.plist.
    static TivBundleVersion FromText(const QString &text);

private:
    struct FromTextTag {};
    TivBundleVersion(FromTextTag);
    void parse(const QString &text);
};
