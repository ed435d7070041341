// SPDX-License-Identifier: GPL-3.0-or-later
// The quick hand-over of a later start: it must reach the running instance exactly where
// TivSingleInstance listens, carry its word there, and leave every case it cannot finish alone
// to the program (which then finds or starts the instance itself) without sending twice.
#include "platform/tivsingleinstance.h"
#include "platform/unix/tivremoteclient.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

sockaddr_un addressOf(const QString &path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return address;
}

// A listening socket at `path`; -1 when it cannot be made.
int listenAt(const QString &path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Runs `work` on another thread while this one runs the event loop, and returns its result.
template <typename Work> auto whileServing(Work work) {
    auto result = std::async(std::launch::async, work);
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

// Sets an environment variable for the length of a scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : mName(name), mHad(qEnvironmentVariableIsSet(name)), mOld(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (mHad)
            qputenv(mName, mOld);
        else
            qunsetenv(mName);
    }

private:
    const char *mName;
    bool mHad;
    QByteArray mOld;
};

} // namespace

class TestTivRemoteClient : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString socketPath() const { return dir.filePath(QStringLiteral("instance.socket")); }

private slots:
    void init() { QFile::remove(socketPath()); }

    void requestWord_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("word"); // empty: the program must run
        QTest::newRow("no argument") << QStringList{} << "show";
        QTest::newRow("convert") << QStringList{"--convert"} << "convert";
        QTest::newRow("texts") << QStringList{"--texts"} << "texts";
        QTest::newRow("settings") << QStringList{"--settings"} << "settings";
        QTest::newRow("about") << QStringList{"--about"} << "about";
        QTest::newRow("quit") << QStringList{"--quit"} << "quit";
        QTest::newRow("help") << QStringList{"--help"} << "";
        QTest::newRow("version") << QStringList{"-v"} << "";
        QTest::newRow("unknown") << QStringList{"--frobnicate"} << "";
        QTest::newRow("two actions") << QStringList{"--convert", "--quit"} << "";
        QTest::newRow("an action and help") << QStringList{"--convert", "--help"} << "";
        QTest::newRow("a prefix") << QStringList{"--conv"} << "";
    }
    void requestWord() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, word);
        std::vector<QByteArray> storage{"tiv-purlex"};
        for (const QString &argument : arguments)
            storage.push_back(argument.toUtf8());
        std::vector<const char *> argv;
        for (const QByteArray &argument : storage)
            argv.push_back(argument.constData());
        const char *got = TivRemoteClient::RequestWord(int(argv.size()), argv.data());
        QCOMPARE(QString::fromUtf8(got ? got : ""), word);
    }

    // The same socket as the running instance's, for every kind of display name.
    void socketPathAgreesWithTheInstance_data() {
        QTest::addColumn<QByteArray>("display");
        QTest::newRow("local") << QByteArray(":0");
        QTest::newRow("screen number") << QByteArray(":1.0");
        QTest::newRow("host") << QByteArray("remote-host.example:12.3");
        QTest::newRow("odd characters") << QByteArray("a/b c:4");
        QTest::newRow("long") << QByteArray(60, 'x');
    }
    void socketPathAgreesWithTheInstance() {
        QFETCH(QByteArray, display);
        const ScopedEnvironment runtime("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        const ScopedEnvironment x11("DISPLAY", display);
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        const TivSingleInstance instance(dir.path(), TivSingleInstance::DisplayKey());
        QCOMPARE(QString::fromStdString(TivRemoteClient::SocketPath()), instance.SocketPath());
    }

    // Where the program has something to say, the quick path finds no socket and leaves it.
    void noSocketPathWhereTheProgramMustSpeak() {
        {
            const ScopedEnvironment runtime("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
            const ScopedEnvironment x11("DISPLAY", "");
            const ScopedEnvironment platform("QT_QPA_PLATFORM", "");
            QVERIFY(TivRemoteClient::SocketPath().empty());
        }
        QTemporaryDir open;
        QVERIFY(::chmod(QFile::encodeName(open.path()).constData(), 0755) == 0);
        const ScopedEnvironment runtime("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
        const ScopedEnvironment x11("DISPLAY", ":0");
        QVERIFY(TivRemoteClient::SocketPath().empty());
    }

    // Nobody listening: the start goes on to the program, nothing was sent.
    void nobodyAnswers_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no socket file") << "none";
        QTest::newRow("socket left by a crashed run") << "stale";
        QTest::newRow("a plain file") << "file";
        QTest::newRow("no path at all") << "empty";
    }
    void nobodyAnswers() {
        QFETCH(QString, kind);
        std::string path = socketPath().toStdString();
        if (kind == "stale") {
            const int fd = listenAt(socketPath());
            QVERIFY(fd >= 0);
            ::close(fd);
        } else if (kind == "file") {
            QFile file(socketPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == "empty") {
            path.clear();
        }
        const TivRemoteClient::Result result = TivRemoteClient::HandOver(path, "convert", 2000);
        QCOMPARE(int(result.outcome), int(TivRemoteClient::Outcome::NoInstance));
    }

    // The running instance takes the word, as it takes it from the program's own client.
    void theInstanceTakesIt() {
        TivSingleInstance instance(dir.path(), QStringLiteral("remote"));
        QVERIFY(instance.Claim());
        QString problem;
        QVERIFY2(instance.Listen(&problem), qPrintable(problem));
        QSignalSpy requests(&instance, &TivSingleInstance::Request);
        const std::string path = instance.SocketPath().toStdString();
        const TivRemoteClient::Result result =
            whileServing([&] { return TivRemoteClient::HandOver(path, "convert", 5000); });
        QCOMPARE(int(result.outcome), int(TivRemoteClient::Outcome::Taken));
        QTRY_COMPARE(requests.count(), 1);
        QCOMPARE(requests.first().first().toByteArray(), QByteArray("convert"));
    }

    // Once sent, a request is never sent again: what the other end answers is final.
    void answersOtherThanOk_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("close"); // close after answering, or stay silent
        QTest::addColumn<QString>("problem");
        QTest::newRow("refused") << QByteArray("error\n") << true << "refused the request";
        QTest::newRow("odd answer") << QByteArray("okay then\n") << true << "refused the request";
        QTest::newRow("endless line") << QByteArray(200, 'o') << false << "refused the request";
        QTest::newRow("closed unanswered") << QByteArray() << true << "closed the connection";
        QTest::newRow("silent") << QByteArray() << false << "did not take the request";
    }
    void answersOtherThanOk() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, close);
        QFETCH(QString, problem);
        const int listener = listenAt(socketPath());
        QVERIFY(listener >= 0);
        QByteArray received;
        std::thread server([&] {
            const int fd = ::accept(listener, nullptr, nullptr);
            char chunk[128];
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got > 0)
                received = QByteArray(chunk, got);
            if (!answer.isEmpty())
                (void)::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            if (!close)
                ::usleep(700 * 1000);
            ::close(fd);
        });
        const TivRemoteClient::Result result =
            TivRemoteClient::HandOver(socketPath().toStdString(), "texts", 300);
        server.join();
        ::close(listener);
        QCOMPARE(received, QByteArray("tiv-purlex texts\n"));
        QCOMPARE(int(result.outcome), int(TivRemoteClient::Outcome::Failed));
        QVERIFY2(QString::fromStdString(result.problem).endsWith(problem), result.problem.c_str());
    }
};

QTEST_GUILESS_MAIN(TestTivRemoteClient)
#include "tst_tivremoteclient.moc"
