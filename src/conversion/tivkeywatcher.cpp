// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivkeywatcher.h"

#include <algorithm>

namespace {
// A press after at most this many quiet ticks is a second press (about 1.1 s).
constexpr qint64 SecondPressTicks = 15;
// Quiet ticks are counted up to here and held.
constexpr qint64 QuietTicksHeld = 20;
// The combination held for this many ticks brings the program to the front (about 1.9 s).
constexpr qint64 HeldTicks = 26;
constexpr int HeldEventsMs = 200;
} // namespace

bool TivKeyWatcher::combinationDown(TivKeyCombination combination, const TivModifiers &keys) {
    switch (combination) {
    case TivKeyCombination::OptionShift:
        return keys.option && keys.shift;
    case TivKeyCombination::CommandShift:
        return keys.command && keys.shift;
    case TivKeyCombination::ControlShift:
        return keys.control && keys.shift;
    case TivKeyCombination::ControlOption:
        return keys.control && keys.option;
    }
    return false;
}

bool TivKeyWatcher::tapTaken(bool down) {
    // Read after the modifiers, so that an ordinary key pressed before the keys went up is in.
    const quint64 presses = mHost.keyPresses();
    if (down && !mComboDown) {
        // Presses before the combination went down do not count. The last tick with it up
        // bounds them, and so does the moment the modifiers held now began to be held, which
        // is the nearer one when ticks are far apart (or none ran for a while).
        mPressesBefore = std::max(mPressesBefore, mHost.keyPressesBeforeModifiers());
    }
    // Any ordinary key since then spoils the press. Keys typed between that moment and the
    // combination's going down spoil it too: better a tap missed now and then than another
    // program's shortcut taken for one.
    const bool clean = presses == mPressesBefore;
    if (!down) {
        const bool released = mComboDown && !mHoldTaken && clean;
        mComboDown = false;
        mHoldTaken = false;
        mComboTicks = 0;
        mPressesBefore = presses;
        return released;
    }
    if (!mComboDown) {
        mComboDown = true;
        mComboTicks = 0;
    }
    ++mComboTicks;
    if (mHoldTaken)
        return true;
    if (clean && mComboTicks == HeldTicks) {
        // A hold is a press taken now, already 25 ticks old: this tick brings the program to
        // the front, as the 26th tick of a hold does.
        mHoldTaken = true;
        KeyActivCount = HeldTicks - 1;
        return true;
    }
    return false;
}

void TivKeyWatcher::convert() {
    mHost.ConvertClipboard();
    // What the conversion wrote is no copy of the user's. With a case change it differs from
    // the text seen before, and the automatic check would convert it once more.
    std::optional<QString> written = mHost.takeConvertedText();
    if (written && mHost.switchCopyOn())
        myLastClipboard = std::move(*written);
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

    // Automatic conversion: a clipboard text other than the last one seen is a copy. The
    // settings page is left alone so that switching the option on does not fire at once.
    bool copied = false;
    if (mHost.switchCopyOn() && mHost.page() != TivPage::Settings) {
        const QString text = mHost.clipboardChangedText();
        if (text != myLastClipboard) {
            myLastClipboard = text;
            copied = true;
        }
    }

    // The key combination, read once for the whole tick.
    const bool down = combinationDown(mHost.keysSelection(), mHost.modifiers());
    const bool keyPressed = mHost.seesKeyPresses() ? tapTaken(down) : down;

    // A copy always converts: the user copied that text to have it plain. During a show cycle
    // the text page just shows the newer text.
    if (copied) {
        convert();
        if (!KeySts) {
            KeySts = true;
            mHost.startFade();
        }
        mHost.nudgeHeight();
    }

    if (keyPressed && !KeySts) {
        if (KeyCount < SecondPressTicks && mHost.page() != TivPage::Buttons) {
            // Second press: the button page, in front.
            mHost.Activate();
            mHost.setPage(TivPage::Buttons);
            if (!mHost.isActive())
                mHost.setKeyActived(true);
        } else {
            convert();
        }
        KeySts = true;
        KeyCount = 0;
        mHost.startFade();
        mHost.nudgeHeight();
    } else if (!keyPressed && !copied && KeySts && mHost.alphaMode() == TivTimerMode::Off) {
        KeySts = false;
        mHost.resetHide();
    }

    // Copies leave the counters alone: they are never a second press, nor part of a hold.
    if (keyPressed) {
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
