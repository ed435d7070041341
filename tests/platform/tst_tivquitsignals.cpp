// SPDX-License-Identifier: GPL-3.0-or-later
// The system's requests to end the program (SIGTERM, SIGINT, SIGHUP) reach the event loop as
// quitRequested(), the process lives on to save, and the handlers go back as they were.
#include "platform/tivquitsignals.h"
#include "testlogcapture.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The handler installed for `signo` now.
void (*dispositionOf(int signo))(int) {
    struct sigaction now {};
    ::sigaction(signo, nullptr, &now);
    return now.sa_handler;
}

} // namespace

class TestTivQuitSignals : public QObject {
    Q_OBJECT
private slots:
    void signalBecomesQuitRequest_data();
    void signalBecomesQuitRequest();
    void handlersGoBackAsTheyWere();
    void noSocketPairWarnsAndLeavesTheSystemDefault();
};

void TestTivQuitSignals::signalBecomesQuitRequest_data() {
    QTest::addColumn<int>("signo");
    QTest::addColumn<int>("times");
    QTest::newRow("SIGTERM (kill)") << int(SIGTERM) << 1;
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT) << 1;
    QTest::newRow("SIGHUP (logout)") << int(SIGHUP) << 1;
    // Signals that come faster than the event loop runs ask once or more, never crash.
    QTest::newRow("three SIGTERM at once") << int(SIGTERM) << 3;
}

void TestTivQuitSignals::signalBecomesQuitRequest() {
    QFETCH(int, signo);
    QFETCH(int, times);
    TivQuitSignals quitSignals;
    QVERIFY(quitSignals.isListening());
    QSignalSpy requests(&quitSignals, &TivQuitSignals::quitRequested);
    for (int i = 0; i < times; ++i)
        QCOMPARE(std::raise(signo), 0);
    // The handler only hands the signal on: nothing happens before the event loop runs.
    QCOMPARE(requests.count(), 0);
    QVERIFY(requests.wait(5000));
    QTest::qWait(50);
    QVERIFY(requests.count() >= 1 && requests.count() <= times);
}

void TestTivQuitSignals::handlersGoBackAsTheyWere() {
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGHUP, SIG_DFL);
    {
        TivQuitSignals quitSignals;
        QVERIFY(dispositionOf(SIGTERM) != SIG_IGN);
        QVERIFY(dispositionOf(SIGHUP) != SIG_DFL);
    }
    QVERIFY(dispositionOf(SIGTERM) == SIG_IGN);
    QVERIFY(dispositionOf(SIGHUP) == SIG_DFL);
    // Ignored again: the test lives on.
    QCOMPARE(std::raise(SIGTERM), 0);
    std::signal(SIGTERM, SIG_DFL);
}

void TestTivQuitSignals::noSocketPairWarnsAndLeavesTheSystemDefault() {
    // One free descriptor, not the two a socket pair needs (the log may take the one): the limit
    // just above the lowest free descriptor (every one below it is taken).
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    QVERIFY(lowestFree >= 0);
    ::close(lowestFree);
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowestFree) + 1;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);

    std::signal(SIGTERM, SIG_DFL);
    QLoggingCategory::setFilterRules(QStringLiteral("tiv.signals=true"));
    bool listening = true;
    const QList<LoggedMessage> logged = messagesOf([&] {
        TivQuitSignals quitSignals;
        listening = quitSignals.isListening();
    });
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    QVERIFY(!listening);
    QVERIFY(dispositionOf(SIGTERM) == SIG_DFL);
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.at(0).type, QtWarningMsg);
    QCOMPARE(logged.at(0).category, QByteArray("tiv.signals"));
    QVERIFY2(logged.at(0).message.contains(QLatin1String("socket pair")),
             qPrintable(logged.at(0).message));
}

QTEST_GUILESS_MAIN(TestTivQuitSignals)
#include "tst_tivquitsignals.moc"
