// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivexacttext.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr QChar Break = QChar::ParagraphSeparator;
// The characters a document takes as the start of a new paragraph besides U+2029: CR, LF and the
// two frame markers (non-characters that only a document itself is meant to hold).
constexpr char16_t FrameStart = 0xFDD0;
constexpr char16_t FrameEnd = 0xFDD1;

// Kinds of paragraph break, one byte each.
enum : char {
    CrLf = 'w',
    Cr = 'r',
    Lf = 'n',
    Paragraph = 'p',
    FrameStartKind = 's',
    FrameEndKind = 'e'
};

bool breaksParagraph(char16_t c) {
    return c == u'\r' || c == u'\n' || c == Break.unicode() || c == FrameStart || c == FrameEnd;
}

void appendBreak(QString &text, char kind) {
    switch (kind) {
    case CrLf:
        text += u"\r\n";
        break;
    case Cr:
        text += u'\r';
        break;
    case Paragraph:
        text += Break;
        break;
    case FrameStartKind:
        text += QChar(FrameStart);
        break;
    case FrameEndKind:
        text += QChar(FrameEnd);
        break;
    default:
        text += u'\n';
        break;
    }
}

// How many removed pieces are kept for undo.
constexpr qsizetype RemovedKept = 32;

qsizetype countBreaks(QStringView text) {
    return text.count(Break);
}

} // namespace

TivExactText::TivExactText(QPlainTextEdit *editor)
    : QObject(editor), mEditor(editor), mTypedBreak(Lf) {
    mShown = editor->document()->toRawText();
    mBreaks = QByteArray(countBreaks(mShown), mTypedBreak);
    connect(editor->document(), &QTextDocument::contentsChange, this,
            &TivExactText::contentsChange);
}

void TivExactText::setText(const QString &text) {
    QString shown;
    shown.reserve(text.size());
    QByteArray breaks;
    const char16_t *c = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (!breaksParagraph(c[i]))
            continue;
        shown.append(QStringView(c + plainFrom, i - plainFrom));
        shown += Break;
        if (c[i] == u'\r' && i + 1 < size && c[i + 1] == u'\n') {
            breaks += CrLf;
            ++i;
        } else {
            breaks += c[i] == u'\r'        ? Cr
                      : c[i] == u'\n'      ? Lf
                      : c[i] == FrameStart ? FrameStartKind
                      : c[i] == FrameEnd   ? FrameEndKind
                                           : Paragraph;
        }
        plainFrom = i + 1;
    }
    shown.append(QStringView(c + plainFrom, size - plainFrom));

    mTypedBreak = Lf;
    for (const char kind : std::as_const(breaks)) {
        if (kind == CrLf || kind == Cr || kind == Lf) {
            mTypedBreak = kind;
            break;
        }
    }
    mLoading = true;
    mEditor->setPlainText(shown);
    mLoading = false;
    mShown = std::move(shown);
    mBreaks = std::move(breaks);
    mGivenShown = mShown;
    mGivenBreaks = mBreaks;
    mRemoved.clear();
    // Should the document have changed a character on the way in, it is what the user sees.
    if (mShown.size() != mEditor->document()->characterCount() - 1 ||
        mShown != mEditor->document()->toRawText())
        resynchronise();
}

QString TivExactText::text() const {
    QString text;
    text.reserve(mShown.size() + mBreaks.count(CrLf));
    qsizetype from = 0;
    qsizetype index = 0;
    for (;;) {
        const qsizetype at = mShown.indexOf(Break, from);
        if (at < 0)
            break;
        text.append(QStringView(mShown).mid(from, at - from));
        appendBreak(text, index < mBreaks.size() ? mBreaks.at(index) : mTypedBreak);
        ++index;
        from = at + 1;
    }
    text.append(QStringView(mShown).mid(from));
    return text;
}

void TivExactText::contentsChange(int from, int removed, int added) {
    if (mLoading)
        return;
    QTextDocument *document = mEditor->document();
    const qsizetype size = document->characterCount() - 1; // without the document's last break
    // The document may count its own last paragraph break in a change; it is not text.
    const qsizetype at = std::clamp<qsizetype>(from, 0, mShown.size());
    const qsizetype gone = std::clamp<qsizetype>(removed, 0, mShown.size() - at);
    const qsizetype come = std::clamp<qsizetype>(added, 0, size - at);
    if (mShown.size() - gone + come != size) {
        resynchronise();
        return;
    }
    QTextCursor cursor(document);
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + come), QTextCursor::KeepAnchor);
    replace(at, gone, cursor.selectedText());
}

// Replaces mShown[at, at + removed) by `added`. Characters that stay the same at either end of
// the change (a change of format, an undo that gives back the same text) keep their breaks.
void TivExactText::replace(qsizetype at, qsizetype removed, const QString &added) {
    const QStringView old = QStringView(mShown).mid(at, removed);
    qsizetype head = 0;
    const qsizetype shorter = std::min(old.size(), added.size());
    while (head < shorter && old[head] == added[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && old[old.size() - 1 - tail] == added[added.size() - 1 - tail])
        ++tail;
    const qsizetype start = at + head;
    const qsizetype oldLength = old.size() - head - tail;
    const QStringView fresh = QStringView(added).mid(head, added.size() - head - tail);
    if (oldLength == 0 && fresh.isEmpty())
        return;

    // The breaks before `start` are those of the unchanged text before it.
    const qsizetype firstBreak = mEditor->document()->findBlock(int(start)).blockNumber();
    const qsizetype oldBreaks = countBreaks(QStringView(mShown).mid(start, oldLength));
    const qsizetype newBreaks = countBreaks(fresh);
    if (firstBreak < 0 || firstBreak + oldBreaks > mBreaks.size()) {
        mShown.replace(start, oldLength, fresh.toString());
        resynchronise();
        return;
    }
    QByteArray breaks(newBreaks, mTypedBreak);
    if (newBreaks > 0) {
        for (auto it = mRemoved.crbegin(); it != mRemoved.crend(); ++it) {
            if (it->shown == fresh) {
                breaks = it->breaks;
                break;
            }
        }
    }
    if (oldBreaks > 0) {
        if (mRemoved.size() >= RemovedKept)
            mRemoved.removeFirst();
        mRemoved.append({mShown.mid(start, oldLength), mBreaks.mid(firstBreak, oldBreaks)});
    }
    mShown.replace(start, oldLength, fresh.data(), fresh.size());
    mBreaks.replace(firstBreak, oldBreaks, breaks);
    if (mShown.size() == mGivenShown.size() && mShown == mGivenShown)
        mBreaks = mGivenBreaks;
}

// Takes the document's text as it is, keeping the breaks of the unchanged text at both ends.
void TivExactText::resynchronise() {
    const QString now = mEditor->document()->toRawText();
    qsizetype head = 0;
    const qsizetype shorter = std::min(mShown.size(), now.size());
    while (head < shorter && mShown[head] == now[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && mShown[mShown.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const qsizetype breaksBefore = countBreaks(QStringView(mShown).left(head));
    const qsizetype oldBreaks =
        countBreaks(QStringView(mShown).mid(head, mShown.size() - head - tail));
    const qsizetype newBreaks = countBreaks(QStringView(now).mid(head, now.size() - head - tail));
    QByteArray breaks = mBreaks;
    breaks.resize(countBreaks(mShown), mTypedBreak);
    breaks.replace(breaksBefore, oldBreaks, QByteArray(newBreaks, mTypedBreak));
    mShown = now;
    mBreaks = std::move(breaks);
    if (mShown.size() == mGivenShown.size() && mShown == mGivenShown)
        mBreaks = mGivenBreaks;
}
