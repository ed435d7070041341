// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/tivaboutpage.h"
#include "window/tivbuttonpage.h"
#include "window/tivinfopage.h"
#include "window/tivlistbox.h"
#include "window/tivmain.h"
#include "window/tivsettingspage.h"
#include "window/tivtextpage.h"
#include "window/tivtextseditor.h"

#include <QColor>
#include <QComboBox>
#include <QUrl>
#include <array>
#include <functional>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class MainMenu;
class TivExactText;
class TivIconButton;
class TivKeyWatcher;
class TivLabel;
class TivListBox;
class TivPagePanel;
class TivShape;
class TivSlider;
class TivSwitch;
class TivTextCanvas;
class TivTimer;
class TivWatcherScheduler;

// What the window's tests (and the editor benchmark) click and inspect inside Main: its
// controls, timers and presentation state, and the handlers they run directly. Main keeps all
// of these private; this view is its one friend among the tests. The program itself goes only
// through Main's public functions and the Settings value.
struct MainTestView {
    explicit MainTestView(Main &window)
        : main(window), TivQuit(window.TivQuit), LabelTitle(window.LabelTitle),
          TivGrid(window.TivGrid), TivAbout(window.TivAbout), TivSettings(window.TivSettings),
          MainPanel(window.MainPanel), TivText(window.mTextPage->canvas()),
          TivDelete(window.mTextPage->clearButton()),
          RoundRecSettings(window.mSettingsPage->frame()),
          KeysLabel(window.mSettingsPage->keysLabel()),
          PopupKeys(window.mSettingsPage->keysPopup()),
          AutomaticLabel(window.mSettingsPage->automaticLabel()),
          TivSwitchCopy(window.mSettingsPage->automaticSwitch()),
          CaseLabel(window.mSettingsPage->caseLabel()),
          DisplayTimeLabel(window.mSettingsPage->displayTimeLabel()),
          LabelTimeSet(window.mSettingsPage->displayTimeValue()),
          TivsliderTime(window.mSettingsPage->displayTimeSlider()),
          TextsLabel(window.mSettingsPage->textsLabel()),
          TextLabel(window.mSettingsPage->textLabel()), TivHelp(window.mSettingsPage->helpButton()),
          ListButton(window.mSettingsPage->editor()->list()),
          DetailArea(window.mSettingsPage->editor()->textArea()),
          DetailText(window.mSettingsPage->editor()->exactText()),
          Canvas1(window.mAboutPage->logo()), TextSoftware(window.mAboutPage->name()),
          LabelVersion(window.mAboutPage->versionLine()), TextWeb(window.mAboutPage->link()),
          LabelCopyright(window.mAboutPage->copyright()),
          LabelAllRight(window.mAboutPage->rights()), LabelInfo(window.mInfoPage->headline()),
          CanvasKeys(window.mInfoPage->keysPicture()), LabelInfo1(window.mInfoPage->keysLine()),
          TimerKeyboard(window.mWatcherClock), TimerHide(window.mCountdownClock),
          TimerAlpha(window.mFadeClock), TimerWinHeight(window.mHeightClock),
          TimerInfo(window.mNoticeClock),
          TimerUpdateButtons(window.mSettingsPage->editor()->orderStoreClock()),
          TimerDeactivated(window.mDeactivationClock), MovableBackground(window.MovableBackground),
          backgroundColor(window.backgroundColor), accentColor(window.accentColor),
          ShowHelpDialog(window.ShowHelpDialog), OpenUrl(window.OpenUrl) {
        for (int i = 0; i < TivSettingsPage::CaseCount; ++i) {
            RadioCase[std::size_t(i)] = window.mSettingsPage->caseButton(i);
            LabelCase[std::size_t(i)] = window.mSettingsPage->caseButtonLabel(i);
        }
        for (int i = 0; i < TivButtonPage::Count; ++i)
            ButtonClip[std::size_t(i)] = window.mButtonPage->button(i);
    }

    Main &main;

