// SPDX-License-Identifier: GPL-3.0-or-later
// Undoing the last conversion: the clipboard's whole content is kept before each conversion and
// can be put back as it was, until something new is copied.

#include "tivmain.h"

#include "conversion/tivclipboard.h"
#include "conversion/tivkeywatcher.h"
#include "conversion/tivwatcherscheduler.h"
#include "platform/tivclipboardsnapshot.h"
#include "platform/tivplatformlog.h"

bool Main::OriginalReady(int waitMs) {
    TivClipboardReader &reader = mClipboard->reader();
    // The program's own text (its original, if any, is kept already), or a content that can be
    // put back neither by the reader itself nor through the X11 toolkit clipboard: nothing to
    // read.
    if (reader.ownsClipboard() ||
        (!reader.handlesEveryForm() && reader.backendName() != QLatin1String("x11")))
        return true;
    const quint64 changes = reader.changeCount();
    if (!mOriginalRead || mOriginalReadAt != changes) {
        // A read of an older copy is of no use any more. One still going on ends by its budget,
        // away from the window: it is not waited for here.
        std::erase_if(mRetiredReads, [](const auto &read) { return read->done(); });
        if (mOriginalRead && !mOriginalRead->done())
            mRetiredReads.push_back(std::move(mOriginalRead));
        mOriginalRead.reset();
        mOriginalReadAt = changes;
        // A conversion that waits for it goes on as soon as it is in. The text the conversion
        // has read of this same copy is not sent by the owner a second time.
        mOriginalRead = TivClipboardSnapshot::start(
            reader,
            [this] {
                QMetaObject::invokeMethod(this, &Main::OriginalArrived, Qt::QueuedConnection);
            },
            mClipboard->lastSource());
    }
    return mOriginalRead->wait(waitMs);
}

void Main::OriginalArrived() {
    // Not a change of the clipboard (the notice of the conversion's own write may still be on its
    // way): only a conversion waiting for the original is looked at again.
    if ((mWatcher->waiting() || mRequestWaits) && !mInWatcherTick && !mHoldingWatcherEvents &&
        mScheduler->eventArrived())
        RunWatcherTick();
}

void Main::KeepOriginal() {
    TivClipboardReader &reader = mClipboard->reader();
    // The clipboard holds the program's own text (an earlier conversion, a restored copy): its
    // original, if any, is the one already kept.
    if (reader.ownsClipboard())
        return;
    // Whatever was kept before belongs to an older copy; let it go.
    mOriginal.reset();
    const std::unique_ptr<TivClipboardSnapshot::Reading> reading = std::move(mOriginalRead);
    // The content is read and put back through the reader where it reads every format itself
    // (data-control), else through the toolkit's clipboard, which is the one the conversion
    // replaces only where the toolkit's clipboard is the desktop's (X11, also an X11 program's
    // copy on a Wayland desktop that the program follows through XWayland as well).
    if (!reader.handlesEveryForm() && reader.backendName() != QLatin1String("x11") &&
        reader.backendName() != QLatin1String("wayland+x11"))
        return;
    if (reading && mOriginalReadAt == reader.changeCount() && reading->done())
        mOriginal = reading->take();
}

void Main::DropOriginal() {
    if (mOriginal)
        qCDebug(tivClipboard) << "The kept clipboard content is let go";
    mOriginal.reset();
}

void Main::DropOriginalIfCopied() {
    // Something new was copied since the conversion: the kept content is of no use any more.
    if (mOriginal && !mClipboard->reader().ownsClipboard())
        DropOriginal();
}

bool Main::CanRestoreOriginal() {
    DropOriginalIfCopied();
    return mOriginal != nullptr;
}

bool Main::RestoreOriginal() {
    if (!CanRestoreOriginal()) {
        qCInfo(tivClipboard) << "Nothing to restore: no conversion since the last copy";
        return false;
    }
    // The restored content stays the program's own: automatic conversion, which leaves the
    // program's own writes alone, converts again only at the next copy.
    bool restored = false;
    HoldWatcherEvents([&] { restored = mOriginal->restore(&mClipboard->reader()); });
    mOriginal.reset();
    if (!restored)
        qCWarning(tivClipboard) << "The clipboard could not be restored";
    return restored;
}
