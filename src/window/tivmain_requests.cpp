// SPDX-License-Identifier: GPL-3.0-or-later
// Requests from outside the window (a later start of the program, the tray icon) and the
// window's manners on the desktop: its icon, Escape, and staying out of task bars.

#include "tivmain.h"

#include "app/tivtray.h"
#include "conversion/tivclipboard.h"
#include "platform/tivplatform.h"
#include "tivpagepanel.h"
#include "tivtextpage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

// The window manager forgets a window's states whenever it leaves the screen, and the panel
// leaves it after every fade: ask again before each show, and once it is mapped. Before each
// show, too, the panel asks tiling managers to float it.
class SkipTaskbarOnShow : public QObject {
public:
    explicit SkipTaskbarOnShow(QWidget *window) : QObject(window), mWindow(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == mWindow && event->type() == QEvent::Show) {
            TivPlatform::instance().setFloating(mWindow);
            TivPlatform::instance().setSkipTaskbar(mWindow);
            QTimer::singleShot(0, this, [this] {
                if (mWindow->isVisible())
                    TivPlatform::instance().setSkipTaskbar(mWindow);
            });
        }
        return false;
    }

private:
    QWidget *mWindow;
};

} // namespace

void Main::BuildDesktopManners() {
    setWindowIcon(TivTray::ApplicationIcon());
    new SkipTaskbarOnShow(this);
}

void Main::keyPressEvent(QKeyEvent *event) {
    // Controls that use Escape themselves (an open editor, a list) take it before it gets here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isActive()) {
        // Out at once, as on leaving a panel the program called up itself.
        panelInput({TivPanelState::Input::Escape});
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Main::RunRequest(TivCommandLine::Action action) {
    using Action = TivCommandLine::Action;
    // The fade goes in even though no key is held and the panel may not be active; once it
    // is in, the display countdown runs as after a press.
    auto showByRequest = [this] { ShowByRequest(); };
    auto inFront = [this, showByRequest](std::optional<TivPage> page) {
        Activate();
        if (page)
            MainPanel->setValue(*page);
        // Called up while another program is active: leaving the panel fades it out at once.
        panelInput({TivPanelState::Input::CalledToFront});
        // Shown even where the window manager refuses to hand over the focus.
        showByRequest();
    };
    switch (action) {
    case Action::Show:
        inFront(std::nullopt);
        break;
    case Action::Toggle: {
        // Shown (or on its way in): out as on Escape. Hidden or fading out: in front again.
        const auto life = mPanel.life();
        if (life == TivPanelState::Life::Hidden || life == TivPanelState::Life::FadingOut)
            inFront(std::nullopt);
        else
            panelInput({TivPanelState::Input::Escape});
        break;
    }
    case Action::Convert:
        // The user may have copied just before: the conversion is of that copy, also when its
        // notice has not reached the clipboard's reader yet. A text still being read is
        // converted, and the panel shown, once it is there (the watcher's ticks ask for it
        // again).
        mClipboard->pressed();
        if (ConvertClipboard().waits)
            mRequestWaits = true;
        else
            showByRequest();
        break;
    case Action::Texts:
        inFront(TivPage::Buttons);
        break;
    case Action::Settings:
        inFront(TivPage::Settings);
        break;
    case Action::About:
        inFront(TivPage::About);
        break;
    case Action::Undo:
        RestoreOriginal();
        break;
    case Action::Quit:
        // Closing saves the settings; a faded-out (hidden) window does not end the program by
        // closing, so quit as well.
        close();
        QCoreApplication::quit();
        break;
    case Action::Help:
    case Action::Version:
    case Action::Invalid:
        break;
    }
}

void Main::ShowByRequest() {
    panelInput({TivPanelState::Input::ShowRequest});
}

void Main::ShowNotice(const QString &text) {
    mTextPage->showText(text);
    MainPanel->setValue(TivPage::Text);
    RunRequest(TivCommandLine::Action::Show);
}
