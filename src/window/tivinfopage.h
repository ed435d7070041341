// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/tivchoices.h"
#include "window/tivpagekit.h"

class TivLabel;
class TivShape;

// The information page, the first one shown: what the program does, and the chosen key
// combination by its name and its picture.
class TivInfoPage : public TivPanelPage {
    Q_OBJECT
public:
    explicit TivInfoPage(QWidget *parent = nullptr);

    // Shows a key combination under the name its keyboard gives it; a value outside the four
    // keeps the picture shown.
    void showKeys(TivKeyCombination keys, const QString &name);

    TivLabel *headline() const { return mHeadline; }
    TivShape *keysPicture() const { return mKeysPicture; }
    TivLabel *keysLine() const { return mKeysLine; }

private:
    TivLabel *mHeadline = nullptr;
    TivShape *mKeysPicture = nullptr;
    TivLabel *mKeysLine = nullptr;
};
