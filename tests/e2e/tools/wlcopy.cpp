// SPDX-License-Identifier: GPL-3.0-or-later
// A Wayland program's copy through the ordinary clipboard (wl_data_device), as a browser or word
// processor makes it, for the desktop tests: on every compositor, also those without data-control
// (GNOME). It shows a small window, and once the compositor gives it the keyboard focus (needed
// to take the clipboard) it offers the bytes of FILE under exactly the given mime type, nothing
// else: wl-copy adds plain-text types to any text/* type, which would hide what is tested.
//   QT_QPA_PLATFORM=wayland tiv_wlcopy TYPE FILE
//   QT_QPA_PLATFORM=wayland tiv_wlcopy --window    only a Wayland window, the active one
//                                                  (prints "shown" once it is mapped)
// Prints "ready T" once it holds the clipboard (T the wall-clock time then, as bash's
// $EPOCHREALTIME, for the benchmarks), "lost" and ends with 0 when another copy replaces it.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QRasterWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("--window")) {
        QRasterWindow window;
        window.resize(200, 100);
        window.setTitle(QStringLiteral("tiv_wlcopy"));
        window.show();
        QObject::connect(&window, &QWindow::visibleChanged, &app, [](bool visible) {
            if (visible) {
                std::printf("shown\n");
                std::fflush(stdout);
            }
        });
        if (window.isVisible()) {
            std::printf("shown\n");
            std::fflush(stdout);
        }
        return app.exec();
    }
    QFile file(args.value(2));
    if (args.size() != 3 || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: tiv_wlcopy TYPE FILE\n");
        return 2;
    }
    const QString type = args[1];
    const QByteArray bytes = file.readAll();

    QRasterWindow window;
    window.resize(120, 60);
    window.setTitle(QStringLiteral("tiv_wlcopy"));
    window.show();

    QClipboard *clipboard = QGuiApplication::clipboard();
    bool held = false;
    auto take = [&] {
        if (held || !window.isActive())
            return;
        auto *data = new QMimeData;
        data->setData(type, bytes);
        clipboard->setMimeData(data);
        held = true;
    };
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, &app, take);
    // Some compositors give the focus before Qt asks; look again until it holds.
    QTimer retry;
    QObject::connect(&retry, &QTimer::timeout, &app, take);
    retry.start(50);
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [&] {
        if (!held)
            return;
        if (clipboard->ownsClipboard()) {
            retry.stop();
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::printf("ready %lld.%06ld\n", static_cast<long long>(now.tv_sec),
                        now.tv_nsec / 1000);
            std::fflush(stdout);
        } else {
            std::printf("lost\n");
            std::fflush(stdout);
            app.quit();
        }
    });
    return app.exec();
}
