// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard conversion (src/conversion): the key-combination watcher and its scheduler, the
// conversion with its case changes and HTML-to-text step. Uses config (the stored choices),
// platform and controls (the timer).
#pragma once

#include "config/tivchoices.h"
#include "controls/tivtimer.h"
#include "conversion/tivpage.h"
#include "platform/tivplatform.h"

#include <QString>

#include <optional>

// What the key-combination watcher reads from and does to the window that holds it. The window
// answers from its settings value, page and timers; tests answer from a script.
class TivWatcherHost {
public:
    virtual ~TivWatcherHost() = default;

    // Whether every copy is converted (the settings' automatic conversion).
    virtual bool switchCopyOn() = 0;
    // The page shown (the window's MainPanel->Value()).
    virtual TivPage page() = 0;
    virtual void setPage(TivPage page) = 0;
    // The chosen key combination (from the settings); a value outside the four is never down.
    virtual TivKeyCombination keysSelection() = 0;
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
    // The clipboard's text now, empty when it holds none. Called on every tick while automatic
    // conversion is on and the settings page is not shown; it may answer from what it read
    // before as long as the clipboard has not changed since.
    virtual QString clipboardChangedText() = 0;

    // Converts the clipboard and shows the result on the text page.
    virtual void ConvertClipboard() = 0;
    // The text the last ConvertClipboard() put on the clipboard, handed over once; nothing when
    // it wrote none, or when the host does not keep it.
    virtual std::optional<QString> takeConvertedText() { return std::nullopt; }
    // Brings the program to the front.
    virtual void Activate() = 0;
    virtual bool isActive() = 0;
    // KeyActived: the button page was called up while another program was active.
    virtual void setKeyActived(bool actived) = 0;
    // Mode of the fade timer TimerAlpha: off when the fade has finished.
    virtual TivTimerMode alphaMode() = 0;
    // TimerAlpha->setMode(TivTimerMode::Repeating), which fades the window in.
    virtual void startFade() = 0;
    // setHeight(Height() + 1) and at once setHeight(Height() - 1) on the window: lays it out
    // and redraws it now.
    virtual void nudgeHeight() = 0;
    // TimerHide->Reset(): starts the countdown after which the window fades out.
    virtual void resetHide() = 0;
    // update() on the window, then pending events run for `ms` milliseconds (a nested
    // QEventLoop).
    virtual void invalidateAndProcessEvents(int ms) = 0;
};
