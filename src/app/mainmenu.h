// SPDX-License-Identifier: GPL-3.0-or-later
// Application shell (src/app): start-up and the application object, the activity guard, the
// bundle version, command line, menu and tray. Uses platform, config, controls, strings, texts.
#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QWidget;

// The program's menu. A frameless window on a Linux desktop has no menu bar, so the items live
// on the window as actions with their shortcuts (Ctrl+, and Ctrl+Q among them), and a context
// menu on the window's background offers them.
class MainMenu : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> about;
        std::function<void()> preferences;
        std::function<void()> quit;
    };
    MainMenu(QWidget *window, Handlers handlers);

    QMenu *EditMenu() const { return mEditMenu; }

    QAction *MenuAbout = nullptr;
    QAction *MenuPrefs = nullptr;
    QAction *EditCut = nullptr;
    QAction *EditCopy = nullptr;
    QAction *EditPaste = nullptr;
    QAction *EditClear = nullptr;
    QAction *EditSelectAll = nullptr;
    QAction *FileQuit = nullptr;

private:
    QMenu *mEditMenu = nullptr;
};
