// SPDX-License-Identifier: GPL-3.0-or-later
// The five pages, the header buttons, the help dialog and the menu.

#include "tivmain.h"

#include "app/mainmenu.h"
#include "controls/tiviconbutton.h"
#include "controls/tivtextcanvas.h"
#include "strings/tivstrings.h"
#include "tivlabel.h"
#include "tivpagepanel.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>

void Main::MainPanel_Change() {
    const int page = MainPanel->Value();
    // The three toggles always mirror the page, written in this order.
    TivGrid->setValue(page == 4);
    TivAbout->setValue(page == 2);
    TivSettings->setValue(page == 1);
    switch (page) {
    case 1:
        LabelTitle->setText(Cons_Settings());
        SubReadList();
        break;
    case 2:
        LabelTitle->setText(Cons_About());
        break;
    case 4:
        LabelTitle->setText(Cons_PredefinedTexts());
        SubReadButtons();
        break;
    default:
        LabelTitle->setText(Cons_Title());
        break;
    }

    const int target = page == 1 ? 400 : 200;
    if (Height() != target)
        SubWinSize(target);
    NudgeHeight();
}

namespace {
// A toggle switched on shows its page; switched off, back to the last text or the information.
int pageAfterToggle(bool on, int page, const QString &lastText) {
    if (on)
        return page;
    return lastText.isEmpty() ? 3 : 0;
}
} // namespace

void Main::TivSettings_Action() {
    MainPanel->setValue(pageAfterToggle(TivSettings->Value(), 1, TivText->Value()));
}

void Main::TivAbout_Action() {
    MainPanel->setValue(pageAfterToggle(TivAbout->Value(), 2, TivText->Value()));
}

void Main::TivGrid_Action() {
    MainPanel->setValue(pageAfterToggle(TivGrid->Value(), 4, TivText->Value()));
}

void Main::TivQuit_Action() {
    close();
}

void Main::TivHelp_Action() {
    NoHide = true;
    if (ShowHelpDialog)
        ShowHelpDialog();
    NoHide = false;
}

void Main::RunHelpDialog() {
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
    mMenu = new MainMenu(this, {[this] { MainPanel->setValue(2); },
                                [this] { MainPanel->setValue(1); }, [this] { close(); }});
}

void Main::contextMenuEvent(QContextMenuEvent *event) {
    mMenu->EditMenu()->popup(event->globalPos());
    event->accept();
}
