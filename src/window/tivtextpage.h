// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/tivpagekit.h"

class TivIconButton;
class TivTextCanvas;

// The text page: the text last converted or chosen, and the button that empties the clipboard.
class TivTextPage : public TivPanelPage {
    Q_OBJECT
public:
    explicit TivTextPage(QWidget *parent = nullptr);

    void showText(const QString &text);
    QString text() const;

    TivTextCanvas *canvas() const { return mCanvas; }
    TivIconButton *clearButton() const { return mClear; }

signals:
    // The user asked for the clipboard to be emptied.
    void clearChosen();

private:
    TivTextCanvas *mCanvas = nullptr;
    TivIconButton *mClear = nullptr;
};
