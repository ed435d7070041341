// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/tivcolor.h"
#include "platform/dummy/tivdummyplatform.h"

#include <QTest>

#ifdef Q_OS_LINUX
#include "platform/x11/tivportal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServer>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QSignalSpy>
#include <QThread>

#include <cmath>
#include <limits>
#endif

using namespace TivColor;

#ifdef Q_OS_LINUX
// The portal's (ddd) accent colour as it travels over the bus.
struct AccentTuple {
    double r = 0, g = 0, b = 0;
};
Q_DECLARE_METATYPE(AccentTuple)

QDBusArgument &operator<<(QDBusArgument &arg, const AccentTuple &t) {
    arg.beginStructure();
    arg << t.r << t.g << t.b;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, AccentTuple &t) {
    arg.beginStructure();
    arg >> t.r >> t.g >> t.b;
    arg.endStructure();
    return arg;
}

namespace {
const QString SettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Appearance = QStringLiteral("org.freedesktop.appearance");

// The settings side of a desktop portal, served on a private peer connection from its own
// thread (the portal's reads block the test's thread while they wait for it).
class FakeSettings : public QDBusVirtualObject {
public:
    // Portal versions before ReadOne only have Read, which wraps the value once more.
    bool hasReadOne = true;
    // Holds every call unanswered until answerHeldCalls().
    bool silent = false;
    QMap<QString, QVariant> values; // key -> uint or AccentTuple

    QString introspect(const QString &) const override { return QString(); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        QMutexLocker lock(&mutex);
        mConnection = connection;
        const QString method = message.member();
        if (message.interface() != SettingsInterface ||
            (method != QLatin1String("Read") && method != QLatin1String("ReadOne")) ||
            (method == QLatin1String("ReadOne") && !hasReadOne)) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), method));
            return true;
        }
        if (silent) {
            held.append(message);
            return true;
        }
        connection.send(answer(message));
        return true;
    }

    void answerHeldCalls() {
        QMutexLocker lock(&mutex);
        for (const QDBusMessage &m : std::as_const(held))
            mConnection.send(answer(m));
        held.clear();
    }

    int heldCalls() {
        QMutexLocker lock(&mutex);
        return int(held.size());
    }

    void emitChange(const QString &ns, const QString &key, const QVariant &value) {
        QMutexLocker lock(&mutex);
        QDBusMessage signal =
            QDBusMessage::createSignal(PortalPath, SettingsInterface, "SettingChanged");
        signal << ns << key << QVariant::fromValue(QDBusVariant(value));
        mConnection.send(signal);
    }

    bool connected() {
        QMutexLocker lock(&mutex);
        return mConnection.isConnected();
    }

    void setConnection(const QDBusConnection &c) {
        QMutexLocker lock(&mutex);
        mConnection = c;
    }

private:
    QDBusMessage answer(const QDBusMessage &call) const {
        const QString ns = call.arguments().value(0).toString();
        const QString key = call.arguments().value(1).toString();
        if (ns != Appearance || !values.contains(key))
            return call.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                         QStringLiteral("Requested setting not found"));
        QVariant v = QVariant::fromValue(QDBusVariant(values.value(key)));
        if (call.member() == QLatin1String("Read"))
            v = QVariant::fromValue(QDBusVariant(v));
        return call.createReply(v);
    }

    QMutex mutex;
    QDBusConnection mConnection{QString()};
    QList<QDBusMessage> held;
};

