// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/tivconfig.h"
#include "config/tivsettings.h"
#include "controls/tivcolor.h"
#include "controls/tivtimer.h"
#include "maintestview_helper.h"
#include "platform/dummy/tivdummyplatform.h"
#include "texts/tivrecords.h"
#include "window/tivmain.h"

#include "testconfigstore.h"

#include <QTest>
#include <memory>

// What the window tests share: a dummy desktop (light, the program active) and a fresh
// configuration store as start-up leaves it on a first run, on a file in a temporary folder.
class WindowTestStore {
public:
    QString configFile() const { return mStore.filePath(); }

    // Installs a new dummy desktop and a store holding the defaults; no file exists yet.
    TivDummyPlatform *Prepare() {
        auto dummy = std::make_unique<TivDummyPlatform>();
        TivDummyPlatform *platform = dummy.get();
        TivPlatform::setInstance(std::move(dummy));
        TivColor::TivdarkMode = false;
        TivColor::AppActive = true;
        if (!mStore.Open())
            QTest::qFail("no temporary folder for the configuration file", __FILE__, __LINE__);
        TivSettings::StoreDefaults();
        TivRecords::StoreDefaults();
        return platform;
    }

    // A window opened as at start-up, with the help dialog and the browser replaced.
    static std::unique_ptr<Main> OpenWindow(std::function<void(const QUrl &)> openUrl = {}) {
        auto main = std::make_unique<Main>();
        MainTestView view(*main);
        view.ShowHelpDialog = [] {};
        view.OpenUrl = openUrl ? std::move(openUrl) : [](const QUrl &) {};
        main->Open();
        return main;
    }

private:
    TestConfigStore mStore;
};

// Runs a timer's handler as if its period had elapsed.
inline void fire(TivTimer *timer) {
    emit timer->Action();
}

// Runs a timer's handler until it switches itself off (an animation that reaches its end).
inline void runToEnd(TivTimer *timer) {
    for (int i = 0; i < 50 && timer->Mode() != TivTimerMode::Off; ++i)
        fire(timer);
}

// The panel left once and made active again by the user, its fades over: it no longer counts
// as raised by the program, so leaving it next starts the display countdown.
inline void activeByTheUser(MainTestView ui) {
    ui.input(TivPanelState::Input::Deactivated);
    runToEnd(ui.TimerAlpha);
    ui.input(TivPanelState::Input::Activated);
    runToEnd(ui.TimerAlpha);
}
