// SPDX-License-Identifier: GPL-3.0-or-later
// The one place that knows every clipboard backend this build has.
#include "tivclipboardfactory.h"

#include "tivplatformlog.h"
#include "tivqtclipboardreader.h"
#ifdef TIV_BACKEND_x11
#include "x11/tivx11clipboard.h"
#endif
#ifdef TIV_WAYLAND
#include "wayland/tivbridgedclipboard.h"
#include "wayland/tivwaylandclipboard.h"
#endif

#include <QGuiApplication>

namespace TivClipboardFactory {

std::unique_ptr<TivClipboardReader> create() {
#ifdef TIV_WAYLAND
    // In a Wayland session the window runs through XWayland, which sees what the compositor
    // hands to X11 programs; the compositor's data-control protocol sees every copy.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        auto reader = std::make_unique<TivWaylandClipboard>();
        static bool told = false;
        const bool tell = !told;
        told = true;
        if (reader->isValid()) {
#ifdef TIV_BACKEND_x11
            // Copies the compositor keeps on the X11 side are followed through XWayland.
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                auto x11 = std::make_unique<TivX11Clipboard>();
                if (x11->isValid()) {
                    if (tell)
                        qCInfo(tivWayland).noquote()
                            << "Clipboard through the compositor's data-control protocol (" +
                                   reader->protocolName() +
                                   QStringLiteral("), and through XWayland for copies that stay "
                                                  "with X11 programs");
                    return std::make_unique<TivBridgedClipboard>(std::move(reader), std::move(x11));
                }
            }
#endif
            if (tell)
                qCInfo(tivWayland).noquote()
                    << "Clipboard through the compositor's data-control protocol (" +
                           reader->protocolName() + u')';
            return reader;
        }
        if (tell)
            qCWarning(tivWayland).noquote()
                << tivXWaylandNote(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    }
#endif
#ifdef TIV_BACKEND_x11
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto reader = std::make_unique<TivX11Clipboard>();
        if (reader->isValid()) {
            qCInfo(tivClipboard, "Clipboard through the X server's selections, on a connection "
                                 "of its own");
            return reader;
        }
        qCWarning(tivClipboard,
                  "The X11 clipboard reader has no connection of its own to the X server: reading "
                  "through Qt's clipboard, which cannot give up on an owner that does not answer");
        return std::make_unique<TivQtClipboardReader>();
    }
#endif
    qCDebug(tivClipboard).noquote() << "Clipboard through Qt's clipboard on the"
                                    << QGuiApplication::platformName() << "platform";
    return std::make_unique<TivQtClipboardReader>();
}

} // namespace TivClipboardFactory
