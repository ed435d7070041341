// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tivsingleinstance.h"

#include "platform/tivplatformlog.h"

#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kRequestPrefix[] = "tiv-purlex ";
// How long the running instance waits for a request line after a connection is made.
constexpr int kReadDeadlineMs = 2000;
// How long taking connections pauses when the system has no descriptor left for one.
constexpr int kExhaustedPauseMs = 250;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a path that should be a plain file is instead, in words.
QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    return QStringLiteral("not a plain file");
}

// The uid of the process at the other end of a connected local socket; -1 when unknown.
long peerUid(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return -1;
    return static_cast<long>(credentials.uid);
}

bool socketAddress(const QString &path, sockaddr_un &address) {
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

// One connection to the running instance, read until its request line or its deadline.
class Connection : public QObject {
public:
    Connection(int fd, QObject *parent) : QObject(parent), mFd(fd) {
        mNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        auto *deadline = new QTimer(this);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this] { finish(QByteArray()); });
        deadline->start(kReadDeadlineMs);
    }
    ~Connection() override {
        if (mFd >= 0)
            ::close(mFd);
    }
    QSocketNotifier *notifier() const { return mNotifier; }

    // Reads what has arrived. Returns the request word once the line is complete; an empty
    // result while more is to come; and calls finish itself on a bad or broken line.
    void read(const std::function<void(const QByteArray &)> &onRequest) {
        char chunk[TivSingleInstance::MaxLine];
        for (;;) {
            const ssize_t got = ::read(mFd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (got <= 0) {
                finish(QByteArray());
                return;
            }
            mBuffer.append(chunk, got);
            const qsizetype end = mBuffer.indexOf('\n');
            if (end < 0) {
                if (mBuffer.size() > TivSingleInstance::MaxLine) {
                    qCWarning(tivInstance)
                        << "Refused a request longer than" << TivSingleInstance::MaxLine << "bytes";
                    finish("error\n");
                    return;
                }
                continue;
            }
            const QByteArray line = mBuffer.left(end);
            if (!line.startsWith(kRequestPrefix) || end > TivSingleInstance::MaxLine) {
                qCWarning(tivInstance) << "Refused a request line of" << end << "bytes";
                finish("error\n");
                return;
            }
            const QByteArray word = line.mid(qsizetype(sizeof kRequestPrefix) - 1);
            if (!onRequest) {
                finish("error\n");
                return;
            }
            // The sender is told first, so that a request to quit still gets its answer.
            finish("ok\n");
            onRequest(word);
            return;
        }
    }

    void finish(const QByteArray &answer) {
        if (mFd < 0)
            return;
        mNotifier->setEnabled(false);
        if (!answer.isEmpty()) {
            const ssize_t written =
                ::send(mFd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            (void)written;
        }
        ::close(mFd);
        mFd = -1;
        deleteLater();
    }

private:
    int mFd;
    QSocketNotifier *mNotifier = nullptr;
    QByteArray mBuffer;
};

} // namespace

TivSingleInstance::TivSingleInstance(const QString &folder, const QString &key, QObject *parent)
    : QObject(parent), mFolder(folder), mKey(key) {}

TivSingleInstance::~TivSingleInstance() {
    if (mListenFd >= 0) {
        ::close(mListenFd);
        // Only the lock holder removes the socket file, and only its own.
        ::unlink(QFile::encodeName(SocketPath()).constData());
    }
    if (mLockFd >= 0)
        ::close(mLockFd);
}

QString TivSingleInstance::LockPath() const {
    return QDir(mFolder).filePath(QStringLiteral("tiv-purlex-%1.lock").arg(mKey));
}

QString TivSingleInstance::SocketPath() const {
    return QDir(mFolder).filePath(QStringLiteral("tiv-purlex-%1.socket").arg(mKey));
}

bool TivSingleInstance::IsPrivateFolder(const QString &path, QString *problem) {
    auto refuse = [&](const QString &why) {
        if (problem)
            *problem = QStringLiteral("%1 %2").arg(path, why);
        return false;
    };
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return refuse(QStringLiteral("cannot be used: %1").arg(systemError(errno)));
    if (!S_ISDIR(info.st_mode))
        return refuse(QStringLiteral("is not a folder"));
    if (info.st_uid != ::getuid())
        return refuse(QStringLiteral("belongs to another user"));
    if ((info.st_mode & 077) != 0)
        return refuse(QStringLiteral("is open to other users (mode %1)")
                          .arg(info.st_mode & 0777, 4, 8, QLatin1Char('0')));
    return true;
}

