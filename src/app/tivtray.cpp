// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivtray.h"

#include "strings/tivstrings.h"
#include "strings/tivtraytexts.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

TivTray::TivTray(Handlers handlers, QObject *parent) : QObject(parent) {
    // A menu has no parent object to hang from here: the tray keeps it.
    mMenu = std::make_unique<QMenu>();
    auto add = [this](const QString &caption, std::function<void()> run) {
        QAction *action = mMenu->addAction(caption);
        connect(action, &QAction::triggered, this, [run] {
            if (run)
                run();
        });
        return action;
    };
    // The window's menu texts where it has them.
    ConvertNow = add(TivTrayTexts::ConvertNow(), handlers.convert);
    PredefinedTexts = add(Cons_PredefinedTexts(), handlers.texts);
    mMenu->addSeparator();
    Settings = add(Cons_Preferences(), handlers.settings);
    About = add(Cons_About(), handlers.about);
    mMenu->addSeparator();
    Quit = add(Cons_QuitApp(), handlers.quit);

    mIcon = new QSystemTrayIcon(ApplicationIcon(), this);
    mIcon->setToolTip(Cons_Title());
    mIcon->setContextMenu(mMenu.get());
    connect(
        mIcon, &QSystemTrayIcon::activated, this,
        [front = handlers.front](QSystemTrayIcon::ActivationReason reason) {
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) &&
                front)
                front();
        });
    // Without a tray this shows nothing; the icon appears if a tray starts later.
    mIcon->show();
}

TivTray::~TivTray() {
    // The icon goes before the menu it shows.
    delete mIcon;
    mIcon = nullptr;
}

QIcon TivTray::ApplicationIcon() {
    QIcon icon;
    for (int size : {48, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tiv-purlex-%1.png").arg(size), QSize(size, size));
    return icon;
}
