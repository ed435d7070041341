// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivpanelstate.h"

#include "tivpresentation.h"

TivPanelState::Effects &TivPanelState::Effects::operator|=(const Effects &other) {
    opacity |= other.opacity;
    height |= other.height;
    pages |= other.pages;
    activity |= other.activity;
    relayout |= other.relayout;
    onAllDesktops |= other.onAllDesktops;
    return *this;
}

TivPanelState::Life TivPanelState::life() const {
    if (mHeld)
        return Life::Held;
    if (mFading)
        return wantsVisible() ? Life::FadingIn : Life::FadingOut;
    if (mCountingDown)
        return Life::CountingDown;
    return mOpacity <= 0.0 ? Life::Hidden : Life::Shown;
}

void TivPanelState::startCountdown() {
    // A restart waits the full time again, whether or not a countdown ran.
    mCountingDown = true;
    ++mCountdownStarts;
}

TivPanelState::Effects TivPanelState::setActive(bool active) {
    // Runs in full also when the value does not change.
    Effects effects;
    effects.activity = true;
    mActive = active;
    if (active) {
        mFading = true;
        effects.relayout = true;
    } else if (mRaisedByProgram) {
        // Called up from another program: leaving the panel fades it out at once.
        mRaisedByProgram = false;
        mFading = true;
    } else {
        startCountdown();
    }
    return effects;
}

TivPanelState::Effects TivPanelState::leave() {
    if (mHeld)
        return {};
    return setActive(false);
}

TivPanelState::Effects TivPanelState::fadeStep() {
    Effects effects;
    effects.opacity = true;
    const bool visible = wantsVisible();
    if (TivPresentation::FadeStep(mOpacity, visible)) {
        mFading = false;
        effects.onAllDesktops = visible;
        // Shown by a request: from here on as after a key press, the display countdown.
        if (mShowingByRequest) {
            mShowingByRequest = false;
            startCountdown();
        }
    }
    return effects;
}

TivPanelState::Effects TivPanelState::heightStep() {
    Effects effects;
    effects.height = true;
    if (TivPresentation::HeightStep(mHeight, mHeightTarget)) {
        mHeightAnimating = false;
        effects.pages = true;
    }
    return effects;
}

TivPanelState::Effects TivPanelState::handle(Input input) {
    Effects effects;
    switch (input.kind) {
    case Input::Open:
        // The native alpha goes to the opacity (1.0 until a fade moved it).
        effects.opacity = true;
        effects |= setActive(true);
        mRaisedByProgram = true;
        break;
    case Input::Activated:
        effects |= setActive(true);
        mDeactivationArmed = false;
        break;
    case Input::Deactivated:
        effects |= leave();
        break;
    case Input::DeactivationTimeout:
        mDeactivationArmed = false;
        effects |= leave();
        break;
    case Input::ShowCycleStarted:
        mShowCycle = true;
        mFading = true;
        break;
    case Input::ShowCycleEnded:
        mShowCycle = false;
        startCountdown();
        break;
    case Input::ShowRequest:
        mShowingByRequest = true;
        mFading = true;
        effects.relayout = true;
        break;
    case Input::CalledToFront:
        if (!mActive)
            mRaisedByProgram = true;
        break;
    case Input::Escape:
        if (mHeld)
            break;
        mShowingByRequest = false;
        // As when the panel was called up by the program: the deactivation starts the fade at
        // once instead of the display countdown.
        mRaisedByProgram = true;
        effects |= leave();
        break;
    case Input::HoldStarted:
        mHeld = true;
        break;
    case Input::HoldEnded:
        mHeld = false;
        break;
    case Input::FadeTick:
        effects |= fadeStep();
        break;
    case Input::HeightTick:
        effects |= heightStep();
        break;
    case Input::CountdownElapsed:
        mCountingDown = false;
        mFading = true;
        break;
    case Input::AnimateHeight:
        mHeightTarget = input.value;
        mHeightAnimating = true;
        effects.pages = true;
        break;
    case Input::SetHeight:
        mHeight = input.value;
        effects.height = true;
        break;
    case Input::SetDisplayTime:
        mDisplayTimeMs = input.value;
        break;
    }
    return effects;
}
