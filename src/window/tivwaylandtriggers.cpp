// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivwaylandtriggers.h"

#include "platform/tivportalshortcuts.h"
#include "tivlabel.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

// Looked up by id in the installed translation, French when there is none. The //% lines give
// lupdate the French source.
QString text(const char *id, const char *french) {
    const QString translated = qtTrId(id);
    return translated == QLatin1String(id) ? QString::fromUtf8(french) : translated;
}

} // namespace

bool TivWaylandTriggers::isWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString TivWaylandTriggers::settingsLine(bool portalShortcuts) {
    if (portalShortcuts) {
        //% "Wayland : ces touches, programmes X11 seuls ; partout : les raccourcis du bureau"
        return text(
            QT_TRID_NOOP("Main.Cons_WaylandShortcuts"),
            "Wayland : ces touches, programmes X11 seuls ; partout : les raccourcis du bureau");
    }
    //% "Wayland : ces touches, programmes X11 seuls ; partout : raccourci « tiv-purlex --convert »"
    return text(QT_TRID_NOOP("Main.Cons_WaylandCommand"),
                "Wayland : ces touches, programmes X11 seuls ; partout : raccourci « tiv-purlex "
                "--convert »");
}

std::optional<TivCommandLine::Action> TivWaylandTriggers::action(const QString &shortcut) {
    // The same as the remote actions a desktop shortcut can run (tiv-purlex --convert, --texts).
    if (shortcut == QLatin1String("convert"))
        return TivCommandLine::Action::Convert;
    if (shortcut == QLatin1String("texts"))
        return TivCommandLine::Action::Texts;
    return std::nullopt;
}

TivPortalShortcuts *TivWaylandTriggers::install(QObject *owner,
                                                std::function<void(TivCommandLine::Action)> run) {
    if (!isWaylandSession())
        return nullptr;
    auto *shortcuts = new TivPortalShortcuts(owner);
    QObject::connect(shortcuts, &TivPortalShortcuts::activated, owner,
                     [run = std::move(run)](const QString &id) {
                         if (const std::optional<TivCommandLine::Action> asked = action(id))
                             run(*asked);
                     });
    // No preferred keys: every pair of keys is some program's already (Ctrl+Shift+V pastes in
    // terminals); the desktop's dialog lets the user choose.
    shortcuts->start({
        {QStringLiteral("convert"), QStringLiteral("Convert the clipboard"), QString()},
        {QStringLiteral("texts"), QStringLiteral("Predefined texts"), QString()},
    });
    return shortcuts;
}

void TivWaylandTriggers::addSettingsLine(QWidget *popupKeys, const TivPortalShortcuts *shortcuts) {
    if (!shortcuts)
        return;
    // Under the pop-up, across the page, in a smaller type than the settings' own texts.
    const bool bound = shortcuts->state() == TivPortalShortcuts::State::Bound;
    auto *line = new TivLabel(settingsLine(bound), popupKeys->parentWidget());
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(0x99, 0x99, 0x99));
    line->setPalette(palette);
    line->setAttribute(Qt::WA_TranslucentBackground);
    line->setTextInteractionFlags(Qt::NoTextInteraction);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = line->font();
    font.setPixelSize(10);
    line->setFont(font);
    const QRect popup = popupKeys->geometry();
    line->setGeometry(30, popup.bottom() + 1, popup.right() - 30, 12);
    line->setObjectName(QStringLiteral("LabelWaylandTrigger"));
    line->setToolTip(line->text());
    line->show();
    QObject::connect(shortcuts, &TivPortalShortcuts::stateChanged, line,
                     [line](TivPortalShortcuts::State state) {
                         line->setText(settingsLine(state == TivPortalShortcuts::State::Bound));
                         line->setToolTip(line->text());
                     });
}
