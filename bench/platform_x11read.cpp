// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory and time of one read of the X11 clipboard reader, with the program's own limits
// (a cap of 256 MiB, 10 s for the whole read, 1 s for each answer), against clipboard owners
// that misbehave on purpose (tiv_hostileowner) and, for comparison, one that sends a text just
// under the cap. The peak is the growth of this process's resident memory (VmHWM, reset before
// each read) over what it held before the read.
//
// Needs an X server in DISPLAY and the tests built (the owners are one of the test tools):
//   DISPLAY=:N build/bench/bench_platform_x11read
#include "platform/x11/tivx11clipboard.h"

#include "benchmemory.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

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

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("needs an X server in DISPLAY\n");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TivX11Clipboard reader(qgetenv("DISPLAY"));
    if (!reader.isValid()) {
        std::printf("cannot reach the X server\n");
        return 1;
    }
    constexpr qint64 Cap = qint64(256) * 1024 * 1024;
    reader.setMaxBytes(Cap);
    reader.setTotalTimeout(10000);

    const struct {
        const char *name;
        QStringList arguments;
        int answerMs; // the program's own is 1000; the growing owner takes longer to start
    } owners[] = {
        {"endless INCR, 4 MiB pieces", {"endless-incr", "4194304"}, 1000},
        {"endless INCR, 64 KiB pieces", {"endless-incr", "65536"}, 1000},
        {"property of 64 MiB, growing to 320",
         {"growing", "4194304", "335544320", "67108864"},
         10000},
        {"INCR claiming 4 GB", {"incr-claim-4gb"}, 1000},
        {"INTEGER data for UTF8_STRING", {"wrong", "INTEGER", "16"}, 1000},
        {"well-behaved: 250 MiB in 4 MiB INCR pieces", {"incr", "4194304", "262144000"}, 1000},
    };
    std::printf("cap %lld MiB (MB here are MiB); resident before the reads %ld MB\n", Cap >> 20,
                currentRssMb());
    for (const auto &owner : owners) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const quint64 before = reader.changeCount();
        process.start(QStringLiteral(TIV_HOSTILEOWNER), owner.arguments);
        if (!process.waitForReadyRead(5000)) {
            std::printf("%-46s the owner did not start\n", owner.name);
            continue;
        }
        for (int i = 0; i < 500 && reader.changeCount() == before; ++i)
            QThread::msleep(10);

        const long baseline = currentRssMb();
        resetPeak();
        QElapsedTimer elapsed;
        elapsed.start();
        TivClipboardContent content = reader.read(owner.answerMs);
        const qint64 ms = elapsed.elapsed();
        const long peak = peakRssMb();
        const qsizetype chars = content.data.size();
        const TivClipboardContent::Kind kind = content.kind;
        content = TivClipboardContent(); // give the text back before the next read
        std::printf("%-42s %-9s %6lld ms   peak +%4ld MB   held after +%4ld MB   (text of %lld "
                    "characters)\n",
                    owner.name, kindName(kind), ms, peak - baseline, currentRssMb() - baseline,
                    qint64(chars));
        process.kill();
        process.waitForFinished(3000);
    }
    return 0;
}
