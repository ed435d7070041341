// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

// Large forms of a copy kept for putting back are held deflated (zlib's format, at its fastest
// level: HTML shrinks about tenfold, at some 250 MB/s), those of more bytes than this.
inline constexpr qsizetype TivDeflateAbove = 64 * 1024;

// `raw` deflated; null when that would not save an eighth of it (a picture, compressed already).
QByteArray tivDeflate(const QByteArray &raw);
// The `size` bytes that `deflated` holds; nothing when it does not hold exactly that many.
std::optional<QByteArray> tivInflate(const QByteArray &deflated, qsizetype size);

// A deflate stream writing into one block, grown as needed.
class TivDeflation {
public:
    enum End { More, Flush, Finish };
    explicit TivDeflation(qsizetype expectedOut);
    TivDeflation(const TivDeflation &) = delete;
    TivDeflation &operator=(const TivDeflation &) = delete;
    ~TivDeflation();
    // Deflates `size` bytes more; Flush: all of them into the output, Finish: and ends the
    // stream. False on failure.
    bool add(const char *data, qsizetype size, End end = More);
    qsizetype written() const { return mWritten; }
    // The output, in a block of its size.
    QByteArray take();

private:
    struct Z;
    std::unique_ptr<Z> mZ;
    QByteArray mOut;
    qsizetype mWritten = 0;
    bool mOk = false;
};

// A form's bytes as they come, piece by piece: held as they are, or, once they pass
// TivDeflateAbove and their first part deflates well, deflated as they come, so that a large
// form is never held whole. Deflating a piece while the owner sends the next one hides most of
// its cost.
class TivFormSink {
public:
    // `expected`: the size where known (room for it is made at once while held as they are).
    explicit TivFormSink(bool mayDeflate, qint64 expected = 0);
    TivFormSink(TivFormSink &&) noexcept;
    TivFormSink &operator=(TivFormSink &&) noexcept;
    ~TivFormSink();

    void add(const char *data, qsizetype size);
    // How many bytes came.
    qint64 size() const { return mSize; }
    // The bytes, deflated or not; `deflatedFrom` receives their size when they are deflated, else
    // -1. Null when deflating failed (out of memory).
    QByteArray take(qsizetype *deflatedFrom);

private:
    bool mMayDeflate;
    qint64 mExpected;
    QByteArray mRaw;
    std::unique_ptr<TivDeflation> mDeflation; // set while deflating
    bool mFailed = false;
    qint64 mSize = 0;
};
