// SPDX-License-Identifier: GPL-3.0-or-later
// The key-combination watcher's tick and the clipboard conversion, wired to the window.

#include "tivmain.h"

#include "controls/tivtextcanvas.h"
#include "controls/tivtimer.h"
#include "conversion/tivclipboard.h"
#include "conversion/tivconversion.h"
#include "conversion/tivkeywatcher.h"
#include "conversion/tivwatcherscheduler.h"
#include "platform/tivplatform.h"
#include "platform/tivplatformlog.h"
#include "strings/tivstrings.h"
#include "tivpagepanel.h"
#include "tivsettingspage.h"
#include "tivtextpage.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

// What the watcher's tick reads as it goes: the platform's keys and the clipboard.
class Main::WatcherReadings : public TivWatcherReadings {
public:
    explicit WatcherReadings(TivClipboard &clipboard) : mClipboard(clipboard) {}

    TivModifiers modifiers() override { return TivPlatform::instance().queryModifiers(); }
    bool seesKeyPresses() override { return TivPlatform::instance().seesKeyPresses(); }
    quint64 keyPresses() override { return TivPlatform::instance().keyPresses(); }
    quint64 keyPressesBeforeModifiers() override {
        return TivPlatform::instance().keyPressesBeforeModifiers();
    }
    QString clipboardText() override {
        readThisTick = true;
        return mClipboard.changedText();
    }

    // The running tick has read the clipboard (for the automatic conversion).
    bool readThisTick = false;
    bool clipboardReading() override { return mClipboard.reading(); }

private:
    TivClipboard &mClipboard;
};

void Main::CreateWatcher() {
    mClipboard = std::make_unique<TivClipboard>();
    mWatcherReadings = std::make_unique<WatcherReadings>(*mClipboard);
    mWatcher = std::make_unique<TivKeyWatcher>();
    TivPlatform &platform = TivPlatform::instance();
    mScheduler = std::make_unique<TivWatcherScheduler>(platform.deliversInputEvents());
    if (mScheduler->eventDriven()) {
        platform.watchInput([this] { WatcherEvent(); });
        // What the platform does not see: a read that ended in the background, copies made
        // where the platform does not look.
        mClipboard->reader().watchChanges([this] { ClipboardReport(); });
    }
    mClipboardPeriod = new QTimer(this);
    mClipboardPeriod->setSingleShot(true);
    mClipboardPeriod->setInterval(TivWatcherScheduler::PeriodMs);
    connect(mClipboardPeriod, &QTimer::timeout, this, [this] {
        if (std::exchange(mClipboardReportHeld, false))
            ClipboardReport();
    });
    mReleaseMemory = new QTimer(this);
    mReleaseMemory->setSingleShot(true);
    mReleaseMemory->setInterval(ReleaseMemoryAfterMs);
    connect(mReleaseMemory, &QTimer::timeout, this,
            [] { TivPlatform::instance().releaseFreedMemory(); });
}

void Main::ConnectWatcher() {
    // The settings page's switch and pop-up wake it too, once the page is built.
    connect(MainPanel, &TivPagePanel::Change, this, &Main::WatcherWakeLater);
}

void Main::WatcherWakeLater() {
    QMetaObject::invokeMethod(this, &Main::WatcherWake, Qt::QueuedConnection);
}

void Main::WatcherClockTick() {
    // A tick that comes while another one processes events (after a held combination) is left
    // out, as the watcher itself would.
    if (!mInWatcherTick && mScheduler->timerFired())
        RunWatcherTick();
}

void Main::WatcherEvent() {
    DropOriginalIfCopied();
    // During a tick the report is not needed: the rest check after the tick sees the keys and
    // the clipboard as they are now, and keeps the timer running if anything is under way.
    if (mInWatcherTick)
        return;
    if (mHoldingWatcherEvents) {
        mWatcherEventHeld = true;
        return;
    }
    if (mScheduler->eventArrived())
        RunWatcherTick();
}

void Main::ClipboardReport() {
    // One tick a period sees every copy reported within it, as a polled watcher would: the
    // first report of a burst is looked at at once, the rest by one tick at the period's end.
    if (mClipboardPeriod->isActive()) {
        mClipboardReportHeld = true;
        return;
    }
    mClipboardPeriod->start();
    WatcherEvent();
}

void Main::WatcherWake() {
    if (!mInWatcherTick && mScheduler->wake())
        RunWatcherTick();
}

