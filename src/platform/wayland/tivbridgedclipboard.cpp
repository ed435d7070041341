// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivbridgedclipboard.h"

#ifdef TIV_BACKEND_x11
#include "platform/x11/tivx11clipboardowner.h"
#endif

TivBridgedClipboard::TivBridgedClipboard(std::unique_ptr<TivClipboardReader> wayland,
                                         std::unique_ptr<TivClipboardReader> x11,
                                         std::function<bool()> compositorHoldsX11)
    : mWayland(std::move(wayland)), mX11(std::move(x11)),
      mCompositorHoldsX11(std::move(compositorHoldsX11)) {
#ifdef TIV_BACKEND_x11
    if (!mCompositorHoldsX11) {
        auto owner = std::make_shared<TivX11ClipboardOwner>();
        mCompositorHoldsX11 = [owner] { return owner->heldByWindowManager(); };
    }
#endif
    mWaylandCount = mWayland->changeCount();
    mX11Count = mX11->changeCount();
}

TivBridgedClipboard::~TivBridgedClipboard() = default;

quint64 TivBridgedClipboard::changeCount() {
    const quint64 x11 = mX11->changeCount();
    const quint64 wayland = mWayland->changeCount();
    if (x11 != mX11Count) {
        mX11Count = x11;
        // Our own write, or the compositor handing a Wayland copy across (ours too): the Wayland
        // side tells of those. Anything else is an X11 program's copy.
        const bool handedAcross = mCompositorHoldsX11 && mCompositorHoldsX11();
        if (handedAcross && mX11Write && mWayland->holdsOwnWrite()) {
            // The compositor took the X11 side for our own Wayland write after our X11 write
            // landed; it then offers X11 programs nothing they can paste. Ours goes back once.
            const QString text = *std::exchange(mX11Write, std::nullopt);
            mX11->writePlainText(text);
            mX11Count = mX11->changeCount();
        } else if (!handedAcross && !mX11->ownsClipboard()) {
            mX11Write.reset();
            mX11Latest = true;
            mX11CopySinceWrite = true;
            ++mCount;
        }
    }
    // Both moved since the last look: the compositor's side holds whatever came last.
    if (wayland != mWaylandCount) {
        mWaylandCount = wayland;
        mX11Latest = false;
        ++mCount;
    }
    return mCount;
}

void TivBridgedClipboard::watchChanges(std::function<void()> onChange) {
    // The X server's notices of the X11 side reach the window on its own; the Wayland side's
    // come from its reader.
    mX11->watchChanges(onChange);
    mWayland->watchChanges(std::move(onChange));
}

TivClipboardReader &TivBridgedClipboard::latest() const {
    return mX11Latest ? *mX11 : *mWayland;
}

bool TivBridgedClipboard::readUnderWay() {
    return latest().readUnderWay();
}

TivClipboardContent TivBridgedClipboard::read(int timeoutMs) {
    TivClipboardReader &side = latest();
    side.setLimits(limits());
    return side.read(timeoutMs);
}

void TivBridgedClipboard::wrote() {
    mWaylandCount = mWayland->changeCount();
    mX11Count = mX11->changeCount();
    mX11Latest = false;
    mX11CopySinceWrite = false;
    mX11Write.reset();
}

bool TivBridgedClipboard::writePlainText(const QString &text) {
    // Through data-control every Wayland program gets it, and the compositor hands it to X11
    // programs as it does any Wayland copy. What came from the X11 side is written there too:
    // the compositor may keep X11 programs on the copy it never took.
    const bool toX11 = mX11Latest;
    bool written = mWayland->writePlainText(text);
    if (toX11)
        written = mX11->writePlainText(text) || written;
    wrote();
    if (toX11)
        mX11Write = text;
    return written;
}

bool TivBridgedClipboard::holdsOwnWrite() {
    return mWayland->holdsOwnWrite();
}

bool TivBridgedClipboard::ownsClipboard() {
    // Ours while the Wayland side holds our write and no X11 program has copied since.
    changeCount();
    return mWayland->ownsClipboard() && !mX11CopySinceWrite;
}

bool TivBridgedClipboard::readEveryForm(int answerMs, int budgetMs,
                                        std::vector<TivClipboardForm> &forms,
                                        QStringList &leftOut) {
    mWayland->setLimits(limits());
    return mWayland->readEveryForm(answerMs, budgetMs, forms, leftOut);
}

bool TivBridgedClipboard::writeEveryForm(std::vector<TivClipboardForm> forms) {
    const bool written = mWayland->writeEveryForm(std::move(forms));
    wrote();
    return written;
}
