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
} // namespace

TivCappedBuffer::TivCappedBuffer(TivCappedBuffer &&other) noexcept
    : mList(std::move(other.mList)), mCap(other.mCap), mSize(other.mSize),
      mOverflowed(other.mOverflowed) {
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
        other.mList.clear();
        other.mSize = 0;
    }
    return *this;
}

TivCappedBuffer::~TivCappedBuffer() {
    clear();
}

void TivCappedBuffer::reserve(qint64 bytes) {
    bytes = std::min(bytes, room());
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
    return true;
}

bool TivCappedBuffer::append(QByteArray piece) {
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

QString TivCappedBuffer::takeText(QStringConverter::Encoding encoding) {
    QStringDecoder decoder(encoding);
    // Each piece is decoded straight into the text: a decoded copy of a piece on its way there
    // would be held beside the text and the pieces not yet decoded.
    QString text(decoder.requiredSpace(qsizetype(mSize)), Qt::Uninitialized);
    QChar *const start = text.data();
    QChar *end = start;
    for (QByteArray &piece : mList) {
        end = decoder.appendToBuffer(end, piece);
        release(piece);
    }
    text.truncate(end - start);
    std::vector<QByteArray>().swap(mList);
    mSize = 0;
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
