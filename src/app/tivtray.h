// SPDX-License-Identifier: GPL-3.0-or-later
// Application shell (src/app): start-up and the application object, the activity guard, the
// bundle version, command line, menu and tray. Uses platform, config, controls, strings, texts.
#pragma once

#include <QIcon>
#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The icon in the desktop's tray (a StatusNotifierItem where the desktop offers one, the older
// tray protocol otherwise) with the program's main actions. Where the desktop has no tray the
// icon simply never appears and the program works as it does without it.
class TivTray : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> convert;  // Convert now
        std::function<void()> texts;    // the predefined-text buttons
        std::function<void()> settings; // the settings page
        std::function<void()> about;    // the about page
        std::function<void()> quit;     // save and quit
        std::function<void()> toggle;   // a left click: the panel in front, or out if shown
        // Automatic conversion, the same setting as the settings page's switch: read each time
        // the menu opens, set by the check item.
        std::function<bool()> automatic;
        std::function<void(bool)> setAutomatic;
        // Restore the original: put back the clipboard as it was before the last conversion;
        // the item is offered while `restorable` answers true.
        std::function<void()> restore;
        std::function<bool()> restorable;
    };
    explicit TivTray(Handlers handlers, QObject *parent = nullptr);
    ~TivTray() override;

    // The program's icon, at the sizes it ships.
    static QIcon ApplicationIcon();

    QSystemTrayIcon *Icon() const { return mIcon; }
    QMenu *Menu() const { return mMenu.get(); }

    // The check items show the current state each time the menu opens.
    void Refresh();

    QAction *ConvertNow = nullptr;
    QAction *PredefinedTexts = nullptr;
    QAction *RestoreOriginal = nullptr;
    QAction *AutomaticConversion = nullptr; // check item
    QAction *StartAtLogin = nullptr;        // check item: the user's autostart entry
    QAction *Settings = nullptr;
    QAction *About = nullptr;
    QAction *Quit = nullptr;

private:
    Handlers mHandlers;
    std::unique_ptr<QMenu> mMenu;
    QSystemTrayIcon *mIcon = nullptr;
};
