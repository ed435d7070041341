// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/tivpagekit.h"

#include <array>

class QPushButton;
class TivTextSlots;

// The button page: fifteen buttons in three columns of five, one per predefined text.
class TivButtonPage : public TivPanelPage {
    Q_OBJECT
public:
    static constexpr int Count = 15;

    explicit TivButtonPage(QWidget *parent = nullptr);

    // Each button shows its text's name as it is (a "&" is no shortcut marker here) and is
    // enabled when its text is not blank; a disabled one still shows its name.
    void showTexts(const TivTextSlots &texts);

    QPushButton *button(int index) const { return mButtons.at(std::size_t(index)); }

signals:
    // The button of this text was clicked.
    void textChosen(int index);

private:
    std::array<QPushButton *, Count> mButtons{};
};
