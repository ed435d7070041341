// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory of one capped read per clipboard backend: an owner that sends more than the cap
// (256 MiB, the program's own) must be refused before this process holds much more than the cap,
// on Wayland as on X11. The peak is the growth of this process's resident memory (VmHWM, reset
// before each read) over what it held before the read; the read waits for its whole answer.
//  - Wayland: through the tests' own compositor (tiv_fakecompositor), another process copying
//    320 MiB of text; and one copying 200 MiB, under the cap, for comparison.
//  - X11 (when DISPLAY names an X server): tiv_hostileowner sending INCR pieces of 4 MiB
//    without end; and 200 MiB in INCR pieces, under the cap.
//
//   build/bench/bench_platform_cappedread          (DISPLAY=:N for the X11 rows too)
#include "platform/wayland/tivwaylandclipboard.h"
#ifdef TIV_HOSTILEOWNER
#include "platform/x11/tivx11clipboard.h"
#endif

#include "benchmemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

constexpr qint64 Cap = qint64(256) * 1024 * 1024;

const char *kindName(TivClipboardContent::Kind kind) {
    switch (kind) {
    case TivClipboardContent::Nothing:
        return "no text";
    case TivClipboardContent::PlainText:
        return "text";
    case TivClipboardContent::Html:
        return "html";
    case TivClipboardContent::TimedOut:
        return "timed out";
    case TivClipboardContent::TooLarge:
        return "too large";
    }
    return "?";
}

void resetPeak() {
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

bool waitForChange(TivClipboardReader &reader, quint64 before) {
    QElapsedTimer waited;
    waited.start();
    while (reader.changeCount() == before) {
        if (waited.elapsed() > 20000)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// One read, waited for whole, with its peak.
void measure(const char *backend, const char *owner, TivClipboardReader &reader) {
    const long baseline = currentRssMb();
    resetPeak();
    QElapsedTimer took;
    took.start();
    TivClipboardContent content = reader.read(5000);
    const qint64 ms = took.elapsed();
    const long peak = peakRssMb() - baseline;
    const TivClipboardContent::Kind kind = content.kind;
    const qsizetype chars = content.data.size();
    content = TivClipboardContent();
    std::printf("%-8s %-34s %-10s %6lld ms   peak +%4ld MB (%3ld %% of the cap)   text of %lld "
                "characters\n",
                backend, owner, kindName(kind), ms, peak, long(peak * 100 / (Cap >> 20)),
                qint64(chars));
    std::fflush(stdout);
}

// --owner SOCKET BYTES: copies BYTES of text through data-control and serves it until killed.
int runOwner(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    TivWaylandClipboard clipboard(argv[2]);
    if (!clipboard.isValid())
        return 2;
    auto bytes =
        std::make_shared<const QByteArray>(QByteArray(QByteArray(argv[3]).toLongLong(), 'x'));
    clipboard.writeForms({{"text/plain;charset=utf-8", bytes}});
    return app.exec();
}

void waylandRows() {
    const QString fake =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/tiv_fakecompositor");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QProcess compositor;
    compositor.start(fake, {QStringLiteral("tiv-bench-capped")});
    if (!compositor.waitForReadyRead(5000)) {
        std::printf("wayland  the tests' compositor (%s) did not start\n", qPrintable(fake));
        return;
    }
    TivWaylandClipboard reader("tiv-bench-capped");
    reader.setMaxBytes(Cap);
    reader.setWindowWait(60000);
    for (const auto &[name, size] : {std::pair{"a copy of 320 MiB (over the cap)", 320},
                                     std::pair{"a copy of 200 MiB (under the cap)", 200}}) {
        const quint64 before = reader.changeCount();
        QProcess owner;
        owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        owner.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--owner"), QStringLiteral("tiv-bench-capped"),
                     QString::number(qint64(size) << 20)});
        if (!waitForChange(reader, before)) {
            std::printf("wayland  %-34s the owner did not copy\n", name);
            continue;
        }
        measure("wayland", name, reader);
        // The owner gone empties the clipboard: that change comes before the next copy's.
        const quint64 beforeGone = reader.changeCount();
        owner.kill();
        owner.waitForFinished(5000);
        waitForChange(reader, beforeGone);
    }
    compositor.kill();
    compositor.waitForFinished(5000);
}

void x11Rows() {
#ifdef TIV_HOSTILEOWNER
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("x11      no X server in DISPLAY: no X11 rows\n");
        return;
    }
    TivX11Clipboard reader(qgetenv("DISPLAY"));
    if (!reader.isValid()) {
        std::printf("x11      cannot reach the X server\n");
        return;
    }
    reader.setMaxBytes(Cap);
    reader.setWindowWait(60000);
    for (const auto &[name, arguments] :
         {std::pair{"endless INCR, 4 MiB pieces", QStringList{"endless-incr", "4194304"}},
          std::pair{"200 MiB in 4 MiB INCR pieces", QStringList{"incr", "4194304", "209715200"}}}) {
        const quint64 before = reader.changeCount();
        QProcess owner;
        owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        owner.start(QStringLiteral(TIV_HOSTILEOWNER), arguments);
        if (!owner.waitForReadyRead(5000) || !waitForChange(reader, before)) {
            std::printf("x11      %-34s the owner did not start\n", name);
            continue;
        }
        measure("x11", name, reader);
        owner.kill();
        owner.waitForFinished(5000);
    }
#else
    std::printf("x11      not built with the X11 backend\n");
#endif
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && qstrcmp(argv[1], "--owner") == 0)
        return runOwner(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("cap %lld MiB (MB here are MiB); resident before the reads %ld MB\n", Cap >> 20,
                currentRssMb());
    waylandRows();
    x11Rows();
    return 0;
}
