// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivportalshortcuts.h"
#include "tivplatformlog.h"
#include "tivsessionbus.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <memory>

namespace {

const QString DesktopService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString DesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// A portal started on demand by the bus may take a while to answer its first call.
constexpr int CallTimeoutMs = 25000;
// The desktop files the shortcuts under the session's token (KDE names its shortcut component
// after it), so the token is the same at every start: the keys the user gave come back.
const QString SessionToken = QStringLiteral("tiv_purlex");
const QString CreateToken = QStringLiteral("tiv_purlex_create");
const QString BindToken = QStringLiteral("tiv_purlex_bind");

void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<TivPortalShortcut>();
        qDBusRegisterMetaType<TivPortalShortcutList>();
        return true;
    }();
    Q_UNUSED(registered);
}

// The session handle comes as an object path or, from older portals, as a string.
QString pathOf(const QVariant &value) {
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

QDBusArgument &operator<<(QDBusArgument &argument, const TivPortalShortcut &shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, TivPortalShortcut &shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

TivPortalShortcuts::TivPortalShortcuts(QObject *parent)
    : TivPortalShortcuts(TivSessionBus::connection(), DesktopService, parent) {}

TivPortalShortcuts::TivPortalShortcuts(const QDBusConnection &bus, const QString &service,
                                       QObject *parent)
    : QObject(parent), mBus(bus), mService(service) {
    registerTypes();
}

TivPortalShortcuts::~TivPortalShortcuts() {
    // Closing the session tells the desktop the shortcuts are no longer ours to report.
    if (!mSession.isEmpty() && mBus.isConnected())
        mBus.call(QDBusMessage::createMethodCall(mService, mSession,
                                                 QStringLiteral("org.freedesktop.portal.Session"),
                                                 QStringLiteral("Close")),
                  QDBus::NoBlock);
}

void TivPortalShortcuts::start(const QList<Shortcut> &shortcuts) {
    mShortcuts = shortcuts;
    if (!mBus.isConnected())
        return fail("no session bus");
    setState(State::Starting);
    QDBusMessage get = QDBusMessage::createMethodCall(
        mService, DesktopPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << ShortcutsInterface << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(mBus.asyncCall(get, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (w->isError())
            return fail("the desktop portal offers no global shortcuts");
        createSession();
    });
}

QString TivPortalShortcuts::requestPath(const QString &token) const {
    // The portal names a request after the caller's unique bus name and the caller's token,
    // so the answer can be listened for before the call is made.
    QString sender = mBus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return DesktopPath + QStringLiteral("/request/") + sender + u'/' + token;
}

TivPortalShortcutList TivPortalShortcuts::portalList() const {
    TivPortalShortcutList shortcuts;
    for (const Shortcut &s : mShortcuts) {
        QVariantMap properties{{QStringLiteral("description"), s.description}};
        if (!s.preferredTrigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), s.preferredTrigger);
        shortcuts.append({s.id, properties});
    }
    return shortcuts;
}

void TivPortalShortcuts::listen(const QString &path) {
    mBus.connect(mService, path, RequestInterface, QStringLiteral("Response"), this,
                 SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
}

void TivPortalShortcuts::stopListening(const QString &path) {
    mBus.disconnect(mService, path, RequestInterface, QStringLiteral("Response"), this,
                    SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
}

void TivPortalShortcuts::createSession() {
    mCreatePath = requestPath(CreateToken);
    listen(mCreatePath);
    // The shortcuts go with the session as well as with BindShortcuts: KDE Plasma 5.27 takes
    // them only from here, and later portals from either.
    QDBusMessage call = QDBusMessage::createMethodCall(mService, DesktopPath, ShortcutsInterface,
                                                       QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), CreateToken},
                        {QStringLiteral("session_handle_token"), SessionToken},
                        {QStringLiteral("shortcuts"), QVariant::fromValue(portalList())}};
    auto *watcher = new QDBusPendingCallWatcher(mBus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError())
            return fail("the portal did not open a session", reply.error().message());
        // Portals older than the request naming rule answer on a path of their own.
        const QString path = reply.value().path();
        if (path != mCreatePath && mState == State::Starting && mSession.isEmpty()) {
            stopListening(mCreatePath);
            mCreatePath = path;
            listen(mCreatePath);
        }
    });
}

void TivPortalShortcuts::bind() {
    mBindPath = requestPath(BindToken);
    listen(mBindPath);
    QDBusMessage call = QDBusMessage::createMethodCall(mService, DesktopPath, ShortcutsInterface,
                                                       QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(mSession)) << QVariant::fromValue(portalList())
         << QString() << QVariantMap{{QStringLiteral("handle_token"), BindToken}};
    auto *watcher = new QDBusPendingCallWatcher(mBus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError())
            return fail("the portal did not take the shortcuts", reply.error().message());
        const QString path = reply.value().path();
        if (path != mBindPath && mState == State::Starting) {
            stopListening(mBindPath);
            mBindPath = path;
            listen(mBindPath);
        }
    });
}

