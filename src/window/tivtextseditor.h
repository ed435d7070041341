// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/tivtextslots.h"

#include <QWidget>

class QPlainTextEdit;
class QTimer;
class QTreeWidgetItem;
class TivExactText;
class TivListBox;
class TivTimer;

// The predefined-text editor on the settings page: the list of the fifteen texts by name (rows
// renamed in place and dragged into a new order) and the text area showing the selected row's
// text. Every edit goes to the store at once, except a long text, which waits for a pause in
// typing, and a new order, which is stored just after the drop.
class TivTextsEditor : public QWidget {
    Q_OBJECT
public:
    // A text longer than this many characters is stored after a pause in typing, not at once.
    static constexpr qsizetype AtOnceSize = 64 * 1024;
    static constexpr int PauseMs = 300;
    // How long after a drop the rows' new order is stored.
    static constexpr int OrderStoreMs = 20;

    explicit TivTextsEditor(QWidget *parent = nullptr);

    // Fills the rows from the store and selects the first one, which shows its text. Filling is
    // no edit: it stores nothing.
    void load();
    // Stores a text edit still waiting for a pause in typing; every reader of the store and
    // every save calls it first.
    void storePendingEdit();

    TivListBox *list() const { return mList; }
    QPlainTextEdit *textArea() const { return mArea; }
    // The exact text of the text area: what is stored for the selected row.
    TivExactText *exactText() const { return mExact; }
    // Runs once, shortly after rows were dropped at a new place, and stores their order.
    TivTimer *orderStoreClock() const { return mOrderStore; }

signals:
    // The user changed the stored texts: a text, a name or the order of the rows.
    void textsEdited();

private:
    void selectionChanged();
    void nameEdited(int row, int column);
    void textEdited();
    void rowsDragged();
    void storeOrder();

    TivListBox *mList = nullptr;
    QPlainTextEdit *mArea = nullptr;
    TivExactText *mExact = nullptr;
    TivTimer *mOrderStore = nullptr;
    // The fifteen slots the rows show, in the rows' order.
    TivTextSlots mSlots;
    // The row whose text edit waits for a pause in typing (none when nothing waits).
    QTreeWidgetItem *mWaiting = nullptr;
    QTimer *mPause = nullptr;
};
