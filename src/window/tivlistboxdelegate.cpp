// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivlistboxdelegate.h"

QString TivListBoxDelegate::CellText(const QModelIndex &index) {
    if (index.column() == 0)
        return QString::number(index.row() + 1);
    return index.data(Qt::DisplayRole).toString();
}

void TivListBoxDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = CellText(index);
    option->features &= ~QStyleOptionViewItem::WrapText;
}

void TivListBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
}

QWidget *TivListBoxDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const {
    if (index.column() == 0)
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}
