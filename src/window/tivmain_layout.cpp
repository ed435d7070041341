// SPDX-License-Identifier: GPL-3.0-or-later
// The window's controls, each at its place in window coordinates at the design size 600 × 400,
// with the edges it keeps its distance to when the window's size changes.

#include "tivmain.h"

#include "controls/tiviconbutton.h"
#include "controls/tivtextcanvas.h"
#include "controls/tivtimer.h"
#include "strings/tivstrings.h"
#include "tivaboutpage.h"
#include "tivbuttonpage.h"
#include "tivinfopage.h"
#include "tivlabel.h"
#include "tivpagekit.h"
#include "tivpagepanel.h"
#include "tivsettingspage.h"
#include "tivtextpage.h"

using namespace TivPageKit;

void Main::ApplyAnchors() {
    // The header and the page panel; the pages place their own controls, the hidden ones as
    // well.
    mLaidOutFor = size();
    mAnchors.apply(size());
    for (const TivPanelPage *page :
         {static_cast<TivPanelPage *>(mTextPage), static_cast<TivPanelPage *>(mSettingsPage),
          static_cast<TivPanelPage *>(mAboutPage), static_cast<TivPanelPage *>(mInfoPage),
          static_cast<TivPanelPage *>(mButtonPage)})
        if (page)
            page->layOut(size());
}

void Main::BuildLayout() {
    // Header row.
    TivQuit = makeIconButton(this, TivIcon::Quit, false, rgb(0xB3B3B3), false);
    TivQuit->setObjectName(QStringLiteral("quitButton"));
    TivQuit->setToolTip(Cons_QuitApp());
    mAnchors.place(TivQuit, 6, 6, 16, 16, LT);

    LabelTitle = makeLabel(this, Cons_Title(), rgb(0xFFFFFF));
    LabelTitle->setObjectName(QStringLiteral("title"));
    LabelTitle->setAlignment(Qt::AlignCenter);
    mAnchors.place(LabelTitle, 60, 3, 480, 20, LTR);

    TivGrid = makeIconButton(this, TivIcon::Grid, true, rgb(0x0080FF), true);
    TivGrid->setObjectName(QStringLiteral("textsButton"));
    mAnchors.place(TivGrid, 536, 6, 16, 16, TR);
    TivAbout = makeIconButton(this, TivIcon::About, true, rgb(0x0080FF), true);
    TivAbout->setObjectName(QStringLiteral("aboutButton"));
    mAnchors.place(TivAbout, 556, 6, 16, 16, TR);
    TivSettings = makeIconButton(this, TivIcon::Settings, true, rgb(0x0080FF), true);
    TivSettings->setObjectName(QStringLiteral("settingsButton"));
    mAnchors.place(TivSettings, 576, 6, 16, 16, TR);

    MainPanel = new TivPagePanel(this);
    MainPanel->setAttribute(Qt::WA_TranslucentBackground);
    mAnchors.place(MainPanel, 0, PanelTop, 600, 376, LTRB);
    // The pages, in the order of TivPage's values. The text and information pages are what the
    // panel shows after a conversion and at start; the others are built the first time they
    // are needed, which keeps their widgets (the texts editor, its spelling dictionary, the
    // logo) out of the memory of a program at rest.
    mTextPage = new TivTextPage;
    mInfoPage = new TivInfoPage;
    MainPanel->addPage(mTextPage);
    MainPanel->addPage([this] { return BuildSettingsPage(); });
    MainPanel->addPage([this] { return BuildAboutPage(); });
    MainPanel->addPage(mInfoPage);
    MainPanel->addPage([this] { return BuildButtonPage(); });

    // The header's icons say what they do, to the pointer and to screen readers (which read
    // a tooltip as the name of a button without one).
    TivGrid->setToolTip(Cons_PredefinedTexts());
    TivAbout->setToolTip(Cons_About());
    TivSettings->setToolTip(Cons_Settings());
    // The window itself holds the focus when it comes up: a key pressed then goes to no
    // button (Space on the quit button would end the program); Tab reaches the controls.
    setFocus(Qt::OtherFocusReason);

    // The window's clocks, in their modes as created and named for the tests that look at them.
    const auto clock = [this](const char *name, TivTimerMode mode, int period) {
        auto *timer = new TivTimer(mode, period, this);
        timer->setObjectName(QLatin1String(name));
        return timer;
    };
    mWatcherClock = clock("watcherClock", TivTimerMode::Repeating, 75);
    mNoticeClock = clock("noticeClock", TivTimerMode::Off, 2000);
    mFadeClock = clock("fadeClock", TivTimerMode::Off, TivPanelState::FadeStepMs);
    mHeightClock = clock("heightClock", TivTimerMode::Off, TivPanelState::HeightStepMs);
    mCountdownClock = clock("countdownClock", TivTimerMode::Off, mPanel.displayTimeMs());
    mDeactivationClock =
        clock("deactivationClock", TivTimerMode::Once, TivPanelState::DeactivationWaitMs);

    ApplyAnchors();
}
