// SPDX-License-Identifier: GPL-3.0-or-later
// The five pages (and the building of those made when first needed), the header buttons, the
// help dialog and the menu.

#include "tivmain.h"

#include "app/mainmenu.h"
#include "controls/tivcolor.h"
#include "controls/tiviconbutton.h"
#include "controls/tivslider.h"
#include "controls/tivswitch.h"
#include "controls/tivtextcanvas.h"
#include "platform/tivplatform.h"
#include "strings/tivstrings.h"
#include "tivaboutpage.h"
#include "tivbuttonpage.h"
#include "tivinfopage.h"
#include "tivlabel.h"
#include "tivlistbox.h"
#include "tivpagepanel.h"
#include "tivsettingspage.h"
#include "tivshape.h"
#include "tivtextpage.h"
#include "tivtextseditor.h"
#include "tivwaylandtriggers.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

void Main::MainPanel_Change() {
    const TivPage page = MainPanel->Value();
    // The stacked panel has already taken the focus from the page that went to the new one;
    // the window holds it until the page is on the screen.
    if (QWidget *focus = focusWidget(); focus && MainPanel->isAncestorOf(focus)) {
        mFocusToPage = true;
        setFocus(Qt::OtherFocusReason);
    }
    // The three toggles always mirror the page, written in this order.
    TivGrid->setValue(page == TivPage::Buttons);
    TivAbout->setValue(page == TivPage::About);
    TivSettings->setValue(page == TivPage::Settings);
    switch (page) {
    case TivPage::Settings:
        LabelTitle->setText(Cons_Settings());
        mSettingsPage->editor()->load();
        break;
    case TivPage::About:
        LabelTitle->setText(Cons_About());
        break;
    case TivPage::Buttons:
        LabelTitle->setText(Cons_PredefinedTexts());
        showTextButtons();
        break;
    case TivPage::Text:
    case TivPage::Information:
        LabelTitle->setText(Cons_Title());
        break;
    }

    const int target = page == TivPage::Settings ? 400 : 200;
    if (height() != target)
        panelInput({TivPanelState::Input::AnimateHeight, target});
    RelayoutNow();
    if (mFocusToPage && !mPanel.heightAnimating())
        FocusPage();
}

QWidget *Main::BuildSettingsPage() {
    auto *page = new TivSettingsPage;
    mSettingsPage = page;
    // The value the window kept until now, shown before the page is wired: the panel and the
    // information page follow it already.
    page->showSettings(mSettings);
    if (mPaletteDark >= 0)
        page->showAppearance(mPaletteDark == 1);
    page->frame()->setFillColor(TivColor::TivFrameFillColor());
    page->layOut(size());
    TivWaylandTriggers::addSettingsLine(page->keysPopup(), mPortalShortcuts);

    TivIconButton *help = page->helpButton();
    TivSwitch *automatic = page->automaticSwitch();
    TivSlider *displayTime = page->displayTimeSlider();
    connect(help, &TivIconButton::ActiveColor, this, &Main::AnswerAccent, Qt::DirectConnection);
    connect(displayTime, &TivSlider::ActiveColor, this, &Main::AnswerAccent, Qt::DirectConnection);
    connect(
        automatic, &TivSwitch::ActiveColor, this,
        [this, automatic](QColor &c) {
            c = automatic->Value() ? mAccentColor : TivColor::TivdisabledControlColor();
        },
        Qt::DirectConnection);
    DragOffOver(help);
    DragOffOver(automatic);
    DragOffOver(displayTime);
    DragOffOver(page->editor()->list());
    for (int i = 0; i < TivSettingsPage::CaseCount; ++i)
        WatchPointer(page->caseButton(i));
    WatchPointer(page->editor()->textArea());

    // The page keeps the value; the window follows what it means for the rest.
    connect(page, &TivSettingsPage::displayTimeChanged, this, &Main::DisplayTimeShown);
    connect(page, &TivSettingsPage::keysShown, mInfoPage, &TivInfoPage::showKeys);
    connect(page, &TivSettingsPage::helpChosen, this, &Main::TivHelp_Action);
    // The settings the watcher's tick reads.
    connect(page, &TivSettingsPage::automaticToggled, this, &Main::WatcherWakeLater);
    connect(page, &TivSettingsPage::keysChosen, this, &Main::WatcherWakeLater);
    return page;
}

