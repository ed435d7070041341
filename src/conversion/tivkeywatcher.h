// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard conversion (src/conversion): the key-combination watcher and its scheduler, the
// conversion with its case changes and HTML-to-text step. Uses config (the stored choices) and
// platform.
#pragma once

#include "config/tivchoices.h"
#include "platform/tivplatform.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// What the watcher asks its holder to do, in the order a tick decides it.
enum class TivWatcherIntent {
    Convert,          // convert the clipboard, show the result, then tell converted()
    BringToFront,     // bring the program to the front
    ShowButtons,      // the button page, in front; raised by the program if another was active
    ShowCycleStarted, // a show cycle starts: the panel fades in
    Redraw,           // lay the panel out and redraw it now
    ShowCycleEnded,   // the keys are up and the fade is over: the display countdown starts
    Settle,           // redraw, then let pending events run for SettleMs (a held combination)
};

// What a tick reads as it goes, in the order it needs: the keys and the clipboard. The program
// answers from the platform and the clipboard; tests answer from a script.
class TivWatcherReadings {
public:
    virtual ~TivWatcherReadings() = default;
    // The four modifier keys as they are down right now, whichever program has the focus.
    virtual TivModifiers modifiers() = 0;
    // Whether ordinary presses (keys other than modifiers, pointer buttons) in every program are
    // seen. When they are, a press of the combination counts only as a tap: nothing else
    // pressed while it is down.
    virtual bool seesKeyPresses() { return false; }
    // The number of ordinary presses so far, including all that came before this call; only
    // grows. Read only when seesKeyPresses().
    virtual quint64 keyPresses() { return 0; }
    // keyPresses() as it stood when the modifier keys held now began to be held; 0 when unknown.
    // Read only when seesKeyPresses(), after keyPresses().
    virtual quint64 keyPressesBeforeModifiers() { return 0; }
    // The clipboard's text now, empty when it holds none. Read on every tick that watches
    // copies; it may answer from what it read before as long as the clipboard has not changed
    // since.
    virtual QString clipboardText() = 0;
    // Right after clipboardText(): its read goes on in the background, so the text is not known
    // yet and what clipboardText() answered is no news.
    virtual bool clipboardReading() { return false; }
};

// The program's main loop: one tick per 75 ms decides whether the chosen key combination was
// pressed, pressed a second time, held, or whether the clipboard's text changed while automatic
// conversion is on, and says what follows as intents, in order, to the one who ticks it.
//
// A press of the combination is a tap: both keys go down and come up again with no ordinary key
// (nor pointer button) pressed meanwhile, so that the shortcuts of other programs (Ctrl+Shift+V,
// Alt+Shift+Tab, Ctrl+Shift+click) are not presses. The press is taken on the tick that sees the
// keys up, or on the 26th tick of a hold. Where ordinary key presses cannot be seen, every tick
// with both keys down is a press, as the combination alone is all there is to go by.
//
// A single press converts the clipboard; a press that comes at most 14 quiet ticks after the
// previous one shows the button page instead; holding the keys for 26 ticks brings the program
// to the front. A clipboard change seen by the automatic conversion always converts, also during
// a show cycle, and is never taken for a press.
//
// A conversion whose text is still being read (a large copy, a slow owner) waits without holding
// anybody: the holder says so (convertWaits()), and every tick after that asks for the
// conversion again until it is done, the text there or its owner given up on. It is then taken
// as if the press had come on that tick: the show cycle starts, and the next press within 14
// quiet ticks is a second one. A press while one waits joins it; a new copy meanwhile is what
// the waiting conversion converts; with automatic conversion on, the copy's conversion is the
// waiting press's too.
class TivKeyWatcher {
public:
    // What the tick goes by from the window's side, as it is when the tick starts.
    struct Situation {
        // Automatic conversion: every copy converts.
        bool automatic = false;
        // The settings page is shown: copies are not looked at, so that switching automatic
        // conversion on does not fire at once.
        bool settingsShown = false;
        // The button page is shown: a second press converts instead of showing it again.
        bool buttonsShown = false;
        // The chosen key combination; a value outside the four is never down.
        TivKeyCombination keys = TivKeyCombination::ControlShift;
        // The panel's fade still runs: a show cycle ends only once it is over.
        bool fading = false;
    };
    using Act = std::function<void(TivWatcherIntent)>;

    // A held combination lets events run this long (Settle).
    static constexpr int SettleMs = 200;

    // One tick. `act` carries out each intent as it comes, before the tick goes on. A tick that
    // starts while another is still running (the holder lets events run after a held
    // combination, and its timer may fire meanwhile) returns at once.
    void tick(const Situation &situation, TivWatcherReadings &readings, const Act &act);
    // After a Convert intent: the text the conversion put on the clipboard, nothing when it
    // wrote none.
    void converted(const std::optional<QString> &written);
    // After a Convert intent, instead of converted(): the text is still being read. The
    // conversion waits, and the next ticks ask for it again.
    void convertWaits() { mConvertWaits = true; }
    // A conversion waits for its text.
    bool waiting() const { return mWaiting; }

    // Whether both keys of `combination` are down. Other keys do not matter; a value outside the
    // four is never down.
    static bool combinationDown(TivKeyCombination combination, const TivModifiers &keys);

    // Nothing of the watcher's own is in progress: no show cycle, no conversion waiting, no
    // trigger on the last tick, and the quiet ticks counted up to where they are held. A tick in
    // this state without a trigger leaves it exactly as it is.
    bool atRest() const;

    // The program itself put this text on the clipboard (a predefined text, the clear button,
    // a copy from the menu): the automatic check takes it as seen, not as a user's copy.
    void ownWrite(const QString &text) { lastClipboard = text; }

    // Show-cycle latch: set when a trigger starts a show cycle (ShowCycleStarted), cleared on
    // the first tick without a trigger once the fade has stopped (ShowCycleEnded).
    bool showCycle = false;
    // Consecutive ticks without a key press, held at 20.
    qint64 KeyCount = 0;
    // Consecutive ticks with a key press.
    qint64 KeyActivCount = 0;
    // The clipboard text seen at the last tick on which the automatic check found a change, or
    // the text a conversion wrote since, while automatic conversion is on.
    QString lastClipboard;

private:
    // Whether this tick takes a press of the combination, by the tap rule.
    bool tapTaken(bool down, TivWatcherReadings &readings);
    // Asks for a conversion; false when it waits for its text.
    bool convert(const Act &act);

    bool mInTick = false;
    // Automatic conversion as the running tick found it.
    bool mAutomatic = false;
    // The combination was down on the previous tick (tap rule only).
    bool mComboDown = false;
    // Ticks the combination has been down so far, this tick included.
    qint64 mComboTicks = 0;
    // The hold reached 26 ticks and was taken as a press; its release is not another one.
    bool mHoldTaken = false;
    // Ordinary key presses counted on the last tick with the combination up.
    quint64 mPressesBefore = 0;
    // The holder answered the last Convert with convertWaits().
    bool mConvertWaits = false;
    // A conversion waits for its text; a press is among those it is for.
    bool mWaiting = false;
    bool mWaitingPress = false;
};
