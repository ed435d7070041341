// SPDX-License-Identifier: GPL-3.0-or-later
// Platform layer (src/platform): all that differs between desktops, one interface with its
// backends (dummy/, x11/, wayland/, unix/). Uses Qt and the system's libraries only.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// What one read of the clipboard found.
struct TivClipboardContent {
    enum Kind {
        Nothing,   // no owner, or nothing that is text (a picture, files)
        PlainText, // `data` is the text
        Html,      // no plain text, but HTML: `data` is its source
        TimedOut,  // the owner did not answer in time
        TooLarge,  // more than the reader accepts; left alone
    };
    Kind kind = Nothing;
    QString data;
};

// Reads the system clipboard's text, safely: other programs' data may be huge, badly encoded,
// or never come at all. One backend per platform; core code only sees this interface.
class TivClipboardReader {
public:
    virtual ~TivClipboardReader();

    // The reader for the running platform: its own X11 selection reader on xcb, which can give
    // up on an owner that does not answer; Qt's clipboard everywhere else.
    static std::unique_ptr<TivClipboardReader> create();

    virtual QString backendName() const = 0;

    // Moves on whenever the clipboard may have changed since the last call: something was
    // copied (also by this program), or its owner went away. Never blocks. While it stays the
    // same, a new read would find what the last one found.
    virtual quint64 changeCount() = 0;

    // Calls `onChange` on the window's thread whenever the change count moves for a reason the
    // platform's own input watch does not report (a read that finished in the background, a
    // copy the platform cannot see). Replaces an earlier call's callback. Readers whose count
    // only moves with what the platform reports do nothing.
    virtual void watchChanges(std::function<void()> onChange) { Q_UNUSED(onChange); }

    // Whether the last read() that answered "timed out" only stopped waiting: the read goes on
    // (or has just ended) on a thread of the reader's own, and asking again waits a little more
    // for that same read. False for readers that wait themselves.
    virtual bool readUnderWay() { return false; }

    // The clipboard's text: plain text when there is any, the HTML source otherwise. Waits at
    // most `timeoutMs` for each answer of the clipboard's owner; readers that read in the
    // background wait less and report a read still going on as timed out.
    virtual TivClipboardContent read(int timeoutMs) = 0;

    // Right after this program wrote the clipboard: whether the system took the write. X11
    // refuses it while the toolkit's idea of the time lags behind another program's copy.
    // Readers that cannot tell answer true.
    virtual bool holdsOwnWrite() { return true; }

    // Replaces the clipboard by this one plain text when the reader has its own way of writing
    // it (the compositor's, on Wayland); false leaves the write to the toolkit's clipboard.
    virtual bool writePlainText(const QString &text) {
        Q_UNUSED(text);
        return false;
    }

    // Whether the clipboard holds this program's own write right now, as far as the notices
    // received so far tell. Never blocks. Readers that cannot tell answer false.
    virtual bool ownsClipboard() { return false; }

    // Right before this program writes the clipboard: makes sure the write will carry a time
    // later than the current owner's, so that the owner is told it lost the clipboard. Under
    // X11 a write stamped with the same time as the previous owner's copy takes the clipboard,
    // but toolkits (Qt among them) then ignore the notice and go on thinking they own it.
    virtual void prepareWrite() {}
};