void Main::RunWatcherTick() {
    mInWatcherTick = true;
    static_cast<WatcherReadings &>(*mWatcherReadings).readThisTick = false;
    TivKeyWatcher::Situation situation;
    const Settings &settings = this->settings();
    situation.automatic = settings.automatic;
    // The settings page pauses automatic conversion only while the panel is on the screen
    // (the user is editing); once it has faded out, every copy converts.
    situation.settingsShown = MainPanel->Value() == TivPage::Settings && isVisible();
    situation.buttonsShown = MainPanel->Value() == TivPage::Buttons;
    situation.keys = settings.keys;
    situation.fading = mPanel.fading();
    // Large texts read from here on come with the case change a conversion would make now.
    mClipboard->setPreparedCase(settings.caseMode);
    mWatcher->tick(situation, *mWatcherReadings,
                   [this](TivWatcherIntent intent) { CarryOut(intent); });
    // A request's conversion that waits alone is asked for again on every tick; one the
    // watcher waits for too is done by the watcher's.
    if (mRequestWaits && !mWatcher->waiting())
        ConvertClipboard();
    mInWatcherTick = false;
    switch (mScheduler->tickDone(WatcherAtRest())) {
    case TivWatcherScheduler::Timer::Keep:
        break;
    case TivWatcherScheduler::Timer::Restart:
        mWatcherClock->setMode(TivTimerMode::Off);
        mWatcherClock->setMode(TivTimerMode::Repeating);
        break;
    case TivWatcherScheduler::Timer::Stop:
        mWatcherClock->setMode(TivTimerMode::Off);
        // Nothing happens until the next event. Once that has lasted a while, give back what
        // the last conversion freed; conversions in quick succession keep reusing it.
        mReleaseMemory->start();
        break;
    }
}

// A key press reads from here on: the watcher's intent moves the panel, which converts and
// writes the clipboard.
void Main::CarryOut(TivWatcherIntent intent) {
    using Input = TivPanelState::Input;
    switch (intent) {
    case TivWatcherIntent::Convert: {
        const Conversion conversion = ConvertClipboard();
        if (conversion.waits)
            mWatcher->convertWaits();
        else
            mWatcher->converted(conversion.written);
        break;
    }
    case TivWatcherIntent::BringToFront:
        Activate();
        break;
    case TivWatcherIntent::ShowButtons:
        MainPanel->setValue(TivPage::Buttons);
        panelInput({Input::CalledToFront});
        break;
    case TivWatcherIntent::ShowCycleStarted:
        panelInput({Input::ShowCycleStarted});
        break;
    case TivWatcherIntent::Redraw:
        Redraw();
        break;
    case TivWatcherIntent::ShowCycleEnded:
        panelInput({Input::ShowCycleEnded});
        break;
    case TivWatcherIntent::Settle: {
        update();
        // Ticks that come meanwhile are left out (mInWatcherTick).
        QEventLoop loop;
        QTimer::singleShot(TivKeyWatcher::SettleMs, &loop, &QEventLoop::quit);
        loop.exec();
        break;
    }
    }
}

bool Main::WatcherAtRest() {
    TivWatcherScheduler::Rest rest;
    rest.watcherAtRest = mWatcher->atRest() && !mRequestWaits;
    rest.anyKeyDown = TivPlatform::instance().queryModifiers() != TivModifiers();
    rest.timersRunning = mPanel.anyClockRunning();
    rest.clipboardPending = settings().automatic &&
                            !(MainPanel->Value() == TivPage::Settings && isVisible()) &&
                            mClipboard->hasUnreadChange();
    return TivWatcherScheduler::atRest(rest);
}

