// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivbuttonpage.h"

#include "strings/tivstrings.h"
#include "texts/tivtextslots.h"

#include <QPushButton>

using namespace TivPageKit;

TivButtonPage::TivButtonPage(QWidget *parent) : TivPanelPage(parent) {
    for (int i = 0; i < Count; ++i) {
        auto *button = new QPushButton(QStringLiteral("Button"), this);
        button->setAutoDefault(false);
        button->setDefault(false);
        mAnchors.place(button, 18 + 192 * (i / 5), 35 + 32 * (i % 5), 180, 20, LT);
        connect(button, &QPushButton::clicked, this, [this, i] { emit textChosen(i); });
        mButtons[std::size_t(i)] = button;
        markFocus(button, 4);
    }
    // The slots run down the columns; Tab goes the way one reads, along the rows.
    QWidget *previous = nullptr;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < Count / 5; ++column) {
            QWidget *button = mButtons[std::size_t(column * 5 + row)];
            if (previous)
                setTabOrder(previous, button);
            previous = button;
        }
}

void TivButtonPage::showTexts(const TivTextSlots &texts) {
    for (int i = 0; i < Count; ++i) {
        QPushButton *button = mButtons[std::size_t(i)];
        const QString name = texts.Name(i);
        button->setText(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // A button without a name is still met by screen readers: they say so.
        button->setAccessibleName(name.isEmpty() ? Cons_NoName() : QString());
        button->setEnabled(texts.IsUsable(i));
    }
}
