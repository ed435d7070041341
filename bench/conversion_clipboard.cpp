// SPDX-License-Identifier: GPL-3.0-or-later
// Time and memory of converting a large clipboard. Prints figures only.
//   bench_conversion_clipboard [megabytes, default 100]
// On the offscreen platform the clipboard lives in this process. With QT_QPA_PLATFORM=xcb and a
// display, the text is also offered by xclip, another program, and read through the X server.
#include "benchmemory.h"
#include "conversion/tivclipboard.h"
#include "conversion/tivconversion.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {
QByteArray sample(qsizetype bytes) {
    const QByteArray line = "Lorem ipsum dolor sit amet, \xC3\xA9t\xC3\xA9 stra\xC3\x9F"
                            "e \xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 0123456789\n";
    QByteArray text;
    text.reserve(bytes);
    while (text.size() + line.size() <= bytes)
        text += line;
    return text;
}

void convertOnce(const char *what, TivClipboard &clipboard, TivCaseMode caseMode) {
    qsizetype shown = 0;
    QElapsedTimer timer;
    timer.start();
    const bool converted = TivConversion::Convert(
        clipboard, caseMode, [&](const QString &text) { shown = text.size(); }, [] {});
    std::printf("%-34s %s in %6lld ms, %lld units shown, RSS now %ld MB, peak %ld MB\n", what,
                converted ? "converted" : "left alone", static_cast<long long>(timer.elapsed()),
                static_cast<long long>(shown), currentRssMb(), peakRssMb());
}
} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const qsizetype megabytes = argc > 1 ? std::atoll(argv[1]) : 100;
    const QByteArray utf8 = sample(megabytes * 1024 * 1024);
    std::printf("platform %s, text %lld MB of UTF-8, peak RSS %ld MB\n",
                qPrintable(QGuiApplication::platformName()),
                static_cast<long long>(utf8.size() / (1024 * 1024)), peakRssMb());

    TivClipboard clipboard;
    {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8));
        std::printf("reader %s, clipboard filled in this process, RSS %ld MB\n",
                    qPrintable(clipboard.reader().backendName()), currentRssMb());
        convertOnce("own plain text, upper case", clipboard, TivCaseMode::Upper);
        convertOnce("own plain text, title case", clipboard, TivCaseMode::Title);
        QElapsedTimer timer;
        timer.start();
        const QString again = clipboard.changedText();
        std::printf("%-34s %lld units in %lld ms\n", "automatic read after the write",
                    static_cast<long long>(again.size()), static_cast<long long>(timer.elapsed()));
    }
    {
        auto *data = new QMimeData;
        data->setHtml(u"<html><body><p>"_s + QString::fromUtf8(utf8).replace(u'\n', u"</p><p>"_s) +
                      u"</p></body></html>"_s);
        QGuiApplication::clipboard()->setMimeData(data);
        convertOnce("own HTML only, no case change", clipboard, TivCaseMode::None);
    }

    if (QGuiApplication::platformName() == u"xcb"_s &&
        !QStandardPaths::findExecutable(u"xclip"_s).isEmpty()) {
        QTemporaryFile file;
        file.open();
        file.write(utf8);
        file.flush();
        QProcess owner;
        owner.setStandardOutputFile(QProcess::nullDevice());
        owner.setStandardErrorFile(QProcess::nullDevice());
        const quint64 before = clipboard.reader().changeCount();
        owner.start(u"xclip"_s,
                    {u"-quiet"_s, u"-selection"_s, u"clipboard"_s, u"-i"_s, file.fileName()});
        owner.waitForStarted();
        QElapsedTimer waited;
        waited.start();
        while (clipboard.reader().changeCount() == before && waited.elapsed() < 5000)
            QThread::msleep(5);
        QThread::msleep(100);
        convertOnce("xclip's plain text, lower case", clipboard, TivCaseMode::Lower);
        owner.kill();
        owner.waitForFinished();
    }
    return 0;
}
