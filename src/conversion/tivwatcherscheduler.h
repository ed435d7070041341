// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard conversion (src/conversion): the key-combination watcher and its scheduler, the
// conversion with its case changes and HTML-to-text step. Uses config (the stored choices) and
// platform.
#pragma once

// Decides when the key watcher's tick runs.
//
// Polled, the tick runs every 75 ms for as long as the window exists. Driven by events, the
// platform reports whenever the modifier keys or the clipboard's owner may have changed: the
// tick runs at once, and from then on every 75 ms for as long as the watcher is not at rest.
// At rest the timer stops and the program sleeps until the next event. A tick at rest finds no
// trigger and changes nothing, so leaving those ticks out changes no decision; an event only
// moves the phase of the 75 ms ticks to the moment it arrives.
//
// The holder asks before each tick whether to run it, runs it, then reports whether the watcher
// is at rest and does what the answer says with its timer.
class TivWatcherScheduler {
public:
    static constexpr int PeriodMs = 75;

    // What the holder does with its 75 ms timer after a tick.
    enum class Timer {
        Keep,    // leave it as it is (running)
        Restart, // (re)start it: the next tick comes a full period from now
        Stop,    // stop it: no tick until the next event
    };

    // Everything that decides whether the watcher is at rest.
    struct Rest {
        // The watcher's own state: no show cycle, the quiet-tick count held at its limit, no
        // trigger on the last tick.
        bool watcherAtRest = false;
        // Any of the four watched modifier keys down.
        bool anyKeyDown = false;
        // The fade, the height animation, the display countdown or the deactivation timer runs.
        bool timersRunning = false;
        // Automatic conversion would read the clipboard, and it has changed since the last read.
        bool clipboardPending = false;
    };
    static bool atRest(const Rest &rest) {
        return rest.watcherAtRest && !rest.anyKeyDown && !rest.timersRunning &&
               !rest.clipboardPending;
    }

    explicit TivWatcherScheduler(bool eventDriven) : mEventDriven(eventDriven) {}

    bool eventDriven() const { return mEventDriven; }
    // Whether the 75 ms timer should be running now.
    bool timerRunning() const { return mTimerRunning; }

    // The platform reported a change of the modifier keys or of the clipboard's owner. Returns
    // whether to tick now: always when driven by events, never when polled (the next tick sees
    // the change).
    bool eventArrived();
    // Something inside the program that the tick reads has changed (a setting, the page shown).
    // Returns whether to tick now: only when driven by events and the timer is stopped, since a
    // running timer's next tick sees the change as the polled one would.
    bool wake();
    // The 75 ms timer fired. Returns whether to tick now: always.
    bool timerFired();
    // After a tick asked for above: whether the watcher is now at rest. Returns what to do with
    // the timer.
    Timer tickDone(bool atRest);

private:
    enum class Cause { Timer, Event };

    bool mEventDriven;
    bool mTimerRunning = true;
    Cause mCause = Cause::Timer;
};
