// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard conversion (src/conversion): the key-combination watcher and its scheduler, the
// conversion with its case changes and HTML-to-text step. Uses config (the stored choices),
// platform and controls (the timer).
#pragma once

#include "config/tivchoices.h"
#include "platform/tivclipboardreader.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// The system clipboard as the conversion sees it: its text (plain text, or what an HTML-only
// clipboard shows), and writing one plain text as its whole content.
//
// Reads are safe against clipboard owners that never answer: a read waits at most
// ReadTimeoutMs for each answer, and after a read has timed out (or found more text than the
// reader accepts) the clipboard counts as holding no text, without asking again, until it
// changes (a new copy, or its owner gone).
//
// Nobody waits here for a read that goes on in the background (a large copy, a slow owner):
// readText() then answers nothing with reading() true, and asking again later joins the same
// read, whose answer comes as soon as it has ended. A new copy meanwhile is read instead.
//
// A press (a request from outside, the tray, a desktop shortcut) may come right after a copy,
// before the reader has had the notice of it: pressed() makes the next readText() answer for the
// clipboard as it is after every copy made before the press. Where the reader cannot make sure of
// that within a frame, readText() answers nothing with reading() true, as for a read that goes
// on, and the reader's change callback tells when to ask again.
//
// A large text is held once where possible: a read that finds the same text as before keeps
// the string it already had (shared with whoever else holds it), and the text this program
// wrote is never read back while the clipboard stays its own.
//
// Large texts are worked on away from the window's thread where the reader reads in the
// background: HTML is decoded there, and the case change the conversion is expected to ask for
// (setPreparedCase) is made there too, so that the conversion only takes the result.
class TivClipboard {
public:
    static constexpr int ReadTimeoutMs = 1000;

    // Uses the reader for the running platform unless given one.
    explicit TivClipboard(std::unique_ptr<TivClipboardReader> reader = nullptr);
    ~TivClipboard();
    TivClipboard(const TivClipboard &) = delete;
    TivClipboard &operator=(const TivClipboard &) = delete;

    // The clipboard's text now, asked for afresh (unless the last read gave up and nothing has
    // changed since); nothing when it holds no text (or an empty one), when its text is too
    // large, or when its owner did not answer.
    //
    // While reading() is true after it, the read goes on in the background: the answer is not
    // known yet. Asking again joins that read (nothing new is asked of the owner) and answers
    // with what it found once it has ended, also when the automatic check took that answer
    // first; a new copy meanwhile is read instead.
    std::optional<QString> readText();
    // A press asks for the clipboard now: see the class comment. Called before its readText().
    void pressed();
    // What the last read found, without asking again; nothing when it found no text.
    const std::optional<QString> &lastRead() const { return mLast; }
    // What the last read's text came from (the owner's bytes, or the text itself where its UTF-8
    // is those bytes), under the form's name, while the clipboard still holds that copy and the
    // read is over (the reader keeps it on X11 only); nothing otherwise. Shared with whoever
    // takes it, never copied.
    std::optional<TivClipboardForm> lastSource();
    // The last read has not ended yet: it goes on in the background, or a press waits for the
    // reader to have had the notices of every copy made before it.
    bool reading() const { return mReading || mCatchUp != 0; }
    // The next readText() answers as the last read did, without asking anybody, unless the
    // clipboard changes meanwhile (a caller that looked first, then converts).
    void keepAnswer() {
        if (!reading())
            mPressWaits = true;
    }
    // The last read ended because the clipboard's owner did not answer in time (not because its
    // text was too large): the clipboard's text is unknown, not missing.
    bool notAnswered() const { return mNotAnswered; }
    // The last read ended because the clipboard's text is larger than the reader takes
    // (reader().limits().maxBytes): there is a text, too large to convert.
    bool tooLarge() const { return mTooLarge; }
    // Whether the clipboard holds text; answers from the last read while nothing has changed.
    bool hasText();
    // For the automatic conversion, on every tick: the clipboard's text, empty when it holds
    // none. Read again only when the clipboard has changed since the previous read, since an
    // unchanged clipboard holds the same text. While reading() is true after it, the text is not
    // known yet: what it answers then is no news.
    QString changedText();
    // Whether the next changedText() may answer differently from the last one: the clipboard
    // has changed since the last read, was never read, this program wrote it since, or a read
    // goes on in the background. Never blocks.
    bool hasUnreadChange();

    // Replaces everything on the clipboard (all formats) by this one plain text. While the
    // clipboard stays ours, reads answer with this text (the very same string, not a copy)
    // without asking anybody.
    void writePlainText(const QString &text);

    TivClipboardReader &reader() { return *mReader; }

    // Texts longer than this are decoded and have their case changed away from the window's
    // thread.
    static constexpr qsizetype LargeTextChars = 64 * 1024;
    // The case change conversions ask for now: reads of large texts from now on prepare it.
    void setPreparedCase(TivCaseMode mode) { mPreparedCase->store(mode); }
    // `text`, as a read of this clipboard gave it, in the case `mode`: the result prepared with
    // the read when there is one, made here otherwise.
    QString caseChanged(TivCaseMode mode, const QString &text) const;

private:
    std::optional<QString> read(bool onlyWhenChanged);
    // Whether the press's catch-up (pressed()) is done; waits for it once, at most a frame, and
    // says in `waitedMs` how long.
    bool caughtUp(bool mayWait, qint64 &waitedMs);

    std::unique_ptr<TivClipboardReader> mReader;
    bool mHaveRead = false;
    // Our own write: the next read must not trust the change count, which may not yet show it.
    bool mWritten = false;
    // The clipboard holds our own write, which mLast holds too.
    bool mOwnWrite = false;
    // Written since the last changedText().
    bool mWriteUnseen = false;
    quint64 mReadAtChange = 0;
    // The last read timed out or found a text too large.
    bool mGaveUp = false;
    bool mNotAnswered = false;
    bool mTooLarge = false;
    // The last read goes on in the background.
    bool mReading = false;
    // A readText() found its read going on, and has not had its answer yet (or the answer is
    // kept for the next one).
    bool mPressWaits = false;
    // The reader's number of the catch-up a press waits for (0: none), and whether the press
    // has already waited its frame for it.
    quint64 mCatchUp = 0;
    bool mCatchUpWaited = false;
    std::optional<QString> mLast;
    // Where mLast came from (see lastSource()).
    TivClipboardForm mSource;
    // The text before the read going on, kept while others hold it too.
    std::optional<QString> mPrevious;

    // What the reader's preparation made of a large text's case, for the text read last.
    struct PreparedCase {
        QString source;
        TivCaseMode mode = TivCaseMode::None;
        QString changed;
    };
    std::optional<PreparedCase> mCase;
    std::shared_ptr<std::atomic<TivCaseMode>> mPreparedCase =
        std::make_shared<std::atomic<TivCaseMode>>(TivCaseMode::None);
};
