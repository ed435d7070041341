// SPDX-License-Identifier: GPL-3.0-or-later
// Creation of the window and its presentation: the fade, the display countdown, activity,
// the rounded background, dragging by the background and the height animation.

#include "tivmain.h"

#include "app/mainmenu.h"
#include "app/tivapp.h"
#include "controls/tivcolor.h"
#include "controls/tiviconbutton.h"
#include "controls/tivslider.h"
#include "controls/tivswitch.h"
#include "controls/tivtextcanvas.h"
#include "controls/tivtimer.h"
#include "conversion/tivclipboard.h"
#include "conversion/tivkeywatcher.h"
#include "conversion/tivwatcherscheduler.h"
#include "platform/tivplatform.h"
#include "strings/tivstrings.h"
#include "tivaboutpage.h"
#include "tivkeyboardmove.h"
#include "tivlabel.h"
#include "tivlistbox.h"
#include "tivpagepanel.h"
#include "tivpresentation.h"
#include "tivsettingspage.h"
#include "tivshape.h"
#include "tivtextpage.h"
#include "tivtextseditor.h"
#include "tivwaylandtriggers.h"

#include <QAccessible>
#include <QBackingStore>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// Installs Qt's own texts when accessibility comes on (a screen reader started after the program).
struct QtTextsForScreenReaders : QAccessible::ActivationObserver {
    void accessibilityActiveChanged(bool active) override {
        if (active)
            TivStrings::InstallQtTexts();
    }
} qtTextsForScreenReaders;

} // namespace

Main::Main(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(Cons_Title());
    // A frameless panel that floats above other windows and draws its own rounded background.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the panel after a conversion must not take the focus from the user's program. The
    // first show, when the user has just started the program, is the exception (see Open).
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Its size is its own: the window manager is told the smallest and largest size are the size
    // it has (tiling managers float such a window instead of giving it a tile), and each step
    // of the height animation (down to 20 points below the smallest page) tells it again.
    setFixedSize(DesignWidth, DesignHeight);

    mOpenUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    mShowHelpDialog = [this] { RunHelpDialog(); };

    mKeyboardMove = new TivKeyboardMove(this, [this](QPoint place) { placeAt(place); });

    CreateWatcher();
    BuildLayout();
    ConnectHandlers();
    ConnectWatcher();
    BuildMenu();
    BuildDesktopManners();

    // Centred on the main screen.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        placeAt(area.center() - QPoint(DesignWidth / 2, DesignHeight / 2));
    } else {
        mPlace = pos();
    }
}

Main::~Main() {
    // Reads of the clipboard's whole content may use its reader: they end first.
    mOriginalRead.reset();
    mRetiredReads.clear();
}

void Main::Open() {
    // A screen reader names the controls' actions in Qt's words: in the user's language from
    // the moment one is there.
    if (QAccessible::isActive())
        TivStrings::InstallQtTexts();
    static const bool observing = [] {
        QAccessible::installActivationObserver(&qtTextsForScreenReaders);
        return true;
    }();
    Q_UNUSED(observing);

    // The desktop's colours now and at each change (activation, appearance, a portal's answer).
    applyAppearance();
    if (App *app = App::instance())
        connect(app, &App::AppearanceUpdated, this, &Main::applyAppearance, Qt::UniqueConnection);

    // Native window set-up.
    winId();
    TivPlatform::instance().setOnAllDesktops(this, true);
    MoveByBackground(true);
    // Opaque, active, and raised by the program: leaving it fades it out at once.
    panelInput({TivPanelState::Input::Open});

    LoadSettings();

    MainPanel->setValue(TivPage::Information);
    setHeight(200);
    mOpened = true;

    // The user started the program: its first show comes to the front and takes the focus, so
    // the panel stays until the user clicks elsewhere. Later shows (a conversion) do not.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    mFirstShow = true;

    mPortalShortcuts = TivWaylandTriggers::install(
        this, [this](TivCommandLine::Action action) { RunRequest(action); });
    if (mSettingsPage)
        TivWaylandTriggers::addSettingsLine(mSettingsPage->keysPopup(), mPortalShortcuts);
}

// ---- Native alpha ----

void Main::setAlphaOpaque(bool transparent) {
    applyOpacity(transparent ? 0.0 : 1.0);
}

void Main::applyOpacity(double opacity) {
    mNativeAlpha = opacity;
    TivPlatform::instance().setWindowAlpha(this, opacity);
    SyncNativeVisibility();
}

