// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <any>

// One format of the clipboard's whole content, as its owner offered it: the name it is offered
// under (a mime type, or an X11 target) and its bytes. A plain-text form whose bytes are exactly
// the UTF-8 of a text the program holds anyway may be held as that text instead (`text`, shared,
// with `data` empty), so that a large copy is not held twice.
struct TivClipboardForm {
    QString mimeType;
    QByteArray data;
    QString text = QString();
    // A large form kept for putting back may be held deflated (deflated as it was read, see
    // TivFormSink, or once kept): `data` holds it deflated, and this the size of its bytes; -1
    // otherwise.
    qsizetype deflatedFrom = -1;
};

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
    // What the reader's holder made of `data` off the window's thread, when it asked for that
    // (TivClipboardReader::prepareWith); empty otherwise. Only the holder knows its type.
    std::any prepared;
    // What `data` was decoded from, under the name it was asked for (an X11 target), where the
    // reader keeps it (X11): the owner's bytes, or `data` itself as the form's text when its
    // UTF-8 gives those very bytes back. A read of the same copy's every form (the original kept
    // for undoing) takes it rather than having the owner send it again. Shared, never copied.
    // Empty otherwise.
    TivClipboardForm source;
};
