// SPDX-License-Identifier: GPL-3.0-or-later
// Main window (src/window): the window Main, its pages, presentation and layout, and the
// widgets only it uses. Uses every other subsystem.
#pragma once

#include "app/tivcommandline.h"
#include "config/tivchoices.h"
#include "config/tivsettings.h"
#include "platform/tivclipboardsnapshot.h"
#include "window/tivpagekit.h"
#include "window/tivpanelstate.h"

#include <QColor>
#include <QElapsedTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QTimer;
class MainMenu;
class TivClipboard;
class TivIconButton;
class TivKeyWatcher;
class TivWatcherReadings;
enum class TivWatcherIntent;
class TivWatcherScheduler;
class TivLabel;
class TivPagePanel;
class TivPortalShortcuts;
class TivTimer;
class TivKeyboardMove;
class TivAboutPage;
class TivButtonPage;
class TivInfoPage;
class TivSettingsPage;
class TivTextPage;

// The program's one window: a translucent floating panel with a header row and five pages (see
// TivPage: text, settings, about, information, predefined-text buttons).
//
// Its methods are spread over several files by theme: tivmain.cpp (creation, presentation),
// tivmain_layout.cpp (controls and their places), tivmain_pages.cpp (pages and header buttons,
// menu), tivmain_settings.cpp (the settings value's load and save, the about page),
// tivmain_texts.cpp (button page and clear button), tivmain_watcher.cpp (key watcher and
// clipboard conversion). The pages are widgets of their own (tiv*page.h). The text and
// information pages are built with the window; the settings, about and button pages, which a
// program at rest does not need, the first time they are shown (the page panel's builders).
//
// The program drives it through the few public functions: open it, hand it requests, give it or
// read its Settings value. Its controls and timers are its own; the window's tests find the
// header's controls, the pages and the clocks among its children (by class or object name) and
// speak to each through its own public interface.
class Main : public QWidget {
    Q_OBJECT
public:
    explicit Main(QWidget *parent = nullptr);
    ~Main() override;

    // Window open: native set-up, settings into the controls, first page.
    void Open();

    // Carries out a remote action (a later start, the tray icon, a desktop shortcut): convert
    // now and show the result as a key press does, one of the pages in front, save and quit, or
    // (Show) just bring the panel to the front (tivmain_requests.cpp).
    void RunRequest(TivCommandLine::Action action);
    // Shows a notice for the user (a settings file that cannot be saved) on the text page of
    // the panel, brought to the front as by a request (tivmain_requests.cpp).
    void ShowNotice(const QString &text);

    // Whether a conversion can be undone: its original is kept, and nothing was copied since.
    bool CanRestoreOriginal();
    // Puts back the clipboard as it was before the last conversion, as this program's own copy;
    // false when there is nothing to put back.
    bool RestoreOriginal();

    // The four live settings: what the settings page shows and edits, and what the key watcher
    // and the conversion go by. The store sees them only at open and at close. Before the
    // settings page is built, the window keeps the value as the page would.
    const Settings &settings() const;
    // Shows a value on the settings page and runs by it from now on (it does not wake the key
    // watcher; its next tick goes by it).
    void setSettings(const Settings &settings);

    // The panel's life: hidden, fading, shown, counting down, held. Every change of it goes
    // through panelInput, which applies what the state says to the window; the window's clocks
    // (the fade, the height animation, the display countdown and the wait for a first
    // activation) feed their ticks in the same way.
    const TivPanelState &panel() const { return mPanel; }
    void panelInput(TivPanelState::Input input);

    // The design size of the window; controls keep their distances to the anchored edges.
    static constexpr int DesignWidth = 600;
    static constexpr int DesignHeight = 400;
    // How long the panel waits, after the help dialog, for the focus to come back to it.
    static constexpr int HelpReturnMs = 500;

