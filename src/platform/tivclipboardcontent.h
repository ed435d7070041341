// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <any>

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
};

// One format of the clipboard's whole content, as its owner offered it: the name it is offered
// under (a mime type, or an X11 target) and its bytes.
struct TivClipboardForm {
    QString mimeType;
    QByteArray data;
};
