// SPDX-License-Identifier: GPL-3.0-or-later
// Application shell (src/app): start-up and the application object, the activity guard, the
// bundle version, command line, menu and tray. Uses platform, config, controls, strings, texts.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

// The program's menu. A frameless window on a Linux desktop has no menu bar, so the items live
// on the window as actions with their shortcuts (Ctrl+, and Ctrl+Q among them), and a context
// menu on the window's background offers them. Move (Alt+F7, as window managers move framed
// windows) moves the frameless window from the keyboard.
class MainMenu : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> about;
        std::function<void()> preferences;
        // Starts moving the window with the arrow keys.
        std::function<void()> move;
        std::function<void()> quit;
        // The text the window shows where no text control has the focus (the text page's),
        // empty when it shows none: Copy puts it on the clipboard through copyText.
        std::function<QString()> shownText;
        std::function<void(const QString &)> copyText;
    };
    MainMenu(QWidget *window, Handlers handlers);

    // The context menu of the window's background, made the first time it is asked for (a
    // program at rest has never opened it); the items are the window's actions.
    QMenu *EditMenu();

    // Enables the edit items that have something to act on: the focused text control (its
    // selection, whether it can be edited, whether it holds text), or else the shown text for
    // Copy. Done each time the menu opens; while it is closed the items stay enabled so that
    // their shortcuts reach whatever has the focus then.
    void updateEditItems();

    QAction *MenuAbout = nullptr;
    QAction *MenuPrefs = nullptr;
    QAction *MenuMove = nullptr;
    QAction *EditCut = nullptr;
    QAction *EditCopy = nullptr;
    QAction *EditPaste = nullptr;
    QAction *EditClear = nullptr;
    QAction *EditSelectAll = nullptr;
    QAction *FileQuit = nullptr;

private:
    void enableEditItems(bool on);

    QWidget *mWindow = nullptr;
    QMenu *mEditMenu = nullptr;
    Handlers mHandlers;
};