QString TivSingleInstance::RuntimeFolder(QString *problem) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return IsPrivateFolder(runtime, problem) ? runtime : QString();
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return FallbackRuntimeFolder(QStringLiteral("/tmp"), cache, QDir::homePath(), problem);
}

QString TivSingleInstance::FallbackRuntimeFolder(const QString &temporary, const QString &cache,
                                                 const QString &home, QString *problem) {
    // The shared temporary folder first, where anyone may have made our folder before us; then
    // folders that only we can have made.
    const QList<QPair<QString, QString>> candidates{
        {temporary, QStringLiteral("tiv-purlex-%1").arg(::getuid())},
        {cache, QStringLiteral("tiv-purlex")},
        {home, QStringLiteral(".tiv-purlex")},
    };
    QStringList refused;
    for (const auto &[parent, name] : candidates) {
        if (parent.isEmpty() || !QDir::isAbsolutePath(parent))
            continue;
        if (parent != temporary)
            QDir().mkpath(parent);
        const QString folder = QDir(parent).filePath(name);
        // mkdir fails on anything already there; the check below decides whether it will do.
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
        QString why;
        if (IsPrivateFolder(folder, &why)) {
            if (!refused.isEmpty())
                qCWarning(tivInstance).noquote() << "Keeping the single-instance lock in" << folder
                                                 << "because" << refused.join(QStringLiteral("; "));
            return folder;
        }
        refused << why;
    }
    if (problem)
        *problem = QStringLiteral("no private folder for the single-instance lock (%1)")
                       .arg(refused.join(QStringLiteral("; ")));
    return QString();
}

QString TivSingleInstance::DisplayKey() {
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    // ":0" and ":0.0" are the same display: drop the screen number.
    const qsizetype colon = display.lastIndexOf(u':');
    const qsizetype dot = display.lastIndexOf(u'.');
    if (colon >= 0 && dot > colon)
        display.truncate(dot);
    QString key;
    for (const QChar c : display)
        key += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' ? c : QChar(u'_');
    return key.isEmpty() ? QStringLiteral("default") : key.left(40);
}

bool TivSingleInstance::Claim(QString *problem) {
    if (mLockFd >= 0)
        return true;
    auto refuse = [&](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    const QByteArray path = QFile::encodeName(LockPath());
    // Something other than a plain file in the lock's place is named for what it is; it is
    // never opened (a named pipe or a device could block or act on the open).
    struct stat info {};
    if (::lstat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return refuse(QStringLiteral("%1 is %2, not a lock file; remove it to start Tiv Purlex")
                          .arg(LockPath(), kindOf(info.st_mode)));
    const int fd =
        ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return refuse(QStringLiteral("cannot open %1: %2").arg(LockPath(), systemError(errno)));
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("%1 is %2, not a lock file; remove it to start Tiv Purlex")
                          .arg(LockPath(), kindOf(info.st_mode)));
    }
    if (info.st_uid != ::getuid()) {
        ::close(fd);
        return refuse(QStringLiteral("%1 belongs to another user").arg(LockPath()));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        if (problem)
            problem->clear();
        return false;
    }
    mLockFd = fd;
    return true;
}

