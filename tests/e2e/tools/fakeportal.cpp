// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the desktop portal's appearance settings, for the end-to-end tests, the README
// screenshots and benchmarks: it serves org.freedesktop.portal.Settings (ReadOne) on the session
// bus under org.freedesktop.portal.Desktop with a chosen colour scheme and accent colour, and
// stays until it is killed.
//
//   tiv_fakeportal [--color-scheme N] [--accent R,G,B] [--delay-ms MS] [--flood PER_SECOND]
//
// N is 0 (no preference), 1 (dark) or 2 (light); R, G and B are 0 to 1. Without --accent the
// accent colour is unset (the portal's "no accent": components out of range). --delay-ms makes
// every answer arrive that late, as from a portal that is still starting. --flood announces that
// many changes of the colour scheme a second (dark and light in turn, each also followed by a
// change in another namespace), as a desktop gone wild would. It prints "ready" on standard
// output once it owns its name.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <cstdio>

class FakeSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint colorScheme = 0;
    double accent[3] = {-1, -1, -1};
    int delayMs = 0;

public slots:
    QDBusVariant ReadOne(const QString &ns, const QString &key) {
        QVariant value;
        if (ns == QLatin1String("org.freedesktop.appearance") &&
            key == QLatin1String("color-scheme")) {
            value = QVariant::fromValue(colorScheme);
        } else if (ns == QLatin1String("org.freedesktop.appearance") &&
                   key == QLatin1String("accent-color")) {
            QDBusArgument rgb;
            rgb.beginStructure();
            rgb << accent[0] << accent[1] << accent[2];
            rgb.endStructure();
            value = QVariant::fromValue(rgb);
        } else {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        if (delayMs <= 0)
            return QDBusVariant(value);
        setDelayedReply(true);
        const QDBusMessage reply = message().createReply(QVariant::fromValue(QDBusVariant(value)));
        QTimer::singleShot(delayMs, this, [reply] { QDBusConnection::sessionBus().send(reply); });
        return {};
    }
};

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    FakeSettings settings;
    int floodRate = 0;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--color-scheme")) {
            settings.colorScheme = args[i + 1].toUInt();
        } else if (args[i] == QLatin1String("--accent")) {
            const QStringList parts = args[i + 1].split(QLatin1Char(','));
            for (qsizetype c = 0; c < 3 && c < parts.size(); ++c)
                settings.accent[c] = parts[c].toDouble();
        } else if (args[i] == QLatin1String("--delay-ms")) {
            settings.delayMs = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--flood")) {
            floodRate = args[i + 1].toInt();
        }
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &settings,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "tiv_fakeportal: cannot serve on the session bus\n");
        return 1;
    }
    // The flood keeps to its rate however late the timer fires: each round sends what is due.
    QElapsedTimer clock;
    qint64 sent = 0;
    QTimer flood;
    QObject::connect(&flood, &QTimer::timeout, [&] {
        const qint64 due = clock.elapsed() * floodRate / 1000;
        for (; sent < due; ++sent) {
            const auto change = [&](const char *ns, uint value) {
                QDBusMessage signal =
                    QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                               QStringLiteral("org.freedesktop.portal.Settings"),
                                               QStringLiteral("SettingChanged"));
                signal << QString::fromLatin1(ns) << QStringLiteral("color-scheme")
                       << QVariant::fromValue(QDBusVariant(value));
                bus.send(signal);
            };
            change("org.freedesktop.appearance", sent % 2 ? 1u : 2u);
            change("org.example.elsewhere", 0u);
        }
    });
    if (floodRate > 0) {
        clock.start();
        flood.start(5);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fakeportal.moc"
