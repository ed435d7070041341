// SPDX-License-Identifier: GPL-3.0-or-later
// Platform layer (src/platform): all that differs between desktops, one interface with its
// backends (dummy/, x11/, wayland/, unix/). Uses Qt and the system's libraries only.
#pragma once

#include "platform/tivclipboardlimits.h"
#include "platform/tivclipboardreader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QMimeData;

// The clipboard's whole content as another program offered it, kept so that it can be put back
// as it was: every format, byte for byte (styled text, HTML, pictures). Formats that could not
// be read within the bounds are left out and named, with their size, never their content.
class TivClipboardSnapshot {
public:
    // The window waits while the content is read (the owner must still hold the copy when the
    // conversion replaces it), so an owner that answers the text but stalls on another format
    // must not hold the window: each answer is waited for AnswerMs, all of them at most BudgetMs,
    // whatever the reader's own (longer) limits say. Formats not in time are left out and named.
    static constexpr int AnswerMs = 150;
    static constexpr int BudgetMs = 250;

    using Format = TivClipboardForm;

    // Reads every format on the clipboard now (through the reader where it reads every format
    // itself, as through data-control; on X11 from its owner; elsewhere through the toolkit's
    // clipboard): no more than the limits' bytes in all, and no format is asked for once BudgetMs
    // (or the limits' total time, if shorter) have passed.
    // Nothing when the clipboard is empty. The caller asks only when another program owns it.
    static std::unique_ptr<TivClipboardSnapshot> take(TivClipboardReader &reader);
    static std::unique_ptr<TivClipboardSnapshot> take(const TivClipboardLimits &limits);
    // The same from given data (tests), in the order of its formats.
    static std::unique_ptr<TivClipboardSnapshot> fromMimeData(const QMimeData &data,
                                                              const TivClipboardLimits &limits);

    const std::vector<Format> &formats() const { return mFormats; }
    // "text/rtf (3000000 bytes: over the limit)" and the like, for the log.
    const QStringList &leftOut() const { return mLeftOut; }
    qint64 bytes() const { return mBytes; }
    bool isEmpty() const { return mFormats.empty(); }

    // Puts the content back on the clipboard, owned by this program, the way it was taken
    // (through the reader when it was read through it, else through the toolkit's clipboard); the
    // data moves to the clipboard, and the snapshot is empty afterwards. False when there is no
    // clipboard.
    bool restore(TivClipboardReader *reader = nullptr);

private:
    void logKept() const;

    std::vector<Format> mFormats;
    QStringList mLeftOut;
    qint64 mBytes = 0;
    bool mThroughReader = false; // read through the reader, and put back through it
};
