// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivlistbox.h"

#include "tivlistboxdelegate.h"

#include "strings/tivstrings.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace {

// A row of the list. The number column's text is drawn from the row's place (the delegate's
// CellText()), not held; screen readers read that same number, which follows the row when it
// moves. An empty name is read as such rather than as nothing.
class TivListRow : public QTreeWidgetItem {
public:
    TivListRow() : QTreeWidgetItem(UserType) {}

    QVariant data(int column, int role) const override {
        if (role == Qt::AccessibleTextRole && column == 1 && text(1).isEmpty())
            return Cons_NoName();
        if (role == Qt::AccessibleTextRole && column == 0 && treeWidget())
            return QString::number(
                treeWidget()->indexOfTopLevelItem(const_cast<TivListRow *>(this)) + 1);
        return QTreeWidgetItem::data(column, role);
    }
};

} // namespace

TivListBox::TivListBox(QWidget *parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setItemDelegate(new TivListBoxDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(false);
    // Only the space between rows (the list itself) takes drops.
    invisibleRootItem()->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_MacShowFocusRect, false);

    // Fixed columns: 40 for the number, the rest for the name; headers neither sort nor move.
    QHeaderView *head = header();
    head->setSectionsMovable(false);
    head->setSectionsClickable(false);
    head->setSortIndicatorShown(false);
    head->setStretchLastSection(true);
    head->setSectionResizeMode(0, QHeaderView::Fixed);
    head->setSectionResizeMode(1, QHeaderView::Stretch);
    setColumnWidth(0, 40);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
}

QTreeWidgetItem *TivListBox::AddRow(const QString &name, const QVariant &tag) {
    auto *item = new TivListRow();
    item->setFlags(RowFlags);
    item->setText(1, name);
    if (tag.isValid())
        item->setData(0, TagRole, tag);
    addTopLevelItem(item);
    return item;
}

int TivListBox::SelectedRow() const {
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void TivListBox::SelectRow(int row) {
    if (QTreeWidgetItem *item = topLevelItem(row))
        setCurrentItem(item);
    else
        clearSelection();
}

QString TivListBox::Name(int row) const {
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->text(1) : QString();
}

QVariant TivListBox::Tag(int row) const {
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->data(0, TagRole) : QVariant();
}

void TivListBox::setTag(int row, const QVariant &tag) {
    if (QTreeWidgetItem *item = topLevelItem(row)) {
        const QSignalBlocker blocker(this);
        item->setData(0, TagRole, tag);
    }
}

bool TivListBox::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
    // The number column has nothing to edit: an edit asked for there edits the row's name.
    if (index.isValid() && index.column() == 0 && trigger != NoEditTriggers)
        return QTreeWidget::edit(index.siblingAtColumn(1), trigger, event);
    return QTreeWidget::edit(index, trigger, event);
}

void TivListBox::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A click on the empty space below the rows takes the selection away.
        if (!index.isValid())
            clearSelection();
        // So does Ctrl+click on the selected row; the click does nothing else (no drag, no edit).
        if (index.isValid() && (event->modifiers() & Qt::ControlModifier) &&
            selectionModel()->isRowSelected(index.row(), index.parent())) {
            clearSelection();
            event->accept();
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void TivListBox::dropEvent(QDropEvent *event) {
    // The dragged row is the selected one; moving it takes its selection away, so give it back
    // once it sits at its new place.
    const QList<QTreeWidgetItem *> selected = selectedItems();
    QTreeWidgetItem *dragged = selected.isEmpty() ? nullptr : selected.first();
    emit DragReorderRows();
    QTreeWidget::dropEvent(event);
    if (dragged && indexOfTopLevelItem(dragged) >= 0 && !dragged->isSelected())
        setCurrentItem(dragged);
}

bool TivListBox::MoveSelectedRow(int by) {
    const int row = SelectedRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= RowCount())
        return false;
    emit DragReorderRows();
    QTreeWidgetItem *item = takeTopLevelItem(row);
    insertTopLevelItem(to, item);
    setCurrentItem(item);
    return true;
}

void TivListBox::keyPressEvent(QKeyEvent *event) {
    // The keyboard's drag: Alt+Up and Alt+Down move the selected row.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier &&
        state() != QAbstractItemView::EditingState) {
        MoveSelectedRow(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TivListBox::enterEvent(QEnterEvent *event) {
    emit MouseEnter();
    QTreeWidget::enterEvent(event);
}

void TivListBox::leaveEvent(QEvent *event) {
    emit MouseExit();
    QTreeWidget::leaveEvent(event);
}
