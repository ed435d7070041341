// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivx11connection.h"

#include <QGuiApplication>

// From Xlib, which is not included here because its macros clash with Qt's names.
extern "C" char *XDisplayString(Display *display);

QByteArray tivQtDisplayName() {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->display()) {
        if (const char *name = XDisplayString(x11->display()))
            return QByteArray(name);
    }
    return QByteArray();
}

TivX11Link tivX11Connect(const QByteArray &displayName) {
    TivX11Link link;
    link.displayName = displayName.isEmpty() ? tivQtDisplayName() : displayName;
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(
        link.displayName.isEmpty() ? nullptr : link.displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return link;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(c);
        return link;
    }
    link.c = c;
    link.root = screens.data->root;
    return link;
}

TivQtWindowIds tivQtWindowIds() {
    TivQtWindowIds ids;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection()) {
        const xcb_setup_t *setup = xcb_get_setup(x11->connection());
        ids.base = setup->resource_id_base;
        ids.mask = setup->resource_id_mask;
        ids.known = true;
    }
    return ids;
}
