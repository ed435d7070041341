// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tivsessionbus.h"

#include "platform/tivplatformlog.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

TivSessionBus::State gState = TivSessionBus::State::Unknown;

// An address that no D-Bus library can connect to, and says so at once.
constexpr char GivenUpAddress[] = "disabled:";

int msLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// A value of a bus address, with its %XX escapes undone.
QByteArray unescape(const QString &value) {
    return QByteArray::fromPercentEncoding(value.toUtf8());
}

enum class Probe { Answered, Silent, Unreachable };

// Connects to the local socket in `address` and waits until `deadline` for the bus's answer to
// the first line of its protocol (the request to authenticate). Any answer will do: it shows
// that the bus reads what it is sent.
Probe probeSocket(const sockaddr_un &address, socklen_t length, Clock::time_point deadline) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Probe::Unreachable;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    // A bus whose queue of new connections is full refuses with EAGAIN: it is not reading it.
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return Probe::Unreachable;
        if (msLeft(deadline) == 0)
            return Probe::Silent;
        ::usleep(10'000);
    }

    // A nul byte, then "AUTH EXTERNAL" with our uid as hexadecimal ASCII digits.
    const QByteArray line = QByteArray(1, '\0') + "AUTH EXTERNAL " +
                            QByteArray::number(qulonglong(::getuid())).toHex() + "\r\n";
    if (::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) != line.size())
        return Probe::Unreachable;
    for (;;) {
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, msLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return Probe::Silent;
        char answer[64];
        const ssize_t got = ::recv(fd, answer, sizeof answer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Closing on us is an answer too: the bus is alive, whatever it thinks of us.
        return got >= 0 ? Probe::Answered : Probe::Unreachable;
    }
}

} // namespace

namespace TivSessionBus {

State probeAddress(const QString &addresses, int boundMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(boundMs);
    bool silent = false;
    // Like the D-Bus library, try the addresses in order until one connects.
    for (const QString &entry : addresses.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.indexOf(u':');
        if (colon < 0)
            continue;
        if (entry.left(colon) != QLatin1String("unix"))
            return State::Answers; // tcp and the rest: not ours to check without connecting
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socklen_t length = 0;
        for (const QString &pair : entry.mid(colon + 1).split(u',', Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(u'=');
            if (equals < 0)
                continue;
            const QString key = pair.left(equals);
            const QByteArray value = unescape(pair.mid(equals + 1));
            const bool abstract = key == QLatin1String("abstract");
            if ((!abstract && key != QLatin1String("path")) || value.isEmpty() ||
                value.size() + 1 > qsizetype(sizeof address.sun_path))
                continue;
            // An abstract name starts with a nul byte and has no terminating one.
            char *at = address.sun_path + (abstract ? 1 : 0);
            std::memcpy(at, value.constData(), size_t(value.size()));
            length = socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + value.size() +
                               (abstract ? 0 : 1));
        }
        if (length == 0)
            continue;
        switch (probeSocket(address, length, deadline)) {
        case Probe::Answered:
            return State::Answers;
        case Probe::Silent:
            silent = true;
            break;
        case Probe::Unreachable:
            break;
        }
        if (silent)
            break;
    }
    return silent ? State::GivenUp : State::Absent;
}

State CheckAtStart(int boundMs) {
    if (gState != State::Unknown)
        return gState;
    QString addresses = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (addresses.isEmpty()) {
        // Where the D-Bus library looks when the address is not given.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
            addresses = QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    }
    if (addresses.isEmpty()) {
        gState = State::Absent;
        return gState;
    }
    gState = probeAddress(addresses, boundMs);
    if (gState == State::GivenUp) {
        qCWarning(tivPortal).noquote()
            << "The session bus does not answer within" << boundMs
            << "ms: no desktop portal, desktop tray or accessibility in this run";
        // Qt connects to the bus once and keeps what it got, a failure too; the D-Bus library
        // reads the address once. Both get an address that fails at once, and that first
        // failure is what every later caller sees. The user's address stays in the environment
        // of the programs started from here.
        const QByteArray original = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", GivenUpAddress);
        (void)QDBusConnection::sessionBus().isConnected();
        if (original.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", original);
    }
    return gState;
}

State state() {
    return gState;
}

QDBusConnection connection() {
    if (gState == State::GivenUp)
        return QDBusConnection(QStringLiteral("tiv-no-session-bus"));
    return QDBusConnection::sessionBus();
}

} // namespace TivSessionBus
