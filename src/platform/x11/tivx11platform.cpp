// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivx11platform.h"

#include "tivportal.h"
#include "tivx11events.h"
#include "tivx11rawkeys.h"

#include "platform/tivplatformlog.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
// Last: Xlib's macros (None, Bool, KeyPress) would clash with the headers above.
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
xcb_connection_t *x11Connection() {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

xcb_window_t rootOf(xcb_connection_t *c) {
    const xcb_setup_t *setup = xcb_get_setup(c);
    return xcb_setup_roots_iterator(setup).data->root;
}

// Ask the window manager to add or remove one _NET_WM_STATE (EWMH client message).
void sendWmState(xcb_connection_t *c, xcb_window_t w, bool add, xcb_atom_t state) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = internAtom(c, "_NET_WM_STATE");
    ev.data.data32[0] = add ? 1 : 0;
    ev.data.data32[1] = state;
    ev.data.data32[3] = 1;
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
}

// The name the running window manager gives itself (_NET_WM_NAME of the window that
// _NET_SUPPORTING_WM_CHECK names); empty without one that says.
QByteArray windowManagerName(xcb_connection_t *c) {
    const auto windowOf = [c](xcb_window_t w) {
        xcb_window_t found = XCB_NONE;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            c,
            xcb_get_property(c, 0, w, internAtom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0,
                             1),
            nullptr);
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
            found = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
        free(reply);
        return found;
    };
    const xcb_window_t check = windowOf(rootOf(c));
    // A stale property names a window that is gone, or one that does not point to itself.
    if (check == XCB_NONE || windowOf(check) != check)
        return QByteArray();
    QByteArray name;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, check, internAtom(c, "_NET_WM_NAME"),
                                                internAtom(c, "UTF8_STRING"), 0, 256),
                               nullptr);
    if (reply && reply->format == 8)
        name = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                          xcb_get_property_value_length(reply));
    free(reply);
    return name;
}
} // namespace

void TivX11Platform::releaseFreedMemory() {
#ifdef __GLIBC__
    // Clipboard texts can be tens of megabytes, and each conversion allocates and frees a few
    // of them. Their own mappings go back when freed (TivPlatform::setUpAllocator), but the
    // heaps keep the many smaller blocks freed around them for reuse; hand those back to the
    // system.
    malloc_trim(0);
#endif
}

TivPortal *TivX11Platform::portal() {
    if (!mPortalAsked && qGuiApp) {
        mPortalAsked = true;
        mPortal = new TivPortal(qGuiApp);
        mPortal->refresh();
    }
    return mPortal;
}

bool TivX11Platform::darkAppearance() {
    // The portal's colour scheme when it states a preference (1 dark, 2 light); with no portal,
    // or "no preference", the palette decides: a dark window colour means a dark appearance.
    if (TivPortal *p = portal()) {
        const std::optional<uint> scheme = p->colorScheme();
        if (scheme == 1u)
            return true;
        if (scheme == 2u)
            return false;
    }
    const QPalette pal = QGuiApplication::palette();
    return pal.color(QPalette::Window).lightness() < 128;
}

bool TivX11Platform::hasAccentColor() {
    TivPortal *p = portal();
    return p && p->accentColor().has_value();
}

QColor TivX11Platform::accentColor() {
    TivPortal *p = portal();
    return p ? p->accentColor().value_or(QColor()) : QColor();
}

void TivX11Platform::watchAppearance(std::function<void()> onChange) {
    TivPortal *p = portal();
    if (!p || !onChange)
        return;
    // Late answers to the first read arrive as changes too, so listen even without the notice.
    p->watch();
    QObject::connect(p, &TivPortal::changed, p, std::move(onChange));
}

TivX11Events *TivX11Platform::events() {
    if (!mEventsAsked && qGuiApp) {
        mEventsAsked = true;
        auto *events = new TivX11Events(QByteArray(), qGuiApp);
        if (events->isValid()) {
            mEvents = events;
        } else {
            delete events;
            qCWarning(tivX11, "No key or clipboard notices from the X server: the watcher polls "
                              "every 75 ms");
        }
    }
    return mEvents;
}

bool TivX11Platform::deliversInputEvents() {
    return events() != nullptr;
}

void TivX11Platform::watchInput(std::function<void()> onChange) {
    if (TivX11Events *e = events())
        e->setOnChange(std::move(onChange));
}

TivModifiers TivX11Platform::queryModifiers() {
    // The state the X server last reported: no round trip.
    if (TivX11Events *e = events())
        return e->modifiers();
    // On xcb this asks the X server for the pointer's modifier mask, so it sees keys held in
    // any program, not just ours.
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    TivModifiers mods;
    mods.option = m.testFlag(Qt::AltModifier);
    mods.shift = m.testFlag(Qt::ShiftModifier);
    mods.command = m.testFlag(Qt::MetaModifier);
    mods.control = m.testFlag(Qt::ControlModifier);
    return mods;
}

TivX11RawKeys *TivX11Platform::rawKeys() {
    if (!mRawKeysAsked && qGuiApp) {
        mRawKeysAsked = true;
        // The same display as Qt's, also when it came from the -display option.
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        Display *display = x11 ? x11->display() : nullptr;
        mRawKeys = new TivX11RawKeys(display ? DisplayString(display) : nullptr, qGuiApp);
        if (!mRawKeys->available())
            qCWarning(tivX11, "No raw key events (XInput 2.1) from the X server: a held "
                              "combination cannot tell a tap from another program's shortcut");
    }
    return mRawKeys;
}

