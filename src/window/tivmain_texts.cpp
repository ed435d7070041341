// SPDX-License-Identifier: GPL-3.0-or-later
// The predefined texts: the button page, the clear button of the text page, and the editor on
// the settings page.

#include "tivmain.h"

#include "config/tivconfig.h"
#include "controls/tiviconbutton.h"
#include "controls/tivtextcanvas.h"
#include "controls/tivtimer.h"
#include "strings/tivstrings.h"
#include "texts/tivrecords.h"
#include "tivexacttext.h"
#include "tivlistbox.h"
#include "tivpagepanel.h"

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
    for (int i = 0; i < 15; ++i)
        connect(ButtonClip[i], &QPushButton::clicked, this, [this, i] { ButtonClip_Action(i); });
    connect(ListButton, &QTreeWidget::itemSelectionChanged, this, &Main::ListButton_Change);
    connect(ListButton, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        ListButton_CellAction(ListButton->indexOfTopLevelItem(item), column);
    });
    connect(DetailArea, &QPlainTextEdit::textChanged, this, &Main::DetailArea_TextChange);
    connect(ListButton, &TivListBox::DragReorderRows, this, &Main::ListButton_DragReorderRows);
}

// Captions and enabled states of the fifteen buttons from the records; a button is enabled when
// its text is not blank, and a disabled one still shows its name.
void Main::SubReadButtons() {
    StoreDetailEdit();
    for (int n = 1; n <= TivRecords::SlotCount; ++n) {
        QPushButton *button = ButtonClip[n - 1];
        if (!TivConfig::HasKey(TivRecords::KeyOfSlot(n))) {
            button->setText(QString());
            button->setEnabled(false);
            continue;
        }
        const TivRecords::Record record = TivRecords::ReadSlot(n);
        // The caption shows the name as it is: a "&" is not a shortcut marker here.
        button->setText(QString(record.name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setEnabled(TivRecords::IsUsable(record.text));
    }
}

// The clicked slot's text goes to the clipboard and to the text page. The window stays where it
// is: nothing here starts the hide countdown.
void Main::ButtonClip_Action(int index) {
    const QString text = TivRecords::ReadSlot(index + 1).text;
    TivText->setValue(text);
    WritePlainClipboard(text);
    MainPanel->setValue(0);
    NudgeHeight();
}

// Empties the clipboard and shows the notice for the time of TimerInfo, which then returns to
// the information page.
void Main::TivDelete_Action() {
    WritePlainClipboard(QString());
    const QString pad(10, QLatin1Char(' '));
    TivText->setValue(pad + Cons_Deleted() + pad);
    NudgeHeight();
    TimerInfo->setMode(1);
}

// Fills the editor from the store: row r shows slot r + 1's name and carries its stored string
// as tag (no tag when the slot has no key). Filling raises no edit of its own; the selection of
// row 0 at the end shows slot 1's text.
void Main::SubReadList() {
    StoreDetailEdit();
    {
        const QSignalBlocker blocker(ListButton);
        ListButton->clear();
        for (int n = 1; n <= TivRecords::SlotCount; ++n) {
            const QString key = TivRecords::KeyOfSlot(n);
            if (!TivConfig::HasKey(key)) {
                ListButton->AddRow(QString(), QVariant());
                continue;
            }
            const QString stored = TivConfig::Value(key).toString();
            ListButton->AddRow(TivRecords::DecodeName(stored), stored);
        }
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
    const QString tag = ListButton->Tag(row).toString();
    DetailText->setText(tag.isEmpty() ? QString() : TivRecords::DecodeText(tag));
    DetailArea->setEnabled(true);
}

namespace {
// Stores the record (name, text) in the slot of the row and gives the row the stored string.
void storeRow(TivListBox *list, int row, const QString &name, const QString &text) {
    const QString key = TivRecords::KeyOfSlot(row + 1);
    TivConfig::setValue(key, TivRecords::Encode(name, text));
    list->setTag(row, TivConfig::Value(key));
}
} // namespace

void Main::ListButton_CellAction(int row, int column) {
    if (row < 0 || row >= ListButton->RowCount() || column != 1)
        return;
    // The text area shows the selected row's text. A name committed on another row (the
    // keyboard can edit the current row after its selection was taken away) keeps that row's
    // own text instead of taking the text area's.
    StoreDetailEdit();
    const QString text = row == ListButton->SelectedRow()
                             ? DetailText->text()
                             : TivRecords::DecodeText(ListButton->Tag(row).toString());
    storeRow(ListButton, row, ListButton->Name(row), text);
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
    storeRow(ListButton, row, ListButton->Name(row), DetailText->text());
}

void Main::StoreDetailEdit() {
    if (!mDetailWaiting)
        return;
    const int row = ListButton->indexOfTopLevelItem(mDetailWaiting);
    mDetailWaiting = nullptr;
    mDetailPause->stop();
    if (row >= 0)
        storeRow(ListButton, row, ListButton->Name(row), DetailText->text());
}

// The list moves the rows itself right after this; the slots are rewritten from the tags once
// the move is done.
bool Main::ListButton_DragReorderRows() {
    StoreDetailEdit();
    TimerUpdateButtons->setMode(1);
    return false;
}

// Each slot takes the stored string of the row now at its position, unchanged. A row without
// one gives its slot a present, empty value.
void Main::TimerUpdateButtons_Action() {
    StoreDetailEdit();
    for (int i = 0; i < ListButton->RowCount(); ++i) {
        const QVariant tag = ListButton->Tag(i);
        const QString key = TivRecords::KeyOfSlot(i + 1);
        TivConfig::setValue(key, tag.isValid() ? tag : QVariant(QString()));
        ListButton->setTag(i, TivConfig::Value(key));
    }
    TimerUpdateButtons->setMode(0);
}
