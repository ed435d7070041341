// SPDX-License-Identifier: GPL-3.0-or-later
// The window's controls, each at its place in window coordinates at the design size 600 × 400,
// with the edges it keeps its distance to when the window's size changes.

#include "tivmain.h"

#include "controls/tiviconbutton.h"
#include "controls/tivslider.h"
#include "controls/tivswitch.h"
#include "controls/tivtextcanvas.h"
#include "controls/tivtimer.h"
#include "strings/tivstrings.h"
#include "tivaboutpage.h"
#include "tivbuttonpage.h"
#include "tivinfopage.h"
#include "tivlabel.h"
#include "tivlistbox.h"
#include "tivpagekit.h"
#include "tivpagepanel.h"
#include "tivshape.h"
#include "tivtextpage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace TivPageKit;

void Main::Place(QWidget *control, int left, int top, int width, int height, Qt::Edges anchors) {
    mAnchored.push_back({control, QRect(left, top, width, height), anchors});
}

void Main::ApplyAnchors() {
    for (const Anchored &a : mAnchored) {
        QRect r = TivPageKit::anchoredRect(a.design, a.anchors, size());
        // Everything on a page sits inside the page panel, which starts below the header.
        if (a.control->parentWidget() != this)
            r.translate(0, -PanelTop);
        a.control->setGeometry(r);
    }
    // The pages place their own controls, the hidden ones as well.
    for (const TivPanelPage *page :
         {static_cast<TivPanelPage *>(mTextPage), mSettingsPage,
          static_cast<TivPanelPage *>(mAboutPage), static_cast<TivPanelPage *>(mInfoPage),
          static_cast<TivPanelPage *>(mButtonPage)})
        if (page)
            page->layOut(size());
}

