// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivdeflate.h"

#include <zlib.h>

#include <algorithm>

namespace {

// zlib counts in 32 bits: larger blocks go through it in pieces of this size.
constexpr qsizetype ZlibPiece = qsizetype(1) << 30;

Bytef *zBytes(const char *bytes) {
    return reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
}

// Deflating saves at least an eighth.
bool worthIt(qsizetype deflated, qsizetype raw) {
    return deflated <= raw - raw / 8;
}

// A deflate stream on the first part of a form, which tells whether the rest is worth
// deflating; null when it is not.
std::unique_ptr<TivDeflation> startDeflating(const char *data, qsizetype size,
                                             qsizetype expectedOut) {
    auto deflation = std::make_unique<TivDeflation>(expectedOut);
    if (!deflation->add(data, size, TivDeflation::Flush) || !worthIt(deflation->written(), size))
        return nullptr;
    return deflation;
}

} // namespace

struct TivDeflation::Z {
    z_stream stream{};
};

TivDeflation::TivDeflation(qsizetype expectedOut) : mZ(std::make_unique<Z>()) {
    mOk = deflateInit(&mZ->stream, 1) == Z_OK;
    mOut.resize(std::max<qsizetype>(expectedOut, 4096));
}

TivDeflation::~TivDeflation() {
    if (mOk)
        deflateEnd(&mZ->stream);
}

bool TivDeflation::add(const char *data, qsizetype size, End end) {
    if (!mOk)
        return false;
    z_stream &z = mZ->stream;
    const int flush = end == Finish ? Z_FINISH : end == Flush ? Z_SYNC_FLUSH : Z_NO_FLUSH;
    qsizetype read = 0;
    for (;;) {
        if (mWritten == mOut.size())
            mOut.resize(mOut.size() + mOut.size() / 2);
        const uInt in = uInt(std::min(size - read, ZlibPiece));
        const uInt room = uInt(std::min(mOut.size() - mWritten, ZlibPiece));
        z.next_in = zBytes(data + read);
        z.avail_in = in;
        z.next_out = zBytes(mOut.data() + mWritten);
        z.avail_out = room;
        const int result = deflate(&z, read + in == size ? flush : Z_NO_FLUSH);
        read += in - z.avail_in;
        mWritten += room - z.avail_out;
        if (result == Z_STREAM_END)
            return true;
        if (result != Z_OK && result != Z_BUF_ERROR) {
            deflateEnd(&z);
            mOk = false;
            return false;
        }
        // All taken, and all given out where asked: the output had room left.
        if (end != Finish && read == size && z.avail_out > 0)
            return true;
    }
}

QByteArray TivDeflation::take() {
    mOut.resize(mWritten);
    mOut.squeeze();
    mWritten = 0;
    return std::exchange(mOut, QByteArray());
}

QByteArray tivDeflate(const QByteArray &raw) {
    const qsizetype first = std::min(raw.size(), TivDeflateAbove + 1);
    const std::unique_ptr<TivDeflation> deflation =
        startDeflating(raw.constData(), first, raw.size() / 8);
    if (!deflation ||
        !deflation->add(raw.constData() + first, raw.size() - first, TivDeflation::Finish) ||
        !worthIt(deflation->written(), raw.size()))
        return QByteArray();
    return deflation->take();
}

std::optional<QByteArray> tivInflate(const QByteArray &deflated, qsizetype size) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    QByteArray out(size, Qt::Uninitialized);
    qsizetype read = 0;
    qsizetype written = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        const uInt in = uInt(std::min(deflated.size() - read, ZlibPiece));
        const uInt room = uInt(std::min(size - written, ZlibPiece));
        stream.next_in = zBytes(deflated.constData() + read);
        stream.avail_in = in;
        stream.next_out = zBytes(out.data() + written);
        stream.avail_out = room;
        result = inflate(&stream, Z_NO_FLUSH);
        read += in - stream.avail_in;
        written += room - stream.avail_out;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || read != deflated.size() || written != size)
        return std::nullopt;
    return out;
}

TivFormSink::TivFormSink(bool mayDeflate, qint64 expected)
    : mMayDeflate(mayDeflate), mExpected(expected) {
    mRaw = QByteArray("");
    // A large form that deflates is held as it is only up to its first part.
    mRaw.reserve(
        qsizetype(mayDeflate ? std::min<qint64>(expected, TivDeflateAbove + 1) : expected));
}

TivFormSink::TivFormSink(TivFormSink &&) noexcept = default;
TivFormSink &TivFormSink::operator=(TivFormSink &&) noexcept = default;
TivFormSink::~TivFormSink() = default;

void TivFormSink::add(const char *data, qsizetype size) {
    mSize += size;
    if (mDeflation) {
        mFailed = mFailed || !mDeflation->add(data, size);
        return;
    }
    mRaw.append(data, size);
    if (!mMayDeflate || mRaw.size() <= TivDeflateAbove)
        return;
    mMayDeflate = false;
    mDeflation = startDeflating(mRaw.constData(), mRaw.size(),
                                qsizetype(std::max<qint64>(mExpected, mRaw.size()) / 8));
    if (mDeflation)
        mRaw = QByteArray();
    else
        mRaw.reserve(qsizetype(mExpected)); // held as it is: room for all of it, once
}

QByteArray TivFormSink::take(qsizetype *deflatedFrom) {
    *deflatedFrom = -1;
    if (!mDeflation)
        return std::exchange(mRaw, QByteArray());
    const std::unique_ptr<TivDeflation> deflation = std::move(mDeflation);
    if (mFailed || !deflation->add(nullptr, 0, TivDeflation::Finish))
        return QByteArray();
    *deflatedFrom = qsizetype(mSize);
    return deflation->take();
}
