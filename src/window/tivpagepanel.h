// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/tivpage.h"

#include <QStackedWidget>

// The window's page panel: its pages, one shown at a time, added in the order of TivPage's
// values. Change is raised whenever the page actually changes.
class TivPagePanel : public QStackedWidget {
    Q_OBJECT
public:
    explicit TivPagePanel(QWidget *parent = nullptr);
    void addPage(QWidget *page) { addWidget(page); }

    TivPage Value() const { return static_cast<TivPage>(currentIndex()); }
    // A value outside the panel's pages changes nothing.
    void setValue(TivPage page);
    QWidget *Page(TivPage page) const { return widget(static_cast<int>(page)); }

signals:
    void Change();
};
