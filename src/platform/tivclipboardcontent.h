// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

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

// One format of the clipboard's whole content, as its owner offered it: the name it is offered
// under (a mime type, or an X11 target) and its bytes.
struct TivClipboardForm {
    QString mimeType;
    QByteArray data;
};
