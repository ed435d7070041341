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
#include "tivlabel.h"
#include "tivlistbox.h"
#include "tivpagepanel.h"
#include "tivshape.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr Qt::Edges LT = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges LTR = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges LTRB = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
constexpr Qt::Edges TR = Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges RB = Qt::RightEdge | Qt::BottomEdge;

constexpr int PanelTop = 24;

QColor rgb(unsigned value) {
    return QColor::fromRgb(value);
}

// A transparent, single-line, left-aligned label in one colour.
// A size is in the window's points, one pixel each at 1× (typographic points would come out a
// third larger on a 96 dpi desktop and overflow the design's boxes).
TivLabel *makeLabel(QWidget *parent, const QString &text, const QColor &color, int size = 0) {
    auto *label = new TivLabel(text, parent);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    if (size > 0) {
        QFont font = label->font();
        font.setPixelSize(size);
        label->setFont(font);
    }
    return label;
}

TivIcButton *makeIconButton(QWidget *parent, TivIcon type, bool isSwitch, const QColor &select,
                            bool useActiveColor) {
    auto *button = new TivIcButton(parent);
    button->setButtonType(type);
    button->setSwitch(isSwitch);
    button->setIconColor(rgb(0xFFFFFF));
    button->setSelectColor(select);
    button->setUseActiveColor(useActiveColor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

void Main::Place(QWidget *control, int left, int top, int width, int height, Qt::Edges anchors) {
    mAnchored.push_back({control, QRect(left, top, width, height), anchors});
}

void Main::ApplyAnchors() {
    const int dx = width() - DesignWidth;
    const int dy = height() - DesignHeight;
    for (const Anchored &a : mAnchored) {
        QRect r = a.design;
        if (a.anchors.testFlag(Qt::RightEdge)) {
            if (a.anchors.testFlag(Qt::LeftEdge))
                r.setWidth(r.width() + dx);
            else
                r.moveLeft(r.left() + dx);
        }
        if (a.anchors.testFlag(Qt::BottomEdge)) {
            if (a.anchors.testFlag(Qt::TopEdge))
                r.setHeight(std::max(0, r.height() + dy));
            else
                r.moveTop(r.top() + dy);
        }
        // Everything on a page sits inside the page panel, which starts below the header.
        if (a.control->parentWidget() != this)
            r.translate(0, -PanelTop);
        a.control->setGeometry(r);
    }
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

    MainPanel = new TivPagePanel(5, this);
    MainPanel->setAttribute(Qt::WA_TranslucentBackground);
    Place(MainPanel, 0, PanelTop, 600, 376, LTRB);

    // Page 0: the text page.
    QWidget *textPage = MainPanel->Page(TivPage::Text);
    TivText = new TivTextCanvas(textPage);
    Place(TivText, 20, 30, 560, 350, LTRB);
    TivDelete = makeIconButton(textPage, TivIcon::Delete, false, rgb(0xFF0000), false);
    Place(TivDelete, 576, 376, 16, 16, RB);

    // Page 1: the settings page. The rounded frame is drawn behind the page's controls.
    QWidget *settingsPage = MainPanel->Page(TivPage::Settings);
    RoundRecSettings = new TivShape(settingsPage);
    RoundRecSettings->setFillColor(rgb(0x383838));
    RoundRecSettings->setBorder(rgb(0x202020), 1);
    RoundRecSettings->setCorner(16);
    Place(RoundRecSettings, 10, 30, 580, 360, LTRB);

    const QColor grey = rgb(0xCCCCCC);
    Label5 = makeLabel(settingsPage, Cons_KeysSelection(), grey);
    Place(Label5, 30, 45, 370, 20, LT);
    PopupKeys = new QComboBox(settingsPage);
    // The four pairs by the names on a Linux keyboard, in the order of TivKeyCombination's
    // values: an entry's place is the combination's value.
    PopupKeys->addItems({QStringLiteral("alt+shift"), QStringLiteral("super+shift"),
                         QStringLiteral("ctrl+shift"), QStringLiteral("ctrl+alt")});
    PopupKeys->setCurrentIndex(0);
    Place(PopupKeys, 410, 45, 160, 20, LT);

    Label2 = makeLabel(settingsPage, Cons_ClearCopy(), grey);
    Place(Label2, 30, 75, 488, 20, LT);
    TivSwitchCopy = new TivSwitch(settingsPage);
    TivSwitchCopy->setSpeed(100);
    TivSwitchCopy->setOnColor(rgb(0x0080FF));
    TivSwitchCopy->setOffColor(rgb(0x4C4C4C));
    TivSwitchCopy->setFocusPolicy(Qt::NoFocus);
    Place(TivSwitchCopy, 530, 80, 40, 20, TR);

    Label4 = makeLabel(settingsPage, Cons_SetCase(), grey);
    Place(Label4, 30, 105, 488, 20, LT);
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

    Label3 = makeLabel(settingsPage, Cons_DisplayTime(), grey);
    Place(Label3, 30, 155, 350, 20, LT);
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

    Label6 = makeLabel(settingsPage, Cons_PredefinedTextsConfig(), grey);
    Place(Label6, 30, 200, 280, 20, LT);
    Label7 = makeLabel(settingsPage, Cons_DefaultText(), grey);
    Place(Label7, 320, 200, 220, 20, LT);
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

    // Page 2: the about page.
    QWidget *aboutPage = MainPanel->Page(TivPage::About);
    Canvas1 = new TivShape(aboutPage);
    Place(Canvas1, 36, 44, 128, 128, LT);
    TextSoftware = makeLabel(aboutPage, Cons_Title(), rgb(0xFFFFFF), 32);
    {
        QFont font = TextSoftware->font();
        font.setBold(true);
        TextSoftware->setFont(font);
    }
    Place(TextSoftware, 200, 32, 380, 50, LT);
    LabelVersion = makeLabel(aboutPage, QStringLiteral("Version"), grey);
    Place(LabelVersion, 200, 82, 380, 20, LT);
    TextWeb = makeLabel(aboutPage, ProductPage.host(), rgb(0x66CCFF));
    {
        QFont font = TextWeb->font();
        font.setUnderline(true);
        TextWeb->setFont(font);
    }
    TextWeb->setTakesPresses(true);
    Place(TextWeb, 200, 118, 300, 20, LT);
    LabelCopyright = makeLabel(aboutPage, Cons_Copyright(), grey);
    Place(LabelCopyright, 200, 150, 380, 15, LT);
    LabelAllRight = makeLabel(aboutPage, Cons_AllRights(), grey);
    Place(LabelAllRight, 200, 165, 380, 15, LT);

    // Page 3: the information page.
    QWidget *infoPage = MainPanel->Page(TivPage::Information);
    LabelInfo = makeLabel(infoPage, Cons_Info(), grey);
    LabelInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Place(LabelInfo, 20, 30, 560, 60, LTR);
    CanvasKeys = new TivShape(infoPage);
    Place(CanvasKeys, 250, 100, 100, 34, LT);
    LabelInfo1 = makeLabel(infoPage, Cons_Info1(), rgb(0x66CCFF), 16);
    LabelInfo1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabelInfo1->setWordWrap(true);
    Place(LabelInfo1, 20, 145, 560, 50, LTR);

    // Page 4: fifteen buttons in three columns of five.
    QWidget *buttonPage = MainPanel->Page(TivPage::Buttons);
    for (int i = 0; i < 15; ++i) {
        ButtonClip[i] = new QPushButton(QStringLiteral("Button"), buttonPage);
        ButtonClip[i]->setAutoDefault(false);
        ButtonClip[i]->setDefault(false);
        Place(ButtonClip[i], 18 + 192 * (i / 5), 35 + 32 * (i % 5), 180, 20, LT);
    }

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
