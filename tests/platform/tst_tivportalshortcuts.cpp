// SPDX-License-Identifier: GPL-3.0-or-later
// Global shortcuts through the desktop portal, against a fake portal of our own on a private
// session bus (dbus-daemon --session).
#include "platform/tivportalshortcuts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString PortalPath = u"/org/freedesktop/portal/desktop"_s;

// The parts of org.freedesktop.portal.GlobalShortcuts the program uses, answering as the
// desktop portal does: each call returns a request path at once, and the answer comes later as
// that request's Response signal.
class FakeShortcutsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    enum Mode { Answers, RefusesSession, UserCancels, NeverAnswers };
    FakeShortcutsPortal(const QDBusConnection &bus, Mode mode) : mBus(bus), mMode(mode) {}
    uint version() const { return 1; }

    QString session = PortalPath + u"/session/none"_s;
    TivPortalShortcutList bound;

    void activate(const QString &id, const QString &inSession) {
        QDBusMessage signal = QDBusMessage::createSignal(
            PortalPath, u"org.freedesktop.portal.GlobalShortcuts"_s, u"Activated"_s);
        signal << QVariant::fromValue(QDBusObjectPath(inSession)) << id << qulonglong(1234)
               << QVariantMap();
        mBus.send(signal);
    }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap &options, const QDBusMessage &message) {
        const QString sender = message.service().mid(1).replace(u'.', u'_');
        const QString request = PortalPath + u"/request/"_s + sender + u'/' +
                                options.value(u"handle_token"_s).toString();
        session = PortalPath + u"/session/"_s + sender + u'/' +
                  options.value(u"session_handle_token"_s).toString();
        if (mMode != NeverAnswers) {
            const uint code = mMode == RefusesSession ? 2 : 0;
            const QVariantMap results{
                {u"session_handle"_s, QVariant::fromValue(QDBusObjectPath(session))}};
            QTimer::singleShot(10, this, [=, this] { respond(request, code, results); });
        }
        return QDBusObjectPath(request);
    }

    QDBusObjectPath BindShortcuts(const QDBusObjectPath &inSession,
                                  const QList<TivPortalShortcut> &shortcuts, const QString &,
                                  const QVariantMap &options, const QDBusMessage &message) {
        const QString sender = message.service().mid(1).replace(u'.', u'_');
        const QString request = PortalPath + u"/request/"_s + sender + u'/' +
                                options.value(u"handle_token"_s).toString();
        if (inSession.path() == session)
            bound = shortcuts;
        // The user gave keys to the first shortcut only.
        TivPortalShortcutList given = shortcuts;
        if (!given.isEmpty())
            given[0].properties.insert(u"trigger_description"_s, u"Ctrl+Shift+V"_s);
        const uint code = mMode == UserCancels ? 1 : 0;
        const QVariantMap results{{u"shortcuts"_s, QVariant::fromValue(given)}};
        QTimer::singleShot(10, this, [=, this] { respond(request, code, results); });
        return QDBusObjectPath(request);
    }

    // The user gave other keys in the desktop's settings.
    void changeTriggers(const QString &inSession, const QString &id, const QString &trigger) {
        TivPortalShortcutList changed{{id, {{u"trigger_description"_s, trigger}}}};
        QDBusMessage signal = QDBusMessage::createSignal(
            PortalPath, u"org.freedesktop.portal.GlobalShortcuts"_s, u"ShortcutsChanged"_s);
        signal << QVariant::fromValue(QDBusObjectPath(inSession)) << QVariant::fromValue(changed);
        mBus.send(signal);
    }

private:
    void respond(const QString &request, uint code, const QVariantMap &results) {
        QDBusMessage signal =
            QDBusMessage::createSignal(request, u"org.freedesktop.portal.Request"_s, u"Response"_s);
        signal << code << results;
        mBus.send(signal);
    }

    QDBusConnection mBus;
    Mode mMode;
};

// A private session bus for one test, with a connection for the fake portal and one for the
// program.
class PrivateBus {
public:
    PrivateBus() {
        mDaemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        if (mDaemon.waitForReadyRead(5000))
            mAddress = QString::fromUtf8(mDaemon.readLine().trimmed());
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus(name(u"portal"_s));
        QDBusConnection::disconnectFromBus(name(u"program"_s));
        mDaemon.terminate();
        mDaemon.waitForFinished(5000);
    }
    bool isUp() const { return !mAddress.isEmpty(); }
    QDBusConnection connect(const QString &who) {
        return QDBusConnection::connectToBus(mAddress, name(who));
    }

private:
    QString name(const QString &who) const {
        return who + QString::number(reinterpret_cast<quintptr>(this));
    }
    QProcess mDaemon;
    QString mAddress;
};

const QList<TivPortalShortcuts::Shortcut> programShortcuts{
    {u"convert"_s, u"Convert the clipboard"_s, u"CTRL+SHIFT+v"_s},
    {u"texts"_s, u"Predefined texts"_s, QString()},
};

} // namespace

class TestTivPortalShortcuts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bindsTheShortcutsAndReportsTheirUse();
    void withoutTheDesktopTheyStayUnbound_data();
    void withoutTheDesktopTheyStayUnbound();
};

void TestTivPortalShortcuts::initTestCase() {
    if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
        QSKIP("needs dbus-daemon");
    // The fake portal's methods take the shortcut list too.
    qDBusRegisterMetaType<TivPortalShortcut>();
    qDBusRegisterMetaType<TivPortalShortcutList>();
}