    // ---- Controls: header, then pages in panel order ----
    TivIconButton *TivQuit;
    TivLabel *LabelTitle;
    TivIconButton *TivGrid;
    TivIconButton *TivAbout;
    TivIconButton *TivSettings;
    TivPagePanel *MainPanel;
    TivTextCanvas *TivText;
    TivIconButton *TivDelete;
    TivShape *RoundRecSettings;
    TivLabel *KeysLabel;
    QComboBox *PopupKeys;
    TivLabel *AutomaticLabel;
    TivSwitch *TivSwitchCopy;
    TivLabel *CaseLabel;
    std::array<QRadioButton *, 4> RadioCase{};
    std::array<TivLabel *, 4> LabelCase{};
    TivLabel *DisplayTimeLabel;
    TivLabel *LabelTimeSet;
    TivSlider *TivsliderTime;
    TivLabel *TextsLabel;
    TivLabel *TextLabel;
    TivIconButton *TivHelp;
    TivListBox *ListButton;
    QPlainTextEdit *DetailArea;
    TivExactText *DetailText;
    TivShape *Canvas1;
    TivLabel *TextSoftware;
    TivLabel *LabelVersion;
    TivLabel *TextWeb;
    TivLabel *LabelCopyright;
    TivLabel *LabelAllRight;
    TivLabel *LabelInfo;
    TivShape *CanvasKeys;
    TivLabel *LabelInfo1;
    std::array<QPushButton *, TivButtonPage::Count> ButtonClip{};
    static constexpr qsizetype DetailAtOnceSize = TivTextsEditor::AtOnceSize;

    // ---- Timers; the panel's clocks feed the panel state (firing one ticks it) ----
    TivTimer *TimerKeyboard;
    TivTimer *TimerHide;
    TivTimer *TimerAlpha;
    TivTimer *TimerWinHeight;
    TivTimer *TimerInfo;
    TivTimer *TimerUpdateButtons;
    TivTimer *TimerDeactivated;

    // ---- Presentation state ----
    bool &MovableBackground;
    QColor &backgroundColor;
    QColor &accentColor;
    // Replaced by the tests: no modal dialog, no browser.
    std::function<void()> &ShowHelpDialog;
    std::function<void(const QUrl &)> &OpenUrl;

    const TivPanelState &panel() const { return main.panel(); }
    void input(TivPanelState::Input::Kind kind) { main.panelInput({kind}); }
    double opacity() const { return main.panel().opacity(); }
    bool isActive() const { return main.isActive(); }
    int Height() const { return main.Height(); }
    void setHeight(int height) { main.setHeight(height); }
    QPoint WindowPlace() const { return main.WindowPlace(); }
    double NativeAlpha() const { return main.NativeAlpha(); }
    bool Compositing() const { return main.Compositing(); }
    void setAlphaOpaque(bool transparent) { main.setAlphaOpaque(transparent); }
    void MoveByBackground(bool movable) { main.MoveByBackground(movable); }
    MainMenu *Menu() const { return main.Menu(); }

    // ---- Handlers run directly ----
    void TivSettings_Action() { main.TivSettings_Action(); }
    void TivAbout_Action() { main.TivAbout_Action(); }
    void TivHelp_Action() { main.TivHelp_Action(); }
    void SubKeysPic(TivKeyCombination keys) {
        main.mInfoPage->showKeys(keys, PopupKeys->currentText());
    }
    void ButtonClip_Action(int index) { main.ButtonClip_Action(index); }
    bool ListButton_DragReorderRows() {
        emit ListButton->DragReorderRows();
        return false;
    }
    void StoreDetailEdit() { main.mSettingsPage->editor()->storePendingEdit(); }

    // ---- Key watcher and clipboard ----
    bool showCycle() const { return main.showCycle(); }
    TivKeyWatcher *Watcher() const { return main.Watcher(); }
    TivWatcherScheduler *Scheduler() const { return main.Scheduler(); }
    std::optional<QString> ConvertClipboard() { return main.ConvertClipboard(); }
    void WritePlainClipboard(const QString &text) { main.WritePlainClipboard(text); }
    void Activate() { main.Activate(); }
};
