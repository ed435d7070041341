// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivx11time.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Notes the property notice about our window as Qt's event loop passes it on to Qt.
class PropertyNotice : public QAbstractNativeEventFilter {
public:
    PropertyNotice(xcb_window_t window, xcb_atom_t atom) : mWindow(window), mAtom(atom) {}

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const auto *e = static_cast<const xcb_property_notify_event_t *>(message);
            if (e->window == mWindow && e->atom == mAtom) {
                seen = true;
                time = e->time;
            }
        }
        // Qt must handle it too: that is what moves its time on.
        return false;
    }

    bool seen = false;
    uint32_t time = 0;

private:
    xcb_window_t mWindow;
    xcb_atom_t mAtom;
};

xcb_atom_t timeAtom(xcb_connection_t *c) {
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE) {
        static const char name[] = "_TIV_PURLEX_TIME";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr),
            &std::free);
        if (reply)
            atom = reply->atom;
    }
    return atom;
}

} // namespace

bool TivX11Time::advanceQtTime(uint32_t after, int timeoutMs) {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    // Qt takes the time from property notices about its own windows.
    QWindow *own = nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->handle()) {
            own = window;
            break;
        }
    }
    const xcb_atom_t atom = timeAtom(c);
    if (!own || atom == XCB_ATOM_NONE)
        return false;
    const auto window = static_cast<xcb_window_t>(own->winId());

    PropertyNotice notice(window, atom);
    qGuiApp->installNativeEventFilter(&notice);
    const QDeadlineTimer deadline(timeoutMs);
    bool fresh = false;
    while (!fresh && !deadline.hasExpired()) {
        notice.seen = false;
        // Appending nothing changes nothing but still brings a notice with the present time.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, window, atom, XCB_ATOM_INTEGER, 32, 0,
                            nullptr);
        xcb_flush(c);
        while (!notice.seen && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::X11ExcludeTimers);
            if (!notice.seen)
                QThread::usleep(100);
        }
        fresh = notice.seen && later(notice.time, after);
        // Within the same millisecond as the previous owner's copy: try again in the next one.
        if (notice.seen && !fresh)
            QThread::usleep(500);
    }
    qGuiApp->removeNativeEventFilter(&notice);
    xcb_delete_property(c, window, atom);
    xcb_flush(c);
    return fresh;
}
