// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivpagepanel.h"

TivPagePanel::TivPagePanel(QWidget *parent) : QStackedWidget(parent) {}

void TivPagePanel::setValue(TivPage page) {
    const int index = static_cast<int>(page);
    if (index < 0 || index >= count() || index == currentIndex())
        return;
    setCurrentIndex(index);
    emit Change();
}
