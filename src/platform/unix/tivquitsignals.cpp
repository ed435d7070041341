// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tivquitsignals.h"

#include "platform/tivplatformlog.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int QuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the current notifier's socket pair, or -1.
std::atomic<int> gWriteFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

void onSignal(int signo) {
    // Only async-signal-safe work here: hand the signal to the event loop.
    const int saved = errno;
    const int fd = gWriteFd.load();
    if (fd >= 0) {
        const char byte = static_cast<char>(signo);
        const auto written = ::write(fd, &byte, 1);
        (void)written; // a full socket already holds a request
    }
    errno = saved;
}

} // namespace

struct TivQuitSignals::Private {
    int fds[2] = {-1, -1};
    int previousWriteFd = -1;
    struct sigaction previous[std::size(QuitSignals)] = {};
    QSocketNotifier *notifier = nullptr;
    bool listening = false;
};

TivQuitSignals::TivQuitSignals(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, d->fds) != 0) {
        // A plain format: the descriptors may have run out, the message should need little.
        qCWarning(tivSignals,
                  "No socket pair for the quit signals (%s): SIGTERM, SIGINT and SIGHUP end the "
                  "program without saving its settings",
                  std::strerror(errno));
        d->fds[0] = d->fds[1] = -1;
        return;
    }
    d->notifier = new QSocketNotifier(d->fds[1], QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(d->fds[1], buffer, sizeof buffer) > 0) {
        }
        emit quitRequested();
    });

    d->previousWriteFd = gWriteFd.exchange(d->fds[0]);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(QuitSignals); ++i)
        ::sigaction(QuitSignals[i], &action, &d->previous[i]);
    d->listening = true;
}

TivQuitSignals::~TivQuitSignals() {
    if (d->listening) {
        for (std::size_t i = 0; i < std::size(QuitSignals); ++i)
            ::sigaction(QuitSignals[i], &d->previous[i], nullptr);
        gWriteFd.store(d->previousWriteFd);
    }
    delete d->notifier; // before its socket closes
    for (int fd : d->fds)
        if (fd >= 0)
            ::close(fd);
}

bool TivQuitSignals::isListening() const {
    return d->listening;
}
