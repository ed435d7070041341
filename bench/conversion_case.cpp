// SPDX-License-Identifier: GPL-3.0-or-later
// Time and memory of the case changes on a large clipboard text. Prints figures only.
//   bench_conversion_case [megabytes of UTF-16 text, default 100]
#include "benchmemory.h"
#include "conversion/tivcase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const qsizetype megabytes = argc > 1 ? std::atoll(argv[1]) : 100;
    const QString unit = QString::fromUtf8("Hello wORLD, l'école ΟΔΟΣ ǆemal straße 3rd "
                                           "\xF0\x90\x90\xA8\xF0\x90\x90\x80\n");
    QString text;
    text.reserve(megabytes * 1024 * 1024 / 2);
    while (text.size() + unit.size() <= text.capacity())
        text += unit;
    std::printf("text: %lld UTF-16 units (%lld MB), peak RSS %ld MB\n",
                static_cast<long long>(text.size()),
                static_cast<long long>(text.size() * 2 / (1024 * 1024)), peakRssMb());

    const char *names[] = {"none", "upper", "lower", "title"};
    for (int mode = 1; mode <= 3; ++mode) {
        QElapsedTimer timer;
        timer.start();
        QString result = TivCase::Apply(static_cast<TivCaseMode>(mode), text);
        const qint64 ms = timer.elapsed();
        std::printf("%-6s %6lld ms  %7.1f MB/s  result %lld units  peak RSS %ld MB\n", names[mode],
                    static_cast<long long>(ms),
                    ms > 0 ? double(text.size() * 2) / (1024.0 * 1024.0) / (double(ms) / 1000.0)
                           : 0.0,
                    static_cast<long long>(result.size()), peakRssMb());
    }
    return 0;
}
