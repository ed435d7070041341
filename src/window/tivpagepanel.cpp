// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivpagepanel.h"

TivPagePanel::TivPagePanel(int pages, QWidget *parent) : QStackedWidget(parent) {
    for (int i = 0; i < pages; ++i) {
        auto *page = new QWidget(this);
        page->setAttribute(Qt::WA_TranslucentBackground);
        addWidget(page);
    }
    setCurrentIndex(0);
}

void TivPagePanel::setValue(TivPage page) {
    const int index = static_cast<int>(page);
    if (index < 0 || index >= count() || index == currentIndex())
        return;
    setCurrentIndex(index);
    emit Change();
}
