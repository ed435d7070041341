// SPDX-License-Identifier: GPL-3.0-or-later
// Application shell (src/app): start-up and the application object, the activity guard, the
// bundle version, command line, menu and tray. Uses platform, config, controls, strings, texts.
#pragma once

#include <QString>

// The program's version as the Info.plist among its installed data declares it.
class TivBundleVersion {
public:
    // Reads share/tiv-purlex/Info.plist beside the program's bin folder.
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