bool TivX11Platform::seesKeyPresses() {
    TivX11RawKeys *keys = rawKeys();
    return keys && keys->available();
}

quint64 TivX11Platform::keyPresses() {
    TivX11RawKeys *keys = rawKeys();
    return keys ? keys->presses() : 0;
}

quint64 TivX11Platform::keyPressesBeforeModifiers() {
    TivX11RawKeys *keys = rawKeys();
    return keys ? keys->pressesBeforeModifiers() : 0;
}

void TivX11Platform::activateWindow(QWidget *window) {
    if (!window)
        return;
    window->raise();
    // Qt sends _NET_ACTIVE_WINDOW to the window manager when it supports it.
    window->activateWindow();
}

void TivX11Platform::setOnAllDesktops(QWidget *window, bool all) {
    xcb_connection_t *c = x11Connection();
    if (!c || !window)
        return;
    const auto w = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t desktopAtom = internAtom(c, "_NET_WM_DESKTOP");
    const xcb_atom_t stickyAtom = internAtom(c, "_NET_WM_STATE_STICKY");
    const uint32_t desktop = all ? 0xFFFFFFFFu : 0u;
    // Before mapping the window manager reads the property; afterwards it wants a message.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, desktopAtom, XCB_ATOM_CARDINAL, 32, 1,
                        &desktop);
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = desktopAtom;
    ev.data.data32[0] = desktop;
    ev.data.data32[1] = 1;
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    sendWmState(c, w, all, stickyAtom);
    xcb_flush(c);
}

QString TivX11Platform::displayProblem() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("Tiv Purlex needs an X11 session: DISPLAY is not set");
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    const bool failed = !c || xcb_connection_has_error(c);
    if (c)
        xcb_disconnect(c);
    if (failed)
        return QStringLiteral("Tiv Purlex needs an X11 session: cannot open display \"%1\"")
            .arg(QString::fromLocal8Bit(display));
    return QString();
}

void TivX11Platform::setSkipTaskbar(QWidget *window) {
    xcb_connection_t *c = x11Connection();
    if (!c || !window)
        return;
    const auto w = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t stateAtom = internAtom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = internAtom(c, "_NET_WM_STATE_SKIP_PAGER");

    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    free(attributes);

    if (!mapped) {
        // A window that is not on the screen carries its wishes in the property, which the
        // window manager reads when the window maps; Qt adds its own states to what is there.
        std::vector<xcb_atom_t> states;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, stateAtom, XCB_ATOM_ATOM, 0, 1024), nullptr);
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            states.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
        for (xcb_atom_t atom : {skipTaskbar, skipPager})
            if (std::find(states.begin(), states.end(), atom) == states.end())
                states.push_back(atom);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, stateAtom, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(states.size()), states.data());
    } else {
        // On the screen the window manager owns the property and takes a message instead.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = stateAtom;
        ev.data.data32[0] = 1; // add
        ev.data.data32[1] = skipTaskbar;
        ev.data.data32[2] = skipPager;
        ev.data.data32[3] = 1;
        xcb_send_event(c, 0, rootOf(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ev));
    }
    xcb_flush(c);
}

void TivX11Platform::setWindowAlpha(QWidget *window, double alpha) {
    if (!window)
        return;
    // Qt writes _NET_WM_WINDOW_OPACITY into its connection's buffer and sends it with the next
    // batch of requests, which during a fade is the end of the fade: every 20 ms step would reach
    // the compositor at once. Send each step as it is taken.
    window->setWindowOpacity(alpha);
    if (xcb_connection_t *c = x11Connection())
        xcb_flush(c);
}

void TivX11Platform::setFloating(QWidget *window) {
    xcb_connection_t *c = x11Connection();
    if (!c || !window)
        return;
    const auto w = static_cast<xcb_window_t>(window->winId());
    // Window managers read the type when the window maps; a mapped window keeps its type.
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    free(attributes);
    if (mapped)
        return;
    // Tiling managers (i3, sway through XWayland) float dialogs at their own size and place
    // instead of giving them a tile; stacking managers focus and place a dialog without a parent
    // as a normal window. GNOME's (mutter) is the exception: it keeps a dialog without a parent
    // in its overview, its dash and Alt+Tab whatever the window asks, so there the panel is a
    // utility window, which it keeps out of them all (and never focuses when it maps: the first
    // show asks for the focus itself). Qt's own types stay after it (a desktop that knows none
    // of ours takes the next one it knows); Qt's "normal" goes.
    const xcb_atom_t typeAtom = internAtom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dialog = internAtom(c, "_NET_WM_WINDOW_TYPE_DIALOG");
    const xcb_atom_t utility = internAtom(c, "_NET_WM_WINDOW_TYPE_UTILITY");
    const xcb_atom_t normal = internAtom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const QByteArray manager = windowManagerName(c);
    const bool mutter = manager == "GNOME Shell" || manager.startsWith("Mutter");
    std::vector<xcb_atom_t> types{mutter ? utility : dialog};
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, typeAtom, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            if (data[i] != normal && data[i] != dialog && data[i] != utility)
                types.push_back(data[i]);
    }
    free(reply);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, typeAtom, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(types.size()), types.data());
    xcb_flush(c);
}

bool TivX11Platform::compositing() {
    xcb_connection_t *c = x11Connection();
    if (!c)
        return true;
    // A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
    int screen = 0;
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (Display *display = x11->display())
            screen = DefaultScreen(display);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const xcb_atom_t selection = internAtom(c, name.constData());
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    free(owner);
    return owned;
}