// A fake portal and a client connection to it.
class FakePortal {
public:
    FakePortal() {
        static const QMetaType accentType = qDBusRegisterMetaType<AccentTuple>();
        Q_UNUSED(accentType);
        thread.start();
        host.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &host,
            [this] {
                settings = new FakeSettings;
                settings->moveToThread(&thread);
                server = new QDBusServer(QStringLiteral("unix:tmpdir=/tmp"), &host);
                QObject::connect(server, &QDBusServer::newConnection, &host,
                                 [this](const QDBusConnection &c) {
                                     QDBusConnection conn(c);
                                     conn.registerVirtualObject(PortalPath, settings);
                                     settings->setConnection(conn);
                                 });
                address = server->address();
            },
            Qt::BlockingQueuedConnection);
    }

    ~FakePortal() {
        QDBusConnection::disconnectFromPeer(clientName);
        QMetaObject::invokeMethod(
            &host,
            [this] {
                delete server;
                delete settings;
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    // The client side; waits until the portal has taken the connection.
    QDBusConnection connect() {
        QDBusConnection c = QDBusConnection::connectToPeer(address, clientName);
        if (!QTest::qWaitFor([this] { return settings->connected(); }, 5000))
            qWarning("the fake portal did not see the connection");
        return c;
    }

    FakeSettings *settings = nullptr;

private:
    QThread thread;
    QObject host;
    QDBusServer *server = nullptr;
    QString address;
    const QString clientName = QStringLiteral("tivportal-test");
};
} // namespace
#endif

class TestTivColor : public QObject {
    Q_OBJECT
    TivDummyPlatform *platform = nullptr;

private slots:
#ifdef Q_OS_LINUX
    // First on purpose: nothing in this process has carried a D-Bus variant yet, as at the
    // program's start when the portal is slow to answer.
    void portalWatchesBeforeAnyReply() {
        FakePortal fake;
        fake.settings->silent = true;
        TivPortal portal(fake.connect(), QString());
        QVERIFY(portal.watch());
        QSignalSpy changed(&portal, &TivPortal::changed);
        fake.settings->emitChange(Appearance, QStringLiteral("color-scheme"), uint(1));
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(portal.colorScheme(), std::optional<uint>(1));
    }

    // A flood of changes (and of other namespaces' settings) is told as a few notices, not one
    // per signal, and the last value is the one that stays; a repeat of the same value is none.
    void portalCoalescesBursts() {
        FakePortal fake;
        TivPortal portal(fake.connect(), QString());
        QVERIFY(portal.watch());
        QSignalSpy changed(&portal, &TivPortal::changed);
        constexpr int Burst = 400;
        for (int i = 0; i < Burst; ++i) {
            fake.settings->emitChange(Appearance, QStringLiteral("color-scheme"),
                                      uint(i % 2 ? 1 : 2));
            fake.settings->emitChange(QStringLiteral("org.example.other"),
                                      QStringLiteral("color-scheme"), uint(0));
        }
        fake.settings->emitChange(Appearance, QStringLiteral("color-scheme"), uint(1));
        QTRY_COMPARE(portal.colorScheme(), std::optional<uint>(1));
        QTRY_VERIFY(changed.count() >= 1);
        QTest::qWait(5 * TivPortal::ChangeIntervalMs);
        QVERIFY2(changed.count() < Burst / 10, qPrintable(QString::number(changed.count())));

        const qsizetype before = changed.count();
        fake.settings->emitChange(Appearance, QStringLiteral("color-scheme"), uint(1));
        QTest::qWait(5 * TivPortal::ChangeIntervalMs);
        QCOMPARE(changed.count(), before);
        fake.settings->emitChange(Appearance, QStringLiteral("color-scheme"), uint(2));
        QTRY_COMPARE(changed.count(), before + 1);
        QCOMPARE(portal.colorScheme(), std::optional<uint>(2));
    }
#endif

    void init() {
        auto dummy = std::make_unique<TivDummyPlatform>();
        platform = dummy.get();
        TivPlatform::setInstance(std::move(dummy));
        ResetCache();
        TivdarkMode = false;
        AppActive = false;
    }

    void coloursFollowAppearance_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("hasAccent");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QColor>("disabled");
        QTest::addColumn<QColor>("frame");

        const QColor system(200, 40, 120);
        QTest::newRow("light, no accent") << false << false << QColor(0x30, 0x83, 0xFB)
                                          << QColor(0xAC, 0xAC, 0xAC) << QColor(0x38, 0x38, 0x38);
        QTest::newRow("dark, no accent") << true << false << QColor(0x0A, 0x5F, 0xFE)
                                         << QColor(0x5C, 0x5C, 0x5C) << QColor(0x10, 0x10, 0x10);
        QTest::newRow("light, accent")
            << false << true << system << QColor(0xAC, 0xAC, 0xAC) << QColor(0x38, 0x38, 0x38);
        QTest::newRow("dark, accent")
            << true << true << system << QColor(0x5C, 0x5C, 0x5C) << QColor(0x10, 0x10, 0x10);
    }

    void coloursFollowAppearance() {
        QFETCH(bool, dark);
        QFETCH(bool, hasAccent);
        QFETCH(QColor, accent);
        QFETCH(QColor, disabled);
        QFETCH(QColor, frame);

        if (hasAccent)
            platform->accent = QColor(200, 40, 120);
        TivdarkMode = dark;
        QCOMPARE(HasAccentColor(), hasAccent);
        QCOMPARE(TivaccentColor(), accent);
        QCOMPARE(TivdisabledControlColor(), disabled);
        QCOMPARE(TivFrameFillColor(), frame);
        QCOMPARE(TivaccentColor().alpha(), 255);
    }

    void appearanceSwitchChangesColoursAtOnce() {
        QCOMPARE(TivaccentColor(), QColor(0x30, 0x83, 0xFB));
        TivdarkMode = true;
        QCOMPARE(TivaccentColor(), QColor(0x0A, 0x5F, 0xFE));
        QCOMPARE(TivdisabledControlColor(), QColor(0x5C, 0x5C, 0x5C));
        TivdarkMode = false;
        QCOMPARE(TivFrameFillColor(), QColor(0x38, 0x38, 0x38));
    }

    void accentAnswerIsAskedOnce() {
        platform->accent = QColor(1, 2, 3);
        for (int i = 0; i < 10; ++i)
            QVERIFY(HasAccentColor());
        TivaccentColor();
        QCOMPARE(platform->accentQueries, 1);

        // The answer sticks even when the desktop changes its mind...
        platform->accent.reset();
        QVERIFY(HasAccentColor());
        QCOMPARE(platform->accentQueries, 1);

        // ...until the cache is dropped.
        ResetCache();
        QVERIFY(!HasAccentColor());
        QCOMPARE(platform->accentQueries, 2);
        QVERIFY(!HasAccentColor());
        QCOMPARE(platform->accentQueries, 2);
    }

    void accentColourItselfIsNotCached() {
        platform->accent = QColor(10, 20, 30);
        QCOMPARE(TivaccentColor(), QColor(10, 20, 30));
        platform->accent = QColor(40, 50, 60);
        QCOMPARE(TivaccentColor(), QColor(40, 50, 60));
    }

    void lostAccentFallsBackToFixedBlue() {
        platform->accent = QColor(10, 20, 30);
        QVERIFY(HasAccentColor());
        // The desktop dropped its accent after the first question: no invalid colour leaks out.
        platform->accent = QColor();
        QCOMPARE(TivaccentColor(), QColor(0x30, 0x83, 0xFB));
        TivdarkMode = true;
        QCOMPARE(TivaccentColor(), QColor(0x0A, 0x5F, 0xFE));
    }

#ifdef Q_OS_LINUX
    void portalColorScheme_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected"); // -1: unset

        QTest::newRow("no preference") << QVariant(uint(0)) << 0;
        QTest::newRow("dark") << QVariant(uint(1)) << 1;
        QTest::newRow("light") << QVariant(uint(2)) << 2;
        QTest::newRow("unknown number kept") << QVariant(uint(7)) << 7;
        QTest::newRow("signed int") << QVariant(int(1)) << 1;
        QTest::newRow("negative") << QVariant(int(-1)) << -1;
        QTest::newRow("wrapped once") << QVariant::fromValue(QDBusVariant(QVariant(uint(1)))) << 1;
        QTest::newRow("wrapped twice (Read)")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(uint(2))))) << 2;
        QTest::newRow("text") << QVariant(QStringLiteral("1")) << -1;
        QTest::newRow("double") << QVariant(1.0) << -1;
        QTest::newRow("nothing") << QVariant() << -1;
    }

    void portalColorScheme() {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const std::optional<uint> scheme = TivPortal::parseColorScheme(value);
        QCOMPARE(scheme.has_value(), expected >= 0);
        if (expected >= 0)
            QCOMPARE(*scheme, uint(expected));
    }

    void portalAccentComponents_data() {
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("g");
        QTest::addColumn<double>("b");
        QTest::addColumn<QColor>("expected"); // invalid: unset

        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("black") << 0.0 << 0.0 << 0.0 << QColor(0, 0, 0);
        QTest::newRow("white") << 1.0 << 1.0 << 1.0 << QColor(255, 255, 255);
        QTest::newRow("rounded to bytes") << 0.2 << 0.4 << 0.6 << QColor(51, 102, 153);
        QTest::newRow("half") << 0.5 << 0.0 << 0.0 << QColor(128, 0, 0);
        QTest::newRow("unset marker") << -1.0 << -1.0 << -1.0 << QColor();
        QTest::newRow("one above range") << 0.5 << 1.01 << 0.5 << QColor();
        QTest::newRow("one below range") << 0.5 << 0.5 << -0.001 << QColor();
        QTest::newRow("not a number") << nan << 0.5 << 0.5 << QColor();
        QTest::newRow("infinite") << 0.5 << std::numeric_limits<double>::infinity() << 0.5
                                  << QColor();
    }

    void portalAccentComponents() {
        QFETCH(double, r);
        QFETCH(double, g);
        QFETCH(double, b);
        QFETCH(QColor, expected);
        const std::optional<QColor> c = TivPortal::accentFromComponents(r, g, b);
        QCOMPARE(c.has_value(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(*c, expected);
    }

    void portalAccentNeedsTheTuple() {
        QVERIFY(!TivPortal::parseAccentColor(QVariant()).has_value());
        QVERIFY(!TivPortal::parseAccentColor(QVariant(uint(1))).has_value());
        QVERIFY(!TivPortal::parseAccentColor(QVariant(QStringLiteral("#ff0000"))).has_value());
    }

    void portalReads_data() {
        QTest::addColumn<bool>("hasReadOne");
        QTest::addColumn<QVariant>("scheme"); // invalid: the portal lacks the key
        QTest::addColumn<QVariant>("accent");
        QTest::addColumn<int>("expectedScheme"); // -1: unset
        QTest::addColumn<QColor>("expectedAccent");

        const QVariant blueish = QVariant::fromValue(AccentTuple{0.2, 0.4, 0.6});
        const QVariant noAccent = QVariant::fromValue(AccentTuple{-1, -1, -1});
        QTest::newRow("dark with accent")
            << true << QVariant(uint(1)) << blueish << 1 << QColor(51, 102, 153);
        QTest::newRow("light, accent unset")
            << true << QVariant(uint(2)) << noAccent << 2 << QColor();
        QTest::newRow("old portal, Read only")
            << false << QVariant(uint(1)) << blueish << 1 << QColor(51, 102, 153);
        QTest::newRow("keys not held") << true << QVariant() << QVariant() << -1 << QColor();
        QTest::newRow("old portal, keys not held")
            << false << QVariant() << QVariant() << -1 << QColor();
    }

    void portalReads() {
        QFETCH(bool, hasReadOne);
        QFETCH(QVariant, scheme);
        QFETCH(QVariant, accent);
        QFETCH(int, expectedScheme);
        QFETCH(QColor, expectedAccent);

        FakePortal fake;
        fake.settings->hasReadOne = hasReadOne;
        if (scheme.isValid())
            fake.settings->values.insert(QStringLiteral("color-scheme"), scheme);
        if (accent.isValid())
            fake.settings->values.insert(QStringLiteral("accent-color"), accent);

        TivPortal portal(fake.connect(), QString());
        portal.refresh();
        QVERIFY(portal.answered());
        QCOMPARE(portal.colorScheme().has_value(), expectedScheme >= 0);
        if (expectedScheme >= 0)
            QCOMPARE(*portal.colorScheme(), uint(expectedScheme));
        QCOMPARE(portal.accentColor().has_value(), expectedAccent.isValid());
        if (expectedAccent.isValid())
            QCOMPARE(*portal.accentColor(), expectedAccent);
    }

    void portalChangeNotice() {
        FakePortal fake;
        fake.settings->values.insert(QStringLiteral("color-scheme"), uint(2));
        TivPortal portal(fake.connect(), QString());
        portal.refresh();
        QVERIFY(portal.watch());
        QSignalSpy changed(&portal, &TivPortal::changed);

        // Other namespaces and keys are not ours.
        fake.settings->emitChange(QStringLiteral("org.gnome.desktop.interface"),
                                  QStringLiteral("color-scheme"), uint(1));
        fake.settings->emitChange(Appearance, QStringLiteral("contrast"), uint(1));
        fake.settings->emitChange(Appearance, QStringLiteral("color-scheme"), uint(1));
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(portal.colorScheme(), std::optional<uint>(1));

        fake.settings->emitChange(Appearance, QStringLiteral("accent-color"),
                                  QVariant::fromValue(AccentTuple{1, 0, 0}));
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(portal.accentColor(), std::optional<QColor>(QColor(255, 0, 0)));

        fake.settings->emitChange(Appearance, QStringLiteral("accent-color"),
                                  QVariant::fromValue(AccentTuple{-1, -1, -1}));
        QTRY_COMPARE(changed.count(), 3);
        QVERIFY(!portal.accentColor().has_value());
    }

    void portalWithoutBus() {
        // A connection that never connected, as when there is no session bus.
        TivPortal portal(QDBusConnection(QStringLiteral("tiv-no-such-bus")), QString());
        portal.refresh();
        QVERIFY(!portal.answered());
        QVERIFY(!portal.colorScheme().has_value());
        QVERIFY(!portal.accentColor().has_value());
        QVERIFY(!portal.watch());
    }

    void slowPortalIsAskedAgainInBackground() {
        FakePortal fake;
        fake.settings->silent = true;
        fake.settings->values.insert(QStringLiteral("color-scheme"), uint(1));
        fake.settings->values.insert(QStringLiteral("accent-color"),
                                     QVariant::fromValue(AccentTuple{0, 1, 0}));
        TivPortal portal(fake.connect(), QString());
        QSignalSpy changed(&portal, &TivPortal::changed);

        // Both keys give up together after the short timeout; nothing is known yet.
        portal.refresh();
        QVERIFY(!portal.answered());
        QVERIFY(!portal.colorScheme().has_value());

        // The timed-out reads and the two background ones all reached the portal.
        QTRY_COMPARE(fake.settings->heldCalls(), 4);
        fake.settings->answerHeldCalls();
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(portal.answered());
        QCOMPARE(portal.colorScheme(), std::optional<uint>(1));
        QCOMPARE(portal.accentColor(), std::optional<QColor>(QColor(0, 255, 0)));
    }
#endif
};

QTEST_GUILESS_MAIN(TestTivColor)
#include "tst_tivcolor.moc"
