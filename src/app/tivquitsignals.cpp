// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivquitsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int gSignalFds[2] = {-1, -1};

void onSignal(int signo) {
    // Only async-signal-safe work here: hand the signal to the event loop.
    const char byte = static_cast<char>(signo);
    const auto written = ::write(gSignalFds[0], &byte, 1);
    (void)written;
}
} // namespace

namespace TivQuitSignals {

void Install(std::function<void()> callback) {
    if (gSignalFds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalFds) != 0)
            return;
        ::fcntl(gSignalFds[0], F_SETFL, O_NONBLOCK);
        ::fcntl(gSignalFds[1], F_SETFL, O_NONBLOCK);
    }
    auto *notifier =
        new QSocketNotifier(gSignalFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [callback] {
        char buffer[16];
        while (::read(gSignalFds[1], buffer, sizeof buffer) > 0) {
        }
        callback();
    });

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signo : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signo, &action, nullptr);
}

} // namespace TivQuitSignals
