// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

#include <limits>
#include <memory>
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
//
// Text can instead be decoded as it comes (decodeAs), each piece straight into one string, so
// that the whole of its bytes is never held beside the text. The bytes themselves are kept only
// from the first piece after which the text's UTF-8 would no longer give them back (an invalid
// sequence, a byte order mark the decoder drops, a Latin-1 character beyond ASCII): the part
// before it re-encoded, then every piece as it comes. The cap counts the bytes either way.
class TivCappedBuffer {
public:
    static constexpr qint64 NoCap = std::numeric_limits<qint64>::max();

    explicit TivCappedBuffer(qint64 cap = NoCap);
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
    // Gives everything back; the cap stays, and so does the decoding asked for.
    void clear();

    // From here on, decodes the data as it comes (call it before the first piece). With
    // `keepBytes` false, the bytes are never kept, even where the text does not give them back.
    void decodeAs(QStringConverter::Encoding encoding, bool keepBytes = true);
    bool decodes() const { return bool(mText); }

    // The data as one block: the block itself when it is in one already. Not for a buffer that
    // decodes.
    QByteArray takeBytes();
    // The data as text (in the encoding asked for with decodeAs, else in `encoding`); invalid
    // sequences are replaced, an incomplete one at the end too, and a leading byte order mark is
    // dropped. `bytes`, when given, receives the data itself when the text's UTF-8 would not give
    // it back exactly, and is left null when it would. The buffer is left empty, and no longer
    // decodes.
    QString takeText(QStringConverter::Encoding encoding, QByteArray *bytes = nullptr);

private:
    struct Text;
    void appendPiece(const char *data, qsizetype size);
    void decode(const char *data, qsizetype size);
    void keepBytesFrom(qsizetype before, const QByteArray &pending, const char *data,
                       qsizetype size);
    void release(QByteArray &piece);
    void trimIfLarge(qint64 freed);

    std::vector<QByteArray> mList;
    qint64 mCap;
    qint64 mSize = 0;
    qint64 mReleased = 0;
    bool mOverflowed = false;
    // Set once the data is decoded as it comes.
    std::unique_ptr<Text> mText;
};