    // ---- What the window shows now ----
    // The alpha last sent to the native window.
    double nativeAlpha() const { return mNativeAlpha; }
    // Whether a compositor showed the translucent rounded background at the last show.
    bool compositing() const { return mCompositing; }
    // Where the user (or start-up) put the window; it keeps that place through fades.
    QPoint place() const { return mPlace; }
    // Moving the window from the keyboard (the menu's Move, Alt+F7): the arrows move it, 10
    // pixels a press or one with Shift, kept on the screen; Enter ends the move, Escape puts the
    // window back. The place it ends at is kept as a dragged place is.
    void startKeyboardMove();
    bool movingByKeyboard() const;
    // Whether a press on the background drags the window (not while the pointer is over a
    // control that takes presses).
    bool movableByBackground() const { return mMovableBackground; }
    // The background's colour as active or inactive, and the accent colour the header buttons
    // and the settings controls took at the last paint.
    QColor backgroundColor() const { return mBackgroundColor; }
    QColor accentColor() const { return mAccentColor; }
    // Sends full transparency (or opacity) to the native window, outside the panel's state; the
    // fade's next step sends the state's opacity again.
    void setAlphaOpaque(bool transparent);

    // ---- What the window hands to others ----
    // The help dialog, run modally (tests give one that does not block).
    void setHelpDialog(std::function<void()> dialog) { mShowHelpDialog = std::move(dialog); }
    // Opens a web address in the user's browser (tests give one that opens nothing).
    void setUrlOpener(std::function<void(const QUrl &)> open) { mOpenUrl = std::move(open); }
    // The most the clipboard reader takes of a copy, in bytes; a larger one is not converted,
    // and the panel says so with this size (tests give a small one).
    void setClipboardMaxBytes(qint64 bytes);
    // The watcher's counters, show cycle and last clipboard text.
    const TivKeyWatcher *watcher() const { return mWatcher.get(); }
    // When the watcher's ticks run: at once on a change of keys or clipboard owner, then every
    // 75 ms until the watcher is at rest; or plainly every 75 ms where the platform cannot tell.
    const TivWatcherScheduler *scheduler() const { return mScheduler.get(); }

private:
    // ---- Presentation ----
    // The one place where the native window's opacity is set.
    void applyOpacity(double opacity);
    // Does what an input of the panel's state asked for.
    void applyPanel(const TivPanelState::Effects &effects);
    // Runs the window's clocks as the panel's state says.
    void syncPanelClocks();
    void MoveByBackground(bool movable);
    bool isActive() const { return mPanel.active(); }
    void setHeight(int height) { panelInput({TivPanelState::Input::SetHeight, height}); }
    // Resizes the window itself, keeping its place and the controls' anchors.
    void setWindowHeight(int height);
    // Moves the window to a place the user chose (start-up centring, dragging); it keeps that
    // place through fades, page changes and height animations.
    void placeAt(QPoint place);
    // The height nudge (height + 1 and back at once): lays out and redraws the controls now.
    void RelayoutNow();
    // The watcher's redraw after a conversion or a show: lays out and redraws only when the
    // window's size changed since the controls were last placed.
    void Redraw();
    // The window size the controls were last placed for.
    QSize mLaidOutFor;
    // The rounded shape: drawn translucent where a compositor shows it, else an opaque fill in a
    // window shaped to it (asked at each show).
    void applyShape();
    static constexpr int CornerRadius = 8;
    // Gives the window and its standard controls the palette of the current appearance (dark or
    // light), when it changed since the last time.
    void applyAppearance();

    bool mMovableBackground = false;
    QColor mBackgroundColor = QColor(0, 0, 0);
    QColor mAccentColor = QColor(0, 0, 0);

    // ---- Pages and header ----
    void MainPanel_Change();
    // The page that held the focus went: the focus waits on the window itself while the page
    // panel is hidden for the height animation (the next control after the hidden panel would be
    // the quit button), then goes to the first control of the page shown.
    bool mFocusToPage = false;
    void FocusPage();
    void TivSettings_Action();
    void TivAbout_Action();
    void TivGrid_Action();
    void TivQuit_Action();
    void TivHelp_Action();
    std::function<void()> mShowHelpDialog;

