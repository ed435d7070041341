// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivpagepanel.h"

#include <utility>

TivPagePanel::TivPagePanel(QWidget *parent) : QStackedWidget(parent) {}

void TivPagePanel::addPage(QWidget *page) {
    mBuilders.emplace_back();
    addWidget(page);
}

void TivPagePanel::addPage(Builder build) {
    mBuilders.push_back(std::move(build));
    addWidget(new QWidget);
}

bool TivPagePanel::built(TivPage page) const {
    const auto index = static_cast<std::size_t>(page);
    return index < mBuilders.size() && !mBuilders[index];
}

QWidget *TivPagePanel::Page(TivPage page) {
    const int index = static_cast<int>(page);
    if (index < 0 || index >= count())
        return nullptr;
    // Taken out first: a builder that asks for its own page gets the placeholder, not a loop.
    Builder build = std::exchange(mBuilders[std::size_t(index)], Builder());
    if (!build)
        return widget(index);
    QWidget *placeholder = widget(index);
    QWidget *built = build();
    const bool shown = currentIndex() == index;
    // Inserted before the placeholder, which then goes; the page shown stays the one shown.
    insertWidget(index, built);
    if (shown)
        setCurrentIndex(index);
    removeWidget(placeholder);
    delete placeholder;
    return built;
}

void TivPagePanel::setValue(TivPage page) {
    const int index = static_cast<int>(page);
    if (index < 0 || index >= count() || index == currentIndex())
        return;
    Page(page);
    setCurrentIndex(index);
    emit Change();
}
