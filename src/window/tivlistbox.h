// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTreeWidget>

// The two-column list of the predefined text editor: column 0 shows the row number (drawn, not
// stored), column 1 the button name, edited in place. One row at most is selected, and the
// selection can be taken away (Ctrl+click on the selected row, or a click below the rows).
// Rows can be dragged into a new order within the list, never onto each other, or moved from the
// keyboard with Alt+Up and Alt+Down; each row carries a tag (TagRole of column 0) that moves with
// it.
class TivListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit TivListBox(QWidget *parent = nullptr);

    static constexpr int TagRole = Qt::UserRole;
    // Rows are selectable, draggable and editable, but take no drops: a dropped row always
    // lands between rows, never as a child of one.
    static constexpr Qt::ItemFlags RowFlags =
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;

    // Appends a row showing name in column 1. An invalid tag leaves the row without one.
    QTreeWidgetItem *AddRow(const QString &name, const QVariant &tag);
    int RowCount() const { return topLevelItemCount(); }
    // The selected row, or -1 when none is.
    int SelectedRow() const;
    void SelectRow(int row);
    QString Name(int row) const;
    QVariant Tag(int row) const;
    // Changing a tag raises no itemChanged: it is not an edit of the row.
    void setTag(int row, const QVariant &tag);
    // Moves the selected row by `by` places, as a drag there does (DragReorderRows first); it
    // stays selected. False when there is no selected row or it would leave the list.
    bool MoveSelectedRow(int by);

signals:
    // Rows were dropped at a new position, or moved with the keys; the list applies the move
    // right after this signal.
    void DragReorderRows();
    void MouseEnter();
    void MouseExit();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
