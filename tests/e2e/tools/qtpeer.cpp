// SPDX-License-Identifier: GPL-3.0-or-later
// Another Qt program on the same desktop, for the end-to-end tests and benchmarks: it follows the
// clipboard only through what Qt tells it, as Qt programs and clipboard managers do.
//
//   tiv_qtpeer [--text TEXT] [--html HTML] [--read]
//
// With --text or --html it copies that content (styled text when --html is given) at start.
// With --read it reads the clipboard's text on every change, as a clipboard history does.
// It reports on standard output, one line each, flushed at once:
//   owned T            Qt says it owns the clipboard (after start and after each "take")
//   changed T OWNS     QClipboard::changed for the clipboard; OWNS is ownsClipboard() then (0/1)
//   owns OWNS          answer to "owns"
//   paste TEXT         answer to "paste": the clipboard's text, newlines written as \n
// T is the wall-clock time in seconds since the epoch with microseconds ($EPOCHREALTIME's form).
// Commands on standard input, one a line: owns, paste, take, quit. "take" copies the content
// again with " N" added to the text and the HTML (N = 2, 3, ...), so that each copy is new.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

void report(const QByteArray &line) {
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

QByteArray now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return QByteArray::number(qint64(ts.tv_sec)) + '.' +
           QByteArray::number(qint64(ts.tv_nsec / 1000)).rightJustified(6, '0');
}

QByteArray owns() {
    return QApplication::clipboard()->ownsClipboard() ? "1" : "0";
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QString text, html;
    bool hasText = false, hasHtml = false, read = false;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--text") && i + 1 < args.size()) {
            text = args[++i];
            hasText = true;
        } else if (args[i] == QLatin1String("--html") && i + 1 < args.size()) {
            html = args[++i];
            hasHtml = true;
        } else if (args[i] == QLatin1String("--read")) {
            read = true;
        } else {
            std::fprintf(stderr, "usage: tiv_qtpeer [--text TEXT] [--html HTML] [--read]\n");
            return 2;
        }
    }

    QClipboard *clipboard = QApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::changed, [&](QClipboard::Mode mode) {
        if (mode != QClipboard::Clipboard)
            return;
        if (read)
            (void)clipboard->text();
        report("changed " + now() + ' ' + owns());
    });

    // Qt may be refused while its idea of the time lags; it tries again until it owns the
    // clipboard.
    int round = 1;
    std::function<void(int)> take = [&](int attempt) {
        const QString suffix = round > 1 ? QStringLiteral(" %1").arg(round) : QString();
        auto *data = new QMimeData;
        if (hasText)
            data->setText(text + suffix);
        if (hasHtml)
            data->setHtml(html + suffix);
        clipboard->setMimeData(data, QClipboard::Clipboard);
        if (clipboard->ownsClipboard()) {
            report("owned " + now());
        } else if (attempt < 50) {
            QTimer::singleShot(20, [&take, attempt] { take(attempt + 1); });
        }
    };
    if (hasText || hasHtml)
        take(0);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "owns")
                report("owns " + owns());
            else if (command == "paste")
                report("paste " + clipboard->text().toUtf8().replace('\n', "\\n"));
            else if (command == "take") {
                ++round;
                take(0);
            } else if (command == "quit")
                QCoreApplication::quit();
        }
    });
    return app.exec();
}
