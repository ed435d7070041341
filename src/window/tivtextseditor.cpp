// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivtextseditor.h"

#include "controls/tivtimer.h"
#include "strings/tivstrings.h"
#include "tivexacttext.h"
#include "tivlistbox.h"
#include "tivspellcheck.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>

// The rows are a view of mSlots. Each row carries the stored string of its slot as tag (none
// when the slot has no key) and, under SlotRole, the slot its record came from. The list moves
// dragged rows itself; mSlots follows the rows' order before anything reads or stores a row,
// and the store follows shortly after the drop (storeOrder).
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

TivTextsEditor::TivTextsEditor(QWidget *parent) : QWidget(parent) {
    // The text area's and the names' editors' menus are Qt's.
    TivStrings::InstallQtTexts();
    setAttribute(Qt::WA_TranslucentBackground);
    // The list on the left, the text area on the right, with a gap of 10 between them.
    mList = new TivListBox(this);
    mList->setHeaderLabels({QStringLiteral("N°"), Cons_ButtonName()});
    mList->setGeometry(0, 0, 280, 155);

    mArea = new QPlainTextEdit(QStringLiteral("Hello"), this);
    mArea->setTabChangesFocus(true);
    mArea->setLineWrapMode(QPlainTextEdit::NoWrap);
    mArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Its colours come from the window's palette: black on white in a light appearance, light on
    // dark in a dark one.
    mArea->setGeometry(290, 0, 250, 155);
    mExact = new TivExactText(mArea);
    // Misspelled words are marked with the dictionary of the interface's language.
    new TivSpellCheck(mArea, TivStrings::InterfaceLocale());

    mOrderStore = new TivTimer(TivTimerMode::Off, OrderStoreMs, this);
    mOrderStore->setObjectName(QStringLiteral("orderStoreClock"));
    mPause = new QTimer(this);
    mPause->setSingleShot(true);
    mPause->setInterval(PauseMs);

    connect(mPause, &QTimer::timeout, this, &TivTextsEditor::storePendingEdit);
    connect(mOrderStore, &TivTimer::Action, this, &TivTextsEditor::storeOrder);
    connect(mList, &QTreeWidget::itemSelectionChanged, this, &TivTextsEditor::selectionChanged);
    connect(mList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        nameEdited(mList->indexOfTopLevelItem(item), column);
    });
    connect(mArea, &QPlainTextEdit::textChanged, this, &TivTextsEditor::textEdited);
    connect(mList, &TivListBox::DragReorderRows, this, &TivTextsEditor::rowsDragged);
}

// Row r shows slot r + 1's name and carries its stored string as tag (no tag when the slot has
// no key). The selection of row 0 at the end shows slot 1's text.
void TivTextsEditor::load() {
    storePendingEdit();
    mSlots.Load();
    {
        const QSignalBlocker blocker(mList);
        mList->clear();
        for (int i = 0; i < TivTextSlots::Count; ++i)
            mList->AddRow(mSlots.Name(i), tagOf(mSlots, i))->setData(0, SlotRole, i);
    }
    mList->scrollToTop();
    if (mList->RowCount() > 0)
        mList->SelectRow(0);
}

// Shows the selected row's text, after storing what was still waiting for the row left. Putting
// the text in is not the user's edit, so it stores nothing: a row whose slot has no key keeps it
// absent until the user types or renames.
void TivTextsEditor::selectionChanged() {
    storePendingEdit();
    const int row = mList->SelectedRow();
    const QSignalBlocker blocker(mArea);
    if (row < 0) {
        mExact->setText(QString());
        mArea->setEnabled(false);
        return;
    }
    mExact->setText(inRowOrder(mSlots, mList).Text(row));
    mArea->setEnabled(true);
}

void TivTextsEditor::nameEdited(int row, int column) {
    if (row < 0 || row >= mList->RowCount() || column != 1)
        return;
    // The text area shows the selected row's text. A name committed on another row (the
    // keyboard can edit the current row after its selection was taken away) keeps that row's
    // own text instead of taking the text area's.
    storePendingEdit();
    storeRow(mSlots, mList, row,
             row == mList->SelectedRow() ? mExact->text() : inRowOrder(mSlots, mList).Text(row));
    emit textsEdited();
}

// The text is stored exactly as the user sees it (see TivExactText). A long text is stored once
// typing pauses, so that a keystroke does not cost a copy of the whole text; storePendingEdit
// stores it earlier whenever something reads the records or saves them.
void TivTextsEditor::textEdited() {
    const int row = mList->SelectedRow();
    if (row < 0)
        return;
    if (mExact->shownSize() > AtOnceSize) {
        mWaiting = mList->topLevelItem(row);
        mPause->start();
        return;
    }
    mWaiting = nullptr;
    mPause->stop();
    storeRow(mSlots, mList, row, mExact->text());
    emit textsEdited();
}

void TivTextsEditor::storePendingEdit() {
    if (!mWaiting)
        return;
    const int row = mList->indexOfTopLevelItem(mWaiting);
    mWaiting = nullptr;
    mPause->stop();
    if (row < 0)
        return;
    storeRow(mSlots, mList, row, mExact->text());
    emit textsEdited();
}

// The list moves the rows itself right after this; the slots are rewritten once the move is
// done.
void TivTextsEditor::rowsDragged() {
    storePendingEdit();
    mOrderStore->setMode(TivTimerMode::Once);
}

// Each slot takes the stored string of the row now at its position, unchanged. A row without
// one gives its slot a present, empty value.
void TivTextsEditor::storeOrder() {
    storePendingEdit();
    // Before the editor was first filled the list has no rows and there is nothing to copy.
    if (mList->RowCount() == TivTextSlots::Count) {
        TivTextSlots &records = inRowOrder(mSlots, mList);
        records.StoreAll();
        for (int i = 0; i < TivTextSlots::Count; ++i)
            mList->setTag(i, tagOf(records, i));
        emit textsEdited();
    }
    mOrderStore->setMode(TivTimerMode::Off);
}
