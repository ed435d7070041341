// SPDX-License-Identifier: GPL-3.0-or-later
// Application shell (src/app): start-up and the application object, the activity guard, the
// bundle version, command line, menu and tray. Uses platform, config, controls, strings, texts.
#pragma once

#include "tivactivityguard.h"
#include "tivbundleversion.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>

// The application object: start-up, the activity and appearance flags, redraws on change.
class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;

    // The one instance (null before construction and after destruction).
    static App *instance();

    // Start-up: version, configuration folders and file, defaults, the activity guard.
    void Open();

    // The program became active / another program did / the desktop's appearance changed.
    void Activate();
    void Deactivate();
    void AppearanceChanged();
    // Repaints every window and every control in it.
    void UpdateWindows();

    // Where the configuration file lives; empty when its folder could not be made.
    QString ConfigFile() const { return mConfigFile; }

    // Tells the user that the configuration file could not be read or saved
    // (TivConfig::LastProblem), once per kind of problem in a run: the notice goes to standard
    // error and to the shower. `atQuit`: the window is closing, too late for the panel.
    void ReportConfigProblem(bool atQuit);
    // Where notices are shown; the ones that came before it was set are shown at once.
    using NoticeShower = std::function<void(const QString &text, bool atQuit)>;
    void SetNoticeShower(NoticeShower shower);

    std::unique_ptr<TivBundleVersion> TivVersion;
    std::unique_ptr<TivActivityGuard> ActivityGuard;

    static inline const QString ActivityReason =
        QStringLiteral("Tiv Purlex needs to stay awake to work properly: App Nap disabled");

signals:
    // The colour flags were just written (activation, deactivation, appearance change); windows
    // that set colours of their own, such as a palette, take them up here.
    void AppearanceUpdated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString mConfigFile;
    NoticeShower mNoticeShower;
    QStringList mPendingNotices;
    QSet<int> mToldProblems;
};
