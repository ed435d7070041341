// SPDX-License-Identifier: GPL-3.0-or-later
// Platform layer (src/platform): all that differs between desktops, one interface with its
// backends (dummy/, x11/, wayland/, unix/). Uses Qt and the system's libraries only.
#pragma once

#include "platform/tivclipboardlimits.h"
#include "platform/tivclipboardreader.h"
#include "platform/tivdeflate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QMimeData;

// The clipboard's whole content as another program offered it, kept so that it can be put back
// as it was: every format, byte for byte (styled text, HTML, pictures). Formats that could not
// be read within the bounds are left out and named, with their size, never their content.
// A large format is held deflated for as long as it is kept (a 12 MB HTML page takes about a
// tenth of that), and inflated once when it is put back; one that deflating does not make
// markedly smaller (a picture) is held as it came.
class TivClipboardSnapshot {
public:
    // Formats of more bytes than this are held deflated.
    static constexpr qsizetype DeflateAbove = TivDeflateAbove;

    // The owner must still hold the copy when the conversion replaces it, so the conversion waits
    // for the snapshot; an owner that answers the text but stalls on another format must not hold
    // it back for long: each answer is waited for AnswerMs, all of them at most BudgetMs,
    // whatever the reader's own (longer) limits say. Formats not in time are left out and named.
    static constexpr int AnswerMs = 150;
    static constexpr int BudgetMs = 250;

    using Format = TivClipboardForm;

    // A snapshot being read; see start().
    class Reading {
    public:
        ~Reading();
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;
        // The read has ended.
        bool done() const;
        // Waits at most `ms` for the read to end; whether it has.
        bool wait(int ms);
        // Once done: what was read; nothing when the clipboard was empty or could not be read
        // (and before the read has ended).
        std::unique_ptr<TivClipboardSnapshot> take();

    private:
        friend class TivClipboardSnapshot;
        Reading() = default;
        struct Shared;
        std::shared_ptr<Shared> mShared;
        std::thread mThread;
    };

    // Starts reading every format on the clipboard now (through the reader where it reads every
    // format itself, as through data-control; on X11 from its owner; elsewhere through the
    // toolkit's clipboard): no more than the limits' bytes in all, and no format is asked for
    // once BudgetMs (or the limits' total time, if shorter) have passed. The reader and the X11
    // owner are asked on a thread of its own, so that the window waits for nobody; the toolkit's
    // clipboard is read at once. `onDone` is called when the read has ended, on the reading
    // thread (not at all when it ended within start()). The caller asks only when another
    // program owns the clipboard, and keeps the reader until the read is destroyed; destroying
    // the read abandons it. `known`: a form of this same copy read already (the text the
    // conversion read, under its X11 target name): on X11 it is taken as it is, not asked for
    // again.
    static std::unique_ptr<Reading> start(TivClipboardReader &reader,
                                          std::function<void()> onDone = nullptr,
                                          std::optional<TivClipboardForm> known = std::nullopt);
    // The same from given data (tests), in the order of its formats.
    static std::unique_ptr<TivClipboardSnapshot> fromMimeData(const QMimeData &data,
                                                              const TivClipboardLimits &limits);

    // The formats as held: the bytes of one held deflated are its deflated bytes (deflated()).
    const std::vector<Format> &formats() const { return mFormats; }
    bool deflated(size_t index) const {
        return index < mFormats.size() && mFormats[index].deflatedFrom >= 0;
    }
    // "text/rtf (3000000 bytes: over the limit)" and the like, for the log.
    const QStringList &leftOut() const { return mLeftOut; }
    // The formats' bytes as the owner gave them (what the limits count), and as held now.
    qint64 bytes() const { return mBytes; }
    qint64 heldBytes() const;
    bool isEmpty() const { return mFormats.empty(); }

    // Puts the content back on the clipboard, owned by this program, the way it was taken
    // (through the reader when it was read through it, else through the toolkit's clipboard); the
    // data moves to the clipboard, and the snapshot is empty afterwards. False when there is no
    // clipboard. A format that could not be inflated (never, unless memory was overwritten) is
    // left out and named in the log.
    bool restore(TivClipboardReader *reader = nullptr);

private:
    void logKept() const;
    // Holds the large formats deflated (those not deflated as they came), but none whose bytes
    // are `shared`'s (held by someone else anyway). Formats that share their bytes share them
    // deflated.
    void deflateLarge(const QByteArray *shared = nullptr);
    // The formats with their bytes as the owner gave them; those that cannot be inflated left
    // out and named in the log.
    std::vector<Format> inflatedForms();
    // The ways of reading, on the reading thread (the X11 one only in builds with that backend).
    static std::unique_ptr<TivClipboardSnapshot> readEveryForm(TivClipboardReader &reader);
    static std::unique_ptr<TivClipboardSnapshot> readX11Forms(const QByteArray &display,
                                                              const TivClipboardLimits &limits,
                                                              const std::atomic<bool> *abandon,
                                                              const TivClipboardForm *known);

    std::vector<Format> mFormats;
    QStringList mLeftOut;
    qint64 mBytes = 0;
    bool mThroughReader = false; // read through the reader, and put back through it
};