void Main::SyncNativeVisibility() {
    if (!mOpened)
        return;
    // A fully transparent window would still take clicks (and without a compositor it would not
    // even be transparent): take it off the screen while it is invisible.
    if (mNativeAlpha <= 0.0) {
        if (isVisible()) {
            hide();
            // The window's image (shared with the X server, half a megabyte) is not needed
            // while it is off the screen: the next show paints the whole window into an image
            // of the window's size again before anything is flushed to the screen.
            if (QBackingStore *store = backingStore())
                store->resize(QSize(1, 1));
            // The settings page pauses automatic conversion only while the panel is on the
            // screen: a copy made meanwhile is looked at now.
            QMetaObject::invokeMethod(this, &Main::WatcherWake, Qt::QueuedConnection);
        }
    } else if (!isVisible()) {
        KeepPlace();
        show();
    }
}

void Main::placeAt(QPoint place) {
    mPlace = place;
    move(place);
}

void Main::KeepPlace() {
    // The window system may have lost the place of a window that was taken off the screen (a
    // window manager that releases it reports it inside its old frame, at 0, 0); the panel
    // comes back where the user last saw it.
    if (pos() != mPlace)
        move(mPlace);
}

void Main::showEvent(QShowEvent *event) {
    KeepPlace();
    applyShape();
    QWidget::showEvent(event);
    if (mFirstShow) {
        mFirstShow = false;
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Ask for the focus as well: a window manager that keeps new windows from taking it
        // still lets the program started by the user come to the front.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                TivPlatform::instance().activateWindow(this);
        });
    }
    // The window manager takes the sticky state only from a message about a mapped window, and
    // the window maps right after this event.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            TivPlatform::instance().setOnAllDesktops(this, true);
    });
}

void Main::MoveByBackground(bool movable) {
    if (movable == mMovableBackground)
        return;
    mMovableBackground = movable;
}

void Main::startKeyboardMove() {
    if (!isVisible())
        return;
    mDragging = false;
    mKeyboardMove->start();
}

bool Main::movingByKeyboard() const {
    return mKeyboardMove->running();
}

