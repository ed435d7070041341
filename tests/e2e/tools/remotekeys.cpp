// SPDX-License-Identifier: GPL-3.0-or-later
// A keyboard and pointer for a headless GNOME (mutter), for the end-to-end tests: its seat has no
// keyboard until a remote-desktop session sends a first key, and Wayland programs that copy or
// paste through the ordinary clipboard need the keyboard focus, which GNOME gives only with one.
// Opens an org.gnome.Mutter.RemoteDesktop session on the session bus, presses and releases
// Escape (which also leaves the overview GNOME starts in), moves the pointer, prints "ready" and
// keeps the session (and with it the virtual devices) until standard input closes. Each line
// read is an evdev key code to press and release ("1" is Escape).
//   tiv_remotekeys
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QSocketNotifier>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

const QString Service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString SessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");

bool call(const QString &path, const QString &method, const QVariantList &args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(Service, path, SessionInterface, method);
    message.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "tiv_remotekeys: %s: %s\n", qPrintable(method),
                     qPrintable(reply.errorMessage()));
        return false;
    }
    return true;
}

bool tap(const QString &session, uint keycode) {
    return call(session, QStringLiteral("NotifyKeyboardKeycode"), {keycode, true}) &&
           call(session, QStringLiteral("NotifyKeyboardKeycode"), {keycode, false});
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QDBusReply<QDBusObjectPath> created = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(Service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                       Service, QStringLiteral("CreateSession")),
        QDBus::Block, 10000);
    if (!created.isValid()) {
        std::fprintf(stderr, "tiv_remotekeys: no remote-desktop session: %s\n",
                     qPrintable(created.error().message()));
        return 1;
    }
    const QString session = created.value().path();
    if (!call(session, QStringLiteral("Start")) || !tap(session, 1) ||
        !call(session, QStringLiteral("NotifyPointerMotionRelative"), {1.0, 1.0}))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64];
        const ssize_t got = read(STDIN_FILENO, line, sizeof line - 1);
        if (got <= 0) {
            call(session, QStringLiteral("Stop"));
            app.quit();
            return;
        }
        line[got] = '\0';
        const uint keycode = QString::fromLatin1(line).trimmed().toUInt();
        if (keycode > 0)
            tap(session, keycode);
    });
    return app.exec();
}
