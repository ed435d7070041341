// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivtextslots.h"

#include "config/tivconfig.h"

TivTextSlots TivTextSlots::FromStore() {
    TivTextSlots records;
    records.Load();
    return records;
}

void TivTextSlots::Load() {
    for (int i = 0; i < Count; ++i)
        readBack(i);
}

void TivTextSlots::readBack(int index) {
    const QString key = TivRecords::KeyOfSlot(index + 1);
    if (TivConfig::HasKey(key))
        mStored[index] = TivConfig::Value(key).toString();
    else
        mStored[index].reset();
}

std::optional<QString> TivTextSlots::Stored(int index) const {
    return isIndex(index) ? mStored[index] : std::nullopt;
}

QString TivTextSlots::Name(int index) const {
    const std::optional<QString> stored = Stored(index);
    return stored ? TivRecords::DecodeName(*stored) : QString();
}

QString TivTextSlots::Text(int index) const {
    const std::optional<QString> stored = Stored(index);
    return stored ? TivRecords::DecodeText(*stored) : QString();
}

bool TivTextSlots::IsUsable(int index) const {
    return TivRecords::IsUsable(Text(index));
}

bool TivTextSlots::Set(int index, const QString &name, const QString &text) {
    if (!isIndex(index))
        return false;
    TivConfig::setValue(TivRecords::KeyOfSlot(index + 1), TivRecords::Encode(name, text));
    readBack(index);
    return true;
}

bool TivTextSlots::Clear(int index) {
    return Set(index, QString(), QString());
}

bool TivTextSlots::Reorder(const QList<int> &order) {
    if (order.size() != Count)
        return false;
    std::array<bool, Count> taken{};
    for (const int from : order) {
        if (!isIndex(from) || taken[from])
            return false;
        taken[from] = true;
    }
    std::array<std::optional<QString>, Count> reordered;
    for (int i = 0; i < Count; ++i)
        reordered[i] = std::move(mStored[order[i]]);
    mStored = std::move(reordered);
    return true;
}

void TivTextSlots::StoreAll() {
    for (int i = 0; i < Count; ++i) {
        TivConfig::setValue(TivRecords::KeyOfSlot(i + 1), mStored[i].value_or(QString()));
        readBack(i);
    }
}
