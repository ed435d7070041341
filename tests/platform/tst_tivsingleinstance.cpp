// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tivsingleinstance.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kOtherUid = 65534; // nobody

// A socket file at `path` with no one listening behind it, as a crashed run leaves it.
bool leaveStaleSocket(const QString &path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Connects to `path`, writes `bytes` as they are and returns what comes back until the other
// end closes (or two seconds pass).
QByteArray exchange(const QString &path, const QByteArray &bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        if (!bytes.isEmpty())
            (void)::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        timeval limit{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char chunk[64];
        ssize_t got;
        while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
            answer.append(chunk, got);
    } else {
        answer = "no connection";
    }
    ::close(fd);
    return answer;
}

// Runs `work` on another thread while this one runs the event loop, and returns its result.
template <typename Work> auto whileServing(Work work) {
    auto result = std::async(std::launch::async, work);
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

// A connection to `path` that sends nothing; -1 when the socket's queue is full.
int connectQuietly(const QString &path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// CPU time (user and system) this process has used, in ms.
qint64 cpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// What the log's tiv.instance category says, captured.
QStringList instanceLog;
void captureInstanceLog(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (QByteArray(context.category) == "tiv.instance")
        instanceLog << QString::number(type) + u' ' + text;
}

} // namespace

class TestTivSingleInstance : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void privateFolder_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("isPrivate");
        QTest::newRow("own, mode 0700") << "0700" << true;
        QTest::newRow("group may enter") << "0710" << false;
        QTest::newRow("others may read") << "0704" << false;
        QTest::newRow("open to all") << "0777" << false;
        QTest::newRow("symbolic link to a private folder") << "link" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("another user's") << "foreign" << false;
    }

    void privateFolder() {
        QFETCH(QString, kind);
        QFETCH(bool, isPrivate);
        QTemporaryDir base;
        const QString path = base.filePath(QStringLiteral("folder"));
        const QByteArray name = QFile::encodeName(path);
        if (kind.startsWith(u'0')) {
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
            QVERIFY(::chmod(name.constData(), mode_t(kind.toUInt(nullptr, 8))) == 0);
        } else if (kind == QLatin1String("link")) {
            QVERIFY(::mkdir(base.filePath(QStringLiteral("real")).toLocal8Bit(), 0700) == 0);
            QVERIFY(QFile::link(base.filePath(QStringLiteral("real")), path));
        } else if (kind == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("foreign")) {
            if (::getuid() != 0)
                QSKIP("needs root to give a folder away");
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
            QVERIFY(::chown(name.constData(), kOtherUid, kOtherUid) == 0);
        }
        QString problem;
        QCOMPARE(TivSingleInstance::IsPrivateFolder(path, &problem), isPrivate);
        QCOMPARE(problem.isEmpty(), isPrivate);
        if (!isPrivate)
            QVERIFY2(problem.startsWith(path), qPrintable(problem));
    }

    void runtimeFolderFromEnvironment() {
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QString problem;
        QCOMPARE(TivSingleInstance::RuntimeFolder(&problem), runtime.path());
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0755) == 0);
        QCOMPARE(TivSingleInstance::RuntimeFolder(&problem), QString());
        QVERIFY(problem.contains(QLatin1String("open to other users")));
        qunsetenv("XDG_RUNTIME_DIR");
    }

    void displayKey_data() {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QString>("key");
        QTest::newRow("local") << QByteArray(":0") << QByteArray() << "_0";
        QTest::newRow("screen number dropped") << QByteArray(":0.1") << QByteArray() << "_0";
        QTest::newRow("host") << QByteArray("localhost:10.0") << QByteArray() << "localhost_10";
        QTest::newRow("path characters")
            << QByteArray("/tmp/../x:3") << QByteArray() << "_tmp____x_3";
        QTest::newRow("X11 wins") << QByteArray(":5") << QByteArray("wayland-0") << "_5";
        QTest::newRow("Wayland only") << QByteArray() << QByteArray("wayland-0") << "wayland-0";
        QTest::newRow("none") << QByteArray() << QByteArray() << "default";
    }

    void displayKey() {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(QString, key);
        const QByteArray savedDisplay = qgetenv("DISPLAY");
        const QByteArray savedWayland = qgetenv("WAYLAND_DISPLAY");
        qputenv("DISPLAY", display);
        qputenv("WAYLAND_DISPLAY", wayland);
        const QString got = TivSingleInstance::DisplayKey();
        qputenv("DISPLAY", savedDisplay);
        qputenv("WAYLAND_DISPLAY", savedWayland);
        QCOMPARE(got, key);
    }

    // The lock decides who runs: the first claimer, until it is gone; each display apart.
    void claim() {
        auto first = std::make_unique<TivSingleInstance>(dir.path(), QStringLiteral("a"));
        TivSingleInstance second(dir.path(), QStringLiteral("a"));
        TivSingleInstance otherDisplay(dir.path(), QStringLiteral("b"));
        QString problem = QStringLiteral("unchanged");
        QVERIFY(first->Claim());
        QVERIFY(!second.Claim(&problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(otherDisplay.Claim());
        first.reset();
        QVERIFY(second.Claim());
    }

    void requestRoundTrip_data() {
        QTest::addColumn<QByteArray>("word");
        for (const char *word : {"show", "convert", "texts", "settings", "about", "quit"})
            QTest::newRow(word) << QByteArray(word);
    }

    void requestRoundTrip() {
        QFETCH(QByteArray, word);
        TivSingleInstance running(dir.path(), QStringLiteral("trip"));
        QString problem;
        QVERIFY(running.Claim());
        QVERIFY2(running.Listen(&problem), qPrintable(problem));
        QSignalSpy requests(&running, &TivSingleInstance::Request);

        TivSingleInstance later(dir.path(), QStringLiteral("trip"));
        QVERIFY(!later.Claim());
        const bool sent = whileServing([&] { return later.Send(word, 5000, &problem); });
        QVERIFY2(sent, qPrintable(problem));
        QTRY_COMPARE(requests.size(), 1);
        QCOMPARE(requests.first().first().toByteArray(), word);
    }

    // What arrives on the socket is checked before anything is done with it.
    void rawLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("request") << QByteArray("tiv-purlex quit\n") << QByteArray("ok\n")
                                 << QByteArray("quit");
        QTest::newRow("sent in pieces are one line")
            << QByteArray("tiv-purlex ab\nrest") << QByteArray("ok\n") << QByteArray("ab");
        QTest::newRow("no prefix") << QByteArray("quit\n") << QByteArray("error\n") << QByteArray();
        QTest::newRow("no line end")
            << QByteArray("tiv-purlex quit") << QByteArray() << QByteArray();
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("endless line")
            << QByteArray(1000, 'x') << QByteArray("error\n") << QByteArray();
        QTest::newRow("long line")
            << QByteArray("tiv-purlex " + QByteArray(TivSingleInstance::MaxLine, 'q') + "\n")
            << QByteArray("error\n") << QByteArray();
    }

    void rawLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, request);
        TivSingleInstance running(dir.path(), QStringLiteral("raw"));
        QString problem;
        QVERIFY(running.Claim());
        QVERIFY2(running.Listen(&problem), qPrintable(problem));
        QSignalSpy requests(&running, &TivSingleInstance::Request);
        const QString path = running.SocketPath();
        QCOMPARE(whileServing([&] { return exchange(path, bytes); }), answer);
        QCoreApplication::processEvents();
        if (request.isEmpty()) {
            QTest::qWait(50);
            QCOMPARE(requests.size(), 0);
        } else {
            QTRY_COMPARE(requests.size(), 1);
            QCOMPARE(requests.first().first().toByteArray(), request);
        }
    }

    // A socket file from a run that was killed does not stand in the way of the next one.
    void staleSocketIsReplaced() {
        TivSingleInstance running(dir.path(), QStringLiteral("stale"));
        QVERIFY(leaveStaleSocket(running.SocketPath()));
        QString problem;
        QVERIFY(running.Claim());
        QVERIFY2(running.Listen(&problem), qPrintable(problem));
        TivSingleInstance later(dir.path(), QStringLiteral("stale"));
        QVERIFY(whileServing([&] { return later.Send("show", 5000, &problem); }));
    }

    void socketFileGoesWithTheInstance() {
        QString path;
        {
            TivSingleInstance running(dir.path(), QStringLiteral("gone"));
            QVERIFY(running.Claim());
            QString problem;
            QVERIFY(running.Listen(&problem));
            path = running.SocketPath();
            QVERIFY(QFileInfo::exists(path));
            QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup |
                                                      QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
        }
        QVERIFY(!QFileInfo::exists(path));
    }

    void sendWithoutAnswer_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no socket") << "none"
                                   << "does not answer";
        QTest::newRow("stale socket") << "stale"
                                      << "does not answer";
        QTest::newRow("not a socket") << "file"
                                      << "is not a socket";
        QTest::newRow("another user's socket") << "foreign"
                                               << "belongs to another user";
    }

    void sendWithoutAnswer() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        TivSingleInstance later(dir.path(), QStringLiteral("quiet-") + kind);
        const QString path = later.SocketPath();
        if (kind == QLatin1String("stale")) {
            QVERIFY(leaveStaleSocket(path));
        } else if (kind == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("foreign")) {
            if (::getuid() != 0)
                QSKIP("needs root to give a socket away");
            QVERIFY(leaveStaleSocket(path));
            QVERIFY(::chown(QFile::encodeName(path).constData(), kOtherUid, kOtherUid) == 0);
        }
        QString why;
        QVERIFY(!later.Send("show", 300, &why));
        QVERIFY2(why.contains(problem), qPrintable(why));
    }

    // A process of another user that reaches the socket is not served.
    void otherUsersAreRefused() {
        if (::getuid() != 0)
            QSKIP("needs root to act as another user");
        QTemporaryDir open;
        QVERIFY(::chmod(QFile::encodeName(open.path()).constData(), 0711) == 0);
        TivSingleInstance running(open.path(), QStringLiteral("guarded"));
        QString problem;
        QVERIFY(running.Claim());
        QVERIFY(running.Listen(&problem));
        const QByteArray path = QFile::encodeName(running.SocketPath());
        QVERIFY(::chmod(path.constData(), 0666) == 0);
        QSignalSpy requests(&running, &TivSingleInstance::Request);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(kOtherUid) != 0 || ::setuid(kOtherUid) != 0)
                ::_exit(3);
            // Only system calls here: the parent may have other threads.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
                ::_exit(2);
            const char line[] = "tiv-purlex quit\n";
            (void)::send(fd, line, sizeof line - 1, MSG_NOSIGNAL);
            char answer[8];
            ::_exit(::read(fd, answer, sizeof answer) > 0 ? 1 : 0);
        }
        int status = -1;
        whileServing([&] { return ::waitpid(child, &status, 0); });
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0); // connected, and sent away without any answer
        QTest::qWait(50);
        QCOMPARE(requests.size(), 0);
    }

    // A socket served by a process of another user is refused, even when its file looks like
    // this user's: the peer's uid decides, before the request is sent.
    void serverOfAnotherUserIsRefused() {
        if (::getuid() != 0)
            QSKIP("needs root to act as another user");
        QTemporaryDir open;
        QVERIFY(::chmod(QFile::encodeName(open.path()).constData(), 0777) == 0);
        TivSingleInstance later(open.path(), QStringLiteral("foreign-server"));
        const QByteArray path = QFile::encodeName(later.SocketPath());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        int ready[2];
        QVERIFY(::pipe(ready) == 0);

        const pid_t child = ::fork();
        if (child == 0) {
            // Only system calls here: the parent may have other threads.
            if (::setgid(kOtherUid) != 0 || ::setuid(kOtherUid) != 0)
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
                ::listen(fd, 1) != 0)
                ::_exit(4);
            if (::write(ready[1], "r", 1) != 1)
                ::_exit(5);
            const int peer = ::accept(fd, nullptr, nullptr);
            char line[64];
            // Whatever arrives (nothing should) is answered as a running instance would.
            const ssize_t got = ::read(peer, line, sizeof line);
            (void)::send(peer, "ok\n", 3, MSG_NOSIGNAL);
            ::_exit(got > 0 ? 1 : 0);
        }
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);
        ::close(ready[1]);
        // The file as this user's own, so that only the peer check can tell.
        QVERIFY(::chown(path.constData(), 0, 0) == 0);
        QString why;
        QVERIFY(!later.Send("quit", 2000, &why));
        QVERIFY2(why.contains(QLatin1String("served by another user")), qPrintable(why));
        int status = -1;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0); // the request never reached it
    }

    // Without XDG_RUNTIME_DIR: the folder in /tmp when it is ours, else one that only we can
    // have made; never none while one of them will do.
    void fallbackRuntimeFolder_data() {
        QTest::addColumn<QString>("inTemporary"); // what is at /tmp/tiv-purlex-<uid> beforehand
        QTest::addColumn<QString>("cache");       // "ok" or "file": the cache folder is a file
        QTest::addColumn<QString>("chosen");      // "temporary", "cache", "home" or "none"
        QTest::addColumn<QString>("says");        // in the problem when none
        QTest::newRow("nothing yet") << "missing"
                                     << "ok"
                                     << "temporary"
                                     << "";
        QTest::newRow("ours already") << "0700"
                                      << "ok"
                                      << "temporary"
                                      << "";
        QTest::newRow("another user's") << "foreign"
                                        << "ok"
                                        << "cache"
                                        << "";
        QTest::newRow("open to all") << "0777"
                                     << "ok"
                                     << "cache"
                                     << "";
        QTest::newRow("a file") << "file"
                                << "ok"
                                << "cache"
                                << "";
        QTest::newRow("a named pipe") << "fifo"
                                      << "ok"
                                      << "cache"
                                      << "";
        QTest::newRow("a link to a folder of ours") << "link"
                                                    << "ok"
                                                    << "cache"
                                                    << "";
        QTest::newRow("cache unusable too") << "foreign"
                                            << "file"
                                            << "home"
                                            << "";
        QTest::newRow("none at all") << "file"
                                     << "file"
                                     << "none"
                                     << "is not a folder";
    }

    void fallbackRuntimeFolder() {
        QFETCH(QString, inTemporary);
        QFETCH(QString, cache);
        QFETCH(QString, chosen);
        QFETCH(QString, says);
        QTemporaryDir base;
        const QString temporary = base.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temporary));
        const QString ours =
            QDir(temporary).filePath(QStringLiteral("tiv-purlex-%1").arg(::getuid()));
        const QByteArray name = QFile::encodeName(ours);
        if (inTemporary.startsWith(u'0')) {
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
            QVERIFY(::chmod(name.constData(), mode_t(inTemporary.toUInt(nullptr, 8))) == 0);
        } else if (inTemporary == QLatin1String("foreign")) {
            if (::getuid() != 0)
                QSKIP("needs root to give a folder away");
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
            QVERIFY(::chown(name.constData(), kOtherUid, kOtherUid) == 0);
        } else if (inTemporary == QLatin1String("file")) {
            QFile file(ours);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (inTemporary == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        } else if (inTemporary == QLatin1String("link")) {
            QVERIFY(::mkdir(QFile::encodeName(base.filePath(QStringLiteral("real"))), 0700) == 0);
            QVERIFY(QFile::link(base.filePath(QStringLiteral("real")), ours));
        }
        const QString cacheHome = base.filePath(QStringLiteral("cache"));
        const QString home = base.filePath(QStringLiteral("home"));
        if (cache == QLatin1String("file")) {
            QFile file(cacheHome);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (chosen == QLatin1String("none")) {
            QFile file(home);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QString problem;
        const QString folder =
            TivSingleInstance::FallbackRuntimeFolder(temporary, cacheHome, home, &problem);
        const QString expected = chosen == QLatin1String("temporary") ? ours
                                 : chosen == QLatin1String("cache")
                                     ? QDir(cacheHome).filePath(QStringLiteral("tiv-purlex"))
                                 : chosen == QLatin1String("home")
                                     ? QDir(home).filePath(QStringLiteral(".tiv-purlex"))
                                     : QString();
        QCOMPARE(folder, expected);
        if (folder.isEmpty()) {
            QVERIFY2(problem.contains(says), qPrintable(problem));
            return;
        }
        QVERIFY(TivSingleInstance::IsPrivateFolder(folder, nullptr));
        // And the instance works there.
        TivSingleInstance running(folder, QStringLiteral("fallback"));
        QVERIFY(running.Claim());
        QVERIFY2(running.Listen(&problem), qPrintable(problem));
    }

    // Whatever is in the lock's place other than a plain file is named, and never opened.
    void lockPathNotAFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("named");
        QTest::newRow("named pipe") << "fifo"
                                    << "is a named pipe";
        QTest::newRow("folder") << "folder"
                                << "is a folder";
        QTest::newRow("symbolic link") << "link"
                                       << "is a symbolic link";
        QTest::newRow("socket") << "socket"
                                << "is a socket";
    }

    void lockPathNotAFile() {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        QTemporaryDir folder;
        TivSingleInstance instance(folder.path(), QStringLiteral("odd"));
        const QByteArray path = QFile::encodeName(instance.LockPath());
        if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(path.constData(), 0600) == 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(::mkdir(path.constData(), 0700) == 0);
        else if (kind == QLatin1String("link"))
            QVERIFY(::symlink("elsewhere", path.constData()) == 0);
        else
            QVERIFY(leaveStaleSocket(instance.LockPath()));
        QString problem;
        QVERIFY(!instance.Claim(&problem));
        QVERIFY2(problem.contains(named), qPrintable(problem));
    }

    // A program that keeps connecting and never sends a line holds at most MaxPending
    // connections of ours, and a real request still gets through once their deadlines pass.
    void connectionFloodIsCapped() {
        TivSingleInstance running(dir.path(), QStringLiteral("flood"));
        QString problem;
        QVERIFY(running.Claim());
        QVERIFY2(running.Listen(&problem), qPrintable(problem));
        QSignalSpy requests(&running, &TivSingleInstance::Request);
        QList<int> quiet;
        int most = 0;
        for (int i = 0; i < 60; ++i) {
            if (const int fd = connectQuietly(running.SocketPath()); fd >= 0)
                quiet << fd;
            QCoreApplication::processEvents();
            most = std::max(most, running.PendingConnections());
        }
        QTRY_COMPARE(running.PendingConnections(), TivSingleInstance::MaxPending);
        TivSingleInstance later(dir.path(), QStringLiteral("flood"));
        const bool sent = whileServing([&] { return later.Send("show", 15000, &problem); });
        QVERIFY2(sent, qPrintable(problem));
        QTRY_COMPARE(requests.size(), 1);
        QVERIFY2(most <= TivSingleInstance::MaxPending, qPrintable(QString::number(most)));
        for (int fd : std::as_const(quiet))
            ::close(fd);
    }

    // With no descriptor left the listener waits instead of spinning on the connection it
    // cannot take, and takes it once descriptors are free again.
    void descriptorExhaustionPauses() {
        TivSingleInstance running(dir.path(), QStringLiteral("exhausted"));
        QString problem;
        QVERIFY(running.Claim());
        QVERIFY2(running.Listen(&problem), qPrintable(problem));
        rlimit original{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &original) == 0);
        const int client = connectQuietly(running.SocketPath());
        QVERIFY(client >= 0);
        // Every descriptor below a lowered limit taken, so that the instance's accept fails.
        rlimit lowered = original;
        lowered.rlim_cur = 256;
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &lowered) == 0);
        QList<int> filler;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            filler << fd;
        QCOMPARE(errno, EMFILE);
