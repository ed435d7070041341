// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivtray.h"
#include "tivapplog.h"
#include "tivautostart.h"

#include "controls/tivicons.h"
#include "strings/tivstrings.h"
#include "strings/tivtraytexts.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSystemTrayIcon>

#include <algorithm>
#include <array>

namespace {

// The program's icon, read from its PNG files at each request (one of three sizes, scaled down to
// the size asked for), without the image format plugins.
class ApplicationIconEngine : public QIconEngine {
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override {
        // Never larger than the largest file, nor than asked; square.
        const int side = std::min({size.width(), size.height(), Sizes.back()});
        return QSize(side, side);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        const QSize wanted = actualSize(size, mode, state);
        if (wanted.isEmpty())
            return QPixmap();
        // The smallest file at least as large, so that scaling only ever shrinks.
        const auto file = std::find_if(Sizes.begin(), Sizes.end(),
                                       [&wanted](int side) { return side >= wanted.width(); });
        QImage image = TivReadPngFile(QStringLiteral(":/icons/tiv-purlex-%1.png")
                                          .arg(file != Sizes.end() ? *file : Sizes.back()));
        if (image.isNull())
            return QPixmap();
        if (image.size() != wanted)
            image = image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmap picture = QPixmap::fromImage(std::move(image));
        if (mode != QIcon::Normal && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        return picture;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : Sizes)
            sizes << QSize(side, side);
        return sizes;
    }

    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("TivApplicationIcon"); }
    QIconEngine *clone() const override { return new ApplicationIconEngine; }

private:
    // The sizes the program ships, smallest first.
    static constexpr std::array<int, 3> Sizes{48, 128, 256};
};

} // namespace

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
    // One icon shared by every window and the tray, which reads its sizes from the files when
    // asked and keeps none: the window system and the tray take copies of their own (the
    // window's icon property, the tray's picture), and the three sizes decoded and kept here
    // would be a third of a megabyte for the whole life of a program mostly at rest.
    static const QIcon icon(new ApplicationIconEngine);
    return icon;
}