Main::Conversion Main::ConvertClipboard() {
    // The case change selected right now, so that a change on the settings page takes effect
    // before it is saved.
    const TivCaseMode caseMode = settings().caseMode;
    mClipboard->setPreparedCase(caseMode);
    const auto toTextPage = [this] {
        if (MainPanel->Value() != TivPage::Text)
            MainPanel->setValue(TivPage::Text);
    };
    Conversion result;
    HoldWatcherEvents([&] {
        // The window waits at most one frame for other programs in all: for the text, then for
        // the original kept for undoing; whatever is not in by then comes in the background,
        // and the conversion is asked for again (a tick, or the report that it came).
        QElapsedTimer frame;
        frame.start();
        // A conversion the tick decided on after reading the clipboard, unchanged since, takes
        // that text: a large copy is not read (nor decoded) a second time.
        const bool justRead = mInWatcherTick &&
                              static_cast<WatcherReadings &>(*mWatcherReadings).readThisTick &&
                              !mClipboard->hasUnreadChange();
        const bool hasText =
            (justRead ? mClipboard->lastRead() : mClipboard->readText()).has_value();
        // The conversion (now, or at the next attempt while the original is read) takes the
        // answer just read, without asking again.
        mClipboard->keepAnswer();
        const bool ready =
            !mClipboard->reading() &&
            (!hasText || OriginalReady(int(std::max<qint64>(0, FrameMs - frame.elapsed()))));
        const bool converted = ready && TivConversion::Convert(
                                            *mClipboard, caseMode,
                                            [this, &result](const QString &text) {
                                                // The original is kept just before the conversion
                                                // replaces it.
                                                KeepOriginal();
                                                result.written = text;
                                            },
                                            toTextPage, justRead);
        // The text page shows the text once it is written: the X11 write lets events run while
        // it waits for the server, and a text shown before would be painted there, then again
        // with the redraw that follows the conversion.
        if (converted && result.written)
            mTextPage->showText(*result.written);
        if (!ready) {
            // The read goes on in the background; nothing changes until it has ended.
            result.waits = true;
            if (!mConversionWait.isValid()) {
                mConversionWait.start();
                qCDebug(tivClipboard) << "The conversion waits for the clipboard's content";
            }
            return;
        }
        if (mConversionWait.isValid()) {
            qCInfo(tivClipboard) << "The conversion's wait for the clipboard ended after"
                                 << mConversionWait.elapsed() << "ms";
            mConversionWait.invalidate();
        }
        if (!converted && mClipboard->notAnswered())
            qCInfo(tivClipboard) << "Nothing converted: the clipboard's owner did not answer";
        else if (!converted && mClipboard->tooLarge())
            qCInfo(tivClipboard) << "Nothing converted: the copied text is larger than the"
                                 << mClipboard->reader().backendName() << "reader takes";
        else if (!converted)
            // Nothing copied, or a picture: which copy the answer was for (the change count)
            // tells a press that came too early from an empty clipboard.
            qCInfo(tivClipboard).noquote()
                << "Nothing converted: no text on the" << mClipboard->reader().backendName()
                << "clipboard (change"
                << QString::number(mClipboard->reader().changeCount()) + u')';
        // What the conversion wrote is no copy of the user's.
        if (result.written)
            mWatcher->ownWrite(*result.written);
        if (!converted) {
            // A picture or nothing on the clipboard, an owner that did not answer, or a text too
            // large to read: the panel that fades in says so instead of showing the previous
            // text as if it had just been converted. The clipboard is left as it is.
            mTextPage->showText(NotConvertedNotice());
            toTextPage();
            DropOriginalIfCopied();
        }
    });
    if (!result.waits && mRequestWaits) {
        mRequestWaits = false;
        ShowByRequest();
    }
    return result;
}

void Main::setClipboardMaxBytes(qint64 bytes) {
    mClipboard->reader().setMaxBytes(bytes);
}

QString Main::NotConvertedNotice() const {
    if (mClipboard->notAnswered())
        return Cons_NoAnswer();
    if (mClipboard->tooLarge())
        return Cons_TooLarge().arg(TivStrings::DataSize(mClipboard->reader().limits().maxBytes));
    return Cons_NothingToConvert();
}

void Main::WritePlainClipboard(const QString &text) {
    // A text of the program's own replaces the converted one: nothing to undo any more.
    DropOriginal();
    HoldWatcherEvents([&] { mClipboard->writePlainText(text); });
    // The program's own write is no copy of the user's: automatic conversion leaves it alone.
    mWatcher->ownWrite(text);
}

void Main::HoldWatcherEvents(const std::function<void()> &work) {
    // A clipboard write lets events run while it waits for the X server; a report that comes
    // meanwhile must not start a tick that reads the clipboard in the middle of the write.
    const bool outer = !mHoldingWatcherEvents;
    mHoldingWatcherEvents = true;
    work();
    if (!outer)
        return;
    mHoldingWatcherEvents = false;
    if (mWatcherEventHeld) {
        mWatcherEventHeld = false;
        QMetaObject::invokeMethod(this, &Main::WatcherEvent, Qt::QueuedConnection);
    }
    // Our own write is no platform report, but the automatic check compares what the clipboard
    // holds now: a write outside a tick (a predefined text, a request) must be looked at as the
    // next polled tick would.
    QMetaObject::invokeMethod(this, &Main::WatcherWake, Qt::QueuedConnection);
}

void Main::Activate() {
    // A faded-out window is off the screen, and a window that is not mapped cannot become the
    // active one: put it back first (still transparent; the fade that follows shows it).
    if (!isVisible()) {
        KeepPlace();
        show();
    }
    TivPlatform::instance().activateWindow(this);
}
