// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivsettings.h"

#include "tivconfig.h"

#include <array>
#include <cmath>
#include <limits>

namespace TivSettings {

namespace {
const std::array<Key, 4> &catalogue() {
    // The order here is the order the defaults are stored in.
    static const std::array<Key, 4> keys{{
        {KeysSelection, QMetaType::LongLong, QVariant(qint64(2)), 0, 3},
        {SwitchCopy, QMetaType::Bool, QVariant(false), 0, 1},
        {ConvertCase, QMetaType::LongLong, QVariant(qint64(0)), 0, 3},
        {ShowTime, QMetaType::LongLong, QVariant(qint64(5)), 0, 20},
    }};
    return keys;
}
} // namespace

std::span<const Key> Keys() {
    return catalogue();
}

const Key *Find(const QString &name) {
    for (const Key &key : catalogue()) {
        if (key.name == name)
            return &key;
    }
    return nullptr;
}

bool ToBoolean(const QVariant &value) {
    // Only a stored true is true; every other kind, and the empty value, reads as false.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

qint64 ToNumber(const QVariant &value, double minimum, double maximum) {
    double number = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble();
        break;
    default:
        break; // texts, Booleans and the empty value read as 0
    }
    if (std::isnan(number))
        number = 0;
    if (number < minimum)
        number = minimum;
    if (number > maximum)
        number = maximum;
    number = std::trunc(number);
    // Stay inside what a qint64 holds, whatever range the caller gave.
    constexpr double Limit = 9223372036854775808.0; // 2^63
    if (number >= Limit)
        return std::numeric_limits<qint64>::max();
    if (number < -Limit)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}

bool ReadBoolean(const QString &key) {
    return ToBoolean(TivConfig::Value(key));
}

qint64 ReadNumber(const QString &key) {
    const Key *entry = Find(key);
    if (!entry) {
        constexpr double Infinity = std::numeric_limits<double>::infinity();
        return ToNumber(TivConfig::Value(key), -Infinity, Infinity);
    }
    return ToNumber(TivConfig::Value(key), entry->minimum, entry->maximum);
}

void StoreDefaults() {
    for (const Key &key : catalogue())
        TivConfig::setValue(key.name, key.defaultValue);
}

Settings Load() {
    // The stored numbers are the enumerations' own values; the ranges keep them inside.
    Settings settings;
    settings.keys = static_cast<TivKeyCombination>(ReadNumber(KeysSelection));
    settings.automatic = ReadBoolean(SwitchCopy);
    settings.caseMode = static_cast<TivCaseMode>(ReadNumber(ConvertCase));
    settings.displayTime = static_cast<int>(ReadNumber(ShowTime));
    return settings;
}

void Save(const Settings &settings) {
    // In this order, so that a store without the keys lists them as it always has.
    TivConfig::setValue(SwitchCopy, settings.automatic);
    TivConfig::setValue(ConvertCase, qint64(static_cast<int>(settings.caseMode)));
    TivConfig::setValue(ShowTime, qint64(settings.displayTime));
    TivConfig::setValue(KeysSelection, qint64(static_cast<int>(settings.keys)));
}

} // namespace TivSettings
