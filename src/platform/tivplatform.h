// SPDX-License-Identifier: GPL-3.0-or-later
// Platform layer (src/platform): all that differs between desktops, one interface with its
// backends (dummy/, x11/, wayland/, unix/). Uses Qt and the system's libraries only.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The four modifier keys the program watches, as they are physically down right now.
// Option is Alt, Command is Super, Control is Ctrl.
struct TivModifiers {
    bool option = false;
    bool shift = false;
    bool command = false;
    bool control = false;
    bool operator==(const TivModifiers &) const = default;
};

// Everything the program needs from the desktop it runs on. One backend per platform; the
// running Qt platform picks it (xcb: x11, anything else: dummy, which tests can steer).
class TivPlatform {
public:
    virtual ~TivPlatform();

    // The backend in use; created on first use from QGuiApplication::platformName().
    static TivPlatform &instance();
    // Replaces the backend (tests); returns the previous one.
    static std::unique_ptr<TivPlatform> setInstance(std::unique_ptr<TivPlatform> platform);

    virtual QString backendName() const = 0;

    // Asked before the application object exists: why the program cannot reach the display it
    // is about to use (one line for the user), or an empty text when it can. Only the X11
    // platform needs a check; the platform chosen through QT_QPA_PLATFORM decides.
    static QString displayProblem();
    // A session may ask every Qt program for Wayland (QT_QPA_PLATFORM=wayland...). The window
    // needs the X server (XWayland on a Wayland desktop), so where DISPLAY is set this switches
    // QT_QPA_PLATFORM to xcb and returns one line for the user saying why; otherwise it changes
    // nothing and returns an empty text (displayProblem() then says what is missing).
    static QString steerToX11();

    // The processor architecture the program runs as, as the about page names it: "x86-64",
    // "ARM64", ... from QSysInfo::buildCpuArchitecture()'s names; an unlisted one as Qt names it.
    static QString processorLabel(const QString &buildCpuArchitecture);
    // The same for this build of the program.
    static QString processorLabel();

    // The user's application-support folder (GenericDataLocation, honours XDG_DATA_HOME).
    virtual QString applicationSupportFolder() const;

    // The desktop's appearance is dark right now.
    virtual bool darkAppearance() = 0;
    // The desktop offers an accent colour (asked once by the colour helpers, then cached there).
    virtual bool hasAccentColor() = 0;
    // The desktop's accent colour now; only meaningful when hasAccentColor().
    virtual QColor accentColor() = 0;

    // Calls back whenever the desktop's appearance (light/dark, accent) changes, for changes
    // that Qt's palette does not announce (the desktop portal's settings).
    virtual void watchAppearance(std::function<void()> onChange);

    // Whether each modifier key is down at this moment, whichever program has the focus.
    virtual TivModifiers queryModifiers() = 0;

    // Whether the backend sees every ordinary press on the desktop (a key other than a modifier,
    // or a pointer button), whichever program has the focus. Without it, a combination cannot
    // tell a tap from a shortcut.
    virtual bool seesKeyPresses();
    // How many ordinary presses the desktop has had since the backend started listening,
    // including every press the server handled before this call; only grows. 0 when
    // !seesKeyPresses().
    virtual quint64 keyPresses();
    // keyPresses() as it stood when the modifier keys held now began to be held (the first of them
    // went down while none was); 0 while no modifier key is known to be held. Lets a caller that
    // looks at the modifiers only now and then tell presses made before they went down from
    // presses made while they were down.
    virtual quint64 keyPressesBeforeModifiers();
    // Whether the backend reports, through watchInput, every change of the modifier keys and
    // every new owner of the clipboard. Without such reports the key watcher has to poll.
    virtual bool deliversInputEvents();
    // Calls back from the event loop whenever the modifier keys or the clipboard's owner may have
    // changed; this program's own clipboard writes are not reported. Replaces an earlier call's
    // callback. Does nothing unless deliversInputEvents().
    virtual void watchInput(std::function<void()> onChange);

    // Hands memory the program has freed back to the system where the allocator keeps it for
    // reuse. Called when the program comes to rest, not on the path of a conversion.
    virtual void releaseFreedMemory();
    // Sets the allocator up for a program that holds a few large texts at a time: each large
    // block gets a mapping of its own, given back as soon as it is freed. Called once, at the
    // start, before any thread.
    static void setUpAllocator();

    // Raises the window and makes this program the active one.
    virtual void activateWindow(QWidget *window) = 0;
    // Shows the window on every virtual desktop.
    virtual void setOnAllDesktops(QWidget *window, bool all) = 0;
    // Keeps the window out of task bars and pagers (it is a panel, not a document window).
    // Called each time before the window is shown and once it is on the screen.
    virtual void setSkipTaskbar(QWidget *window);
    // Sets the whole window's opacity, 0.0 (invisible) to 1.0, and sends it to the window
    // system at once: each step of a fade reaches the screen when it is taken.
    virtual void setWindowAlpha(QWidget *window, double alpha);
    // Asks window managers that tile to float the window at its own size and place, as a small
    // dialog (stacking managers treat it as before). Called each time before it is shown.
    virtual void setFloating(QWidget *window);
    // Whether something composites the desktop, so that the window's transparent parts and its
    // opacity show; without it the window draws its own shape opaque. Asked at each show.
    virtual bool compositing();

    // Process activity that keeps the desktop from slowing the program's timers down. Linux has
    // no such thing; the backends just keep the last options for inspection.
    virtual void beginActivity(quint64 options, const QString &reason);
    virtual void endActivity();
};
