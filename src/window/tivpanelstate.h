// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The panel's life, apart from any widget or timer: whether it is hidden, fading in, shown,
// counting down its display time, fading out or held by the user; its opacity and the steps of
// its fade; its height and the steps of the height animation; whether it is the active window
// and what leaving it does; the requests that show it.
//
// The window feeds it inputs (a show request, a tick of one of its clocks, an activation
// change, ...) through handle(). Each answer says what changed, which the window then applies:
// the opacity to the native window, the height, a background of another activity, and so on.
// Which of the window's clocks run, and how long the display countdown is, are read from here
// after every input.
class TivPanelState {
public:
    // The step of the fade and of the height animation, and the wait after which a panel that
    // was never made active at start-up counts as left.
    static constexpr int FadeStepMs = 20;
    static constexpr int HeightStepMs = 20;
    static constexpr int DeactivationWaitMs = 2000;
    // The display countdown's length until the settings give one.
    static constexpr int DisplayTimeMsAtStart = 500;

    enum class Life {
        Hidden,       // fully transparent, nothing running
        FadingIn,     // the fade runs towards opaque
        Shown,        // opaque, nothing running
        CountingDown, // shown, the display countdown runs; it fades out when it ends
        FadingOut,    // the fade runs towards transparent
        Held,         // the user holds it (a dialog of its own is open): leaving is ignored
    };

    struct Input {
        enum Kind {
            Open,                // the window opened: opaque, active, raised by the program
            Activated,           // the desktop made the panel the active window
            Deactivated,         // another window became the active one
            DeactivationTimeout, // the panel was never made active since it was created
            ShowCycleStarted,    // a conversion or the button page by the keys: fade in
            ShowCycleEnded,      // the keys are up and the fade is over: display countdown
            ShowRequest,         // a request from outside shows the panel
            CalledToFront,       // the program brought itself to the front
            Escape,              // the user dismissed the active panel
            HoldStarted,         // a dialog of the panel's own opens
            HoldEnded,           // and closes again
            FadeTick,            // one step of the fade clock
            HeightTick,          // one step of the height clock
            CountdownElapsed,    // the display countdown ran out
            AnimateHeight,       // value: the height to animate to
            SetHeight,           // value: the height to take at once
            SetDisplayTime,      // value: the display countdown's length in ms
        };
        Kind kind;
        int value = 0;
    };

    // What an input changed, for the window to apply.
    struct Effects {
        bool opacity = false;       // send opacity() to the native window
        bool height = false;        // take height()
        bool pages = false;         // show or hide the pages (hidden while the height animates)
        bool activity = false;      // the background of active() and a repaint
        bool relayout = false;      // lay out and redraw the controls now
        bool onAllDesktops = false; // a fade ended visible: ask to be on every desktop again

        Effects &operator|=(const Effects &other);
        bool operator==(const Effects &) const = default;
    };

    explicit TivPanelState(int height) : mHeight(height) {}

    Effects handle(Input input);

    Life life() const;
    double opacity() const { return mOpacity; }
    int height() const { return mHeight; }
    int heightTarget() const { return mHeightTarget; }
    bool active() const { return mActive; }
    // Called to the front by the program while another was active (at open, by a second press
    // of the keys, by a request): the next deactivation fades out at once instead of after the
    // display time.
    bool raisedByProgram() const { return mRaisedByProgram; }
    bool held() const { return mHeld; }
    // A request showed the panel and its fade-in has not ended yet.
    bool showingByRequest() const { return mShowingByRequest; }
    // A show cycle of the key watcher runs (from its start until the keys are up and the fade
    // is over).
    bool showCycle() const { return mShowCycle; }
    // Whether the fade ends opaque: something wants the panel seen.
    bool wantsVisible() const { return mShowCycle || mActive || mShowingByRequest; }

    // The window's clocks, as they should run now.
    bool fading() const { return mFading; }
    bool heightAnimating() const { return mHeightAnimating; }
    bool countingDown() const { return mCountingDown; }
    bool deactivationArmed() const { return mDeactivationArmed; }
    // Grows on every restart of the display countdown: the window restarts its clock when it
    // sees a new value.
    quint64 countdownStarts() const { return mCountdownStarts; }
    int displayTimeMs() const { return mDisplayTimeMs; }
    // Any of the clocks runs.
    bool anyClockRunning() const {
        return mFading || mHeightAnimating || mCountingDown || mDeactivationArmed;
    }

private:
    Effects setActive(bool active);
    Effects leave();
    Effects fadeStep();
    Effects heightStep();
    void startCountdown();

    double mOpacity = 1.0;
    int mHeight;
    int mHeightTarget = 0;
    bool mActive = false;
    bool mRaisedByProgram = false;
    bool mHeld = false;
    bool mShowingByRequest = false;
    bool mShowCycle = false;
    bool mFading = false;
    bool mHeightAnimating = false;
    bool mCountingDown = false;
    bool mDeactivationArmed = true;
    quint64 mCountdownStarts = 0;
    int mDisplayTimeMs = DisplayTimeMsAtStart;
};
