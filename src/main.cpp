// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tivapp.h"
#include "app/tivbundleversion.h"
#include "app/tivcommandline.h"
#include "app/tivtray.h"
#include "platform/tivplatform.h"
#include "platform/tivquitsignals.h"
#include "platform/tivsessionbus.h"
#include "platform/tivsingleinstance.h"
#include "strings/tivstrings.h"
#include "window/tivmain.h"

#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// How long a later start waits for the running instance to take its request.
constexpr int kSendTimeoutMs = 10000;

QStringList argumentsOf(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void printLine(FILE *stream, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

// The program, loaded by bin/tiv-purlex (src/launcher.cpp) when no running instance took the
// start's action at once.
extern "C" __attribute__((visibility("default"))) int tivProgramMain(int argc, char *argv[]) {
    // The command line first: help and version need no display and no running instance.
    using Action = TivCommandLine::Action;
    const TivCommandLine::Parsed parsed = TivCommandLine::Parse(argumentsOf(argc, argv));
    switch (parsed.action) {
    case Action::Help: {
        // In the language the window would speak.
        QCoreApplication core(argc, argv);
        TivStrings::InstallTranslators(core);
        printLine(stdout, TivCommandLine::HelpText());
        return 0;
    }
    case Action::Version: {
        // The version the about page shows, from the bundle's Info.plist.
        QCoreApplication core(argc, argv);
        printLine(stdout, TivCommandLine::VersionText(TivBundleVersion().FullVersion));
        return 0;
    }
    case Action::Invalid:
        printLine(stderr,
                  QStringLiteral("tiv-purlex: %1\nTry \"tiv-purlex --help\".\n").arg(parsed.error));
        return 2;
    default:
        break;
    }

    // The program reads the modifier keys from the X server, so it runs on xcb (XWayland on a
    // Wayland desktop) unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // A session that asks every program for Wayland still gets the window, through XWayland.
    const QString steered = TivPlatform::steerToX11();
    if (!steered.isEmpty())
        printLine(stderr, steered + u'\n');

    // Without a display Qt would abort with advice to reinstall: say what is wrong instead.
    const QString displayProblem = TivPlatform::displayProblem();
    if (!displayProblem.isEmpty()) {
        printLine(stderr, displayProblem + u'\n');
        return 1;
    }

    // One instance per user and display: a later start hands its request over and ends.
    QString problem;
    std::unique_ptr<TivSingleInstance> instance;
    const QString runtimeFolder = TivSingleInstance::RuntimeFolder(&problem);
    if (runtimeFolder.isEmpty()) {
        printLine(
            stderr,
            QStringLiteral("tiv-purlex: %1; not checking for a running instance\n").arg(problem));
    } else {
        instance =
            std::make_unique<TivSingleInstance>(runtimeFolder, TivSingleInstance::DisplayKey());
        if (!instance->Claim(&problem)) {
            if (!problem.isEmpty()) {
                printLine(stderr, QStringLiteral("tiv-purlex: %1\n").arg(problem));
                return 1;
            }
            if (!instance->Send(TivCommandLine::RequestWord(parsed.action), kSendTimeoutMs,
                                &problem)) {
                printLine(stderr, QStringLiteral("tiv-purlex: %1\n").arg(problem));
                return 1;
            }
            return 0;
        }
    }
    if (parsed.action == Action::Quit) {
        // Nothing to quit, unless no running instance could be looked for at all.
        if (!instance)
            return 1;
        printLine(stderr, QStringLiteral("Tiv Purlex is not running.\n"));
        return 0;
    }

    TivPlatform::setUpAllocator();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tiv Purlex"));
    QApplication::setOrganizationName(QStringLiteral("Morvane Software"));
    QApplication::setWindowIcon(TivTray::ApplicationIcon());
    TivStrings::InstallTranslators(application);
    // Qt's own numbers too are written as the interface's language writes them.
    QLocale::setDefault(TivStrings::NumberLocale());

    // A signal (logout, kill, Ctrl+C) closes the window the normal way, which saves the
    // settings. The window is usually hidden then (faded out), and closing a hidden window does
    // not end the program by itself, so quit explicitly. The handler comes before anything that
    // may wait; a request that arrives before the window exists is carried out once it does.
    TivQuitSignals quitSignals;
    QPointer<Main> quitWindow;
    bool quitAsked = false;
    auto quitNow = [&quitWindow] {
        quitWindow->close();
        QCoreApplication::quit();
    };
    QObject::connect(&quitSignals, &TivQuitSignals::quitRequested, &application,
                     [&quitWindow, &quitAsked, quitNow] {
                         if (quitWindow)
                             quitNow();
                         else
                             quitAsked = true;
                     });
    // Nothing on the window's thread waits for a session bus that does not answer.
    TivSessionBus::CheckAtStart();

    App app;
    app.Open();

    Main window;
    quitWindow = &window;
    if (quitAsked)
        QTimer::singleShot(0, &window, quitNow);
    window.Open();
    window.show();

    TivTray tray({[&window] { window.RunRequest(Action::Convert); },
                  [&window] { window.RunRequest(Action::Texts); },
                  [&window] { window.RunRequest(Action::Settings); },
                  [&window] { window.RunRequest(Action::About); },
                  [&window] { window.RunRequest(Action::Quit); },
                  [&window] { window.RunRequest(Action::Toggle); },
                  [&window] { return window.settings().automatic; },
                  [&window](bool on) {
                      Settings settings = window.settings();
                      settings.automatic = on;
                      window.setSettings(settings);
                  },
                  [&window] { window.RunRequest(Action::Undo); },
                  [&window] { return window.CanRestoreOriginal(); }});
    // Notices (settings that cannot be saved) on the panel while the program runs; at the end,
    // when the panel is going, in the tray's message where the desktop shows one.
    app.SetNoticeShower([&window, &tray](const QString &text, bool atQuit) {
        QSystemTrayIcon *icon = tray.Icon();
        if (!atQuit)
            window.ShowNotice(text);
        else if (icon && icon->isVisible() && QSystemTrayIcon::supportsMessages())
            icon->showMessage(Cons_Title(), text, QSystemTrayIcon::Warning);
    });

    if (instance) {
        if (!instance->Listen(&problem))
            printLine(stderr,
                      QStringLiteral("tiv-purlex: %1; later starts will not find this one\n")
                          .arg(problem));
        QObject::connect(instance.get(), &TivSingleInstance::Request, &window,
                         [&window](const QByteArray &word) {
                             if (const auto action = TivCommandLine::FromRequestWord(word))
                                 window.RunRequest(*action);
                         });
    }
    // The action this start was asked for, once the window is up.
    if (parsed.action != Action::Show)
        QTimer::singleShot(0, &window,
                           [&window, action = parsed.action] { window.RunRequest(action); });
    const int status = QApplication::exec();
    // The socket goes while the event loop's machinery is still there.
    instance.reset();
    app.SetNoticeShower(nullptr);
    return status;
}
