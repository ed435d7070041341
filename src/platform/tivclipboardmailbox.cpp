// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivclipboardmailbox.h"

#include <chrono>

bool TivClipboardMailbox::settled(quint64 serial) const {
    return mClosed || (mFinished && mFinished->serial >= serial);
}

void TivClipboardMailbox::ask(const Request &request, std::unique_lock<std::mutex> &lock) {
    mWaiting = request;
    mFinished.reset();
    // A read of what the clipboard held before is of no use any more.
    if (mRunning)
        mAbandon = true;
    mChanged.notify_all();
    const std::function<void()> wake = mWake;
    lock.unlock();
    if (wake)
        wake();
    lock.lock();
}

TivClipboardContent TivClipboardMailbox::collect(int answerMs, const TivClipboardLimits &limits) {
    std::unique_lock lock(mMutex);
    const quint64 serial = mSerial;
    mLastLimits = limits;
    if (!settled(serial)) {
        const bool underWay =
            (mRunning && *mRunning >= serial) || (mWaiting && mWaiting->serial >= serial);
        if (!underWay) {
            ask(Request{serial, TivReadBounds::start(answerMs, limits)}, lock);
            mGaveUp = false;
        }
        // The window waits once for each content: asking again for a read it already left to
        // the background only looks whether that read has ended.
        if (!mGaveUp)
            mChanged.wait_for(lock, std::chrono::milliseconds(limits.windowWaitMs),
                              [&] { return settled(serial); });
    }
    if (mFinished && mFinished->serial >= serial) {
        TivClipboardContent content = std::move(mFinished->content);
        mFinished.reset();
        return content;
    }
    if (mClosed)
        return TivClipboardContent();
    mGaveUp = true;
    TivClipboardContent content;
    content.kind = TivClipboardContent::TimedOut;
    return content;
}

bool TivClipboardMailbox::underWay() const {
    std::lock_guard lock(mMutex);
    return !mClosed && (mRunning || mWaiting || mFinished);
}

quint64 TivClipboardMailbox::moveOn() {
    std::unique_lock lock(mMutex);
    const quint64 serial = ++mSerial;
    mFinished.reset();
    mGaveUp = false;
    if (mClosed)
        return serial;
    if (mRunning || mWaiting) {
        // Wanted: now for what the clipboard holds from here on.
        const int answerMs = mWaiting ? mWaiting->bounds.answerMs : mRunningAnswerMs;
        ask(Request{serial, TivReadBounds::start(answerMs, mLastLimits)}, lock);
    }
    return serial;
}

quint64 TivClipboardMailbox::serial() const {
    std::lock_guard lock(mMutex);
    return mSerial;
}

void TivClipboardMailbox::close() {
    mPreparing.clear();
    {
        std::lock_guard lock(mMutex);
        mClosed = true;
        mWaiting.reset();
        mFinished.reset();
        mAbandon = true;
    }
    mChanged.notify_all();
    // What the preparing thread is doing may call back into the holder, which is going away.
    mPreparing.waitForDone();
}

bool TivClipboardMailbox::closed() const {
    std::lock_guard lock(mMutex);
    return mClosed;
}

void TivClipboardMailbox::setOnLate(std::function<void()> onLate) {
    std::lock_guard lock(mMutex);
    mOnLate = std::move(onLate);
}

void TivClipboardMailbox::setPrepare(std::function<void(TivClipboardContent &)> prepare) {
    std::lock_guard lock(mMutex);
    mPrepare = std::move(prepare);
    mPreparing.setMaxThreadCount(1);
}

bool TivClipboardMailbox::prepareFirst(const Request &request, TivClipboardContent &content) {
    if (content.prepared.has_value() || (content.kind != TivClipboardContent::PlainText &&
                                         content.kind != TivClipboardContent::Html))
        return false;
    std::function<void(TivClipboardContent &)> prepare;
    {
        std::lock_guard lock(mMutex);
        prepare = mPrepare;
        if (prepare && content.data.size() > PrepareAwayChars) {
            // Content that has moved on is not worth the work. The read stays "running" until
            // the prepared content is delivered, so that nobody asks for it once more meanwhile.
            if (mClosed || request.serial != mSerial || mWaiting) {
                if (mRunning == request.serial)
                    mRunning.reset();
                return true;
            }
            mPreparing.start([this, request, content = std::move(content), prepare]() mutable {
                if (request.serial != serial()) {
                    // Newer content came while this waited for its turn.
                    deliver(request, TivClipboardContent());
                    return;
                }
                prepare(content);
                if (!content.prepared.has_value())
                    content.prepared = true;
                deliver(request, std::move(content));
            });
            return true;
        }
    }
    if (prepare)
        prepare(content);
    return false;
}

void TivClipboardMailbox::setOnEnded(std::function<void()> onEnded) {
    std::lock_guard lock(mMutex);
    mOnEnded = std::move(onEnded);
}

void TivClipboardMailbox::setWake(std::function<void()> wake) {
    std::lock_guard lock(mMutex);
    mWake = std::move(wake);
}

std::optional<TivClipboardMailbox::Request> TivClipboardMailbox::waitForRequest() {
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mClosed || mWaiting.has_value(); });
    if (mClosed)
        return std::nullopt;
    lock.unlock();
    return takeRequest();
}

std::optional<TivClipboardMailbox::Request> TivClipboardMailbox::takeRequest() {
    std::lock_guard lock(mMutex);
    if (mClosed || !mWaiting)
        return std::nullopt;
    const Request request = *mWaiting;
    mWaiting.reset();
    mRunning = request.serial;
    mRunningAnswerMs = request.bounds.answerMs;
    mAbandon = false;
    return request;
}

void TivClipboardMailbox::deliver(const Request &request, TivClipboardContent content) {
    if (prepareFirst(request, content))
        return;
    std::function<void()> onLate;
    {
        std::lock_guard lock(mMutex);
        if (mRunning == request.serial)
            mRunning.reset();
        // Abandoned for newer content: the read asked for next takes over.
        if (mClosed || request.serial != mSerial || mWaiting)
            return;
        const bool late = mGaveUp && content.kind != TivClipboardContent::TimedOut;
        const bool endedLate = mGaveUp && !late;
        mGaveUp = false;
        mFinished = Result{request.serial, std::move(content)};
        if (late) {
            // collect() reported this read as timed out; what it found counts as a change.
            ++mLate;
            onLate = mOnLate;
        } else if (endedLate) {
            onLate = mOnEnded;
        }
    }
    mChanged.notify_all();
    if (onLate)
        onLate();
}
