// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

// Draws the cells of the predefined text list. Column 0 keeps no text of its own: it shows the
// row's position + 1, so the numbers run 1, 2, 3 … from top to bottom whatever order the rows
// have been dragged into. Other columns show their own text. Everything is drawn on one line,
// and no focus frame is drawn around the current cell.
class TivListBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text drawn in the cell at index.
    static QString CellText(const QModelIndex &index);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The number column is never edited.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
