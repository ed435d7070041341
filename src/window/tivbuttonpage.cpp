// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivbuttonpage.h"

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
    }
}

void TivButtonPage::showTexts(const TivTextSlots &texts) {
    for (int i = 0; i < Count; ++i) {
        QPushButton *button = mButtons[std::size_t(i)];
        button->setText(texts.Name(i).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setEnabled(texts.IsUsable(i));
    }
}
