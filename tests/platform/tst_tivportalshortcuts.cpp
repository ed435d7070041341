// SPDX-License-Identifier: GPL-3.0-or-later
// Global shortcuts through the desktop portal, against a fake portal of our own on a private
// session bus (dbus-daemon --session).
#include "platform/tivportalshortcuts.h"
#include "testlogcapture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString PortalPath = u"/org/freedesktop/portal/desktop"_s;

// The parts of org.freedesktop.portal.GlobalShortcuts the program uses, answering as the
// desktop portal does: each call returns a request path at once, and the answer comes later as
// that request's Response signal. Where it takes the shortcuts from differs between desktops:
// KDE Plasma 5.27 only from CreateSession's options (BindShortcuts only answers what the session
// holds), 6.x from both; a portal may also take them from neither and still answer without an
// error.
class FakeShortcutsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    enum Mode { Answers, RefusesSession, UserCancels, NeverAnswers };
    enum Takes { FromBoth, FromCreateOnly, FromBindOnly, FromNeither };
    FakeShortcutsPortal(const QDBusConnection &bus, Mode mode, Takes takes = FromBoth)
        : mBus(bus), mMode(mode), mTakes(takes) {}
    uint version() const { return 1; }

    QString session = PortalPath + u"/session/none"_s;
    QVariantMap createOptions;   // the options of the last CreateSession
    TivPortalShortcutList bound; // the list the last BindShortcuts gave
    TivPortalShortcutList held;  // what the desktop holds for the session
    // The keys the user gave: the first shortcut the desktop holds gets them.
    QString userKeys = u"Ctrl+Shift+V"_s;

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
        createOptions = options;
        QVariantMap results{{u"session_handle"_s, QVariant::fromValue(QDBusObjectPath(session))}};
        if (mTakes == FromBoth || mTakes == FromCreateOnly) {
            const QVariant listed = options.value(u"shortcuts"_s);
            hold(listed.canConvert<QDBusArgument>()
                     ? qdbus_cast<TivPortalShortcutList>(listed.value<QDBusArgument>())
                     : TivPortalShortcutList());
            results.insert(u"shortcuts"_s, QVariant::fromValue(held));
        }
        if (mMode != NeverAnswers) {
            const uint code = mMode == RefusesSession ? 2 : 0;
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
        if (inSession.path() == session) {
            bound = shortcuts;
            if (mTakes == FromBoth || mTakes == FromBindOnly)
                hold(shortcuts);
        }
        const uint code = mMode == UserCancels ? 1 : 0;
        // It answers what the desktop holds for the session: with KDE Plasma 5.27, nothing
        // unless CreateSession brought the list.
        const QVariantMap results{{u"shortcuts"_s, QVariant::fromValue(held)}};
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
    void hold(const TivPortalShortcutList &shortcuts) {
        held = shortcuts;
        if (!held.isEmpty() && !userKeys.isEmpty())
            held[0].properties.insert(u"trigger_description"_s, userKeys);
    }

    void respond(const QString &request, uint code, const QVariantMap &results) {
        QDBusMessage signal =
            QDBusMessage::createSignal(request, u"org.freedesktop.portal.Request"_s, u"Response"_s);
        signal << code << results;
        mBus.send(signal);
    }

    QDBusConnection mBus;
    Mode mMode;
    Takes mTakes;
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
    void saysWhatTheDesktopHolds_data();
    void saysWhatTheDesktopHolds();
    void theSameSessionAtEveryStart();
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

// Where the desktop takes the shortcuts from, and what the log then says: a portal that answers
// without an error may still hold none of them (KDE Plasma 5.27 when they come only with
// BindShortcuts), and the log must not claim otherwise.
void TestTivPortalShortcuts::saysWhatTheDesktopHolds_data() {
    QTest::addColumn<int>("takes");
    QTest::addColumn<QString>("userKeys");
    QTest::addColumn<TivPortalShortcuts::State>("state");
    QTest::addColumn<QStringList>("logged");
    const QString registeredWithKeys = u"Desktop shortcuts registered with the portal: Convert "
                                       u"the clipboard (Ctrl+Shift+V), Predefined texts (no keys "
                                       u"yet)"_s;
    const QString registeredNoKeys = u"Desktop shortcuts registered with the portal: Convert the "
                                     u"clipboard (no keys yet), Predefined texts (no keys yet)"_s;
    QTest::newRow("KDE Plasma 5.27: from CreateSession only")
        << int(FakeShortcutsPortal::FromCreateOnly) << u"Ctrl+Shift+V"_s
        << TivPortalShortcuts::State::Bound << QStringList{registeredWithKeys};
    QTest::newRow("KDE Plasma 6: from both, keys given")
        << int(FakeShortcutsPortal::FromBoth) << u"Ctrl+Shift+V"_s
        << TivPortalShortcuts::State::Bound << QStringList{registeredWithKeys};
    QTest::newRow("from both, no keys given yet")
        << int(FakeShortcutsPortal::FromBoth) << QString() << TivPortalShortcuts::State::Bound
        << QStringList{registeredNoKeys};
    QTest::newRow("from BindShortcuts only")
        << int(FakeShortcutsPortal::FromBindOnly) << QString() << TivPortalShortcuts::State::Bound
        << QStringList{registeredNoKeys};
    QTest::newRow("from neither, answering without an error")
        << int(FakeShortcutsPortal::FromNeither) << u"Ctrl+Shift+V"_s
        << TivPortalShortcuts::State::Unavailable
        << QStringList{u"No desktop shortcuts through the portal (the portal answered, but its "
                       u"answers list none of them): bind tiv-purlex --convert to a desktop "
                       u"shortcut instead"_s};
}

void TestTivPortalShortcuts::saysWhatTheDesktopHolds() {
    QFETCH(int, takes);
    QFETCH(QString, userKeys);
    QFETCH(TivPortalShortcuts::State, state);
    QFETCH(QStringList, logged);

    PrivateBus bus;
    QVERIFY(bus.isUp());
    QDBusConnection portalBus = bus.connect(u"portal"_s);
    FakeShortcutsPortal portal(portalBus, FakeShortcutsPortal::Answers,
                               FakeShortcutsPortal::Takes(takes));
    portal.userKeys = userKeys;
    QVERIFY(portalBus.registerObject(PortalPath, &portal,
                                     QDBusConnection::ExportAllSlots |
                                         QDBusConnection::ExportAllProperties));
    QVERIFY(portalBus.registerService(u"org.freedesktop.portal.Desktop"_s));

    QLoggingCategory::setFilterRules(u"tiv.shortcuts.info=true"_s);
    TivPortalShortcuts shortcuts(bus.connect(u"program"_s), u"org.freedesktop.portal.Desktop"_s);
    QStringList lines;
    const auto messages = messagesOf([&] {
        shortcuts.start(programShortcuts);
        QTRY_VERIFY(shortcuts.state() != TivPortalShortcuts::State::Starting);
    });
    for (const LoggedMessage &m : messages)
        if (m.category == "tiv.shortcuts")
            lines << m.message;
    QCOMPARE(shortcuts.state(), state);
    QCOMPARE(lines, logged);
    // Both calls carry the whole list.
    const QVariant created = portal.createOptions.value(u"shortcuts"_s);
    QVERIFY(created.canConvert<QDBusArgument>());
    const auto inCreate = qdbus_cast<TivPortalShortcutList>(created.value<QDBusArgument>());
    QCOMPARE(inCreate.size(), 2);
    QCOMPARE(inCreate[0].id, u"convert"_s);
    QCOMPARE(inCreate[1].properties.value(u"description"_s).toString(), u"Predefined texts"_s);
    QCOMPARE(portal.bound.size(), 2);
}

// The desktop files the shortcuts (and the keys the user gives them) under the session's token:
// a second start must open the same session, or the keys would not come back.
void TestTivPortalShortcuts::theSameSessionAtEveryStart() {
    QStringList sessionTokens;
    QStringList handleTokens;
    for (int start = 0; start < 2; ++start) {
        PrivateBus bus;
        QVERIFY(bus.isUp());
        QDBusConnection portalBus = bus.connect(u"portal"_s);
        FakeShortcutsPortal portal(portalBus, FakeShortcutsPortal::Answers);
        QVERIFY(portalBus.registerObject(PortalPath, &portal,
                                         QDBusConnection::ExportAllSlots |
                                             QDBusConnection::ExportAllProperties));
        QVERIFY(portalBus.registerService(u"org.freedesktop.portal.Desktop"_s));
        auto shortcuts = std::make_unique<TivPortalShortcuts>(bus.connect(u"program"_s),
                                                              u"org.freedesktop.portal.Desktop"_s);
        shortcuts->start(programShortcuts);
        QTRY_COMPARE(shortcuts->state(), TivPortalShortcuts::State::Bound);
        sessionTokens << portal.createOptions.value(u"session_handle_token"_s).toString();
        handleTokens << portal.createOptions.value(u"handle_token"_s).toString();
    }
    QVERIFY(!sessionTokens[0].isEmpty());
    QCOMPARE(sessionTokens[1], sessionTokens[0]);
    QCOMPARE(handleTokens[1], handleTokens[0]);
}

QTEST_GUILESS_MAIN(TestTivPortalShortcuts)
#include "tst_tivportalshortcuts.moc"
