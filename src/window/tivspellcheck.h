// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QSet>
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
//
// The menu also offers to add the word to the user's own word list (a text file of one word a
// line, beside the configuration file, read with the dictionary and kept across runs) or to
// ignore it until the program ends.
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

    // Takes a word as spelled right from now on, here and in every later run: it is added to
    // the dictionary in use and appended to the word list file. False when the file could not
    // be written (the word still counts as right until the program ends; the log says why).
    bool addToDictionary(const QString &word);
    // Takes a word as spelled right until the program (this checker) ends.
    void ignoreWord(const QString &word);

    // The user's own word list: by default "Words.txt" beside the configuration file
    // (the program's folder in $XDG_DATA_HOME); none without one. Tests set their own; an
    // empty text restores the default. Checkers read it when they read their dictionary.
    static void SetWordListFile(const QString &path);
    static QString WordListFile();
    // The words of a word list's contents: one a line, blanks around them and blank lines left
    // out; a line that is no word for the checker (spaces inside, too long, not UTF-8) is
    // passed over.
    static QStringList ParseWordList(const QByteArray &contents);
    // A word list larger than this is not read past it.
    static constexpr qint64 MaxWordListSize = qint64(1) << 20;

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
    void loadWordList();
    // Adds a word to Hunspell's list of right words, in the dictionary's character set.
    void acceptWord(const QString &word);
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
    // Words taken as right until the checker ends (added or ignored ones).
    QSet<QString> mAccepted;
};
