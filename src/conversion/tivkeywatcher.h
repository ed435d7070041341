// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard conversion (src/conversion): the key-combination watcher and its scheduler, the
// conversion with its case changes and HTML-to-text step. Uses config (the stored choices),
// platform and controls (the timer).
#pragma once

#include "conversion/tivwatcherhost.h"
#include "platform/tivplatform.h"

#include <QString>
#include <QtGlobal>

// The program's main loop: one call of TimerKeyboard_Action per 75 ms tick decides whether the
// chosen key combination was pressed, pressed a second time, held, or whether the clipboard's
// text changed while automatic conversion is on, and drives the window through its host.
//
// A press of the combination is a tap: both keys go down and come up again with no ordinary key
// (nor pointer button) pressed meanwhile, so that the shortcuts of other programs (Ctrl+Shift+V,
// Alt+Shift+Tab, Ctrl+Shift+click) are not presses. The press is taken on the tick that sees the
// keys up, or on the 26th tick of a hold. Where the host cannot see ordinary key presses, every
// tick with both keys down is a press, as the combination alone is all there is to go by.
//
// A single press converts the clipboard; a press that comes at most 14 quiet ticks after the
// previous one shows the button page instead; holding the keys for 26 ticks brings the program
// to the front. A clipboard change seen by the automatic conversion always converts, also during
// a show cycle, and is never taken for a press.
class TivKeyWatcher {
public:
    explicit TivKeyWatcher(TivWatcherHost &host) : mHost(host) {}

    // One tick. A tick that starts while another is still running (the window processes events
    // for 200 ms after a held combination, and the timer may fire meanwhile) returns at once.
    void TimerKeyboard_Action();

    // Whether both keys of `combination` are down. Other keys do not matter; a value outside the
    // four is never down.
    static bool combinationDown(TivKeyCombination combination, const TivModifiers &keys);

    // Nothing of the watcher's own is in progress: no show cycle, no trigger on the last tick,
    // and the quiet ticks counted up to where they are held. A tick in this state without a
    // trigger leaves it exactly as it is.
    bool atRest() const;

    // Show-cycle latch: set when a trigger starts a show cycle, cleared on the first tick without
    // a trigger once the fade has stopped. The window reads it to choose the fade direction.
    bool KeySts = false;
    // Consecutive ticks without a key press, held at 20.
    qint64 KeyCount = 0;
    // Consecutive ticks with a key press.
    qint64 KeyActivCount = 0;
    // The clipboard text seen at the last tick on which the automatic check found a change, or
    // the text a conversion wrote since, while automatic conversion is on.
    QString myLastClipboard;

private:
    // Whether this tick takes a press of the combination, by the tap rule.
    bool tapTaken(bool down);
    // ConvertClipboard, and the written text taken as seen by the automatic check.
    void convert();

    TivWatcherHost &mHost;
    bool mInTick = false;
    // The combination was down on the previous tick (tap rule only).
    bool mComboDown = false;
    // Ticks the combination has been down so far, this tick included.
    qint64 mComboTicks = 0;
    // The hold reached 26 ticks and was taken as a press; its release is not another one.
    bool mHoldTaken = false;
    // Ordinary key presses counted on the last tick with the combination up.
    quint64 mPressesBefore = 0;
};
