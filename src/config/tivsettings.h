// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>
#include <span>

// The catalogue of the four settings kept in the configuration store.
namespace TivSettings {

inline const QString KeysSelection = QStringLiteral("KeysSelection");
inline const QString SwitchCopy = QStringLiteral("SwitchCopy");
inline const QString ConvertCase = QStringLiteral("ConvertCase");
inline const QString ShowTime = QStringLiteral("ShowTime");

struct Key {
    QString name;
    QMetaType::Type kind; // LongLong or Bool as stored by the program
    QVariant defaultValue;
    double minimum; // range accepted when read back (Booleans: 0..1)
    double maximum;
};

// KeysSelection, SwitchCopy, ConvertCase, ShowTime: the order the defaults are stored in.
std::span<const Key> Keys();
const Key *Find(const QString &name);

// Reading rules: the empty value reads as false / 0.
bool ToBoolean(const QVariant &value);
// Integers and doubles give their value; clamped to [minimum, maximum], then cut toward zero.
qint64 ToNumber(const QVariant &value, double minimum, double maximum);

// Reads a setting from the store with its own range (a key outside the catalogue: no limit).
bool ReadBoolean(const QString &key);
qint64 ReadNumber(const QString &key);

// Stores the four defaults in catalogue order (start-up).
void StoreDefaults();

} // namespace TivSettings