void TestTivPortalShortcuts::bindsTheShortcutsAndReportsTheirUse() {
    PrivateBus bus;
    QVERIFY(bus.isUp());
    QDBusConnection portalBus = bus.connect(u"portal"_s);
    FakeShortcutsPortal portal(portalBus, FakeShortcutsPortal::Answers);
    QVERIFY(portalBus.registerObject(PortalPath, &portal,
                                     QDBusConnection::ExportAllSlots |
                                         QDBusConnection::ExportAllProperties));
    QVERIFY(portalBus.registerService(u"org.freedesktop.portal.Desktop"_s));

    TivPortalShortcuts shortcuts(bus.connect(u"program"_s), u"org.freedesktop.portal.Desktop"_s);
    QSignalSpy activated(&shortcuts, &TivPortalShortcuts::activated);
    shortcuts.start(programShortcuts);
    QTRY_COMPARE(shortcuts.state(), TivPortalShortcuts::State::Bound);

    QCOMPARE(portal.bound.size(), 2);
    QCOMPARE(portal.bound[0].id, u"convert"_s);
    QCOMPARE(portal.bound[0].properties.value(u"description"_s).toString(),
             u"Convert the clipboard"_s);
    QCOMPARE(portal.bound[0].properties.value(u"preferred_trigger"_s).toString(),
             u"CTRL+SHIFT+v"_s);
    QCOMPARE(portal.bound[1].id, u"texts"_s);
    QCOMPARE(portal.bound[1].properties.value(u"description"_s).toString(), u"Predefined texts"_s);
    QVERIFY(!portal.bound[1].properties.contains(u"preferred_trigger"_s));
    const QHash<QString, QString> triggers{{u"convert"_s, u"Ctrl+Shift+V"_s}};
    QCOMPARE(shortcuts.triggers(), triggers);

    // Presses of our shortcuts are reported; those of another session or of an id that is not
    // ours are not.
    portal.activate(u"texts"_s, portal.session);
    portal.activate(u"convert"_s, portal.session + u"_other"_s);
    portal.activate(u"unknown"_s, portal.session);
    portal.activate(u"convert"_s, portal.session);
    QTRY_COMPARE(activated.size(), 2);
    QTest::qWait(100);
    QCOMPARE(activated.size(), 2);
    QCOMPARE(activated[0][0].toString(), u"texts"_s);
    QCOMPARE(activated[1][0].toString(), u"convert"_s);

    // Keys changed later in the desktop's settings; another session's change is not ours.
    portal.changeTriggers(portal.session + u"_other"_s, u"convert"_s, u"Alt+C"_s);
    portal.changeTriggers(portal.session, u"texts"_s, u"Meta+T"_s);
    const QHash<QString, QString> changed{{u"texts"_s, u"Meta+T"_s}};
    QTRY_COMPARE(shortcuts.triggers(), changed);
}

void TestTivPortalShortcuts::withoutTheDesktopTheyStayUnbound_data() {
    QTest::addColumn<bool>("portalOnBus");
    QTest::addColumn<bool>("offersShortcuts");
    QTest::addColumn<int>("mode");
    QTest::addColumn<TivPortalShortcuts::State>("state");
    QTest::newRow("no portal on the bus")
        << false << false << 0 << TivPortalShortcuts::State::Unavailable;
    QTest::newRow("a portal without global shortcuts")
        << true << false << 0 << TivPortalShortcuts::State::Unavailable;
    QTest::newRow("session refused") << true << true << int(FakeShortcutsPortal::RefusesSession)
                                     << TivPortalShortcuts::State::Unavailable;
    QTest::newRow("the user cancels the desktop's dialog")
        << true << true << int(FakeShortcutsPortal::UserCancels)
        << TivPortalShortcuts::State::Unavailable;
    QTest::newRow("a portal that never answers")
        << true << true << int(FakeShortcutsPortal::NeverAnswers)
        << TivPortalShortcuts::State::Starting;
}

void TestTivPortalShortcuts::withoutTheDesktopTheyStayUnbound() {
    QFETCH(bool, portalOnBus);
    QFETCH(bool, offersShortcuts);
    QFETCH(int, mode);
    QFETCH(TivPortalShortcuts::State, state);

    PrivateBus bus;
    QVERIFY(bus.isUp());
    QDBusConnection portalBus = bus.connect(u"portal"_s);
    FakeShortcutsPortal portal(portalBus, FakeShortcutsPortal::Mode(mode));
    QObject otherInterface;
    if (portalOnBus) {
        QObject *exported = offersShortcuts ? static_cast<QObject *>(&portal) : &otherInterface;
        QVERIFY(portalBus.registerObject(PortalPath, exported,
                                         QDBusConnection::ExportAllSlots |
                                             QDBusConnection::ExportAllProperties));
        QVERIFY(portalBus.registerService(u"org.freedesktop.portal.Desktop"_s));
    }

    TivPortalShortcuts shortcuts(bus.connect(u"program"_s), u"org.freedesktop.portal.Desktop"_s);
    QSignalSpy activated(&shortcuts, &TivPortalShortcuts::activated);
    QElapsedTimer took;
    took.start();
    shortcuts.start(programShortcuts);
    // Never a wait for the portal: the answers come later, or never.
    QVERIFY2(took.elapsed() < 100, qPrintable(QString::number(took.elapsed())));
    QTRY_COMPARE(shortcuts.state(), state);
    QTest::qWait(200);
    QCOMPARE(shortcuts.state(), state);
    QVERIFY(shortcuts.triggers().isEmpty());
    portal.activate(u"convert"_s, portal.session);
    QTest::qWait(100);
    QVERIFY(activated.isEmpty());
}

QTEST_GUILESS_MAIN(TestTivPortalShortcuts)
#include "tst_tivportalshortcuts.moc"
