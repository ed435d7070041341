// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivbridgedclipboard.h"

TivBridgedClipboard::TivBridgedClipboard(std::unique_ptr<TivClipboardReader> wayland,
                                         std::unique_ptr<TivClipboardReader> x11)
    : mWayland(std::move(wayland)), mX11(std::move(x11)) {
    mWaylandCount = mWayland->changeCount();
    mX11Count = mX11->changeCount();
}

TivBridgedClipboard::~TivBridgedClipboard() = default;

quint64 TivBridgedClipboard::changeCount() {
    const quint64 x11 = mX11->changeCount();
    const quint64 wayland = mWayland->changeCount();
    if (x11 != mX11Count) {
        mX11Count = x11;
        mX11Latest = true;
        ++mCount;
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

bool TivBridgedClipboard::writePlainText(const QString &text) {
    // Through data-control every Wayland program gets it, and the compositor hands it to X11
    // programs as it does any Wayland copy. What came from the X11 side is written there too:
    // the compositor may keep X11 programs on the copy it never took.
    mWroteX11 = mX11Latest;
    bool written = mWayland->writePlainText(text);
    if (mWroteX11)
        written = mX11->writePlainText(text) || written;
    mWaylandCount = mWayland->changeCount();
    mX11Count = mX11->changeCount();
    mX11AtWrite = mX11Count;
    mX11Latest = false;
    return written;
}

bool TivBridgedClipboard::holdsOwnWrite() {
    return mWayland->holdsOwnWrite();
}

bool TivBridgedClipboard::ownsClipboard() {
    // Ours while the Wayland side holds our write and the X11 side has no copy of its own since.
    if (!mWayland->ownsClipboard())
        return false;
    if (mWroteX11)
        return mX11->ownsClipboard();
    return mX11->changeCount() == mX11AtWrite;
}
