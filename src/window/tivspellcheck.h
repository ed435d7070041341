// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCursor>

#include <memory>

class Hunspell;
class QContextMenuEvent;
class QPlainTextEdit;
class QStringDecoder;
class QStringEncoder;
class QTimer;

// Spell checking for a plain text editor: misspelled words get the style's spell-check
// underline in red as the user types, and the context menu over such a word starts with the
// dictionary's suggestions; choosing one replaces the word as an edit the user could have typed
// (one undo step). Only how the text is drawn changes, never the text itself.
//
// The words are checked with Hunspell against the system's dictionary for a locale ("de_CH",
// "en", "fr"): the locale's own, else the language's usual one (fr_FR, en_US, de_DE), else any
// of the language. Without a dictionary nothing is marked and the menu is the editor's own.
// The dictionary is read the first time the editor is shown, not when the window is built, and
// let go a while after the editor was hidden (a language's dictionary takes megabytes); it is
// read again when the editor is shown again.
class TivSpellCheck : public QSyntaxHighlighter {
    Q_OBJECT
public:
    TivSpellCheck(QPlainTextEdit *editor, const QString &locale);
    ~TivSpellCheck() override;

    // The dictionary in use (its .dic file), read now if it was not yet; empty without one.
    QString dictionary();
    // Whether the dictionary is in memory now.
    bool dictionaryRead() const { return mHunspell != nullptr; }
    // Whether the dictionary knows no such word; false without a dictionary.
    bool isMisspelled(const QString &word);
    // The dictionary's suggestions for a word, best first (at most a handful).
    QStringList suggestions(const QString &word);
    // A cursor selecting the misspelled word at a position of the editor's document, or a null
    // cursor when the word there is spelled right (or there is none).
    QTextCursor misspelledWordAt(int position);

    // The folders searched for dictionaries: by default the hunspell folders of the data
    // folders ($XDG_DATA_HOME, $XDG_DATA_DIRS: /usr/share/hunspell on Debian). Tests set their
    // own; an empty list restores the default. Checkers made afterwards use them.
    static void SetDictionaryFolders(const QStringList &folders);
    static QStringList DictionaryFolders();
    // The dictionary (.dic path) a locale gets from the folders; empty when there is none.
    static QString FindDictionary(const QString &locale, const QStringList &folders);
    // How long the dictionary stays in memory after the editor was hidden (tests shorten it);
    // a negative time restores the default.
    static void SetReleaseDelay(int ms);

protected:
    void highlightBlock(const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool load();
    void release();
    void recheck();
    bool showMenu(QContextMenuEvent *event, bool fromViewport);

    QPlainTextEdit *mEditor;
    QString mLocale;
    bool mTried = false;
    // A block waited for the editor to be shown before it was checked.
    bool mDeferred = false;
    QString mDictionary;
    std::unique_ptr<Hunspell> mHunspell;
    std::unique_ptr<QStringEncoder> mEncoder;
    std::unique_ptr<QStringDecoder> mDecoder;
    // Words already looked up: typing re-checks the whole line at every key.
    QHash<QString, bool> mKnown;
    // Runs while the editor is hidden with the dictionary in memory.
    QTimer *mRelease = nullptr;
};
