// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivwaylandread.h"

#include "platform/tivclipboardtext.h"
#include "platform/tivplatformlog.h"
#include "tivwaylandoffer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {
// The pipe is read in pieces of this size.
constexpr std::size_t Piece = 64 * 1024;

// A pipe whose reading end (ours) never blocks; the writing end, which goes to the owner, stays
// blocking, as owners expect: many take a full pipe for a broken one and stop writing.
bool openPipe(int (&fds)[2]) {
    if (::pipe2(fds, O_CLOEXEC) < 0)
        return false;
    if (::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK) < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    return true;
}
} // namespace

TivWaylandRead::TivWaylandRead(TivWaylandOffer *offer, const TivReadBounds &bounds)
    : mOffer(offer), mBounds(bounds), mData(std::max<qint64>(bounds.maxBytes, 0)) {
    if (mOffer)
        mForms = TivClipboardText::choose(mOffer->types());
    nextForm();
}

TivWaylandRead::~TivWaylandRead() {
    closePipe();
}

TivClipboardContent TivWaylandRead::takeContent() {
    TivClipboardContent content = std::move(*mContent);
    mContent.reset();
    return content;
}

void TivWaylandRead::closePipe() {
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

void TivWaylandRead::finish(TivClipboardContent content) {
    closePipe();
    mData.clear();
    mContent = std::move(content);
}

void TivWaylandRead::nextForm() {
    if (mForms.isEmpty())
        return finish(TivClipboardContent());
    mForm = mForms.takeFirst();
    // Text is decoded as it comes, so that its bytes are never held whole beside it.
    mData = TivCappedBuffer(mData.cap());
    if (const std::optional<QStringConverter::Encoding> encoding =
            TivClipboardText::textEncoding(mForm))
        mData.decodeAs(*encoding, false);
    int pipeFds[2];
    if (!openPipe(pipeFds)) {
        qCWarning(tivClipboard, "No pipe to read the compositor's clipboard: %s",
                  std::strerror(errno));
        return finish(TivClipboardContent());
    }
    // libwayland sends a copy of the writing end; ours must be closed, or the end of the data
    // would never show.
    mOffer->receive(mForm, pipeFds[1]);
    ::close(pipeFds[1]);
    mFd = pipeFds[0];
    mAnswerBy = mBounds.nextAnswer();
}

void TivWaylandRead::continueRead() {
    if (finished() || mFd < 0)
        return;
    std::array<char, Piece> buffer;
    for (;;) {
        const ssize_t got = ::read(mFd, buffer.data(), buffer.size());
        if (got > 0) {
            if (!mData.append(buffer.data(), qsizetype(got))) {
                TivClipboardContent content;
                content.kind = TivClipboardContent::TooLarge;
                return finish(content);
            }
            if (mBounds.total.hasExpired()) {
                TivClipboardContent content;
                content.kind = TivClipboardContent::TimedOut;
                return finish(content);
            }
            mAnswerBy = mBounds.nextAnswer();
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return;
        // The whole text, or a broken pipe (the owner refused): take it, or try the next form.
        closePipe();
        if (got == 0 && mData.size() > 0) {
            TivClipboardContent content = TivClipboardText::decode(mForm, mData);
            if (content.kind != TivClipboardContent::Nothing)
                return finish(std::move(content));
        }
        return nextForm();
    }
}

void TivWaylandRead::checkDeadline() {
    if (finished() || mFd < 0 || !deadline().hasExpired())
        return;
    TivClipboardContent content;
    content.kind = TivClipboardContent::TimedOut;
    finish(content);
}

TivWaylandFormsRead::TivWaylandFormsRead(TivWaylandOffer *offer, const TivReadBounds &bounds)
    : mOffer(offer), mBounds(bounds) {
    if (mOffer) {
        for (const QByteArray &type : mOffer->types()) {
            if (std::none_of(mPipes.begin(), mPipes.end(),
                             [&](const Pipe &pipe) { return pipe.type == type; }))
                mPipes.emplace_back().type = type;
        }
    }
    openMore();
}

TivWaylandFormsRead::~TivWaylandFormsRead() {
    for (Pipe &pipe : mPipes) {
        if (pipe.fd >= 0)
            ::close(pipe.fd);
    }
}

void TivWaylandFormsRead::openMore() {
    for (Pipe &pipe : mPipes) {
        if (mOpen >= MaxOpen)
            return;
        if (pipe.state == Pipe::Waiting)
            open(pipe);
    }
}

void TivWaylandFormsRead::open(Pipe &pipe) {
    if (mBounds.total.hasExpired())
        return leaveOut(pipe, QStringLiteral("not read: out of time"));
    int pipeFds[2];
    if (!openPipe(pipeFds))
        return leaveOut(pipe, QStringLiteral("not read: no pipe, %1")
                                  .arg(QString::fromLocal8Bit(std::strerror(errno))));
    mOffer->receive(pipe.type, pipeFds[1]);
    ::close(pipeFds[1]);
    pipe.fd = pipeFds[0];
    pipe.state = Pipe::Open;
    pipe.answerBy = mBounds.nextAnswer();
    ++mOpen;
}

void TivWaylandFormsRead::leaveOut(Pipe &pipe, const QString &reason) {
    if (pipe.fd >= 0) {
        ::close(pipe.fd);
        pipe.fd = -1;
        --mOpen;
    }
    mHeld -= pipe.data.size();
    pipe.data = TivFormSink(false);
    pipe.form = QByteArray();
    pipe.state = Pipe::LeftOut;
    pipe.leftOut = QStringLiteral("%1 (%2)").arg(QString::fromLatin1(pipe.type), reason);
}

void TivWaylandFormsRead::watch(std::vector<pollfd> &fds) const {
    for (const Pipe &pipe : mPipes) {
        if (pipe.state == Pipe::Open)
            fds.push_back({pipe.fd, POLLIN, 0});
    }
}

void TivWaylandFormsRead::handle(const std::vector<pollfd> &fds) {
    // Pipes that end here close their descriptor and others open, perhaps under the same number:
    // reading a pipe with nothing in it yet does no harm.
    for (const pollfd &fd : fds) {
        if (!fd.revents)
            continue;
        for (Pipe &pipe : mPipes) {
            if (pipe.state == Pipe::Open && pipe.fd == fd.fd) {
                continueRead(pipe);
                break;
            }
        }
    }
    openMore();
}

void TivWaylandFormsRead::continueRead(Pipe &pipe) {
    std::array<char, Piece> buffer;
    for (;;) {
        const ssize_t got = ::read(pipe.fd, buffer.data(), buffer.size());
        if (got > 0) {
            // Dropped whole when it would take the content past the cap; the memory goes at once.
            if (mHeld + got > mBounds.maxBytes)
                return leaveOut(
                    pipe,
                    QStringLiteral("%1 bytes or more: over the limit").arg(pipe.data.size() + got));
            pipe.data.add(buffer.data(), qsizetype(got));
            mHeld += got;
            pipe.answerBy = mBounds.nextAnswer();
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return;
        if (got < 0)
            return leaveOut(pipe, QStringLiteral("not given by its owner"));
        // The whole form (an owner that closes at once gives an empty one, as a paster would
        // get it).
        ::close(pipe.fd);
        pipe.fd = -1;
        --mOpen;
        pipe.state = Pipe::Done;
        pipe.form = pipe.data.take(&pipe.deflatedFrom);
        if (pipe.form.isNull())
            return leaveOut(
                pipe, QStringLiteral("%1 bytes: could not be deflated").arg(pipe.data.size()));
        return;
    }
}

QDeadlineTimer TivWaylandFormsRead::deadline() const {
    QDeadlineTimer next = mBounds.total;
    for (const Pipe &pipe : mPipes) {
        if (pipe.state == Pipe::Open)
            next = std::min(next, pipe.answerBy);
    }
    return next;
}

void TivWaylandFormsRead::checkDeadline() {
    const bool outOfTime = mBounds.total.hasExpired();
    for (Pipe &pipe : mPipes) {
        if (outOfTime && pipe.state == Pipe::Waiting)
            leaveOut(pipe, QStringLiteral("not read: out of time"));
        else if (pipe.state == Pipe::Open && (outOfTime || pipe.answerBy.hasExpired()))
            leaveOut(pipe, QStringLiteral("not given in time"));
    }
    openMore();
}

bool TivWaylandFormsRead::finished() const {
    return std::none_of(mPipes.begin(), mPipes.end(), [](const Pipe &pipe) {
        return pipe.state == Pipe::Waiting || pipe.state == Pipe::Open;
    });
}

std::vector<TivClipboardForm> TivWaylandFormsRead::takeForms() {
    std::vector<TivClipboardForm> forms;
    for (Pipe &pipe : mPipes) {
        if (pipe.state == Pipe::Done)
            forms.push_back({QString::fromLatin1(pipe.type), std::exchange(pipe.form, {}),
                             QString(), pipe.deflatedFrom});
    }
    mHeld = 0;
    return forms;
}

QStringList TivWaylandFormsRead::takeLeftOut() {
    QStringList leftOut;
    for (const Pipe &pipe : mPipes) {
        if (pipe.state == Pipe::LeftOut)
            leftOut << pipe.leftOut;
    }
    return leftOut;
}