bool TivSingleInstance::Listen(QString *problem) {
    auto failed = [&](const QString &why) {
        qCWarning(tivInstance).noquote() << "Not listening for later starts:" << why;
        if (problem)
            *problem = why;
        if (mListenFd >= 0)
            ::close(mListenFd);
        mListenFd = -1;
        return false;
    };
    if (mLockFd < 0)
        return failed(QStringLiteral("the instance lock is not held"));
    sockaddr_un address{};
    if (!socketAddress(SocketPath(), address))
        return failed(QStringLiteral("the socket path %1 is too long").arg(SocketPath()));

    // Holding the lock means no other instance runs: whatever is at the path is left over.
    const QByteArray path = QFile::encodeName(SocketPath());
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return failed(QStringLiteral("cannot remove the stale socket %1: %2")
                          .arg(SocketPath(), systemError(errno)));

    mListenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (mListenFd < 0)
        return failed(QStringLiteral("cannot make a socket: %1").arg(systemError(errno)));
    // Only the owner may connect, whatever the folder's mode; bind creates the file with it.
    const mode_t previous = ::umask(0177);
    const int bound = ::bind(mListenFd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    const int bindError = errno;
    ::umask(previous);
    if (bound != 0)
        return failed(
            QStringLiteral("cannot open %1: %2").arg(SocketPath(), systemError(bindError)));
    if (::listen(mListenFd, 8) != 0)
        return failed(
            QStringLiteral("cannot listen on %1: %2").arg(SocketPath(), systemError(errno)));

    mListenNotifier = new QSocketNotifier(mListenFd, QSocketNotifier::Read, this);
    connect(mListenNotifier, &QSocketNotifier::activated, this, [this] { acceptPending(); });
    return true;
}

void TivSingleInstance::acceptPending() {
    while (mPending < MaxPending) {
        const int fd = ::accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            if (error == EINTR || error == ECONNABORTED)
                continue;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;
            // Out of descriptors (or memory): the connection stays queued, and the socket would
            // report it again at once, for ever. Pause instead, and try again a little later.
            if (!mExhaustedWarned)
                qCWarning(tivInstance).noquote()
                    << "Cannot take a later start's connection:" << systemError(error)
                    << "; trying again every" << kExhaustedPauseMs << "ms";
            mExhaustedWarned = true;
            pauseListening();
            QTimer::singleShot(kExhaustedPauseMs, this, [this] { resumeListening(); });
            return;
        }
        mExhaustedWarned = false;
        // Requests from other users are never carried out.
        if (peerUid(fd) != static_cast<long>(::getuid())) {
            qCWarning(tivInstance, "Refused a connection from another user");
            ::close(fd);
            continue;
        }
        auto *connection = new Connection(fd, this);
        ++mPending;
        connect(connection, &QObject::destroyed, this, [this] {
            --mPending;
            resumeListening();
        });
        auto onRequest = [this](const QByteArray &word) {
            // Carried out from the event loop, after the connection is closed.
            QTimer::singleShot(0, this, [this, word] { emit Request(word); });
        };
        connect(connection->notifier(), &QSocketNotifier::activated, connection,
                [connection, onRequest] { connection->read(onRequest); });
    }
    // As many connections as are held at once: the next ones wait in the socket's queue until
    // one of these ends (each within its deadline).
    pauseListening();
}

void TivSingleInstance::pauseListening() {
    if (mListenNotifier)
        mListenNotifier->setEnabled(false);
}

void TivSingleInstance::resumeListening() {
    if (mListenNotifier && mPending < MaxPending && !mListenNotifier->isEnabled())
        mListenNotifier->setEnabled(true);
}

bool TivSingleInstance::Send(const QByteArray &word, int timeoutMs, QString *problem) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto left = [&] {
        return int(std::max<qint64>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                   .count()));
    };
    auto failed = [&](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    sockaddr_un address{};
    if (!socketAddress(SocketPath(), address))
        return failed(QStringLiteral("the socket path %1 is too long").arg(SocketPath()));
    const QByteArray path = QFile::encodeName(SocketPath());

    int fd = -1;
    for (;;) {
        // The socket must be this user's, before anything is sent to it.
        struct stat info {};
        if (::lstat(path.constData(), &info) == 0) {
            if (!S_ISSOCK(info.st_mode))
                return failed(QStringLiteral("%1 is not a socket").arg(SocketPath()));
            if (info.st_uid != ::getuid())
                return failed(QStringLiteral("%1 belongs to another user").arg(SocketPath()));
            fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return failed(QStringLiteral("cannot make a socket: %1").arg(systemError(errno)));
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
                break;
            ::close(fd);
            fd = -1;
        }
        // The running instance may not be listening yet: it has just started.
        if (left() == 0)
            return failed(
                QStringLiteral("the running Tiv Purlex does not answer on %1").arg(SocketPath()));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (peerUid(fd) != static_cast<long>(::getuid()))
        return failed(QStringLiteral("%1 is served by another user").arg(SocketPath()));

    const QByteArray line = kRequestPrefix + word + '\n';
    if (::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) != line.size())
        return failed(QStringLiteral("cannot send the request: %1").arg(systemError(errno)));

    QByteArray answer;
    while (!answer.contains('\n')) {
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, left());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return failed(QStringLiteral("the running Tiv Purlex did not take the request"));
        char chunk[16];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return failed(QStringLiteral("the running Tiv Purlex closed the connection"));
        answer.append(chunk, got);
        if (answer.size() > MaxLine)
            break;
    }
    if (!answer.startsWith("ok\n"))
        return failed(QStringLiteral("the running Tiv Purlex refused the request"));
    return true;
}
