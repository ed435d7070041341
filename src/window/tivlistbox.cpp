#include "tivlistbox.h"

#include <QDropEvent>
#include <QHeaderView>

TivListBox::TivListBox(QWidget *parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDropIndicatorShown(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    setColumnWidth(0, 40);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
}

void TivListBox::dropEvent(QDropEvent *event) {
    emit DragReorderRows();
    QTreeWidget::dropEvent(event);
}

void TivListBox::enterEvent(QEnterEvent *event) {
    emit MouseEnter();
    QTreeWidget::enterEvent(event);
}

void TivListBox::leaveEvent(QEvent *event) {
    emit MouseExit();
    QTreeWidget::leaveEvent(event);
}
