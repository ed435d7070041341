// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QtGlobal>

#include <algorithm>

// How much and how long a read of another program's clipboard may take; the same for every
// backend.
struct TivClipboardLimits {
    // The largest text accepted, in bytes as the owner sends it; more is "too large".
    qint64 maxBytes = qint64(256) * 1024 * 1024;
    // The longest a whole read may take, however steadily the data comes; a read that reaches it
    // has "timed out".
    int totalTimeoutMs = 10000;
    // How long a read asked for on the window's thread waits before leaving the read to the
    // background: one frame at most, so that the window never stalls for another program.
    int windowWaitMs = 16;
};

// The bounds of one read, fixed when it is asked for: every answer of the owner must come within
// answerMs of the wait for it, the whole read ends by `total`, and no more than maxBytes are ever
// held, whatever the owner announces.
struct TivReadBounds {
    int answerMs = 0;
    QDeadlineTimer total;
    qint64 maxBytes = 0;

    static TivReadBounds start(int answerMs, const TivClipboardLimits &limits) {
        return {answerMs, QDeadlineTimer(limits.totalTimeoutMs), limits.maxBytes};
    }
    // When the answer waited for from now on is due at the latest.
    QDeadlineTimer nextAnswer() const { return std::min(QDeadlineTimer(answerMs), total); }
};