    // ---- Settings and about page ----
    void LoadSettings();
    void SaveSettings();
    // The settings value until the settings page is built; the page keeps it from then on.
    Settings mSettings;
    // The display time the settings now say, for the panel's countdown.
    void DisplayTimeShown(int quarters);
    // The about page's version line: this build's version and the processor it runs on.
    void ShowVersion();
    std::function<void(const QUrl &)> mOpenUrl;
    // The desktop's shortcuts on a Wayland session (null elsewhere), whose state the settings
    // page's line shows.
    TivPortalShortcuts *mPortalShortcuts = nullptr;

    // ---- Key watcher and conversion ----
    // The watcher clock elapsed: one tick, unless one is running.
    void WatcherClockTick();
    // What one attempt at converting the clipboard came to.
    struct Conversion {
        // The text is still being read: nothing was done, ask again later.
        bool waits = false;
        // The text written to the clipboard; nothing when it held no text.
        std::optional<QString> written;
    };
    // Converts the clipboard when its text is there; a conversion a request waits for is done
    // with it.
    Conversion ConvertClipboard();
    // What the panel says when a conversion found nothing to convert, and why.
    QString NotConvertedNotice() const;
    // A request's conversion (a later start, the tray) waits for its text.
    bool mRequestWaits = false;
    // Since when a conversion waits for its text (invalid while none waits).
    QElapsedTimer mConversionWait;
    // The longest the window waits for another program at a time: one frame.
    static constexpr int FrameMs = 16;
    // The panel comes in for a request, with or without the keys.
    void ShowByRequest();
    // ---- Undoing the last conversion (tivmain_undo.cpp) ----
    // Whether the clipboard's whole content, read away from the window's thread before a
    // conversion replaces it, is in: starts its read when none goes on for what the clipboard
    // holds now, and waits at most `waitMs` for it. True when there is nothing to read.
    bool OriginalReady(int waitMs);
    // The read OriginalReady() started has ended.
    void OriginalArrived();
    // Keeps what OriginalReady() read, just before the conversion replaces it.
    void KeepOriginal();
    // Destroyed before the clipboard whose reader they may use (see ~Main).
    std::unique_ptr<TivClipboardSnapshot::Reading> mOriginalRead;
    std::vector<std::unique_ptr<TivClipboardSnapshot::Reading>> mRetiredReads;
    quint64 mOriginalReadAt = 0;
    void DropOriginal();
    // Something else was copied since the conversion: the kept content goes.
    void DropOriginalIfCopied();
    std::unique_ptr<TivClipboardSnapshot> mOriginal;
    // Puts a text on the clipboard as its only, plain-text content.
    void WritePlainClipboard(const QString &text);
    // Brings the program to the front (front activation).
    void Activate();

    // ---- Predefined texts (tivmain_texts.cpp) ----
    void showTextButtons();
    void ButtonClip_Action(int index);
    void TivDelete_Action();

