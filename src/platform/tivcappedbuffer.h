// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

#include <limits>
#include <vector>

// Data collected piece by piece, never more than its cap. The pieces are never gathered into one
// growing block while they come, so that no reallocation holds two copies of the data at once;
// taking the data gives each piece back as soon as it is copied. A piece that would take the
// buffer past its cap is refused, and what was held is given back at once: a read that finds
// more than it accepts keeps nothing.
//
// When the size is known beforehand (an owner that says it), room for it is made at once
// (reserve): the data is then copied straight into one block, and taken as it is, without a
// copy.
class TivCappedBuffer {
public:
    static constexpr qint64 NoCap = std::numeric_limits<qint64>::max();

    explicit TivCappedBuffer(qint64 cap = NoCap) : mCap(cap) {}
    TivCappedBuffer(TivCappedBuffer &&other) noexcept;
    TivCappedBuffer &operator=(TivCappedBuffer &&other) noexcept;
    ~TivCappedBuffer();

    qint64 size() const { return mSize; }
    qint64 cap() const { return mCap; }
    // How many more bytes may come.
    qint64 room() const { return mCap - mSize; }
    // A piece was refused for the cap since the buffer was made or last cleared.
    bool overflowed() const { return mOverflowed; }

    // Makes room for `bytes` more (no more than the cap allows), so that the data that comes is
    // copied once, into one block; nothing when the last block has that room already.
    void reserve(qint64 bytes);
    // False, holding nothing any more, when the piece does not fit.
    bool append(const char *data, qsizetype size);
    bool append(QByteArray piece);
    bool append(TivCappedBuffer &&other);
    // Gives everything back; the cap stays.
    void clear();

    // The data as one block: the block itself when it is in one already.
    QByteArray takeBytes();
    QString takeText(QStringConverter::Encoding encoding);

private:
    void release(QByteArray &piece);
    void trimIfLarge(qint64 freed);

    std::vector<QByteArray> mList;
    qint64 mCap;
    qint64 mSize = 0;
    qint64 mReleased = 0;
    bool mOverflowed = false;
};
