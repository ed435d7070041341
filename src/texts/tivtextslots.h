// SPDX-License-Identifier: GPL-3.0-or-later
// Predefined texts (src/texts): the fifteen text records and their slots. Uses config only.
#pragma once

#include "texts/tivrecords.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

// The fifteen predefined text slots as the button page and the editor see them, without any
// widget. Index i (0..14) is slot i + 1: grid button i and editor row i.
//
// Each slot holds the string the configuration store holds under its key (a value of another
// kind in its text form), or nothing when the store has no such key; names and texts are decoded
// from it on reading (TivRecords). The store stays the one place the records live: Set writes
// through at once, and Load reads the store again. Reorder rearranges the records in memory only;
// StoreAll then writes every slot back, which is how a reorder reaches the store.
class TivTextSlots {
public:
    static constexpr int Count = TivRecords::SlotCount;

    // The slots as the store holds them now.
    static TivTextSlots FromStore();
    // Reads every slot from the store again.
    void Load();

    // The stored string of a slot; nothing when its key is absent or the index is out of range.
    std::optional<QString> Stored(int index) const;
    // Decoded name and text; both empty for an absent slot.
    QString Name(int index) const;
    QString Text(int index) const;
    // Its button is enabled: the text, trimmed, is not empty.
    bool IsUsable(int index) const;

    // Encodes the record and stores it under the slot's key at once, replacing what was there;
    // the slot keeps the value as the store then holds it. False, and nothing stored, for an
    // index out of range.
    bool Set(int index, const QString &name, const QString &text);
    // Empties a record: the key stays, with an empty name and an empty text ("|").
    bool Clear(int index);

    // Slot i takes the record slot order[i] held, its stored string unchanged. The store is not
    // touched (see StoreAll). False, and no change, unless order names each index exactly once.
    bool Reorder(const QList<int> &order);
    // Writes every slot to the store as it stands; a slot without a record gets a present, empty
    // value.
    void StoreAll();

private:
    static bool isIndex(int index) { return index >= 0 && index < Count; }
    // Takes the slot's value back from the store.
    void readBack(int index);

    std::array<std::optional<QString>, Count> mStored{};
};
