// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/mainmenu.h"
#include "config/tivconfig.h"
#include "config/tivsettings.h"
#include "controls/tivcolor.h"
#include "controls/tiviconbutton.h"
#include "controls/tivslider.h"
#include "controls/tivswitch.h"
#include "controls/tivtextcanvas.h"
#include "controls/tivtimer.h"
#include "conversion/tivkeywatcher.h"
#include "conversion/tivwatcherscheduler.h"
#include "platform/dummy/tivdummyplatform.h"
#include "texts/tivrecords.h"
#include "window/tivaboutpage.h"
#include "window/tivbuttonpage.h"
#include "window/tivexacttext.h"
#include "window/tivinfopage.h"
#include "window/tivlabel.h"
#include "window/tivlistbox.h"
#include "window/tivmain.h"
#include "window/tivpagepanel.h"
#include "window/tivsettingspage.h"
#include "window/tivtextpage.h"
#include "window/tivtextseditor.h"

#include "testconfigstore.h"

#include <QTest>
#include <functional>
#include <memory>

// A part of the window that may not exist yet (a page built the first time it is needed, or a
// part of one): found, and first built, when a test reaches for it, as the user's first visit
// would build it.
template <typename T> class PartOnDemand {
public:
    explicit PartOnDemand(std::function<T *()> find) : mFind(std::move(find)) {}
    T *get() const {
        if (!mPart)
            mPart = mFind();
        return mPart;
    }
    T *operator->() const { return get(); }
    operator T *() const { return get(); }

private:
    std::function<T *()> mFind;
    mutable T *mPart = nullptr;
};

// The window's parts the tests click and inspect, found through the window's children: the
// header's controls and the page panel by their object names, the pages and the editor by their
// classes, the clocks by their object names. Each page is then spoken to through its own public
// interface; the window itself through its public functions. The pages built when first needed
// (settings, about, buttons) are built when a test first reaches for them or for a part of
// them; a test that must see whether they exist asks the page panel (built()).
struct WindowParts {
    explicit WindowParts(Main &window)
        : quitButton(find<TivIconButton>(window, "quitButton")),
          title(find<TivLabel>(window, "title")),
          textsButton(find<TivIconButton>(window, "textsButton")),
          aboutButton(find<TivIconButton>(window, "aboutButton")),
          settingsButton(find<TivIconButton>(window, "settingsButton")),
          pages(find<TivPagePanel>(window)), textPage(find<TivTextPage>(window)),
          settingsPage(onDemand<TivSettingsPage>(window, TivPage::Settings)),
          aboutPage(onDemand<TivAboutPage>(window, TivPage::About)),
          infoPage(find<TivInfoPage>(window)),
          buttonPage(onDemand<TivButtonPage>(window, TivPage::Buttons)),
          editor(onDemand<TivTextsEditor>(window, TivPage::Settings)), menu(find<MainMenu>(window)),
          watcherClock(find<TivTimer>(window, "watcherClock")),
          countdownClock(find<TivTimer>(window, "countdownClock")),
          fadeClock(find<TivTimer>(window, "fadeClock")),
          heightClock(find<TivTimer>(window, "heightClock")),
          noticeClock(find<TivTimer>(window, "noticeClock")),
          orderStoreClock(onDemand<TivTimer>(window, TivPage::Settings, "orderStoreClock")),
          deactivationClock(find<TivTimer>(window, "deactivationClock")) {}

    // ---- The header and the page panel ----
    TivIconButton *quitButton;
    TivLabel *title;
    TivIconButton *textsButton;
    TivIconButton *aboutButton;
    TivIconButton *settingsButton;
    TivPagePanel *pages;
    // ---- The pages, in the panel's order, and the settings page's editor ----
    TivTextPage *textPage;
    PartOnDemand<TivSettingsPage> settingsPage;
    PartOnDemand<TivAboutPage> aboutPage;
    TivInfoPage *infoPage;
    PartOnDemand<TivButtonPage> buttonPage;
    PartOnDemand<TivTextsEditor> editor;
    MainMenu *menu;
    // ---- The window's clocks; the panel's feed the panel state (firing one ticks it) ----
    TivTimer *watcherClock;
    TivTimer *countdownClock;
    TivTimer *fadeClock;
    TivTimer *heightClock;
    TivTimer *noticeClock;
    PartOnDemand<TivTimer> orderStoreClock; // the editor's, on the settings page
    TivTimer *deactivationClock;

private:
    // The one child of this class (and name); a part missing or found twice ends the test run.
    template <typename T> static T *find(Main &window, const char *name = nullptr) {
        const QList<T *> found =
            name ? window.findChildren<T *>(QLatin1String(name)) : window.findChildren<T *>();
        if (found.size() != 1)
            qFatal("%lld parts of the window named %s", qlonglong(found.size()),
                   name ? name : "by their class");
        return found.value(0);
    }
    // A part found once the page that holds it is built (by the page panel, as a first visit
    // builds it).
    template <typename T>
    static PartOnDemand<T> onDemand(Main &window, TivPage page, const char *name = nullptr) {
        return PartOnDemand<T>([&window, page, name] {
            find<TivPagePanel>(window)->Page(page);
            return find<T>(window, name);
        });
    }
};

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
        main->setHelpDialog([] {});
        main->setUrlOpener(openUrl ? std::move(openUrl) : [](const QUrl &) {});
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
inline void activeByTheUser(Main &main) {
    TivTimer *fade = WindowParts(main).fadeClock;
    main.panelInput({TivPanelState::Input::Deactivated});
    runToEnd(fade);
    main.panelInput({TivPanelState::Input::Activated});
    runToEnd(fade);
}