#ifdef TIV_SANITIZE
        // With no descriptor left, the undefined-behaviour checks cannot probe memory (they do
        // it through a pipe) and take the log's stream for a broken object: the log stays off
        // in that build, the pause and the connection taken later are still checked.
        constexpr bool countTheLog = false;
#else
        constexpr bool countTheLog = true;
#endif
        // Every failed attempt would be told in the log: it counts them, whatever the load.
        if (countTheLog)
            QLoggingCategory::setFilterRules(QStringLiteral("tiv.instance=true"));
        instanceLog.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureInstanceLog);
        const qint64 before = cpuMs();
        QTest::qWait(1000);
        const qint64 spent = cpuMs() - before;
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(running.PendingConnections(), 0);
        for (int fd : std::as_const(filler))
            ::close(fd);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &original) == 0);
        QVERIFY2(spent < 300, qPrintable(QStringLiteral("%1 ms of CPU in 1 s").arg(spent)));
        if (countTheLog) {
            QCOMPARE(instanceLog.size(), 1);
            QVERIFY2(instanceLog.at(0).contains(QLatin1String("trying again")),
                     qPrintable(instanceLog.at(0)));
        }
        QTRY_COMPARE(running.PendingConnections(), 1);
        ::close(client);
    }

    // A socket that cannot listen and a refused request say why in the log (tiv.instance),
    // only when it is turned on, and never with what was sent.
    void failuresAreLoggedWhenTurnedOn_data() {
        QTest::addColumn<QByteArray>("bytes"); // sent to the running instance; null: no lock
        QTest::addColumn<QString>("says");
        QTest::newRow("listening without the lock") << QByteArray() << "the instance lock";
        QTest::newRow("no prefix") << QByteArray("quit\n") << "Refused a request line of 4 bytes";
        QTest::newRow("endless line")
            << QByteArray(1000, 'x') << "Refused a request longer than 64 bytes";
    }

    void failuresAreLoggedWhenTurnedOn() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        for (const bool turnedOn : {false, true}) {
            QLoggingCategory::setFilterRules(turnedOn ? QStringLiteral("tiv.instance=true")
                                                      : QString());
            instanceLog.clear();
            const QtMessageHandler previous = qInstallMessageHandler(captureInstanceLog);
            {
                TivSingleInstance running(dir.path(), QStringLiteral("log"));
                QString problem;
                if (bytes.isNull()) {
                    QVERIFY(!running.Listen(&problem));
                } else {
                    QVERIFY(running.Claim());
                    QVERIFY2(running.Listen(&problem), qPrintable(problem));
                    const QString path = running.SocketPath();
                    QCOMPARE(whileServing([&] { return exchange(path, bytes); }),
                             QByteArray("error\n"));
                    QCoreApplication::processEvents();
                }
            }
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
            if (!turnedOn) {
                QCOMPARE(instanceLog, QStringList());
                continue;
            }
            QCOMPARE(instanceLog.size(), 1);
            QVERIFY2(instanceLog.at(0).startsWith(QString::number(QtWarningMsg) + u' '),
                     qPrintable(instanceLog.at(0)));
            QVERIFY2(instanceLog.at(0).contains(says), qPrintable(instanceLog.at(0)));
            QVERIFY2(bytes.isEmpty() || !instanceLog.at(0).contains(QLatin1String("quit")),
                     qPrintable(instanceLog.at(0)));
        }
    }
};

QTEST_GUILESS_MAIN(TestTivSingleInstance)
#include "tst_tivsingleinstance.moc"