void Main::mousePressEvent(QMouseEvent *event) {
    // Presses that no control took land here, on the background: they drag the window.
    if (event->button() == Qt::LeftButton && mMovableBackground) {
        mDragOffset = event->globalPosition().toPoint() - mPlace;
        mDragging = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Main::mouseMoveEvent(QMouseEvent *event) {
    // The window follows the pointer itself rather than handing the move to the window
    // manager: a manager's move grabs the keyboard, which would count as a deactivation and
    // fade the panel out under the user's hand.
    if (mDragging && (event->buttons() & Qt::LeftButton)) {
        placeAt(event->globalPosition().toPoint() - mDragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void Main::mouseReleaseEvent(QMouseEvent *event) {
    mDragging = false;
    QWidget::mouseReleaseEvent(event);
}

// ---- The panel's life ----

void Main::panelInput(TivPanelState::Input input) {
    applyPanel(mPanel.handle(input));
}

void Main::applyPanel(const TivPanelState::Effects &effects) {
    syncPanelClocks();
    if (effects.height)
        setWindowHeight(mPanel.height());
    if (effects.pages) {
        MainPanel->setVisible(!mPanel.heightAnimating());
        if (mFocusToPage && !mPanel.heightAnimating())
            FocusPage();
    }
    if (effects.relayout)
        RelayoutNow();
    if (effects.activity) {
        mBackgroundColor = TivPresentation::BackgroundColor(mPanel.active(), TivColor::TivdarkMode);
        update();
    }
    if (effects.onAllDesktops)
        TivPlatform::instance().setOnAllDesktops(this, true);
    if (effects.opacity)
        applyOpacity(mPanel.opacity());
}

void Main::syncPanelClocks() {
    const auto run = [](TivTimer *clock, bool on, TivTimerMode mode) {
        // Switching on a clock that runs keeps its phase.
        clock->setMode(on ? mode : TivTimerMode::Off);
    };
    run(mFadeClock, mPanel.fading(), TivTimerMode::Repeating);
    run(mHeightClock, mPanel.heightAnimating(), TivTimerMode::Repeating);
    run(mDeactivationClock, mPanel.deactivationArmed(), TivTimerMode::Once);
    // A new length restarts a running countdown.
    if (mCountdownClock->Period() != mPanel.displayTimeMs())
        mCountdownClock->setPeriod(mPanel.displayTimeMs());
    if (mPanel.countdownStarts() != mCountdownStartsSeen) {
        mCountdownStartsSeen = mPanel.countdownStarts();
        mCountdownClock->Reset();
    } else if (!mPanel.countingDown()) {
        mCountdownClock->setMode(TivTimerMode::Off);
    }
}

void Main::changeEvent(QEvent *event) {
    // A move from the keyboard ends where the window is when the user goes elsewhere.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        mKeyboardMove->finish();
    if (event->type() == QEvent::ActivationChange && mOpened)
        panelInput({isActiveWindow() ? TivPanelState::Input::Activated
                                     : TivPanelState::Input::Deactivated});
    QWidget::changeEvent(event);
}

// ---- Paint ----

void Main::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(Qt::NoPen);
    p.setBrush(mCompositing ? mBackgroundColor
                            : TivPresentation::OpaqueBackground(mBackgroundColor));
    p.drawRoundedRect(QRectF(rect()), CornerRadius, CornerRadius);

    mAccentColor =
        TivColor::AppActive ? TivColor::TivaccentColor() : TivColor::TivdisabledControlColor();
    if (mSettingsPage)
        mSettingsPage->frame()->setFillColor(TivColor::TivFrameFillColor());
}

void Main::applyAppearance() {
    const bool dark = TivColor::TivdarkMode;
    if (mPaletteDark == int(dark))
        return;
    mPaletteDark = int(dark);
    // Labels keep the colours they were given; everything else takes the appearance's.
    setPalette(TivColor::WindowPalette(dark));
    if (mSettingsPage)
        mSettingsPage->showAppearance(dark);
    update();
}

void Main::applyShape() {
    // Without a compositor the transparent corners would show black and the opacity nothing: the
    // window takes the rounded shape itself and fills it opaque. A compositor started or ended
    // while the program runs is seen here, at the next show.
    mCompositing = TivPlatform::instance().compositing();
    if (mCompositing)
        clearMask();
    else
        setMask(TivPresentation::RoundedRegion(size(), CornerRadius));
    update();
}

// ---- Height ----

void Main::setWindowHeight(int h) {
    KeepPlace();
    setFixedHeight(h);
    // A hidden window gets its resize event only when shown; place the controls now.
    ApplyAnchors();
}

void Main::RelayoutNow() {
    // What a height of one more and back at once is for: the controls laid out and the window
    // redrawn now. Done without sending the window system two sizes in a row, which a tiling
    // manager answers one by one and could leave the panel a pixel taller.
    ApplyAnchors();
    update();
}

void Main::Redraw() {
    // The controls are in their places for this size, and what changed since asked for its own
    // repaint: the text page for its new text, the page panel for the page it shows. So a panel
    // on the screen repaints the text alone after each of a flood of copies, not the whole
    // window, and a hidden one does nothing (it is painted whole when it shows).
    if (size() == mLaidOutFor)
        return;
    RelayoutNow();
}

void Main::resizeEvent(QResizeEvent *event) {
    ApplyAnchors();
    if (!mCompositing)
        setMask(TivPresentation::RoundedRegion(size(), CornerRadius));
    QWidget::resizeEvent(event);
}

// ---- End of the deletion notice ----

void Main::NoticeEnded() {
    mTextPage->showText(QString());
    MainPanel->setValue(TivPage::Information);
    mNoticeClock->setMode(TivTimerMode::Off);
}

// ---- Wiring ----

void Main::WatchPointer(QWidget *control) {
    control->installEventFilter(this);
}

bool Main::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Enter)
        MoveByBackground(false);
    else if (event->type() == QEvent::Leave)
        MoveByBackground(true);
    return QWidget::eventFilter(watched, event);
}

void Main::ConnectHandlers() {
    connect(mWatcherClock, &TivTimer::Action, this, &Main::WatcherClockTick);
    connect(mNoticeClock, &TivTimer::Action, this, &Main::NoticeEnded);
    using Input = TivPanelState::Input;
    const auto feed = [this](TivTimer *clock, Input::Kind tick) {
        connect(clock, &TivTimer::Action, this, [this, tick] { panelInput({tick}); });
    };
    feed(mFadeClock, Input::FadeTick);
    feed(mHeightClock, Input::HeightTick);
    feed(mCountdownClock, Input::CountdownElapsed);
    feed(mDeactivationClock, Input::DeactivationTimeout);

    connect(MainPanel, &TivPagePanel::Change, this, &Main::MainPanel_Change);

    // Colour answers of the controls: the window's accent colour (the pages' controls are wired
    // as each page is built).
    for (TivIconButton *button : {TivQuit, TivSettings, TivAbout, TivGrid})
        connect(button, &TivIconButton::ActiveColor, this, &Main::AnswerAccent,
                Qt::DirectConnection);

    // Header buttons and the delete button.
    connect(TivQuit, &TivIconButton::Action, this, &Main::TivQuit_Action);
    connect(TivSettings, &TivIconButton::Action, this, &Main::TivSettings_Action);
    connect(TivAbout, &TivIconButton::Action, this, &Main::TivAbout_Action);
    connect(TivGrid, &TivIconButton::Action, this, &Main::TivGrid_Action);
    connect(mTextPage, &TivTextPage::clearChosen, this, &Main::TivDelete_Action);

    for (TivIconButton *button :
         {TivQuit, TivSettings, TivAbout, TivGrid, mTextPage->clearButton()})
        DragOffOver(button);
}

void Main::closeEvent(QCloseEvent *event) {
    SaveSettings();
    event->accept();
}
