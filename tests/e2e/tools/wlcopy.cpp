// SPDX-License-Identifier: GPL-3.0-or-later
// A Wayland program's copy through the ordinary clipboard (wl_data_device), as a browser or word
// processor makes it, for the desktop tests: on every compositor, also those without data-control
// (GNOME). It shows a small window, and once the compositor gives it the keyboard focus (needed
// to take the clipboard) it offers the bytes of FILE under exactly the given mime type, nothing
// else: wl-copy adds plain-text types to any text/* type, which would hide what is tested.
//   QT_QPA_PLATFORM=wayland tiv_wlcopy TYPE FILE
//   QT_QPA_PLATFORM=wayland tiv_wlcopy --window [RRGGBB]
//                                                  only a Wayland window, the active one
//                                                  (prints "shown" once it is mapped, then
//                                                  "active" or "inactive" at each change of
//                                                  its keyboard focus); with a colour, a
//                                                  large one of that colour, a backdrop for
//                                                  what is shown above it
// Prints "ready T" once it holds the clipboard (T the wall-clock time then, as bash's
// $EPOCHREALTIME, for the benchmarks), "lost" and ends with 0 when another copy replaces it.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

class ColourWindow : public QRasterWindow {
public:
    explicit ColourWindow(QColor colour) : mColour(colour) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), mColour);
    }

private:
    QColor mColour;
};

void say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("--window")) {
        const bool backdrop = args.size() > 2;
        ColourWindow window(backdrop ? QColor(QLatin1Char('#') + args[2]) : QColor(Qt::white));
        window.resize(backdrop ? QSize(1100, 700) : QSize(200, 100));
        window.setTitle(QStringLiteral("tiv_wlcopy"));
        QObject::connect(&window, &QWindow::visibleChanged, &app, [](bool visible) {
            if (visible)
                say("shown");
        });
        QObject::connect(&window, &QWindow::activeChanged, &app,
                         [&window] { say(window.isActive() ? "active" : "inactive"); });
        window.show();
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
