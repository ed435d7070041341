// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivplatform.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QSysInfo>
#include <QWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// Blocks of this size and more are mapped on their own.
constexpr int LargeBlockBytes = 256 * 1024;
} // namespace

TivPlatform::~TivPlatform() = default;

QString TivPlatform::processorLabel(const QString &buildCpuArchitecture) {
    // The architecture's usual name: the instruction set, never a chip maker (an x86-64 machine
    // may well be AMD's). Names Qt knows but this table does not pass through as Qt spells them.
    static const struct {
        QLatin1String qtName;
        QLatin1String label;
    } names[] = {
        {QLatin1String("x86_64"), QLatin1String("x86-64")},
        {QLatin1String("i386"), QLatin1String("x86")},
        {QLatin1String("arm64"), QLatin1String("ARM64")},
        {QLatin1String("arm"), QLatin1String("ARM")},
        {QLatin1String("riscv64"), QLatin1String("RISC-V 64")},
        {QLatin1String("riscv32"), QLatin1String("RISC-V 32")},
        {QLatin1String("power64"), QLatin1String("POWER64")},
        {QLatin1String("power"), QLatin1String("PowerPC")},
        {QLatin1String("s390x"), QLatin1String("IBM Z")},
        {QLatin1String("mips64"), QLatin1String("MIPS64")},
        {QLatin1String("mips"), QLatin1String("MIPS")},
        {QLatin1String("loongarch64"), QLatin1String("LoongArch64")},
    };
    for (const auto &name : names)
        if (buildCpuArchitecture == name.qtName)
            return name.label;
    if (buildCpuArchitecture.isEmpty())
        return QStringLiteral("unknown");
    return buildCpuArchitecture;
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

namespace {
bool asksForWayland(const QString &platform) {
    return platform.startsWith(QLatin1String("wayland"));
}
} // namespace

QString TivPlatform::steerToX11() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!asksForWayland(platform) || qEnvironmentVariableIsEmpty("DISPLAY"))
        return QString();
    qputenv("QT_QPA_PLATFORM", "xcb");
    return QStringLiteral("tiv-purlex: QT_QPA_PLATFORM=%1 asks for Wayland; the window runs "
                          "through XWayland (xcb) on DISPLAY %2, as it watches the modifier keys "
                          "through the X server")
        .arg(platform, qEnvironmentVariable("DISPLAY"));
}

void TivPlatform::setSkipTaskbar(QWidget *) {}

void TivPlatform::setFloating(QWidget *) {}

bool TivPlatform::compositing() {
    return true;
}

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

void TivPlatform::setUpAllocator() {
#ifdef __GLIBC__
    // glibc raises its threshold for giving a block a mapping of its own to the largest block
    // freed so far (up to 32 MB): after one large clipboard text, the next ones come from the
    // heaps, where a thread's heap keeps them long after they are freed (one held 12 MB at rest
    // after a 10 MB copy, and the peak was 14 MB higher). A fixed threshold keeps
    // large texts out of the heaps; growing one stays cheap (mremap).
    mallopt(M_MMAP_THRESHOLD, LargeBlockBytes);
#endif
}

void TivPlatform::beginActivity(quint64, const QString &) {}

void TivPlatform::endActivity() {}
