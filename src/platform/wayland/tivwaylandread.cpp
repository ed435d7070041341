// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivwaylandread.h"

#include "platform/tivclipboardtext.h"
#include "platform/tivplatformlog.h"
#include "tivwaylandoffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {
// The pipe is read in pieces of this size.
constexpr std::size_t Piece = 64 * 1024;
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
    mData.clear();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) < 0) {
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
