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

QWidget *focusedTextControl() {
    QWidget *focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus) ||
        qobject_cast<QTextEdit *>(focus))
        return focus;
    return nullptr;
}

// Runs a standard editing command on the focused text control, if there is one.
void editFocused(const char *command) {
    if (QWidget *focus = focusedTextControl())
        QMetaObject::invokeMethod(focus, command);
}

// What the focused text control offers to the edit items.
struct TextState {
    bool selection = false;
    bool editable = false;
    bool hasText = false;
};

TextState stateOf(QWidget *control) {
    TextState state;
    if (auto *line = qobject_cast<QLineEdit *>(control)) {
        state.selection = line->hasSelectedText();
        state.editable = !line->isReadOnly() && line->isEnabled();
        state.hasText = !line->text().isEmpty();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        state.selection = plain->textCursor().hasSelection();
        state.editable = !plain->isReadOnly() && plain->isEnabled();
        state.hasText = !plain->document()->isEmpty();
    } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
        state.selection = rich->textCursor().hasSelection();
        state.editable = !rich->isReadOnly() && rich->isEnabled();
        state.hasText = !rich->document()->isEmpty();
    }
    return state;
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

MainMenu::MainMenu(QWidget *window, Handlers handlers)
    : QObject(window), mWindow(window), mHandlers(std::move(handlers)) {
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
        return action;
    };

    MenuAbout = add(Cons_About(), QKeySequence(), mHandlers.about);
    MenuPrefs =
        add(Cons_Preferences(), QKeySequence(QStringLiteral("Ctrl+,")), mHandlers.preferences);
    MenuMove = add(Cons_Move(), QKeySequence(QStringLiteral("Alt+F7")), mHandlers.move);
    EditCut = add(Cons_Cut(), QKeySequence::Cut, [] { editFocused("cut"); });
    EditCopy = add(Cons_Copy(), QKeySequence::Copy, [this] {
        if (focusedTextControl()) {
            editFocused("copy");
        } else if (mHandlers.shownText && mHandlers.copyText) {
            const QString shown = mHandlers.shownText();
            if (!shown.isEmpty())
                mHandlers.copyText(shown);
        }
    });
    EditPaste = add(Cons_Paste(), QKeySequence::Paste, [] { editFocused("paste"); });
    EditClear = add(Cons_Delete(), QKeySequence(), clearFocused);
    EditSelectAll =
        add(Cons_SelectAll(), QKeySequence::SelectAll, [] { editFocused("selectAll"); });
    FileQuit = add(Cons_Quit(), QKeySequence(QStringLiteral("Ctrl+Q")), mHandlers.quit);
}

QMenu *MainMenu::EditMenu() {
    if (mEditMenu)
        return mEditMenu;
    // The shortcuts' key names are Qt's.
    TivStrings::InstallQtTexts();
    mEditMenu = new QMenu(QStringLiteral("&Edit"), mWindow);
    mEditMenu->addActions({MenuAbout, MenuPrefs, MenuMove});
    mEditMenu->addSeparator();
    mEditMenu->addActions({EditCut, EditCopy, EditPaste, EditClear});
    mEditMenu->addSeparator();
    mEditMenu->addAction(EditSelectAll);
    mEditMenu->addSeparator();
    mEditMenu->addAction(FileQuit);
    connect(mEditMenu, &QMenu::aboutToShow, this, &MainMenu::updateEditItems);
    // Closed, the items take their shortcuts to whatever has the focus then; each acts only
    // where there is something to act on.
    connect(mEditMenu, &QMenu::aboutToHide, this, [this] { enableEditItems(true); });
    return mEditMenu;
}

void MainMenu::enableEditItems(bool on) {
    for (QAction *item : {EditCut, EditCopy, EditPaste, EditClear, EditSelectAll})
        item->setEnabled(on);
}

void MainMenu::updateEditItems() {
    QWidget *control = focusedTextControl();
    if (!control) {
        enableEditItems(false);
        EditCopy->setEnabled(mHandlers.shownText && !mHandlers.shownText().isEmpty());
        return;
    }
    const TextState state = stateOf(control);
    EditCut->setEnabled(state.selection && state.editable);
    EditCopy->setEnabled(state.selection);
    EditPaste->setEnabled(state.editable);
    EditClear->setEnabled(state.selection && state.editable);
    EditSelectAll->setEnabled(state.hasText);
}
