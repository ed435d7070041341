// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivclipboardcontent.h"
#include "platform/tivclipboardlimits.h"

#include <QThreadPool>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

// Between the window's thread, which asks for the clipboard's content, and the thread that reads
// it from other programs. The window's thread never waits longer than the limits' window wait:
// a read still going on then is reported as timed out, goes on in the background, and what it
// finds later counts as a change of the clipboard (onLate). Every new content of the clipboard
// moves the serial on: results and reads of older content are dropped.
//
// Reads are coalesced: at most one is under way and one waits, each for the newest content.
// Asking again for content whose read is asked for or under way joins that read; new content
// makes the read under way stop (abandoned()) and the one waiting, if any, take the new serial.
class TivClipboardMailbox {
public:
    struct Request {
        quint64 serial = 0;
        TivReadBounds bounds;
    };

    TivClipboardMailbox() = default;
    TivClipboardMailbox(const TivClipboardMailbox &) = delete;
    TivClipboardMailbox &operator=(const TivClipboardMailbox &) = delete;

    // ---- the window's thread ----
    // The content the clipboard holds now: the finished read of it, or else a read asked for (or
    // joined) and waited for at most limits.windowWaitMs, once per content: a read the window
    // has already stopped waiting for is only looked at. Nothing at once once closed.
    TivClipboardContent collect(int answerMs, const TivClipboardLimits &limits);
    // A read is asked for, going on, or finished and not yet collected.
    bool underWay() const;

    // ---- any thread ----
    // The clipboard holds something new. A read that was wanted is asked for again, for the new
    // content; returns the new serial.
    quint64 moveOn();
    quint64 serial() const;
    // No more reads: waits end, collect() answers Nothing, the reading thread is let go.
    void close();
    bool closed() const;
    // How many late results have counted as changes so far.
    quint64 lateResults() const { return mLate.load(); }
    // Called on the reading thread, without the mailbox's lock, after each late result.
    void setOnLate(std::function<void()> onLate);
    // Runs on content of kind PlainText or Html before it is delivered, off the window's thread;
    // it may fill in `prepared` and empty `data`. Content of more than PrepareAwayChars
    // characters is prepared on the mailbox's own thread, one at a time.
    void setPrepare(std::function<void(TivClipboardContent &)> prepare);
    static constexpr qsizetype PrepareAwayChars = 64 * 1024;
    // Called in the same way when a read the window stopped waiting for ends without a result
    // (its owner did not answer in time): nothing changed, but whoever waits for that read
    // learns at once that it has ended.
    void setOnEnded(std::function<void()> onEnded);
    // Called, without the mailbox's lock, whenever a request starts waiting: a reading thread
    // that waits on descriptors rather than in waitForRequest() looks for it then.
    void setWake(std::function<void()> wake);

    // ---- the reading thread ----
    // The next request; nothing once closed.
    std::optional<Request> waitForRequest();
    // The request waiting, if any, without waiting for one.
    std::optional<Request> takeRequest();
    // The read under way is of no use any more (newer content, or closed): stop it soon.
    bool abandoned() const { return mAbandon.load(std::memory_order_relaxed); }
    const std::atomic<bool> &abandonFlag() const { return mAbandon; }
    // The read of `request` ended with `content`. Dropped when the clipboard moved on meanwhile.
    void deliver(const Request &request, TivClipboardContent content);

private:
    // Prepares `content` here, or hands it to the preparing thread; true when it did the latter
    // (or dropped content that has moved on), and deliver() has nothing more to do.
    bool prepareFirst(const Request &request, TivClipboardContent &content);

    struct Result {
        quint64 serial = 0;
        TivClipboardContent content;
    };
    bool settled(quint64 serial) const;
    void ask(const Request &request, std::unique_lock<std::mutex> &lock);

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    quint64 mSerial = 0;
    std::optional<Request> mWaiting;
    std::optional<quint64> mRunning; // the serial of the read under way
    int mRunningAnswerMs = 0;
    std::optional<Result> mFinished;
    bool mGaveUp = false; // the window stopped waiting for the read of the current content
    bool mClosed = false;
    std::atomic<bool> mAbandon{false};
    std::atomic<quint64> mLate{0};
    TivClipboardLimits mLastLimits;
    std::function<void()> mOnLate;
    std::function<void()> mOnEnded;
    std::function<void()> mWake;
    std::function<void(TivClipboardContent &)> mPrepare;
    // Last, so that it is gone (its work waited for) before anything its work uses.
    QThreadPool mPreparing;
};
