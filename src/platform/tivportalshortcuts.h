// SPDX-License-Identifier: GPL-3.0-or-later
// Platform layer (src/platform): all that differs between desktops, one interface with its
// backends (dummy/, x11/, wayland/, unix/). Uses Qt and the system's libraries only.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

class QDBusMessage;
class QDBusObjectPath;

// One shortcut as the portal passes it: an id and its properties ("description",
// "preferred_trigger", and from the desktop "trigger_description"); D-Bus type (sa{sv}).
struct TivPortalShortcut {
    QString id;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(TivPortalShortcut)
using TivPortalShortcutList = QList<TivPortalShortcut>;
QDBusArgument &operator<<(QDBusArgument &argument, const TivPortalShortcut &shortcut);
const QDBusArgument &operator>>(const QDBusArgument &argument, TivPortalShortcut &shortcut);

// Global shortcuts registered with the desktop portal (org.freedesktop.portal.GlobalShortcuts):
// the desktop lets the user give them keys in its own dialog and tells the program when they
// are pressed, whichever program has the focus. On Wayland, where no program sees the keys of
// others, this (or a desktop shortcut running a command) is the trigger that works everywhere.
//
// Everything is asynchronous: start() returns at once, and a missing, slow or refusing portal
// only leaves the shortcuts unbound (state() Unavailable, or Starting while it says nothing).
class TivPortalShortcuts : public QObject {
    Q_OBJECT
public:
    enum class State {
        Idle,        // not started
        Starting,    // asking the portal
        Bound,       // the desktop took the shortcuts; activated() reports their use
        Unavailable, // no portal, no global shortcuts there, or the user or desktop refused
    };
    struct Shortcut {
        QString id;
        QString description;      // shown in the desktop's dialog
        QString preferredTrigger; // suggested keys, e.g. "CTRL+ALT+v"; empty for none
    };

    // The desktop portal on the session bus.
    explicit TivPortalShortcuts(QObject *parent = nullptr);
    // A portal reached through `bus` under the name `service`.
    TivPortalShortcuts(const QDBusConnection &bus, const QString &service,
                       QObject *parent = nullptr);
    ~TivPortalShortcuts() override;

    // Opens a session with the portal and binds these shortcuts in it.
    void start(const QList<Shortcut> &shortcuts);
    State state() const { return mState; }
    // The keys the desktop gave each shortcut, as it describes them ("Ctrl+Shift+V"); a shortcut
    // without keys yet is missing.
    QHash<QString, QString> triggers() const { return mTriggers; }

signals:
    void activated(const QString &id);
    void stateChanged(TivPortalShortcuts::State state);

private slots:
    void onResponse(uint response, const QVariantMap &results, const QDBusMessage &message);
    void onActivated(const QDBusObjectPath &session, const QString &id, qulonglong timestamp,
                     const QVariantMap &options);
    void onShortcutsChanged(const QDBusObjectPath &session,
                            const QList<TivPortalShortcut> &shortcuts);

private:
    QString requestPath(const QString &token) const;
    TivPortalShortcutList portalList() const;
    void listen(const QString &requestPath);
    void stopListening(const QString &requestPath);
    void createSession();
    void bind();
    void setState(State state);
    void fail(const char *why, const QString &detail = QString());
    void takeTriggers(const QList<TivPortalShortcut> &shortcuts);
    void takeListed(const QVariantMap &results);
    void report();

    QDBusConnection mBus;
    QString mService;
    QList<Shortcut> mShortcuts;
    State mState = State::Idle;
    QString mCreatePath;
    QString mBindPath;
    QString mSession;
    QHash<QString, QString> mTriggers;
    QSet<QString> mRegistered; // ids the portal's answers listed
};
