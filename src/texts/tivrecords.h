// SPDX-License-Identifier: GPL-3.0-or-later
// Predefined texts (src/texts): the fifteen text records and their slots. Uses config only.
#pragma once

#include <QString>
#include <array>

// The fifteen predefined text records. Slot n (1..15) is stored under "Button<n>" as
// base64(UTF-8 name) + "|" + base64(UTF-8 text).
namespace TivRecords {

constexpr int SlotCount = 15;

QString KeyOfSlot(int n);
QString Encode(const QString &name, const QString &text);
QString DecodeName(const QString &stored);
QString DecodeText(const QString &stored);
// A slot is usable (its button enabled) when its decoded text, trimmed, is not empty.
bool IsUsable(const QString &decodedText);

struct Record {
    QString name;
    QString text;
};
// The three records stored at start-up in slots 1, 2 and 3.
const std::array<Record, 3> &Defaults();
// Stores the three defaults under Button1..Button3 (start-up, after the settings' defaults).
void StoreDefaults();

// Name and text of slot n as the store holds it now (absent key: both empty).
Record ReadSlot(int n);

} // namespace TivRecords
