// SPDX-License-Identifier: GPL-3.0-or-later
// The predefined texts: the button page and the clear button of the text page. The editor on
// the settings page is a widget of its own (tivtextseditor.h).

#include "tivmain.h"

#include "controls/tiviconbutton.h"
#include "controls/tivtextcanvas.h"
#include "controls/tivtimer.h"
#include "strings/tivstrings.h"
#include "texts/tivtextslots.h"
#include "tivbuttonpage.h"
#include "tivpagepanel.h"
#include "tivsettingspage.h"
#include "tivtextpage.h"
#include "tivtextseditor.h"

// Captions and enabled states of the fifteen buttons from the records; a button is enabled when
// its text is not blank, and a disabled one still shows its name. The buttons read the store as
// it is now, not the editor's slots, which follow the editor's rows. Nothing to do before the
// page is built: it reads the store then.
void Main::showTextButtons() {
    if (!mButtonPage)
        return;
    if (mSettingsPage)
        mSettingsPage->editor()->storePendingEdit();
    mButtonPage->showTexts(TivTextSlots::FromStore());
}

// The clicked slot's text goes to the clipboard and to the text page. The window stays where it
// is: nothing here starts the hide countdown.
void Main::ButtonClip_Action(int index) {
    const QString text = TivTextSlots::FromStore().Text(index);
    mTextPage->showText(text);
    WritePlainClipboard(text);
    MainPanel->setValue(TivPage::Text);
    RelayoutNow();
}

// Empties the clipboard and shows the notice for the time of the notice clock, which then returns
// to the information page.
void Main::TivDelete_Action() {
    WritePlainClipboard(QString());
    const QString pad(10, QLatin1Char(' '));
    mTextPage->showText(pad + Cons_Deleted() + pad);
    RelayoutNow();
    mNoticeClock->setMode(TivTimerMode::Once);
}
