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

bool TivKeyWatcher::tapTaken(bool down, TivWatcherReadings &readings) {
    // Read after the modifiers, so that an ordinary key pressed before the keys went up is in.
    const quint64 presses = readings.keyPresses();
    if (down && !mComboDown) {
        // Presses before the combination went down do not count. The last tick with it up
        // bounds them, and so does the moment the modifiers held now began to be held, which
        // is the nearer one when ticks are far apart (or none ran for a while).
        mPressesBefore = std::max(mPressesBefore, readings.keyPressesBeforeModifiers());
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

void TivKeyWatcher::converted(const std::optional<QString> &written) {
    // What the conversion wrote is no copy of the user's. With a case change it differs from
    // the text seen before, and the automatic check would convert it once more.
    if (written && mAutomatic)
        lastClipboard = *written;
}

bool TivKeyWatcher::atRest() const {
    return !showCycle && !mWaiting && KeyCount == QuietTicksHeld && KeyActivCount == 0;
}

bool TivKeyWatcher::convert(const Act &act) {
    mConvertWaits = false;
    act(TivWatcherIntent::Convert);
    const bool waits = mConvertWaits;
    mConvertWaits = false;
    return !waits;
}

void TivKeyWatcher::tick(const Situation &situation, TivWatcherReadings &readings, const Act &act) {
    if (mInTick)
        return;
    mInTick = true;
    struct EndOfTick {
        bool &inTick;
        ~EndOfTick() { inTick = false; }
    } endOfTick{mInTick};

    // Automatic conversion: a clipboard text other than the last one seen is a copy; a text
    // still being read is no news yet. The settings page is left alone so that switching the
    // option on does not fire at once.
    mAutomatic = situation.automatic;
    bool copied = false;
    if (situation.automatic && !situation.settingsShown) {
        const QString text = readings.clipboardText();
        if (!readings.clipboardReading() && text != lastClipboard) {
            lastClipboard = text;
            copied = true;
        }
    }

    // The key combination, read once for the whole tick.
    const bool down = combinationDown(situation.keys, readings.modifiers());
    const bool keyPressed = readings.seesKeyPresses() ? tapTaken(down, readings) : down;

    // A conversion that waits is asked for again (by the copy's conversion when there is one):
    // once done, it counts as a press on this tick.
    bool arrived = false;
    bool arrivedPress = false;
    const auto started = [&] {
        if (!showCycle) {
            showCycle = true;
            act(TivWatcherIntent::ShowCycleStarted);
        }
        act(TivWatcherIntent::Redraw);
    };
    const auto waitingDone = [&] {
        arrived = true;
        arrivedPress = mWaitingPress;
        mWaiting = false;
        mWaitingPress = false;
    };

    // A copy always converts: the user copied that text to have it plain. During a show cycle
    // the text page just shows the newer text.
    if (copied) {
        if (convert(act)) {
            if (mWaiting)
                waitingDone();
            started();
        } else {
            mWaiting = true;
        }
    } else if (mWaiting && convert(act)) {
        waitingDone();
        started();
    }

    // A copy has started a show cycle by now, so the page read at the start still holds here.
    if (keyPressed && !showCycle) {
        if (mWaiting) {
            // A press while a conversion waits joins it.
            mWaitingPress = true;
        } else if (KeyCount < SecondPressTicks && !situation.buttonsShown) {
            // Second press: the button page, in front.
            act(TivWatcherIntent::BringToFront);
            act(TivWatcherIntent::ShowButtons);
            showCycle = true;
            act(TivWatcherIntent::ShowCycleStarted);
            act(TivWatcherIntent::Redraw);
        } else if (convert(act)) {
            showCycle = true;
            act(TivWatcherIntent::ShowCycleStarted);
            act(TivWatcherIntent::Redraw);
        } else {
            // Its text is still being read: the show cycle starts once it is there.
            mWaiting = true;
            mWaitingPress = true;
        }
        KeyCount = 0;
    } else if (!keyPressed && !copied && !arrived && showCycle && !situation.fading) {
        showCycle = false;
        act(TivWatcherIntent::ShowCycleEnded);
    }

    // Copies leave the counters alone: they are never a second press, nor part of a hold.
    if (keyPressed) {
        KeyCount = 0;
        ++KeyActivCount;
        if (KeyActivCount == HeldTicks) {
            act(TivWatcherIntent::BringToFront);
            act(TivWatcherIntent::Settle);
        }
    } else {
        KeyCount = std::min(QuietTicksHeld, KeyCount + 1);
        KeyActivCount = 0;
    }
    // A press whose text has come counts as a press now.
    if (arrivedPress)
        KeyCount = 0;
}
