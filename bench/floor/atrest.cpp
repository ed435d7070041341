// SPDX-License-Identifier: GPL-3.0-or-later
// For reference in the idle benchmark (bench/idle_cost.sh): the least a tray program that shows
// a panel must keep at rest. A Qt Widgets program that shows one frameless, translucent window
// with a line of text, hides it after a moment, keeps an icon in the tray and its connection to
// the X server, and then waits in the event loop until killed. It links Qt Widgets and nothing
// of the program; freed memory is given back once the window is hidden, as the program does.
//
//   bench_floor_atrest [SHOWN_MS]      (default 1500; prints "hidden" once the window is gone)
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

class Panel : public QWidget {
public:
    Panel() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowTitle(QStringLiteral("floor panel"));
        resize(360, 120);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 40, 40, 220));
        painter.drawRoundedRect(rect(), 12, 12);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter,
                         QStringLiteral("Automatic conversion is on — été, straße"));
    }
};

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    const int shownMs = argc > 1 ? std::atoi(argv[1]) : 1500;

    QPixmap picture(48, 48);
    picture.fill(QColor(30, 120, 200));
    QSystemTrayIcon tray{QIcon(picture)};
    tray.setToolTip(QStringLiteral("floor"));
    tray.show();

    Panel panel;
    panel.show();
    QTimer::singleShot(shownMs, &panel, [&panel] {
        panel.hide();
        QTimer::singleShot(500, [] {
#ifdef __GLIBC__
            malloc_trim(0);
#endif
            std::puts("hidden");
            std::fflush(stdout);
        });
    });
    return QApplication::exec();
}
