// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStackedWidget>

// The window's page panel: five pages, one shown at a time. Change is raised whenever the page
// actually changes.
class TivPagePanel : public QStackedWidget {
    Q_OBJECT
public:
    explicit TivPagePanel(int pages, QWidget *parent = nullptr);

    int Value() const { return currentIndex(); }
    void setValue(int page);
    QWidget *Page(int page) const { return widget(page); }

signals:
    void Change();
};
