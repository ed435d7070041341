// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivplatform.h"

#include "dummy/tivdummyplatform.h"
#ifdef TIV_BACKEND_x11
#include "x11/tivx11platform.h"
#endif

#include <QGuiApplication>
#include <QStandardPaths>
#include <QSysInfo>
#include <QWidget>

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

TivPlatform::~TivPlatform() = default;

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

QString TivPlatform::processorLabel(const QString &buildCpuArchitecture) {
    // "arm" and "arm64" (either byte order): the processors of Apple's own chips.
    if (buildCpuArchitecture.startsWith(QLatin1String("arm")))
        return QStringLiteral("Apple Silicon");
    return QStringLiteral("Intel");
}

QString TivPlatform::processorLabel() {
    return processorLabel(QSysInfo::buildCpuArchitecture());
}

QString TivPlatform::applicationSupportFolder() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

void TivPlatform::setWindowAlpha(QWidget *window, double alpha) {
    if (window)
        window->setWindowOpacity(alpha);
}

QString TivPlatform::displayProblem() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // Qt picks xcb on Linux when nothing is chosen, and "xcb:wayland" tries xcb first.
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")))
        return QString();
#ifdef TIV_BACKEND_x11
    return TivX11Platform::displayProblem();
#else
    return QString();
#endif
}

void TivPlatform::setSkipTaskbar(QWidget *) {}

void TivPlatform::watchAppearance(std::function<void()>) {}

bool TivPlatform::seesKeyPresses() {
    return false;
}

quint64 TivPlatform::keyPresses() {
    return 0;
}

quint64 TivPlatform::keyPressesBeforeModifiers() {
    return 0;
}
bool TivPlatform::deliversInputEvents() {
    return false;
}

void TivPlatform::watchInput(std::function<void()>) {}

void TivPlatform::releaseFreedMemory() {}

void TivPlatform::beginActivity(quint64, const QString &) {}

void TivPlatform::endActivity() {}
