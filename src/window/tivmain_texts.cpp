// SPDX-License-Identifier: GPL-3.0-or-later
// The predefined texts: the button page, the clear button of the text page, and the editor on
// the settings page.

#include "tivmain.h"

#include "controls/tiviconbutton.h"
#include "controls/tivtextcanvas.h"
#include "controls/tivtimer.h"
#include "strings/tivstrings.h"
#include "texts/tivtextslots.h"
#include "tivbuttonpage.h"
#include "tivexacttext.h"
#include "tivlistbox.h"
#include "tivpagepanel.h"
#include "tivtextpage.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

void Main::ConnectTextsHandlers() {
    DetailText = new TivExactText(DetailArea);
    mDetailPause = new QTimer(this);
    mDetailPause->setSingleShot(true);
    mDetailPause->setInterval(DetailPauseMs);
    connect(mDetailPause, &QTimer::timeout, this, &Main::StoreDetailEdit);
    connect(mButtonPage, &TivButtonPage::textChosen, this, &Main::ButtonClip_Action);
    connect(ListButton, &QTreeWidget::itemSelectionChanged, this, &Main::ListButton_Change);
    connect(ListButton, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        ListButton_CellAction(ListButton->indexOfTopLevelItem(item), column);
    });
    connect(DetailArea, &QPlainTextEdit::textChanged, this, &Main::DetailArea_TextChange);
    connect(ListButton, &TivListBox::DragReorderRows, this, &Main::ListButton_DragReorderRows);
}

// Captions and enabled states of the fifteen buttons from the records; a button is enabled when
// its text is not blank, and a disabled one still shows its name. The buttons read the store as
// it is now, not the editor's slots, which follow the editor's rows.
void Main::SubReadButtons() {
    StoreDetailEdit();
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

// Empties the clipboard and shows the notice for the time of TimerInfo, which then returns to
// the information page.
void Main::TivDelete_Action() {
    WritePlainClipboard(QString());
    const QString pad(10, QLatin1Char(' '));
    mTextPage->showText(pad + Cons_Deleted() + pad);
    RelayoutNow();
    TimerInfo->setMode(TivTimerMode::Once);
}

// The editor's rows are a view of mSlots. Each row carries the stored string of its slot as tag
// (none when the slot has no key) and, under SlotRole, the slot its record came from. The list
// moves dragged rows itself; mSlots follows the rows' order before anything reads or stores a
// row, and the store follows 20 ms after the drop (TimerUpdateButtons_Action).
namespace {
constexpr int SlotRole = TivListBox::TagRole + 1;

QVariant tagOf(const TivTextSlots &records, int index) {
    const std::optional<QString> stored = records.Stored(index);
    return stored ? QVariant(*stored) : QVariant();
}

// Brings the slots into the order of the rows after the list moved some.
TivTextSlots &inRowOrder(TivTextSlots &records, TivListBox *list) {
    if (list->RowCount() != TivTextSlots::Count)
        return records;
    QList<int> order;
    bool moved = false;
    for (int row = 0; row < TivTextSlots::Count; ++row) {
        const QVariant from = list->topLevelItem(row)->data(0, SlotRole);
        order << (from.isValid() ? from.toInt() : -1);
        moved = moved || order.last() != row;
    }
    if (moved && records.Reorder(order)) {
        const QSignalBlocker blocker(list);
        for (int row = 0; row < TivTextSlots::Count; ++row)
            list->topLevelItem(row)->setData(0, SlotRole, row);
    }
    return records;
}

// Stores the record (name of the row, text) in the row's slot and gives the row the stored
// string.
void storeRow(TivTextSlots &records, TivListBox *list, int row, const QString &text) {
    inRowOrder(records, list).Set(row, list->Name(row), text);
    list->setTag(row, tagOf(records, row));
}
} // namespace

// Fills the editor from the store: row r shows slot r + 1's name and carries its stored string
// as tag (no tag when the slot has no key). Filling raises no edit of its own; the selection of
// row 0 at the end shows slot 1's text.
void Main::SubReadList() {
    StoreDetailEdit();
    mSlots.Load();
    {
        const QSignalBlocker blocker(ListButton);
        ListButton->clear();
        for (int i = 0; i < TivTextSlots::Count; ++i)
            ListButton->AddRow(mSlots.Name(i), tagOf(mSlots, i))->setData(0, SlotRole, i);
    }
    ListButton->scrollToTop();
    if (ListButton->RowCount() > 0)
        ListButton->SelectRow(0);
}

// Shows the selected row's text, after storing what was still waiting for the row left. Putting
// the text in is not the user's edit, so it stores nothing: a row whose slot has no key keeps it
// absent until the user types or renames.
void Main::ListButton_Change() {
    StoreDetailEdit();
    const int row = ListButton->SelectedRow();
    const QSignalBlocker blocker(DetailArea);
    if (row < 0) {
        DetailText->setText(QString());
        DetailArea->setEnabled(false);
        return;
    }
    DetailText->setText(inRowOrder(mSlots, ListButton).Text(row));
    DetailArea->setEnabled(true);
}

void Main::ListButton_CellAction(int row, int column) {
    if (row < 0 || row >= ListButton->RowCount() || column != 1)
        return;
    // The text area shows the selected row's text. A name committed on another row (the
    // keyboard can edit the current row after its selection was taken away) keeps that row's
    // own text instead of taking the text area's.
    StoreDetailEdit();
    storeRow(mSlots, ListButton, row,
             row == ListButton->SelectedRow() ? DetailText->text()
                                              : inRowOrder(mSlots, ListButton).Text(row));
}

// The text is stored exactly as the user sees it (see TivExactText). A long text is stored once
// typing pauses, so that a keystroke does not cost a copy of the whole text; StoreDetailEdit
// stores it earlier whenever something reads the records or saves them.
void Main::DetailArea_TextChange() {
    const int row = ListButton->SelectedRow();
    if (row < 0)
        return;
    if (DetailText->shownSize() > DetailAtOnceSize) {
        mDetailWaiting = ListButton->topLevelItem(row);
        mDetailPause->start();
        return;
    }
    mDetailWaiting = nullptr;
    mDetailPause->stop();
    storeRow(mSlots, ListButton, row, DetailText->text());
}

void Main::StoreDetailEdit() {
    if (!mDetailWaiting)
        return;
    const int row = ListButton->indexOfTopLevelItem(mDetailWaiting);
    mDetailWaiting = nullptr;
    mDetailPause->stop();
    if (row >= 0)
        storeRow(mSlots, ListButton, row, DetailText->text());
}

// The list moves the rows itself right after this; the slots are rewritten once the move is
// done.
bool Main::ListButton_DragReorderRows() {
    StoreDetailEdit();
    TimerUpdateButtons->setMode(TivTimerMode::Once);
    return false;
}

// Each slot takes the stored string of the row now at its position, unchanged. A row without
// one gives its slot a present, empty value.
void Main::TimerUpdateButtons_Action() {
    StoreDetailEdit();
    // Before the editor was first filled the list has no rows and there is nothing to copy.
    if (ListButton->RowCount() == TivTextSlots::Count) {
        TivTextSlots &records = inRowOrder(mSlots, ListButton);
        records.StoreAll();
        for (int i = 0; i < TivTextSlots::Count; ++i)
            ListButton->setTag(i, tagOf(records, i));
    }
    TimerUpdateButtons->setMode(TivTimerMode::Off);
}
