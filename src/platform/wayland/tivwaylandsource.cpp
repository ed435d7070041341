// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivwaylandsource.h"

#include "platform/tivplatformlog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// Written to a pasting program in pieces of at most this size.
constexpr qsizetype WritePiece = 256 * 1024;
} // namespace

TivWaylandPastes::~TivWaylandPastes() {
    closeAll();
}

void TivWaylandPastes::add(int fd, std::shared_ptr<const QByteArray> bytes) {
    if (mPastes.size() >= MaxPastes || !bytes) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    mPastes.push_back({fd, std::move(bytes), 0, QDeadlineTimer(ServeTimeoutMs)});
}

void TivWaylandPastes::watch(std::vector<pollfd> &fds) {
    mWatchedAt = fds.size();
    mWatched = mPastes.size();
    for (const Paste &paste : mPastes)
        fds.push_back({paste.fd, POLLOUT, 0});
}

void TivWaylandPastes::handle(const std::vector<pollfd> &fds) {
    // Pastes only end below, and new ones are added at the end, so the indexes hold.
    for (std::size_t i = 0; i < mWatched && mWatchedAt + i < fds.size(); ++i) {
        if (fds[mWatchedAt + i].revents)
            serve(mPastes[i]);
    }
    mWatched = 0;
    std::erase_if(mPastes, [](const Paste &paste) { return paste.fd < 0; });
}

QDeadlineTimer TivWaylandPastes::nextDeadline() const {
    QDeadlineTimer next(QDeadlineTimer::Forever);
    for (const Paste &paste : mPastes)
        next = std::min(next, paste.deadline);
    return next;
}

void TivWaylandPastes::checkDeadlines() {
    for (Paste &paste : mPastes) {
        if (paste.fd >= 0 && paste.deadline.hasExpired()) {
            qCWarning(tivClipboard,
                      "A program pasting this program's text took no more for %d ms, "
                      "after %lld of %lld bytes",
                      ServeTimeoutMs, qlonglong(paste.done), qlonglong(paste.bytes->size()));
            close(paste);
        }
    }
    std::erase_if(mPastes, [](const Paste &paste) { return paste.fd < 0; });
}

void TivWaylandPastes::closeAll() {
    for (Paste &paste : mPastes)
        close(paste);
    mPastes.clear();
}

void TivWaylandPastes::serve(Paste &paste) {
    if (paste.fd < 0)
        return;
    const qsizetype left = paste.bytes->size() - paste.done;
    if (left > 0) {
        const ssize_t put = ::write(paste.fd, paste.bytes->constData() + paste.done,
                                    std::size_t(std::min(left, WritePiece)));
        if (put < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (put < 0)
            qCWarning(tivClipboard,
                      "A program pasting this program's text stopped reading after "
                      "%lld of %lld bytes: %s",
                      qlonglong(paste.done), qlonglong(paste.bytes->size()), std::strerror(errno));
        if (put > 0) {
            paste.done += put;
            paste.deadline = QDeadlineTimer(ServeTimeoutMs);
            if (paste.done < paste.bytes->size())
                return;
        }
    }
    close(paste);
}

void TivWaylandPastes::close(Paste &paste) {
    if (paste.fd < 0)
        return;
    ::close(paste.fd);
    paste.fd = -1;
    paste.bytes.reset();
    // A paster that went away raised SIGPIPE on this thread, where it is blocked: take it.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    const timespec now{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &now) > 0) {
    }
}

TivWaylandSource::TivWaylandSource(const TivDataControlProtocol &protocol, wl_proxy *manager,
                                   std::vector<TivWaylandForm> forms, quint64 generation,
                                   TivWaylandPastes &pastes,
                                   std::function<void(TivWaylandSource *)> onCancelled)
    : mProtocol(protocol), mProxy(protocol.createSource(manager)), mForms(std::move(forms)),
      mGeneration(generation), mPastes(pastes), mOnCancelled(std::move(onCancelled)) {
    mProtocol.listenSource(mProxy, this);
    for (const TivWaylandForm &form : mForms)
        mProtocol.offer(mProxy, form.type.constData());
}

TivWaylandSource::~TivWaylandSource() {
    mProtocol.destroySource(mProxy);
}

void TivWaylandSource::send(const char *mimeType, int fd) {
    const auto form = std::find_if(mForms.begin(), mForms.end(),
                                   [mimeType](const auto &f) { return f.type == mimeType; });
    // A type never offered gets the first form's bytes, as it always has.
    mPastes.add(fd, form != mForms.end() ? form->bytes
                                         : (mForms.empty() ? nullptr : mForms.front().bytes));
}

void TivWaylandSource::cancelled() {
    if (mOnCancelled)
        mOnCancelled(this);
}
