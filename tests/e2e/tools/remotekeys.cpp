// SPDX-License-Identifier: GPL-3.0-or-later
// A keyboard and pointer for a headless GNOME (mutter), for the end-to-end tests: its seat has no
// keyboard until a remote-desktop session sends a first key, and Wayland programs that copy or
// paste through the ordinary clipboard need the keyboard focus, which GNOME gives only with one.
// Opens an org.gnome.Mutter.RemoteDesktop session on the session bus, presses and releases
// Escape (which also leaves the overview GNOME starts in), moves the pointer, prints "ready" and
// keeps the session (and with it the virtual devices) until standard input closes. Each line
// read is one of:
//   CODE [CODE...]   evdev key codes pressed in order, held together a moment and released ("1"
//                    is Escape, "29 42" Ctrl+Shift)
//   click DX DY      the pointer moved into the bottom-left corner of the screen, then by DX, DY
//                    (DY negative: up), and its left button clicked there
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

bool chord(const QString &session, const QList<uint> &keycodes) {
    bool ok = true;
    for (uint keycode : keycodes)
        ok = call(session, QStringLiteral("NotifyKeyboardKeycode"), {keycode, true}) && ok;
    // Held as a hand holds them, long enough for a program that polls the keyboard.
    QThread::msleep(250);
    for (auto it = keycodes.crbegin(); it != keycodes.crend(); ++it)
        ok = call(session, QStringLiteral("NotifyKeyboardKeycode"), {*it, false}) && ok;
    return ok;
}

// Without a screen-cast stream the pointer moves only relatively: into the bottom-left corner,
// where the screen's edges stop it, then to the point. (The top-left corner would open GNOME's
// overview.)
bool click(const QString &session, double dx, double dy) {
    const QString motion = QStringLiteral("NotifyPointerMotionRelative");
    const QString button = QStringLiteral("NotifyPointerButton");
    const int left = 0x110; // BTN_LEFT
    return call(session, motion, {-100000.0, 100000.0}) && call(session, motion, {dx, dy}) &&
           call(session, button, {left, true}) && call(session, button, {left, false});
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
        char line[256];
        const ssize_t got = read(STDIN_FILENO, line, sizeof line - 1);
        if (got <= 0) {
            call(session, QStringLiteral("Stop"));
            app.quit();
            return;
        }
        line[got] = '\0';
        // Lines written one soon after another may come in one read.
        for (const QString &text : QString::fromLatin1(line).split(QLatin1Char('\n'))) {
            const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() == 3 && words[0] == QLatin1String("click")) {
                click(session, words[1].toDouble(), words[2].toDouble());
                continue;
            }
            QList<uint> keycodes;
            for (const QString &word : words)
                if (const uint keycode = word.trimmed().toUInt())
                    keycodes.append(keycode);
            if (keycodes.size() == 1)
                tap(session, keycodes.first());
            else if (!keycodes.isEmpty())
                chord(session, keycodes);
        }
    });
    return app.exec();
}
