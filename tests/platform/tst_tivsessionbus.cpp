// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the session bus answers, asked within a bound: a socket nobody listens on, one whose
// owner never reads (a stopped bus daemon), one that answers, and addresses of other kinds.
#include "platform/tivsessionbus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstddef>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A listening local socket at `path` (or an abstract name); answers a line when `answer` is set.
class Listener {
public:
    Listener(const QByteArray &name, bool abstract, bool answer) {
        mFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), name.constData(), size_t(name.size()));
        const auto length =
            socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + name.size());
        if (::bind(mFd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(mFd, 4) != 0)
            qFatal("cannot listen");
        if (answer)
            mThread = std::thread([fd = mFd] {
                const int client = ::accept(fd, nullptr, nullptr);
                if (client < 0)
                    return;
                char buffer[128];
                if (::read(client, buffer, sizeof buffer) > 0) {
                    const ssize_t written = ::write(client, "OK 0123\r\n", 9);
                    (void)written;
                }
                ::close(client);
            });
    }
    ~Listener() {
        ::shutdown(mFd, SHUT_RDWR);
        ::close(mFd);
        if (mThread.joinable())
            mThread.join();
    }

private:
    int mFd = -1;
    std::thread mThread;
};

} // namespace

class TestTivSessionBus : public QObject {
    Q_OBJECT
private slots:
    void probeAddress_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expected");
        using S = TivSessionBus::State;
        QTest::newRow("nobody listens") << "missing" << int(S::Absent);
        QTest::newRow("listens, never reads (stopped daemon)") << "silent" << int(S::GivenUp);
        QTest::newRow("answers") << "answers" << int(S::Answers);
        QTest::newRow("abstract name, answers") << "abstract" << int(S::Answers);
        QTest::newRow("missing first, then one that answers") << "fallback" << int(S::Answers);
        QTest::newRow("tcp, not checked") << "tcp" << int(S::Answers);
    }

    void probeAddress() {
        QFETCH(QString, kind);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bus"));
        const QByteArray abstractName =
            QByteArrayLiteral("tiv-test-bus-") + QByteArray::number(::getpid());
        std::optional<Listener> listener;
        QString address = QStringLiteral("unix:path=") + path;
        if (kind == QLatin1String("silent"))
            listener.emplace(QFile::encodeName(path), false, false);
        else if (kind == QLatin1String("answers"))
            listener.emplace(QFile::encodeName(path), false, true);
        else if (kind == QLatin1String("abstract")) {
            listener.emplace(abstractName, true, true);
            address = QStringLiteral("unix:abstract=") + QString::fromLatin1(abstractName) +
                      QStringLiteral(",guid=0123");
        } else if (kind == QLatin1String("fallback")) {
            listener.emplace(QFile::encodeName(path), false, true);
            address = QStringLiteral("unix:path=%1/none;unix:path=%2").arg(dir.path(), path);
        } else if (kind == QLatin1String("tcp"))
            address = QStringLiteral("tcp:host=localhost,port=1");

        constexpr int BoundMs = 300;
        QElapsedTimer clock;
        clock.start();
        const TivSessionBus::State state = TivSessionBus::probeAddress(address, BoundMs);
        const qint64 took = clock.elapsed();
        QCOMPARE(int(state), expected);
        // The bound holds: a silent bus costs the bound and not much more.
        QVERIFY2(took < BoundMs + 2000, qPrintable(QString::number(took)));
    }
};

QTEST_GUILESS_MAIN(TestTivSessionBus)
#include "tst_tivsessionbus.moc"
