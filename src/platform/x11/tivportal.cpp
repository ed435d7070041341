// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivportal.h"

#include "platform/tivplatformlog.h"
#include "platform/tivsessionbus.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QList>
#include <cmath>

namespace {
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString AppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString ColorSchemeKey = QStringLiteral("color-scheme");
const QString AccentColorKey = QStringLiteral("accent-color");
const QString ReadOneMethod = QStringLiteral("ReadOne");
const QString ReadMethod = QStringLiteral("Read");
} // namespace

TivPortal::TivPortal(QObject *parent)
    : TivPortal(TivSessionBus::connection(), PortalService, parent) {}

TivPortal::TivPortal(const QDBusConnection &bus, const QString &service, QObject *parent)
    : QObject(parent), mBus(bus), mService(service) {
    // A burst of changes (a desktop that animates its accent, a program that floods the bus)
    // comes out as at most one notice per frame.
    mChangeTimer.setSingleShot(true);
    mChangeTimer.setInterval(ChangeIntervalMs);
    connect(&mChangeTimer, &QTimer::timeout, this, &TivPortal::changed);
}

QDBusMessage TivPortal::readMessage(const QString &method, const QString &key) const {
    QDBusMessage message =
        QDBusMessage::createMethodCall(mService, PortalPath, SettingsInterface, method);
    message << AppearanceNamespace << key;
    return message;
}

TivPortal::Outcome TivPortal::classify(const QDBusMessage &reply) {
    if (reply.type() == QDBusMessage::ReplyMessage)
        return reply.arguments().isEmpty() ? Outcome::Missing : Outcome::Value;
    const QString error = reply.errorName();
    if (error == QDBusError::errorString(QDBusError::UnknownMethod))
        return Outcome::UnknownMethod;
    if (error == QDBusError::errorString(QDBusError::NoReply) ||
        error == QDBusError::errorString(QDBusError::Timeout))
        return Outcome::Slow;
    // The portal's own errors (NotFound for a key it does not hold) still mean it answered.
    if (error.startsWith(QLatin1String("org.freedesktop.portal.Error.")))
        return Outcome::Missing;
    return Outcome::NoPortal;
}

void TivPortal::refresh() {
    mAnswered = false;
    mColorScheme.reset();
    mAccentColor.reset();
    if (!mBus.isConnected()) {
        qCWarning(tivPortal).noquote() << "No session bus (" + mBus.lastError().message() +
                                              "): the palette decides the appearance";
        return;
    }

    // Both keys are asked at once, so a portal that never answers costs one timeout, not two.
    const QList<QString> keys{ColorSchemeKey, AccentColorKey};
    QList<QString> pending = keys;
    for (const QString &method : {ReadOneMethod, ReadMethod}) {
        QList<QDBusPendingCall> calls;
        for (const QString &key : pending)
            calls.append(mBus.asyncCall(readMessage(method, key), CallTimeoutMs));
        QList<QString> unknownMethod;
        for (qsizetype i = 0; i < calls.size(); ++i) {
            calls[i].waitForFinished();
            const QDBusMessage reply = calls[i].reply();
            const Outcome outcome = classify(reply);
            if (outcome == Outcome::UnknownMethod && method == ReadOneMethod)
                unknownMethod.append(pending[i]);
            else if (outcome == Outcome::Slow) {
                qCDebug(tivPortal).noquote() << "The desktop portal is slow to answer" << pending[i]
                                             << "; waiting for it in the background";
                readInBackground(method, pending[i]);
            } else
                apply(pending[i], outcome, reply);
        }
        // Portals older than ReadOne only know Read.
        pending = unknownMethod;
        if (pending.isEmpty())
            break;
    }
}

void TivPortal::readInBackground(const QString &method, const QString &key) {
    // No timeout of our own: the bus's default lets a starting portal take its time.
    auto *watcher = new QDBusPendingCallWatcher(mBus.asyncCall(readMessage(method, key)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method, key](QDBusPendingCallWatcher *self) {
                self->deleteLater();
                const QDBusMessage reply = self->reply();
                const Outcome outcome = classify(reply);
                if (outcome == Outcome::UnknownMethod && method == ReadOneMethod) {
                    readInBackground(ReadMethod, key);
                    return;
                }
                if (apply(key, outcome, reply))
                    emit changed();
            });
}

bool TivPortal::apply(const QString &key, Outcome outcome, const QDBusMessage &reply) {
    switch (outcome) {
    case Outcome::Value:
        mAnswered = true;
        store(key, reply.arguments().value(0));
        return true;
    case Outcome::Missing:
        mAnswered = true;
        store(key, QVariant());
        return true;
    case Outcome::NoPortal:
    case Outcome::Slow:
    case Outcome::UnknownMethod:
        qCWarning(tivPortal).noquote()
            << "No answer from the desktop portal for" << key
            << "(" + reply.errorName() + "): the palette decides the appearance";
        break;
    }
    return false;
}

void TivPortal::store(const QString &key, const QVariant &value) {
    if (key == ColorSchemeKey)
        mColorScheme = parseColorScheme(value);
    else if (key == AccentColorKey)
        mAccentColor = parseAccentColor(value);
}

bool TivPortal::watch() {
    if (!mBus.isConnected())
        return false;
    // The slot's parameter types are looked up by name, and QDBusVariant has a name only once
    // registered; until a first reply has carried a variant, nothing else registers it.
    qRegisterMetaType<QDBusVariant>();
    // Only the appearance's changes: the bus itself leaves out every other namespace's.
    const bool connected =
        mBus.connect(mService, PortalPath, SettingsInterface, QStringLiteral("SettingChanged"),
                     {AppearanceNamespace}, QString(), this,
                     SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (!connected)
        qCWarning(tivPortal).noquote() << "Cannot follow the desktop portal's appearance (" +
                                              mBus.lastError().message() +
                                              "): changes show at the next start";
    return connected;
}

void TivPortal::onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value) {
    if (ns != AppearanceNamespace || (key != ColorSchemeKey && key != AccentColorKey))
        return;
    mAnswered = true;
    const std::optional<uint> scheme = mColorScheme;
    const std::optional<QColor> accent = mAccentColor;
    store(key, value.variant());
    // A timer already running is not started again: a steady stream must not put the notice off.
    if ((scheme != mColorScheme || accent != mAccentColor) && !mChangeTimer.isActive())
        mChangeTimer.start();
}

QVariant TivPortal::unwrap(const QVariant &value) {
    QVariant v = value;
    while (v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

std::optional<uint> TivPortal::parseColorScheme(const QVariant &value) {
    const QVariant v = unwrap(value);
    switch (v.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        if (v.toULongLong() <= 0xFFFFFFFFull)
            return uint(v.toULongLong());
        break;
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
        if (v.toLongLong() >= 0 && v.toLongLong() <= 0xFFFFFFFFll)
            return uint(v.toLongLong());
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::optional<QColor> TivPortal::parseAccentColor(const QVariant &value) {
    const QVariant v = unwrap(value);
    if (v.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument arg = v.value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String("(ddd)"))
        return std::nullopt;
    double red = 0, green = 0, blue = 0;
    arg.beginStructure();
    arg >> red >> green >> blue;
    arg.endStructure();
    return accentFromComponents(red, green, blue);
}

std::optional<QColor> TivPortal::accentFromComponents(double red, double green, double blue) {
    for (const double c : {red, green, blue}) {
        if (!(c >= 0.0 && c <= 1.0)) // also false for NaN
            return std::nullopt;
    }
    return QColor(int(std::lround(red * 255)), int(std::lround(green * 255)),
                  int(std::lround(blue * 255)));
}
