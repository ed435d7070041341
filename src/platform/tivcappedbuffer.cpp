// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivcappedbuffer.h"

#include <QStringDecoder>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// Small pieces (an owner may send a few bytes at a time) are joined up to this size, so that
// their bookkeeping never outweighs the data.
constexpr qsizetype SmallPiece = 1024 * 1024;
// The allocator keeps freed blocks for later use; after this much has been freed it is told to
// give them back, so that a large read leaves nothing behind.
constexpr qint64 TrimEvery = 32 * 1024 * 1024;

// The start of a character that `end`, the last bytes (up to 3) of valid UTF-8 data, stops short
// of; empty when the data ends with a whole character.
QByteArray incompleteEnd(const QByteArray &end) {
    for (qsizetype i = end.size() - 1; i >= 0; --i) {
        const auto byte = uchar(end[i]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const qsizetype length = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        return end.size() - i < length ? end.mid(i) : QByteArray();
    }
    return QByteArray();
}
} // namespace

// The text of a buffer that decodes its data as it comes.
struct TivCappedBuffer::Text {
    Text(QStringConverter::Encoding encoding, bool keepBytes)
        : encoding(encoding), decoder(encoding), keepBytes(keepBytes) {}

    QStringConverter::Encoding encoding;
    QStringDecoder decoder;
    bool keepBytes;
    QString text;
    // While true, the bytes so far are the UTF-8 of `text` followed by `pending`, the start of a
    // character whose other bytes have not come yet; once false, they are in the buffer's list.
    bool exact = true;
    QByteArray pending;
    // A character was cut short: replaced.
    bool invalid = false;
    // The first bytes of the data (up to 3): a byte order mark there is dropped from the text.
    QByteArray head;
    // The size of the whole data, as far as told (reserve): room for the bytes when they turn
    // out to be needed.
    qint64 expected = 0;

    void decodeWhole(const char *data, qsizetype size);
};

TivCappedBuffer::TivCappedBuffer(qint64 cap) : mCap(cap) {}

TivCappedBuffer::TivCappedBuffer(TivCappedBuffer &&other) noexcept
    : mList(std::move(other.mList)), mCap(other.mCap), mSize(other.mSize),
      mOverflowed(other.mOverflowed), mText(std::move(other.mText)) {
    other.mList.clear();
    other.mSize = 0;
}

TivCappedBuffer &TivCappedBuffer::operator=(TivCappedBuffer &&other) noexcept {
    if (this != &other) {
        clear();
        mList = std::move(other.mList);
        mCap = other.mCap;
        mSize = other.mSize;
        mOverflowed = other.mOverflowed;
        mText = std::move(other.mText);
        other.mList.clear();
        other.mSize = 0;
    }
    return *this;
}

TivCappedBuffer::~TivCappedBuffer() {
    mText.reset();
    clear();
}

void TivCappedBuffer::decodeAs(QStringConverter::Encoding encoding, bool keepBytes) {
    // Room made for the bytes before any came (an announced size) is made for the text instead.
    qint64 room = 0;
    if (mSize == 0 && !mList.empty()) {
        room = mList.back().capacity();
        std::vector<QByteArray>().swap(mList);
    }
    mText = std::make_unique<Text>(encoding, keepBytes);
    reserve(room);
}

void TivCappedBuffer::reserve(qint64 bytes) {
    bytes = std::min(bytes, room());
    if (mText && bytes > 0) {
        Text &t = *mText;
        t.expected = std::max(t.expected, mSize + bytes);
        const qsizetype need = t.text.size() + t.decoder.requiredSpace(qsizetype(bytes));
        if (t.text.capacity() < need)
            t.text.reserve(need);
        if (t.exact || !t.keepBytes)
            return;
    }
    if (bytes <= 0 || (!mList.empty() && mList.back().capacity() - mList.back().size() >= bytes))
        return;
    QByteArray block;
    block.reserve(qsizetype(bytes));
    mList.push_back(std::move(block));
}

bool TivCappedBuffer::append(const char *data, qsizetype size) {
    if (size > room()) {
        clear();
        mOverflowed = true;
        return false;
    }
    if (size <= 0)
        return true;
    mSize += size;
    if (mText)
        decode(data, size);
    else
        appendPiece(data, size);
    return true;
}