void TivPortalShortcuts::onResponse(uint response, const QVariantMap &results,
                                    const QDBusMessage &message) {
    const QString path = message.path();
    if (path == mCreatePath && mState == State::Starting) {
        stopListening(mCreatePath);
        mCreatePath.clear();
        if (response != 0)
            return fail("the portal refused a session");
        mSession = pathOf(results.value(QStringLiteral("session_handle")));
        if (mSession.isEmpty())
            return fail("the portal named no session");
        takeListed(results);
        mBus.connect(mService, DesktopPath, ShortcutsInterface, QStringLiteral("Activated"), this,
                     SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        mBus.connect(mService, DesktopPath, ShortcutsInterface, QStringLiteral("ShortcutsChanged"),
                     this, SLOT(onShortcutsChanged(QDBusObjectPath, QList<TivPortalShortcut>)));
        bind();
    } else if (path == mBindPath && mState == State::Starting) {
        stopListening(mBindPath);
        mBindPath.clear();
        if (response != 0)
            return fail("the shortcuts were not accepted");
        takeListed(results);
        report();
    }
}

void TivPortalShortcuts::takeListed(const QVariantMap &results) {
    const QVariant listed = results.value(QStringLiteral("shortcuts"));
    if (!listed.canConvert<QDBusArgument>())
        return;
    // Both answers may list the shortcuts (CreateSession's and BindShortcuts'); one that lists
    // none takes nothing away from the other.
    const auto shortcuts = qdbus_cast<TivPortalShortcutList>(listed.value<QDBusArgument>());
    for (const TivPortalShortcut &s : shortcuts) {
        mRegistered.insert(s.id);
        const QString trigger =
            s.properties.value(QStringLiteral("trigger_description")).toString();
        if (trigger.isEmpty())
            mTriggers.remove(s.id);
        else
            mTriggers.insert(s.id, trigger);
    }
}

void TivPortalShortcuts::report() {
    // What the portal's answers list is what the desktop holds: a portal may answer without an
    // error and still hold nothing (KDE Plasma 5.27 ignores the list given to BindShortcuts).
    QStringList registered;
    QStringList missing;
    for (const Shortcut &s : std::as_const(mShortcuts)) {
        if (mRegistered.contains(s.id))
            registered << s.description + QStringLiteral(" (") +
                              mTriggers.value(s.id, QStringLiteral("no keys yet")) + u')';
        else
            missing << s.description;
    }
    if (registered.isEmpty())
        return fail("the portal answered, but its answers list none of them");
    setState(State::Bound);
    qCInfo(tivShortcuts).noquote()
        << "Desktop shortcuts registered with the portal:" << registered.join(QStringLiteral(", "));
    if (!missing.isEmpty())
        qCInfo(tivShortcuts).noquote()
            << "Desktop shortcuts not registered (the portal's answers do not list them):"
            << missing.join(QStringLiteral(", "));
}

void TivPortalShortcuts::onActivated(const QDBusObjectPath &session, const QString &id, qulonglong,
                                     const QVariantMap &) {
    if (mState != State::Bound || session.path() != mSession)
        return;
    for (const Shortcut &s : std::as_const(mShortcuts)) {
        if (s.id == id) {
            emit activated(id);
            return;
        }
    }
}

void TivPortalShortcuts::onShortcutsChanged(const QDBusObjectPath &session,
                                            const QList<TivPortalShortcut> &shortcuts) {
    if (session.path() == mSession)
        takeTriggers(shortcuts);
}

void TivPortalShortcuts::takeTriggers(const TivPortalShortcutList &shortcuts) {
    // Each list the portal sends is the whole of what the session holds.
    mTriggers.clear();
    for (const TivPortalShortcut &s : shortcuts) {
        const QString trigger =
            s.properties.value(QStringLiteral("trigger_description")).toString();
        if (!trigger.isEmpty())
            mTriggers.insert(s.id, trigger);
    }
}

void TivPortalShortcuts::setState(State state) {
    if (mState == state)
        return;
    mState = state;
    emit stateChanged(state);
}

void TivPortalShortcuts::fail(const char *why, const QString &detail) {
    if (!mCreatePath.isEmpty())
        stopListening(mCreatePath);
    if (!mBindPath.isEmpty())
        stopListening(mBindPath);
    mCreatePath.clear();
    mBindPath.clear();
    // Keys an earlier answer listed are not ours when the binding failed.
    mTriggers.clear();
    mRegistered.clear();
    qCInfo(tivShortcuts).noquote()
        << QStringLiteral("No desktop shortcuts through the portal (") + QLatin1String(why) +
               (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail) +
               QStringLiteral("): bind tiv-purlex --convert to a desktop shortcut instead");
    setState(State::Unavailable);
}
