// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivtray.h"
#include "tivapplog.h"
#include "tivautostart.h"

#include "controls/tivicons.h"
#include "strings/tivstrings.h"
#include "strings/tivtraytexts.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>

TivTray::TivTray(Handlers handlers, QObject *parent)
    : QObject(parent), mHandlers(std::move(handlers)) {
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
    ConvertNow = add(TivTrayTexts::ConvertNow(), mHandlers.convert);
    PredefinedTexts = add(Cons_PredefinedTexts(), mHandlers.texts);
    RestoreOriginal = add(TivTrayTexts::RestoreOriginal(), mHandlers.restore);
    mMenu->addSeparator();

    // The two everyday switches. A click flips the check mark first, then the setting follows.
    AutomaticConversion = mMenu->addAction(TivTrayTexts::AutomaticConversion());
    AutomaticConversion->setCheckable(true);
    connect(AutomaticConversion, &QAction::triggered, this, [this](bool checked) {
        if (mHandlers.setAutomatic)
            mHandlers.setAutomatic(checked);
        Refresh();
    });
    StartAtLogin = mMenu->addAction(TivTrayTexts::StartAtLogin());
    StartAtLogin->setCheckable(true);
    connect(StartAtLogin, &QAction::triggered, this, [this](bool checked) {
        QString problem;
        if (!TivAutostart::SetEnabled(checked, QCoreApplication::applicationFilePath(), &problem))
            qCWarning(tivApp).noquote() << "Start at login:" << problem;
        Refresh();
    });
    mMenu->addSeparator();

    Settings = add(Cons_Preferences(), mHandlers.settings);
    About = add(Cons_About(), mHandlers.about);
    mMenu->addSeparator();
    Quit = add(Cons_QuitApp(), mHandlers.quit);
    // The switch on the settings page and the autostart folder may have changed meanwhile.
    connect(mMenu.get(), &QMenu::aboutToShow, this, &TivTray::Refresh);
    Refresh();

    mIcon = new QSystemTrayIcon(ApplicationIcon(), this);
    mIcon->setToolTip(Cons_Title());
    mIcon->setContextMenu(mMenu.get());
    connect(
        mIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) &&
                mHandlers.toggle)
                mHandlers.toggle();
        });
    // Without a tray this shows nothing; the icon appears if a tray starts later.
    mIcon->show();
}

TivTray::~TivTray() {
    // The icon goes before the menu it shows.
    delete mIcon;
    mIcon = nullptr;
}

void TivTray::Refresh() {
    AutomaticConversion->setChecked(mHandlers.automatic && mHandlers.automatic());
    StartAtLogin->setChecked(TivAutostart::IsEnabled());
    RestoreOriginal->setEnabled(mHandlers.restorable && mHandlers.restorable());
}

QIcon TivTray::ApplicationIcon() {
    // Read once and shared by every window and the tray: each QIcon built from the files would
    // decode its own copy of the three sizes (a third of a megabyte) and keep it for good.
    static const QIcon icon = [] {
        QIcon built;
        for (int size : {48, 128, 256}) {
            const QImage image =
                TivReadPngFile(QStringLiteral(":/icons/tiv-purlex-%1.png").arg(size));
            if (!image.isNull())
                built.addPixmap(QPixmap::fromImage(image));
        }
        return built;
    }();
    return icon;
}