void TivCappedBuffer::appendPiece(const char *data, qsizetype size) {
    if (!mList.empty()) {
        QByteArray &last = mList.back();
        // The room made for it first, up to what it holds; small pieces are joined.
        const qsizetype spare = last.capacity() - last.size();
        const qsizetype into = last.size() < SmallPiece ? size : std::min(size, spare);
        if (into > 0) {
            last.append(data, into);
            data += into;
            size -= into;
        }
    }
    if (size > 0)
        mList.emplace_back(data, size);
}

// Decodes bytes that end where a character ends (or with bytes that cannot start one) at the end
// of the text: the decoder is never left holding part of a character, which Qt's decoder, given
// a byte that does not go on with it, replaces together with that byte.
void TivCappedBuffer::Text::decodeWhole(const char *data, qsizetype size) {
    // Characters cut short by the start of another cannot be completed any more: their bytes are
    // replaced, one replacement each, as the decoder does within the data it is given.
    qsizetype cutShort = 0;
    while (size > 0 && encoding == QStringConverter::Utf8) {
        const qsizetype last = std::min<qsizetype>(size, 3);
        const qsizetype start = incompleteEnd(QByteArray(data + size - last, last)).size();
        if (start == 0)
            break;
        size -= start;
        cutShort += start;
    }
    const qsizetype before = text.size();
    const qsizetype need = before + decoder.requiredSpace(size) + cutShort;
    if (text.capacity() < need)
        text.reserve(std::max(need, before + before / 2));
    text.resize(need);
    QChar *const start = text.data();
    QChar *end = decoder.appendToBuffer(start + before, QByteArrayView(data, size));
    end = std::fill_n(end, cutShort, QChar::ReplacementCharacter);
    text.resize(end - start);
    invalid = invalid || cutShort > 0;
}

// Decodes a piece at the end of the text; a character whose last bytes are still to come waits
// for them (`pending`). The bytes themselves are kept from the first piece after which the
// text's UTF-8 would no longer give them back.
void TivCappedBuffer::decode(const char *data, qsizetype size) {
    Text &t = *mText;
    const qsizetype before = t.text.size();
    const QByteArray pendingBefore = t.pending;
    if (t.encoding != QStringConverter::Utf8) {
        t.decodeWhole(data, size);
    } else {
        qsizetype from = 0;
        if (!t.pending.isEmpty()) {
            // The character waiting, with the bytes that go on with it.
            while (from < size && from < 3 && (uchar(data[from]) & 0xC0) == 0x80)
                ++from;
            QByteArray first = std::exchange(t.pending, QByteArray());
            first.append(data, from);
            if (from == size && incompleteEnd(first.right(3)) == first)
                t.pending = first;
            else
                t.decodeWhole(first.constData(), first.size());
        }
        if (from < size) {
            const qsizetype last = std::min<qsizetype>(size - from, 3);
            t.pending = incompleteEnd(QByteArray(data + size - last, last));
            t.decodeWhole(data + from, size - from - t.pending.size());
        }
    }
    if (!t.exact) {
        if (t.keepBytes)
            appendPiece(data, size);
        return;
    }
    bool exact = !t.decoder.hasError() && !t.invalid;
    if (t.head.size() < 3) {
        t.head.append(data, std::min<qsizetype>(size, 3 - t.head.size()));
        exact = exact && !(t.encoding == QStringConverter::Utf8 && t.head == "\xEF\xBB\xBF");
    }
    if (t.encoding != QStringConverter::Utf8)
        exact = exact && std::all_of(data, data + size, [](char c) { return uchar(c) < 0x80; });
    if (!exact)
        keepBytesFrom(before, pendingBefore, data, size);
}

// The text's UTF-8 no longer gives the bytes back from the piece given on: they are kept from
// here, the part before it (the text decoded up to `before`, and the start of a character
// waiting then) into one block with room for the rest where its size is known.
void TivCappedBuffer::keepBytesFrom(qsizetype before, const QByteArray &pending, const char *data,
                                    qsizetype size) {
    Text &t = *mText;
    t.exact = false;
    if (!t.keepBytes)
        return;
    QStringEncoder encoder(QStringConverter::Utf8);
    const QStringView clean = QStringView(t.text).first(before);
    QByteArray block(qsizetype(std::max<qint64>(t.expected, encoder.requiredSpace(before) +
                                                                pending.size() + size)),
                     Qt::Uninitialized);
    char *end = encoder.appendToBuffer(block.data(), clean);
    end = std::copy(pending.cbegin(), pending.cend(), end);
    block.resize(end - block.constData());
    mList.push_back(std::move(block));
    appendPiece(data, size);
}

