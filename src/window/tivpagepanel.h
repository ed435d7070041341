// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/tivpage.h"

#include <QStackedWidget>

#include <functional>
#include <vector>

// The window's page panel: its pages, one shown at a time, added in the order of TivPage's
// values. Change is raised whenever the page actually changes.
//
// A page the program at rest does not need (its widgets, the code and data they touch) can be
// added as a builder instead: an empty placeholder holds its place until the page is first
// shown or asked for, and then the builder makes it, in the same event, before the switch.
class TivPagePanel : public QStackedWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *()>;

    explicit TivPagePanel(QWidget *parent = nullptr);
    void addPage(QWidget *page);
    void addPage(Builder build);

    TivPage Value() const { return static_cast<TivPage>(currentIndex()); }
    // Builds the page if it was not yet, then shows it. A value outside the panel's pages
    // changes nothing.
    void setValue(TivPage page);
    // The page, built now if it was not yet; null for a value outside the panel's pages.
    QWidget *Page(TivPage page);
    // Whether the page exists (false only for a page added as a builder, until it is needed).
    bool built(TivPage page) const;

signals:
    void Change();

private:
    // By index: the builder of a page not built yet, empty for the others.
    std::vector<Builder> mBuilders;
};
