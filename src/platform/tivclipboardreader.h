// SPDX-License-Identifier: GPL-3.0-or-later
// Platform layer (src/platform): all that differs between desktops, one interface with its
// backends (dummy/, x11/, wayland/, unix/). Uses Qt and the system's libraries only.
#pragma once

#include "platform/tivclipboardcontent.h"
#include "platform/tivclipboardlimits.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <vector>

// Reads and writes the system clipboard, safely: other programs' data may be huge, badly
// encoded, or never come at all. One backend per platform (tivclipboardfactory.h picks it); core
// code only sees this interface. The bounds of a read (tivclipboardlimits.h), the capped buffer
// it fills, the text forms it asks for and the mailbox between a reading thread and the window
// are the same for every backend.
class TivClipboardReader {
public:
    virtual ~TivClipboardReader();

    virtual QString backendName() const = 0;

    // Moves on whenever the clipboard may have changed since the last call: something was
    // copied (also by this program), or its owner went away. Never blocks. While it stays the
    // same, a new read would find what the last one found.
    virtual quint64 changeCount() = 0;

    // Calls `onChange` on the window's thread whenever the change count moves for a reason the
    // platform's own input watch does not report (a read that finished in the background, a
    // copy the platform cannot see), and when a background read that read() stopped waiting for
    // ends without a result (the count stays). Replaces an earlier call's callback. Readers
    // whose count only moves with what the platform reports do nothing.
    virtual void watchChanges(std::function<void()> onChange) { Q_UNUSED(onChange); }

    // Work on what a read found before read() hands it over (HTML to decode, a case to change):
    // readers that read in the background do it away from the window's thread (see
    // TivClipboardMailbox::setPrepare) and hand over content with `prepared` filled in. Others
    // leave it to their holder.
    virtual void prepareWith(std::function<void(TivClipboardContent &)> prepare) {
        Q_UNUSED(prepare);
    }

    // Whether the last read() that answered "timed out" only stopped waiting: the read goes on
    // (or has just ended) on a thread of the reader's own, and asking again, without waiting,
    // answers with what that same read found once it has ended. False for readers that wait
    // themselves.
    virtual bool readUnderWay() { return false; }

    // For a press that comes right after a copy: readers that learn of copies through notices
    // handled on a thread of their own may not have handled the notice of that copy yet, and
    // would answer with what the clipboard held before. askCatchUp() asks the system to confirm
    // that every notice it sent before now has been handled, and returns a number for
    // caughtUp(); 0 when this reader is never behind (the default).
    virtual quint64 askCatchUp() { return 0; }
    // Whether the confirmation asked for as `ticket` has come, waiting at most `waitMs` for it:
    // changeCount() and read() then show every copy made before the ask. When it comes later,
    // the callback of watchChanges() is called then.
    virtual bool caughtUp(quint64 ticket, int waitMs) {
        Q_UNUSED(ticket);
        Q_UNUSED(waitMs);
        return true;
    }

    // The clipboard's text: plain text when there is any, the HTML source otherwise. Waits at
    // most `timeoutMs` for each answer of the clipboard's owner; readers that read in the
    // background wait at most the limits' window wait and report a read still going on as timed
    // out.
    virtual TivClipboardContent read(int timeoutMs) = 0;

    // Replaces everything on the clipboard (all formats) by this one plain text. False when the
    // system did not take the write. Unless a backend has a way of its own, the toolkit's
    // clipboard is written.
    virtual bool writePlainText(const QString &text);

    // Right after this program wrote the clipboard: whether the system took the write. Readers
    // that cannot tell answer true.
    virtual bool holdsOwnWrite() { return true; }

    // Whether the clipboard holds this program's own write right now, as far as the notices
    // received so far tell. Never blocks. Readers that cannot tell answer false.
    virtual bool ownsClipboard() { return false; }

    // Whether this reader reads and writes the clipboard's every format itself (readEveryForm,
    // writeEveryForm), the way it reads the text. The others leave the whole content to the
    // toolkit's clipboard.
    virtual bool handlesEveryForm() const { return false; }
    // Every format the clipboard's owner offers now, read from it directly: each answer within
    // `answerMs`, all of them within `budgetMs` (or the limits' total time, if shorter), no more
    // than the limits' bytes in all. Formats not read are named in `leftOut` with the reason or
    // their size, never their content. False when the clipboard has no owner, changed during the
    // read, or this reader has no way of its own.
    virtual bool readEveryForm(int answerMs, int budgetMs, std::vector<TivClipboardForm> &forms,
                               QStringList &leftOut) {
        Q_UNUSED(answerMs);
        Q_UNUSED(budgetMs);
        Q_UNUSED(forms);
        Q_UNUSED(leftOut);
        return false;
    }
    // Makes this program the clipboard's owner with exactly these formats: what a program pasting
    // one of them gets. False when the system did not take it, or this reader has no way of its
    // own.
    virtual bool writeEveryForm(std::vector<TivClipboardForm> forms) {
        Q_UNUSED(forms);
        return false;
    }

    // The bounds of every read from now on (the defaults unless set).
    const TivClipboardLimits &limits() const { return mLimits; }
    void setLimits(const TivClipboardLimits &limits) { mLimits = limits; }
    void setMaxBytes(qint64 bytes) { mLimits.maxBytes = bytes; }
    void setTotalTimeout(int ms) { mLimits.totalTimeoutMs = ms; }
    void setWindowWait(int ms) { mLimits.windowWaitMs = ms; }
    int windowWait() const { return mLimits.windowWaitMs; }

protected:
    // The toolkit's clipboard gets a fresh item holding this one plain text: no rich format of
    // the previous content survives. False when there is no clipboard.
    static bool writeThroughToolkit(const QString &text);

private:
    TivClipboardLimits mLimits;
};
