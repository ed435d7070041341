// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivapp.h"
#include "tivapplog.h"

#include "config/tivconfig.h"
#include "config/tivsettings.h"
#include "controls/tivcolor.h"
#include "platform/tivplatform.h"
#include "strings/tivnoticetexts.h"
#include "texts/tivrecords.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace {
App *gApp = nullptr;

// The child folder `name` of `parent`, created when missing; empty when it cannot be made.
QString ensureFolder(const QString &parent, const QString &name) {
    if (parent.isEmpty())
        return QString();
    QDir dir(parent);
    if (!dir.exists(name))
        dir.mkpath(name);
    const QString path = dir.filePath(name);
    if (QFileInfo(path).isDir())
        return path;
    qCWarning(tivApp).noquote() << "Cannot make the folder" << path
                                << ": the settings are neither read nor saved";
    return QString();
}
} // namespace

App::App() {
    gApp = this;
    if (qApp) {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        Activate();
                    else if (TivColor::AppActive)
                        Deactivate();
                });
    }
}

App::~App() {
    if (qApp)
        qApp->removeEventFilter(this);
    gApp = nullptr;
}

App *App::instance() {
    return gApp;
}

void App::Open() {
    QGuiApplication::setQuitOnLastWindowClosed(true);
    TivVersion = std::make_unique<TivBundleVersion>();
    TivConfig::SetVersionText(TivVersion->FullVersion);

    // The application-support folder, then the maker's folder, then the product's.
    const QString support = TivPlatform::instance().applicationSupportFolder();
    const QString maker = ensureFolder(support, QStringLiteral("MorvaneSoftware"));
    const QString product =
        maker.isEmpty() ? QString() : ensureFolder(maker, QStringLiteral("Purlex"));
    if (!product.isEmpty()) {
        mConfigFile = QDir(product).filePath(QStringLiteral("Configurations.plist"));
        TivConfig::Init(mConfigFile);
        TivConfig::RemoveStaleSaveFiles();
        TivSettings::StoreDefaults();
        TivRecords::StoreDefaults();
        TivConfig::Read();
        // The user hears now, not at the end of the run, that nothing they set will be kept: a
        // file too large to be read, or a save that would fail (tried out beside the file).
        if (TivConfig::LastProblem().kind != TivConfig::Problem::None ||
            !TivConfig::CheckWritable())
            ReportConfigProblem(false);
    }

    ActivityGuard = std::make_unique<TivActivityGuard>();
    ActivityGuard->Reason = ActivityReason;
    ActivityGuard->start();

    // The first panels already take the desktop's colours, before any activation; a portal
    // that answers late, or a change of the user's choice, comes in as an appearance change.
    TivColor::TivdarkMode = TivPlatform::instance().darkAppearance();
    TivPlatform::instance().watchAppearance([this] { AppearanceChanged(); });
}

void App::ReportConfigProblem(bool atQuit) {
    const TivConfig::ProblemReport problem = TivConfig::LastProblem();
    using Problem = TivConfig::Problem;
    if (problem.kind == Problem::None || mToldProblems.contains(int(problem.kind)))
        return;
    mToldProblems.insert(int(problem.kind));
    QString text;
    switch (problem.kind) {
    case Problem::ReadOnly:
        text = TivNoticeTexts::NotSavedReadOnly(problem.path);
        break;
    case Problem::Full:
        text = TivNoticeTexts::NotSavedFull(problem.path);
        break;
    case Problem::NotAFile:
        text = TivNoticeTexts::NotSavedNotAFile(problem.path);
        break;
    case Problem::TooLarge:
        text = TivNoticeTexts::FileTooLarge(problem.path);
        break;
    case Problem::Failed:
    case Problem::None:
        text = TivNoticeTexts::NotSavedFailed(problem.path);
        break;
    }
    std::fputs(("tiv-purlex: " + text + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    if (mNoticeShower)
        mNoticeShower(text, atQuit);
    else if (!atQuit)
        mPendingNotices << text;
}

void App::SetNoticeShower(NoticeShower shower) {
    mNoticeShower = std::move(shower);
    if (!mNoticeShower)
        return;
    const QStringList pending = std::exchange(mPendingNotices, {});
    for (const QString &text : pending)
        mNoticeShower(text, false);
}

void App::Activate() {
    TivColor::TivdarkMode = TivPlatform::instance().darkAppearance();
    TivColor::AppActive = true;
    UpdateWindows();
}

void App::Deactivate() {
    TivColor::AppActive = false;
    UpdateWindows();
}

void App::AppearanceChanged() {
    TivColor::TivdarkMode = TivPlatform::instance().darkAppearance();
    // Whether the desktop has an accent colour is asked again: a desktop portal that answered
    // after the start-up wait brings the user's accent with its late answer.
    TivColor::ResetCache();
    UpdateWindows();
}

void App::UpdateWindows() {
    emit AppearanceUpdated();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        window->update();
        for (QWidget *control : window->findChildren<QWidget *>())
            control->update();
    }
}

bool App::eventFilter(QObject *watched, QEvent *event) {
    if (watched == qApp &&
        (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
        AppearanceChanged();
    return QObject::eventFilter(watched, event);
}
