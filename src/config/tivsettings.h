// SPDX-License-Identifier: GPL-3.0-or-later
// Configuration store (src/config): the store, its file and the catalogue of the four settings.
// Uses Qt only. It also names the stored choices (tivchoices.h) that the layers above act on.
#pragma once

#include "config/tivchoices.h"

#include <QString>
#include <QVariant>
#include <span>

// The four settings as the program uses them while it runs. The store sees them only at start
// (TivSettings::Load) and at close (TivSettings::Save); in between, the settings page edits this
// value and the key watcher and the conversion read it. A default value is what a store without
// the keys reads as: the lowest choice of each.
struct Settings {
    TivKeyCombination keys = TivKeyCombination::OptionShift; // KeysSelection
    bool automatic = false;                                  // SwitchCopy: convert every copy
    TivCaseMode caseMode = TivCaseMode::None;                // ConvertCase
    int displayTime = 0; // ShowTime: how long the panel stays, in quarter seconds

    bool operator==(const Settings &) const = default;
};

// The catalogue of the four settings kept in the configuration store, and how the Settings
// value is read from it and written to it.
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

// The four settings from the store, each by the reading rules with its own range.
Settings Load();
// Puts the four settings into the store, numbers as integers and the switch as a Boolean (the
// file is written separately, by TivConfig::Write).
void Save(const Settings &settings);

} // namespace TivSettings
