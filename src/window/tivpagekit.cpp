// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivpagekit.h"

#include "tivlabel.h"

#include "controls/tivfocusmark.h"

#include <algorithm>

namespace TivPageKit {

void nameByLabel(QWidget *control, TivLabel *label) {
    control->setAccessibleName(label->text());
    if (label->parentWidget() == control->parentWidget())
        label->setBuddy(control);
}

void markFocus(QWidget *control, qreal radius, bool inside) {
    TivFocusMark::attach(control, radius, inside ? 0 : TivFocusMark::Margin);
}

TivLabel *makeLabel(QWidget *parent, const QString &text, const QColor &color, int size) {
    auto *label = new TivLabel(text, parent);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    if (size > 0) {
        QFont font = label->font();
        font.setPixelSize(size);
        label->setFont(font);
    }
    return label;
}

TivIconButton *makeIconButton(QWidget *parent, TivIcon type, bool isSwitch, const QColor &select,
                              bool useActiveColor) {
    auto *button = new TivIconButton(parent);
    button->setButtonType(type);
    button->setSwitch(isSwitch);
    button->setIconColor(rgb(0xFFFFFF));
    button->setSelectColor(select);
    button->setUseActiveColor(useActiveColor);
    return button;
}

void Anchors::place(QWidget *control, int left, int top, int width, int height, Qt::Edges anchors) {
    mAnchored.push_back({control, QRect(left, top, width, height), anchors});
}

QRect anchoredRect(QRect design, Qt::Edges anchors, QSize windowSize) {
    const int dx = windowSize.width() - DesignWidth;
    const int dy = windowSize.height() - DesignHeight;
    QRect r = design;
    if (anchors.testFlag(Qt::RightEdge)) {
        if (anchors.testFlag(Qt::LeftEdge))
            r.setWidth(r.width() + dx);
        else
            r.moveLeft(r.left() + dx);
    }
    if (anchors.testFlag(Qt::BottomEdge)) {
        if (anchors.testFlag(Qt::TopEdge))
            r.setHeight(std::max(0, r.height() + dy));
        else
            r.moveTop(r.top() + dy);
    }
    return r;
}

void Anchors::apply(QSize windowSize) const {
    for (const Anchored &a : mAnchored)
        a.control->setGeometry(anchoredRect(a.design, a.anchors, windowSize).translated(-mOrigin));
}

} // namespace TivPageKit

TivPanelPage::TivPanelPage(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}
