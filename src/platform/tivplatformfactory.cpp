// SPDX-License-Identifier: GPL-3.0-or-later
// The one place that knows every platform backend this build has: the interface's files include
// none of them.
#include "tivplatform.h"

#include "dummy/tivdummyplatform.h"
#ifdef TIV_BACKEND_x11
#include "x11/tivx11platform.h"
#endif

#include <QGuiApplication>

namespace {
std::unique_ptr<TivPlatform> &slot() {
    static std::unique_ptr<TivPlatform> platform;
    return platform;
}

std::unique_ptr<TivPlatform> createForRunningPlatform() {
#ifdef TIV_BACKEND_x11
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::make_unique<TivX11Platform>();
#endif
    return std::make_unique<TivDummyPlatform>();
}
} // namespace

TivPlatform &TivPlatform::instance() {
    auto &platform = slot();
    if (!platform)
        platform = createForRunningPlatform();
    return *platform;
}

std::unique_ptr<TivPlatform> TivPlatform::setInstance(std::unique_ptr<TivPlatform> platform) {
    auto previous = std::move(slot());
    slot() = std::move(platform);
    return previous;
}

QString TivPlatform::displayProblem() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const auto asksForWayland = [](const QString &name) {
        return name.startsWith(QLatin1String("wayland"));
    };
    // A Wayland choice runs through xcb wherever an X server is named (steerToX11); without
    // one, Qt's Wayland platform would not give the window what it needs.
    if (asksForWayland(platform) && qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("Tiv Purlex needs an X11 session (XWayland on a Wayland desktop): "
                              "QT_QPA_PLATFORM=%1 is set and DISPLAY is not")
            .arg(platform);
    // Qt picks xcb on Linux when nothing is chosen, and "xcb:wayland" tries xcb first.
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) &&
        !asksForWayland(platform))
        return QString();
#ifdef TIV_BACKEND_x11
    return TivX11Platform::displayProblem();
#else
    return QString();
#endif
}
