#include "tivkeywatcher.h"

#include <algorithm>

namespace {
constexpr int SettingsPage = 1;
constexpr int ButtonPage = 4;
// A trigger after at most this many quiet ticks is a second press (about 1.1 s).
constexpr qint64 SecondPressTicks = 15;
// Quiet ticks are counted up to here and held.
constexpr qint64 QuietTicksHeld = 20;
// The combination held for this many ticks brings the program to the front (about 1.9 s).
constexpr qint64 HeldTicks = 26;
constexpr int HeldEventsMs = 200;
} // namespace

bool TivKeyWatcher::combinationDown(int index, const TivModifiers &keys) {
    switch (index) {
    case 0:
        return keys.option && keys.shift;
    case 1:
        return keys.command && keys.shift;
    case 2:
        return keys.control && keys.shift;
    case 3:
        return keys.control && keys.option;
    default:
        return false;
    }
}

bool TivKeyWatcher::atRest() const {
    return !KeySts && KeyCount == QuietTicksHeld && KeyActivCount == 0;
}

void TivKeyWatcher::TimerKeyboard_Action() {
    if (mInTick)
        return;
    mInTick = true;
    struct EndOfTick {
        bool &inTick;
        ~EndOfTick() { inTick = false; }
    } endOfTick{mInTick};

    // Automatic conversion: a clipboard text other than the last one seen is a trigger. The
    // settings page is left alone so that switching the option on does not fire at once.
    bool pressed = false;
    if (mHost.switchCopyOn() && mHost.page() != SettingsPage) {
        const QString text = mHost.clipboardChangedText();
        if (text != myLastClipboard) {
            myLastClipboard = text;
            pressed = true;
        }
    }

    // The key combination, read once for the whole tick.
    if (combinationDown(mHost.keysSelection(), mHost.modifiers()))
        pressed = true;

    if (pressed && !KeySts) {
        if (KeyCount < SecondPressTicks && mHost.page() != ButtonPage) {
            // Second press: the button page, in front.
            mHost.Activate();
            mHost.setPage(ButtonPage);
            if (!mHost.isActive())
                mHost.setKeyActived(true);
        } else {
            mHost.ConvertClipboard();
        }
        KeySts = true;
        KeyCount = 0;
        mHost.startFade();
        mHost.nudgeHeight();
    } else if (!pressed && KeySts && mHost.alphaMode() == 0) {
        KeySts = false;
        mHost.resetHide();
    }

    if (pressed) {
        KeyCount = 0;
        ++KeyActivCount;
        if (KeyActivCount == HeldTicks) {
            mHost.Activate();
            mHost.invalidateAndProcessEvents(HeldEventsMs);
        }
    } else {
        KeyCount = std::min(QuietTicksHeld, KeyCount + 1);
        KeyActivCount = 0;
    }
}