bool TivCappedBuffer::append(QByteArray piece) {
    if (mText)
        return append(piece.constData(), piece.size());
    if (piece.size() > room()) {
        clear();
        mOverflowed = true;
        return false;
    }
    if (piece.isEmpty())
        return true;
    if (!mList.empty() && (mList.back().size() < SmallPiece ||
                           mList.back().capacity() - mList.back().size() >= piece.size()))
        return append(piece.constData(), piece.size());
    mSize += piece.size();
    mList.push_back(std::move(piece));
    return true;
}

bool TivCappedBuffer::append(TivCappedBuffer &&other) {
    Q_ASSERT(!other.mText);
    if (mText) {
        for (QByteArray &piece : other.mList) {
            if (!append(piece.constData(), piece.size())) {
                other.clear();
                return false;
            }
            release(piece);
        }
        other.clear();
        return true;
    }
    if (other.size() > room()) {
        other.clear();
        clear();
        mOverflowed = true;
        return false;
    }
    if (mList.empty()) {
        // Taken as they are, the room made in them included.
        mList = std::move(other.mList);
        mSize = other.mSize;
    } else {
        for (QByteArray &piece : other.mList)
            append(std::move(piece));
    }
    other.mList.clear();
    other.mSize = 0;
    return true;
}

void TivCappedBuffer::clear() {
    const qint64 freed = mSize;
    std::vector<QByteArray>().swap(mList);
    if (mText)
        mText = std::make_unique<Text>(mText->encoding, mText->keepBytes);
    mSize = 0;
    mOverflowed = false;
    trimIfLarge(freed);
}

QByteArray TivCappedBuffer::takeBytes() {
    std::erase_if(mList, [](const QByteArray &piece) { return piece.isEmpty(); });
    // One block, filled as far as the room made for it: taken as it is. A block much larger than
    // its data (an owner that announced more than it sent) is copied into one of the right size.
    if (mList.size() == 1 && mList.front().capacity() - mList.front().size() <= SmallPiece) {
        QByteArray bytes = std::move(mList.front());
        std::vector<QByteArray>().swap(mList);
        mSize = 0;
        return bytes;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(mSize));
    for (QByteArray &piece : mList) {
        bytes.append(piece);
        release(piece);
    }
    std::vector<QByteArray>().swap(mList);
    mSize = 0;
    return bytes;
}

QString TivCappedBuffer::takeText(QStringConverter::Encoding encoding, QByteArray *bytes) {
    if (bytes)
        *bytes = QByteArray();
    if (!mText) {
        // Held as bytes: each piece is decoded as if it came now, and let go of at once.
        std::vector<QByteArray> pieces;
        pieces.swap(mList);
        const qint64 size = mSize;
        mSize = 0;
        decodeAs(encoding, bytes != nullptr);
        reserve(size);
        for (QByteArray &piece : pieces) {
            mSize += piece.size();
            decode(piece.constData(), piece.size());
            release(piece);
        }
    }
    Text &t = *mText;
    if (!t.pending.isEmpty()) {
        // A character cut short by the end of the data: its bytes replaced.
        const qsizetype before = t.text.size();
        const QByteArray pending = std::exchange(t.pending, QByteArray());
        t.text.append(QString(pending.size(), QChar::ReplacementCharacter));
        if (t.exact)
            keepBytesFrom(before, pending, nullptr, 0);
    }
    QString text = std::move(t.text);
    // Room made for more than came (an owner that announced more, or the decoder's bound for
    // UTF-8) goes back.
    if (text.capacity() - text.size() > SmallPiece)
        text.squeeze();
    const bool keep = !t.exact && t.keepBytes;
    mText.reset();
    if (bytes && keep)
        *bytes = takeBytes();
    clear();
    return text;
}

// Frees a piece that has been copied, so that the copy and the pieces not yet copied are all
// that is held at any time.
void TivCappedBuffer::release(QByteArray &piece) {
    mReleased += piece.size();
    piece = QByteArray();
    if (mReleased >= TrimEvery) {
        mReleased = 0;
        trimIfLarge(TrimEvery);
    }
}

void TivCappedBuffer::trimIfLarge(qint64 freed) {
#ifdef __GLIBC__
    if (freed >= TrimEvery)
        malloc_trim(0);
#else
    Q_UNUSED(freed);
#endif
}
