// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <optional>

class QDBusMessage;
class QDBusVariant;

// The appearance settings of the desktop portal (org.freedesktop.appearance): the colour
// scheme and the accent colour, read over D-Bus and kept current by the portal's change notice.
//
// Nothing here may stall the program: every blocking read gives up after CallTimeoutMs, a missing
// session bus or portal simply leaves both settings unknown, and a portal that is too slow to
// answer in time (still starting, say) is asked again in the background; its late answer then
// arrives as changed().
class TivPortal : public QObject {
    Q_OBJECT
public:
    static constexpr int CallTimeoutMs = 300;
    // Changes announced by the portal reach changed() at most once per this many ms (a frame).
    static constexpr int ChangeIntervalMs = 16;

    // The desktop portal on the session bus.
    explicit TivPortal(QObject *parent = nullptr);
    // A portal reached through `bus` under the name `service` (empty on a peer connection).
    TivPortal(const QDBusConnection &bus, const QString &service, QObject *parent = nullptr);

    // Reads both settings again. Blocks for at most about CallTimeoutMs, twice with a portal so
    // old that it lacks ReadOne.
    void refresh();
    // Subscribes to the portal's SettingChanged notice; returns whether that worked.
    bool watch();

    // A portal answered, whether or not it holds the settings.
    bool answered() const { return mAnswered; }
    // 0 no preference, 1 prefers dark, 2 prefers light; unset when no portal told us.
    std::optional<uint> colorScheme() const { return mColorScheme; }
    // The user's accent colour; unset when there is none or no portal told us.
    std::optional<QColor> accentColor() const { return mAccentColor; }

    // Strips the variant layers a reply wraps its value in (Read wraps twice, ReadOne once).
    static QVariant unwrap(const QVariant &value);
    // A color-scheme value: any unsigned number; anything else is unset.
    static std::optional<uint> parseColorScheme(const QVariant &value);
    // An accent-color value: a (ddd) structure of red, green and blue from 0 to 1.
    static std::optional<QColor> parseAccentColor(const QVariant &value);
    // Red, green and blue from 0 to 1 as an opaque colour; a component outside that range (the
    // portal's way of saying "no accent colour") or not a number leaves it unset.
    static std::optional<QColor> accentFromComponents(double red, double green, double blue);

signals:
    // A setting changed (at most once a frame, however often the portal says so), or a late
    // answer arrived.
    void changed();

private slots:
    void onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    enum class Outcome { Value, Missing, NoPortal, Slow, UnknownMethod };

    static Outcome classify(const QDBusMessage &reply);
    QDBusMessage readMessage(const QString &method, const QString &key) const;
    // Stores a reply for `key`; returns whether the portal answered.
    bool apply(const QString &key, Outcome outcome, const QDBusMessage &reply);
    void store(const QString &key, const QVariant &value);
    void readInBackground(const QString &method, const QString &key);

    QDBusConnection mBus;
    QString mService;
    bool mAnswered = false;
    std::optional<uint> mColorScheme;
    std::optional<QColor> mAccentColor;
    QTimer mChangeTimer;
};
