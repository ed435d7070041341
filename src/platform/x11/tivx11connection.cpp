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