void Main::BuildLayout() {
    // Header row.
    TivQuit = makeIconButton(this, TivIcon::Quit, false, rgb(0xB3B3B3), false);
    TivQuit->setToolTip(Cons_QuitApp());
    Place(TivQuit, 6, 6, 16, 16, LT);

    LabelTitle = makeLabel(this, Cons_Title(), rgb(0xFFFFFF));
    LabelTitle->setAlignment(Qt::AlignCenter);
    Place(LabelTitle, 60, 3, 480, 20, LTR);

    TivGrid = makeIconButton(this, TivIcon::Grid, true, rgb(0x0080FF), true);
    Place(TivGrid, 536, 6, 16, 16, TR);
    TivAbout = makeIconButton(this, TivIcon::About, true, rgb(0x0080FF), true);
    Place(TivAbout, 556, 6, 16, 16, TR);
    TivSettings = makeIconButton(this, TivIcon::Settings, true, rgb(0x0080FF), true);
    Place(TivSettings, 576, 6, 16, 16, TR);

    MainPanel = new TivPagePanel(this);
    MainPanel->setAttribute(Qt::WA_TranslucentBackground);
    Place(MainPanel, 0, PanelTop, 600, 376, LTRB);
    // The pages, in the order of TivPage's values. The settings page's controls are the
    // window's own (below).
    mTextPage = new TivTextPage;
    mSettingsPage = new TivPanelPage;
    mAboutPage = new TivAboutPage;
    mInfoPage = new TivInfoPage;
    mButtonPage = new TivButtonPage;
    for (QWidget *page : std::initializer_list<QWidget *>{mTextPage, mSettingsPage, mAboutPage,
                                                          mInfoPage, mButtonPage})
        MainPanel->addPage(page);

    // Page 1: the settings page. The rounded frame is drawn behind the page's controls.
    QWidget *settingsPage = mSettingsPage;
    RoundRecSettings = new TivShape(settingsPage);
    RoundRecSettings->setFillColor(rgb(0x383838));
    RoundRecSettings->setBorder(rgb(0x202020), 1);
    RoundRecSettings->setCorner(16);
    Place(RoundRecSettings, 10, 30, 580, 360, LTRB);

    const QColor grey = rgb(0xCCCCCC);
    KeysLabel = makeLabel(settingsPage, Cons_KeysSelection(), grey);
    Place(KeysLabel, 30, 45, 370, 20, LT);
    PopupKeys = new QComboBox(settingsPage);
    // The four pairs by the names on a Linux keyboard, in the order of TivKeyCombination's
    // values: an entry's place is the combination's value.
    PopupKeys->addItems({QStringLiteral("alt+shift"), QStringLiteral("super+shift"),
                         QStringLiteral("ctrl+shift"), QStringLiteral("ctrl+alt")});
    PopupKeys->setCurrentIndex(0);
    Place(PopupKeys, 410, 45, 160, 20, LT);

    AutomaticLabel = makeLabel(settingsPage, Cons_ClearCopy(), grey);
    Place(AutomaticLabel, 30, 75, 488, 20, LT);
    TivSwitchCopy = new TivSwitch(settingsPage);
    TivSwitchCopy->setSpeed(100);
    TivSwitchCopy->setOnColor(rgb(0x0080FF));
    TivSwitchCopy->setOffColor(rgb(0x4C4C4C));
    TivSwitchCopy->setFocusPolicy(Qt::NoFocus);
    Place(TivSwitchCopy, 530, 80, 40, 20, TR);

    CaseLabel = makeLabel(settingsPage, Cons_SetCase(), grey);
    Place(CaseLabel, 30, 105, 488, 20, LT);
    // One radio button and label per case mode, in the order of TivCaseMode's values.
    const std::array<int, 4> radioLeft{40, 130, 270, 410};
    const std::array<int, 4> labelLeft{70, 160, 300, 440};
    const std::array<int, 4> labelWidth{50, 100, 100, 140};
    const std::array<QString, 4> caseTexts{TivStrings::LookupScoped("LabelCase", "Cons_No"),
                                           Cons_Uppercase(), Cons_Lowercase(), Cons_Titlecase()};
    for (int i = 0; i < 4; ++i) {
        RadioCase[i] = new QRadioButton(settingsPage);
        RadioCase[i]->setAutoFillBackground(false);
        Place(RadioCase[i], radioLeft[i], 130, 20, 20, LT);
        LabelCase[i] = makeLabel(settingsPage, caseTexts[i], grey, i == 0 ? 0 : 11);
        Place(LabelCase[i], labelLeft[i], 130, labelWidth[i], 20, LT);
    }
    RadioCase[0]->setChecked(true);

    DisplayTimeLabel = makeLabel(settingsPage, Cons_DisplayTime(), grey);
    Place(DisplayTimeLabel, 30, 155, 350, 20, LT);
    LabelTimeSet = makeLabel(settingsPage, QStringLiteral("0.5 sec"), grey);
    Place(LabelTimeSet, 385, 155, 80, 20, LT);
    TivsliderTime = new TivSlider(settingsPage);
    TivsliderTime->setValue(2);
    TivsliderTime->setMinimum(1);
    TivsliderTime->setMaximum(20);
    TivsliderTime->setFocusPolicy(Qt::NoFocus);
    Place(TivsliderTime, 470, 158, 100, 18, LT);

    Rectangle1 = new TivShape(settingsPage);
    Rectangle1->setFillColor(rgb(0x666666));
    Place(Rectangle1, 12, 187, 576, 1, LT);

    TextsLabel = makeLabel(settingsPage, Cons_PredefinedTextsConfig(), grey);
    Place(TextsLabel, 30, 200, 280, 20, LT);
    TextLabel = makeLabel(settingsPage, Cons_DefaultText(), grey);
    Place(TextLabel, 320, 200, 220, 20, LT);
    TivHelp = makeIconButton(settingsPage, TivIcon::Help, false, rgb(0x0080FF), true);
    Place(TivHelp, 554, 202, 16, 16, TR);

    ListButton = new TivListBox(settingsPage);
    ListButton->setHeaderLabels({QStringLiteral("N°"), Cons_ButtonName()});
    Place(ListButton, 30, 225, 280, 155, LT);

    DetailArea = new QPlainTextEdit(QStringLiteral("Hello"), settingsPage);
    DetailArea->setTabChangesFocus(true);
    DetailArea->setLineWrapMode(QPlainTextEdit::NoWrap);
    DetailArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DetailArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Its colours come from the window's palette: black on white in a light appearance, light on
    // dark in a dark one.
    Place(DetailArea, 320, 225, 250, 155, LT);

    // Timers, in their modes as created.
    TimerKeyboard = new TivTimer(TivTimerMode::Repeating, 75, this);
    TimerInfo = new TivTimer(TivTimerMode::Off, 2000, this);
    TimerUpdateButtons = new TivTimer(TivTimerMode::Off, 20, this);
    // The panel's clocks, named for the tests that look at them.
    const auto clock = [this](const char *name, TivTimerMode mode, int period) {
        auto *timer = new TivTimer(mode, period, this);
        timer->setObjectName(QLatin1String(name));
        return timer;
    };
    mFadeClock = clock("fadeClock", TivTimerMode::Off, TivPanelState::FadeStepMs);
    mHeightClock = clock("heightClock", TivTimerMode::Off, TivPanelState::HeightStepMs);
    mCountdownClock = clock("countdownClock", TivTimerMode::Off, mPanel.displayTimeMs());
    mDeactivationClock =
        clock("deactivationClock", TivTimerMode::Once, TivPanelState::DeactivationWaitMs);

    ApplyAnchors();
}
