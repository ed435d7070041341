// SPDX-License-Identifier: GPL-3.0-or-later
// The Wayland clipboard through data-control, in the compositor of WAYLAND_DISPLAY (run it with
// bench/clipboard_wayland.sh, which starts a private headless sway): how long a read of another
// program's copy takes (wl-copy owning 1 KB, 1 MB, 10 MB of text), and how long another program
// (wl-paste) takes to paste what this program wrote; then a whole conversion, the read and our
// write of the same text, beside the shell's way, `wl-paste | wl-copy` from its start until the
// compositor offers its copy (its processes' start-up included). Median of REPEAT runs
// (default 7).
#include "platform/wayland/tivwaylandclipboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool waitForChange(TivWaylandClipboard &reader, quint64 before) {
    QElapsedTimer waited;
    waited.start();
    while (reader.changeCount() == before) {
        if (waited.elapsed() > 10000)
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int repeat = qEnvironmentVariableIsSet("REPEAT")
                           ? std::max(1, qEnvironmentVariableIntValue("REPEAT"))
                           : 7;
    TivWaylandClipboard reader;
    if (!reader.isValid()) {
        std::fprintf(stderr, "no compositor with data-control in WAYLAND_DISPLAY\n");
        return 1;
    }
    reader.setWindowWait(30000);
    std::printf("data-control manager: %s\n", qPrintable(reader.protocolName()));
    std::printf("%-8s %18s %22s %20s %22s %7s\n", "size", "read a copy (ms)",
                "paste our write (ms)", "read + write (ms)", "wl-paste | wl-copy (ms)", "ratio");
    for (const qsizetype size :
         {qsizetype(1024), qsizetype(1024 * 1024), qsizetype(10 * 1024 * 1024)}) {
        const QByteArray data(size, 'x');
        std::vector<double> reads, pastes, conversions, pipelines;
        for (int run = 0; run < repeat; ++run) {
            // Another program's copy, then one whole read of it.
            const quint64 before = reader.changeCount();
            QProcess copier;
            copier.start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground")});
            copier.write(data);
            while (copier.bytesToWrite() > 0 && copier.waitForBytesWritten(10000)) {
            }
            copier.closeWriteChannel();
            if (!waitForChange(reader, before)) {
                std::fprintf(stderr, "wl-copy did not take the clipboard\n");
                return 1;
            }
            QElapsedTimer took;
            took.start();
            const TivClipboardContent content = reader.read(5000);
            reads.push_back(took.nsecsElapsed() / 1e6);
            // The conversion: the text just read becomes our copy.
            reader.writePlainText(content.data);
            conversions.push_back(took.nsecsElapsed() / 1e6);
            if (content.data.size() != size) {
                std::fprintf(stderr, "read %lld characters of %lld\n",
                             static_cast<long long>(content.data.size()),
                             static_cast<long long>(size));
                return 1;
            }
            copier.kill();
            copier.waitForFinished();

            // The shell's way, from the same copy: wl-copy offers what wl-paste read.
            {
                // Our write's own notices come first.
                QThread::msleep(50);
                const quint64 ours = reader.changeCount();
                QProcess again;
                again.start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground")});
                again.write(data);
                while (again.bytesToWrite() > 0 && again.waitForBytesWritten(10000)) {
                }
                again.closeWriteChannel();
                if (!waitForChange(reader, ours)) {
                    std::fprintf(stderr, "wl-copy did not take the clipboard\n");
                    return 1;
                }
                QThread::msleep(50);
                const quint64 start = reader.changeCount();
                QProcess pipeline;
                took.restart();
                pipeline.start(QStringLiteral("sh"),
                               {QStringLiteral("-c"), QStringLiteral("wl-paste | wl-copy")});
                if (!waitForChange(reader, start)) {
                    std::fprintf(stderr, "wl-paste | wl-copy did not replace the clipboard\n");
                    return 1;
                }
                pipelines.push_back(took.nsecsElapsed() / 1e6);
                pipeline.waitForFinished(30000);
                again.kill();
                again.waitForFinished();
            }

            // Our own write, pasted by another program (its start-up included).
            reader.writePlainText(QString::fromLatin1(data));
            QThread::msleep(50);
            QProcess paster;
            took.restart();
            paster.start(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")});
            paster.waitForFinished(30000);
            pastes.push_back(took.nsecsElapsed() / 1e6);
            if (paster.readAllStandardOutput().size() != size) {
                std::fprintf(stderr, "wl-paste got less than was written\n");
                return 1;
            }
        }
        std::printf("%-8s %18.1f %22.1f %20.1f %22.1f %7.2f\n",
                    size < 1024 * 1024 ? "1 KB" : (size < 2 * 1024 * 1024 ? "1 MB" : "10 MB"),
                    median(reads), median(pastes), median(conversions), median(pipelines),
                    median(conversions) / median(pipelines));
    }
    return 0;
}
