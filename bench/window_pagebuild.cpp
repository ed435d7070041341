// SPDX-License-Identifier: GPL-3.0-or-later
// The first show of the pages the window builds when they are first needed (settings, about,
// predefined-text buttons): the time of the switch that builds the page, then of the events it
// leaves (layout, the first paint), beside the same switch to the page once it exists. The very
// first build in the process (code and fonts not loaded yet) apart from the median of 20 builds,
// each in a new window.
//
//   bench_window_pagebuild          (QT_QPA_PLATFORM: offscreen unless set; xcb with DISPLAY)
#include "config/tivconfig.h"
#include "config/tivsettings.h"
#include "controls/tivcolor.h"
#include "controls/tivtimer.h"
#include "platform/dummy/tivdummyplatform.h"
#include "texts/tivrecords.h"
#include "window/tivmain.h"
#include "window/tivpagepanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double elapsedMs(const QElapsedTimer &timer) {
    return timer.nsecsElapsed() / 1e6;
}

void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The panel's animations run to their ends at once: the page is on the screen.
void finishAnimations(Main &main) {
    for (const char *clock : {"heightClock", "fadeClock"}) {
        TivTimer *timer = main.findChild<TivTimer *>(QLatin1String(clock));
        for (int i = 0; i < 50 && timer->Mode() != TivTimerMode::Off; ++i)
            emit timer->Action();
    }
    settle();
}

std::unique_ptr<Main> openWindow() {
    auto main = std::make_unique<Main>();
    main->setHelpDialog([] {});
    main->setUrlOpener([](const QUrl &) {});
    main->Open();
    main->show();
    finishAnimations(*main);
    return main;
}

struct Times {
    double switchMs; // the switch, which builds the page first
    double eventsMs; // the events it leaves, up to the first paint
};

// Shows the page on the information page's place, and back.
Times show(Main &main, TivPage page) {
    TivPagePanel *panel = main.findChild<TivPagePanel *>();
    QElapsedTimer timer;
    timer.start();
    panel->setValue(page);
    const double switchMs = elapsedMs(timer);
    timer.restart();
    finishAnimations(main);
    const double eventsMs = elapsedMs(timer);
    panel->setValue(TivPage::Information);
    finishAnimations(main);
    return {switchMs, eventsMs};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    TivPlatform::setInstance(std::make_unique<TivDummyPlatform>());
    TivColor::AppActive = true;
    TivConfig::Init(dir.filePath(QStringLiteral("Configurations.plist")));
    TivSettings::StoreDefaults();
    TivRecords::StoreDefaults();

    std::printf("First show of a page built on demand (%s), ms: the switch that builds it, the "
                "events up to its first paint; the same once built\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-10s | %-22s | %-22s | %-22s\n", "page", "first build in process",
                "median of 20 builds", "already built");
    const int runs = 20;
    for (const auto &[page, name] :
         {std::pair{TivPage::Settings, "settings"}, std::pair{TivPage::About, "about"},
          std::pair{TivPage::Buttons, "buttons"}}) {
        Times first{};
        std::vector<double> switches, events;
        Times built{};
        for (int run = 0; run < runs; ++run) {
            const std::unique_ptr<Main> main = openWindow();
            const Times times = show(*main, page);
            if (run == 0)
                first = times;
            switches.push_back(times.switchMs);
            events.push_back(times.eventsMs);
            if (run == runs - 1)
                built = show(*main, page);
        }
        std::printf("%-10s | %8.2f + %8.2f    | %8.2f + %8.2f    | %8.2f + %8.2f\n", name,
                    first.switchMs, first.eventsMs, median(switches), median(events),
                    built.switchMs, built.eventsMs);
    }
    return 0;
}
