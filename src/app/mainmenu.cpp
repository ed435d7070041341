// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainmenu.h"

#include "strings/tivstrings.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// Runs a standard editing command on the focused text control, if there is one.
void editFocused(const char *command) {
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus) ||
        qobject_cast<QTextEdit *>(focus))
        QMetaObject::invokeMethod(focus, command);
}

// Deletes the selection of the focused text control.
void clearFocused() {
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        line->del();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
        plain->textCursor().removeSelectedText();
    } else if (auto *rich = qobject_cast<QTextEdit *>(focus)) {
        rich->textCursor().removeSelectedText();
    }
}

} // namespace

MainMenu::MainMenu(QWidget *window, Handlers handlers) : QObject(window) {
    mEditMenu = new QMenu(QStringLiteral("&Edit"), window);

    auto add = [&](const QString &caption, const QKeySequence &shortcut,
                   std::function<void()> run) {
        auto *action = new QAction(caption, window);
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        connect(action, &QAction::triggered, window, [run] {
            if (run)
                run();
        });
        window->addAction(action);
        mEditMenu->addAction(action);
        return action;
    };

    MenuAbout = add(Cons_About(), QKeySequence(), handlers.about);
    MenuPrefs =
        add(Cons_Preferences(), QKeySequence(QStringLiteral("Ctrl+,")), handlers.preferences);
    mEditMenu->addSeparator();
    EditCut = add(Cons_Cut(), QKeySequence::Cut, [] { editFocused("cut"); });
    EditCopy = add(Cons_Copy(), QKeySequence::Copy, [] { editFocused("copy"); });
    EditPaste = add(Cons_Paste(), QKeySequence::Paste, [] { editFocused("paste"); });
    EditClear = add(Cons_Delete(), QKeySequence(), clearFocused);
    mEditMenu->addSeparator();
    EditSelectAll =
        add(Cons_SelectAll(), QKeySequence::SelectAll, [] { editFocused("selectAll"); });
    mEditMenu->addSeparator();
    FileQuit = add(Cons_Quit(), QKeySequence(QStringLiteral("Ctrl+Q")), handlers.quit);
}