QWidget *Main::BuildAboutPage() {
    auto *page = new TivAboutPage;
    mAboutPage = page;
    ShowVersion();
    page->layOut(size());
    DragOffOver(page->link());
    connect(page, &TivAboutPage::productPageChosen, this, [this] {
        if (mOpenUrl)
            mOpenUrl(TivAboutPage::ProductPage);
    });
    return page;
}

QWidget *Main::BuildButtonPage() {
    auto *page = new TivButtonPage;
    mButtonPage = page;
    showTextButtons();
    page->layOut(size());
    connect(page, &TivButtonPage::textChosen, this, &Main::ButtonClip_Action);
    return page;
}

void Main::FocusPage() {
    mFocusToPage = false;
    // The user moved the focus meanwhile (Tab to the header during the animation): it stays.
    if (focusWidget() && focusWidget() != this)
        return;
    // The first control of the page in Tab order, which is the reading order; a page without
    // controls (the information page) leaves it on the window, as when the panel comes up.
    QWidget *page = MainPanel->currentWidget();
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            w->isEnabled() && w->isVisibleTo(this) && !w->focusProxy()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

namespace {
// A toggle switched on shows its page; switched off, back to the last text or the information.
TivPage pageAfterToggle(bool on, TivPage page, const QString &lastText) {
    if (on)
        return page;
    return lastText.isEmpty() ? TivPage::Information : TivPage::Text;
}
} // namespace

void Main::TivSettings_Action() {
    MainPanel->setValue(
        pageAfterToggle(TivSettings->Value(), TivPage::Settings, mTextPage->text()));
}

void Main::TivAbout_Action() {
    MainPanel->setValue(pageAfterToggle(TivAbout->Value(), TivPage::About, mTextPage->text()));
}

void Main::TivGrid_Action() {
    MainPanel->setValue(pageAfterToggle(TivGrid->Value(), TivPage::Buttons, mTextPage->text()));
}

void Main::TivQuit_Action() {
    close();
}

void Main::TivHelp_Action() {
    panelInput({TivPanelState::Input::HoldStarted});
    if (mShowHelpDialog)
        mShowHelpDialog();
    panelInput({TivPanelState::Input::HoldEnded});
    // The dialog had the focus. The panel asks for it back; where the window manager gives it
    // elsewhere, or to nobody, the panel counts as left, as after a click elsewhere, instead of
    // staying shown and active with no key reaching it.
    if (isActiveWindow())
        return;
    TivPlatform::instance().activateWindow(this);
    QTimer::singleShot(HelpReturnMs, this, [this] {
        if (!isActiveWindow() && isActive())
            panelInput({TivPanelState::Input::Deactivated});
    });
}

void Main::RunHelpDialog() {
    TivStrings::InstallQtTexts();
    QMessageBox box(this);
    box.setPalette(palette()); // a dialog is a window of its own and would not inherit it
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(Cons_Title());
    box.setText(Cons_PredefinedTexts());
    box.setInformativeText(Cons_DoubleKeysSelection());
    box.setStandardButtons(QMessageBox::NoButton);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void Main::BuildMenu() {
    mMenu = new MainMenu(
        this,
        {[this] { MainPanel->setValue(TivPage::About); },
         [this] { MainPanel->setValue(TivPage::Settings); }, [this] { startKeyboardMove(); },
         [this] { close(); },
         // Copy with no text control in focus: the text page's text.
         [this] { return MainPanel->Value() == TivPage::Text ? mTextPage->text() : QString(); },
         [this](const QString &text) { WritePlainClipboard(text); }});
}

void Main::contextMenuEvent(QContextMenuEvent *event) {
    mMenu->EditMenu()->popup(event->globalPos());
    event->accept();
}
