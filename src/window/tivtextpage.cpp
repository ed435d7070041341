// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivtextpage.h"

#include "controls/tiviconbutton.h"
#include "controls/tivtextcanvas.h"
#include "strings/tivstrings.h"

using namespace TivPageKit;

TivTextPage::TivTextPage(QWidget *parent) : TivPanelPage(parent) {
    mCanvas = new TivTextCanvas(this);
    // Tab stops at the text, so a screen reader reads it, before the button below it.
    mCanvas->setFocusPolicy(Qt::TabFocus);
    mAnchors.place(mCanvas, 20, 30, 560, 350, LTRB);
    mClear = makeIconButton(this, TivIcon::Delete, false, rgb(0xFF0000), false);
    mClear->setToolTip(Cons_ClearClipboard());
    mAnchors.place(mClear, 576, 376, 16, 16, RB);
    connect(mClear, &TivIconButton::Action, this, &TivTextPage::clearChosen);
}

void TivTextPage::showText(const QString &text) {
    mCanvas->setValue(text);
}

QString TivTextPage::text() const {
    return mCanvas->Value();
}
