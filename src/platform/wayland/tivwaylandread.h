// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivcappedbuffer.h"
#include "platform/tivclipboardcontent.h"
#include "platform/tivclipboardlimits.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>

#include <optional>

class TivWaylandOffer;

// A read of the clipboard's offer: the text forms it offers (tivclipboardtext.h), one after the
// other, each through a pipe the owner writes into, within the bounds of one read. Never blocks:
// the clipboard's thread watches fd() and calls continueRead() when it is ready, and
// checkDeadline() when deadline() has come.
class TivWaylandRead {
public:
    // `offer` is the selection (none: the clipboard is empty); it must outlive the read.
    TivWaylandRead(TivWaylandOffer *offer, const TivReadBounds &bounds);
    ~TivWaylandRead();
    TivWaylandRead(const TivWaylandRead &) = delete;
    TivWaylandRead &operator=(const TivWaylandRead &) = delete;

    // The pipe to watch; -1 once the read has ended.
    int fd() const { return mFd; }
    // When the owner's next answer or the whole read is due, whichever is sooner.
    QDeadlineTimer deadline() const { return std::min(mAnswerBy, mBounds.total); }
    bool finished() const { return mContent.has_value(); }
    // What the read found; only once finished().
    TivClipboardContent takeContent();

    // Takes what the pipe holds now; goes on to the next form when it ends empty or broken.
    void continueRead();
    // Ends the read as timed out when its deadline has come.
    void checkDeadline();

private:
    void nextForm();
    void finish(TivClipboardContent content);
    void closePipe();

    TivWaylandOffer *mOffer;
    TivReadBounds mBounds;
    QList<QByteArray> mForms; // still to try after the current one
    QByteArray mForm;
    TivCappedBuffer mData;
    int mFd = -1;
    QDeadlineTimer mAnswerBy;
    std::optional<TivClipboardContent> mContent;
};
