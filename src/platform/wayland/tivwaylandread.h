// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tivcappedbuffer.h"
#include "platform/tivclipboardcontent.h"
#include "platform/tivclipboardlimits.h"
#include "platform/tivdeflate.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QStringList>

#include <optional>
#include <vector>

struct pollfd;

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

// A read of every form the clipboard's offer holds, to keep the whole content as it was: all its
// types at once, each through a pipe of its own (at most MaxOpen open together, the others as
// those end), so that an owner that stalls on one form holds up none of the others. Every answer
// must come within the bounds' answer time, the whole read ends by their total, and never more
// than their byte cap is held in all: a form that would pass it is dropped whole, later ones
// still fit. Never blocks, like TivWaylandRead.
class TivWaylandFormsRead {
public:
    static constexpr int MaxOpen = 16;

    // `offer` is the selection (none: the clipboard is empty); it must outlive the read.
    TivWaylandFormsRead(TivWaylandOffer *offer, const TivReadBounds &bounds);
    ~TivWaylandFormsRead();
    TivWaylandFormsRead(const TivWaylandFormsRead &) = delete;
    TivWaylandFormsRead &operator=(const TivWaylandFormsRead &) = delete;

    // Appends the pipes to watch; handle() then takes the same vector after poll().
    void watch(std::vector<pollfd> &fds) const;
    void handle(const std::vector<pollfd> &fds);
    // The soonest answer or the end of the whole read.
    QDeadlineTimer deadline() const;
    // Gives up on forms whose answer is overdue, or on all of them once the read's time is out.
    void checkDeadline();
    bool finished() const;

    // Only once finished(): the forms read, in the order the owner offers them, and those left
    // out ("image/png (not given in time)" and the like).
    std::vector<TivClipboardForm> takeForms();
    QStringList takeLeftOut();

private:
    struct Pipe {
        QByteArray type;
        int fd = -1;
        // A large form is deflated as it comes (see TivFormSink), into `form` once whole.
        TivFormSink data{true};
        QByteArray form;
        qsizetype deflatedFrom = -1;
        QDeadlineTimer answerBy;
        QString leftOut; // why the form was left out
        enum { Waiting, Open, Done, LeftOut } state = Waiting;
    };
    void open(Pipe &pipe);
    void continueRead(Pipe &pipe);
    void leaveOut(Pipe &pipe, const QString &reason);
    void openMore();

    TivWaylandOffer *mOffer;
    TivReadBounds mBounds;
    std::vector<Pipe> mPipes;
    qint64 mHeld = 0;
    int mOpen = 0;
};
