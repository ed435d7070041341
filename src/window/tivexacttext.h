// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QPlainTextEdit;

// The exact text shown in a plain text editor, kept beside the editor's document.
//
// A text document keeps only paragraphs: CR, LF, CRLF and U+2029 all become the same paragraph
// break, and its plain text turns non-breaking spaces into spaces and U+2028 into LF. This keeps
// the text as it was given, follows every edit of the document, and gives back the given text
// with its own line ends wherever the user left them alone; a line end typed or pasted takes the
// text's first kind of line end (LF when it had none).
//
// Each edit costs time in proportion to the edit, not to the text; text() builds the whole text.
class TivExactText : public QObject {
    Q_OBJECT
public:
    explicit TivExactText(QPlainTextEdit *editor);

    // Shows `text` in the editor (the editor's undo history starts anew).
    void setText(const QString &text);
    // The text as the user sees it, with the given line ends where they were not edited.
    QString text() const;
    // The number of characters the document holds, a paragraph break counting as one.
    qsizetype shownSize() const { return mShown.size(); }

private:
    void contentsChange(int from, int removed, int added);
    void replace(qsizetype at, qsizetype removed, const QString &added);
    void resynchronise();

    QPlainTextEdit *mEditor;
    // The document's text, a paragraph break written as U+2029.
    QString mShown;
    // The original kind of each paragraph break of mShown, in order.
    QByteArray mBreaks;
    // The kind a new break takes.
    char mTypedBreak;
    // The text as given: whenever the document shows it again (the user undid every change),
    // its breaks are the given ones again.
    QString mGivenShown;
    QByteArray mGivenBreaks;
    bool mLoading = false;
    // Recently removed pieces of text with their breaks, newest last, so that an undo that puts
    // a piece back gives it its own breaks again.
    struct Removed {
        QString shown;
        QByteArray breaks;
    };
    QList<Removed> mRemoved;
};