    // ---- Controls ----
    TivIconButton *TivQuit = nullptr;
    TivLabel *LabelTitle = nullptr;
    TivIconButton *TivGrid = nullptr;
    TivIconButton *TivAbout = nullptr;
    TivIconButton *TivSettings = nullptr;
    TivPagePanel *MainPanel = nullptr;
    // The pages, in the panel's order; the settings, about and button pages are null until they
    // are built.
    TivTextPage *mTextPage = nullptr;
    TivSettingsPage *mSettingsPage = nullptr;
    TivAboutPage *mAboutPage = nullptr;
    TivInfoPage *mInfoPage = nullptr;
    TivButtonPage *mButtonPage = nullptr;
    // ---- Timers ----
    // The key watcher's tick: every 75 ms while something is under way (see Scheduler).
    TivTimer *mWatcherClock = nullptr;
    // How long the clipboard's deletion notice stays on the text page.
    TivTimer *mNoticeClock = nullptr;
    // The panel's clocks; what they tick is the panel state's.
    TivTimer *mFadeClock = nullptr;
    TivTimer *mHeightClock = nullptr;
    TivTimer *mCountdownClock = nullptr;
    TivTimer *mDeactivationClock = nullptr;
    quint64 mCountdownStartsSeen = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Creation of every control at its design place (tivmain_layout.cpp).
    void BuildLayout();
    // Places the header, the page panel and the pages' controls for the window's size.
    void ApplyAnchors();
    void ConnectHandlers();
    // The pages built when first needed: each is given what the window holds for it (the
    // settings value, the version, the appearance, its place) and wired to the window
    // (tivmain_pages.cpp).
    QWidget *BuildSettingsPage();
    QWidget *BuildAboutPage();
    QWidget *BuildButtonPage();
    // A control answering its ActiveColor question: the window's accent colour.
    void AnswerAccent(QColor &color) const { color = mAccentColor; }
    // Controls that take presses switch dragging by the background off while the pointer is over
    // them.
    template <typename Control> void DragOffOver(Control *control) {
        connect(control, &Control::MouseEnter, this, [this] { MoveByBackground(false); });
        connect(control, &Control::MouseExit, this, [this] { MoveByBackground(true); });
    }
    void BuildMenu();
    // Window icon, staying out of task bars and pagers (tivmain_requests.cpp).
    void BuildDesktopManners();
    void RunHelpDialog();
    // The clipboard, the watcher and what its tick reads (tivmain_watcher.cpp).
    class WatcherReadings;
    void CreateWatcher();
    // Carries out what the watcher's tick decided: the panel, the conversion, the pages.
    void CarryOut(TivWatcherIntent intent);
    // The changes of settings and pages that the watcher's tick reads wake it (after the
    // controls exist).
    void ConnectWatcher();
    // The platform reported a change of the modifier keys or of the clipboard's owner.
    void WatcherEvent();
    // The clipboard's reader reported a change the platform did not (a copy on Wayland, a read
    // that ended in the background); reports in a burst are taken together.
    void ClipboardReport();
    // A setting or the page the tick reads changed.
    void WatcherWake();
    // The same, after the event that changed it: a change made by a tick itself (the conversion
    // shows the text page) is looked at after that tick, when the scheduler knows whether the
    // timer runs.
    void WatcherWakeLater();
    // One tick of the watcher, then the keyboard timer as the scheduler says.
    void RunWatcherTick();
    bool WatcherAtRest();
    // Runs clipboard work; platform reports that come meanwhile wait until it is done.
    void HoldWatcherEvents(const std::function<void()> &work);
    // Pointer enters/leaves a control that takes presses: no dragging by the background there.
    void WatchPointer(QWidget *control);

    // The deletion notice has been shown long enough: back to the information page.
    void NoticeEnded();
    // Puts the window back at its place when the window system has lost it.
    void KeepPlace();
    // Shows or hides the native window with the fade, so that an invisible window never takes
    // clicks and a desktop without a compositor still sees it go away.
    void SyncNativeVisibility();

    // The header's controls and the page panel at their design places (window coordinates).
    TivPageKit::Anchors mAnchors;
    TivPanelState mPanel{DesignHeight};
    double mNativeAlpha = 1.0;
    bool mCompositing = true;
    int mPaletteDark = -1; // the appearance of the palette in use; -1 before the first

    bool mDragging = false;
    TivKeyboardMove *mKeyboardMove = nullptr;
    QPoint mDragOffset;
    QPoint mPlace;
    bool mOpened = false;
    bool mFirstShow = false; // the next show is the one at start-up
    MainMenu *mMenu = nullptr;
    std::unique_ptr<TivClipboard> mClipboard;
    std::unique_ptr<TivWatcherReadings> mWatcherReadings;
    std::unique_ptr<TivKeyWatcher> mWatcher;
    std::unique_ptr<TivWatcherScheduler> mScheduler;
    bool mInWatcherTick = false;
    // Freed memory goes back to the system after this long at rest.
    static constexpr int ReleaseMemoryAfterMs = 10000;
    QTimer *mReleaseMemory = nullptr;
    bool mHoldingWatcherEvents = false;
    bool mWatcherEventHeld = false;
    // The reader's reports in a burst (a program that copies hundreds of times a second) tick
    // once a watcher period: the first at once, those within the period after it together at
    // its end.
    QTimer *mClipboardPeriod = nullptr;
    bool mClipboardReportHeld = false;
};
