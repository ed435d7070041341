// SPDX-License-Identifier: GPL-3.0-or-later
// What the configuration store tells the log ("tiv.config") when a read or a save of its file
// fails: one message, where it fails, saying why; warnings show by default, the rest only when
// turned on. The stored texts never reach the log.
#include "config/tivconfig.h"
#include "testconfigstore.h"
#include "testlogcapture.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const QString Marker = QStringLiteral("TIV-MARKER-7f3a");

} // namespace

class TestTivConfigLog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void failureSaysWhy_data();
    void failureSaysWhy();
    void storedTextsNeverReachTheLog();

private:
    TestConfigStore store;
};

void TestTivConfigLog::init() {
    QVERIFY(store.Open());
    QLoggingCategory::setFilterRules(QString());
}

void TestTivConfigLog::cleanup() {
    store.Close();
    QLoggingCategory::setFilterRules(QString());
}

void TestTivConfigLog::failureSaysWhy_data() {
    QTest::addColumn<QString>("operation"); // "write" or "read"
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("type");       // QtMsgType of the one message
    QTest::addColumn<bool>("byDefault"); // shown without any logging rules
    QTest::addColumn<QString>("says");

    QTest::newRow("write: folder gone")
        << "write"
        << "folder gone" << int(QtWarningMsg) << true << "Cannot create a file beside";
    QTest::newRow("write: file size limit reached")
        << "write"
        << "size limit" << int(QtWarningMsg) << true << "Cannot save";
    QTest::newRow("write: folder in place of the file")
        << "write"
        << "folder" << int(QtWarningMsg) << true << "Not saving";
    QTest::newRow("write: dangling link")
        << "write"
        << "dangling link" << int(QtWarningMsg) << true << "leads nowhere";
    // The program runs without a file when it cannot make its folder; the shell says so.
    QTest::newRow("write: no file") << "write"
                                    << "no file" << int(QtInfoMsg) << false << "not saved";
    QTest::newRow("read: folder in place of the file")
        << "read"
        << "folder" << int(QtWarningMsg) << true << "not a regular file";
    QTest::newRow("read: dangling link")
        << "read"
        << "dangling link" << int(QtWarningMsg) << true << "not a regular file";
    // The first start: nothing failed.
    QTest::newRow("read: no file yet") << "read"
                                       << "missing" << int(QtDebugMsg) << false << "yet";
}

void TestTivConfigLog::failureSaysWhy() {
    QFETCH(QString, operation);
    QFETCH(QString, setup);
    QFETCH(int, type);
    QFETCH(bool, byDefault);
    QFETCH(QString, says);

    for (const bool allOn : {false, true}) {
        QVERIFY(store.Open());
        const QString path = store.filePath();
        if (setup == u"folder gone") {
            QVERIFY(QDir(store.folderPath()).removeRecursively());
        } else if (setup == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (setup == u"dangling link") {
            QVERIFY(QFile::link(path + QStringLiteral(".nowhere"), path));
        } else if (setup == u"no file") {
            TivConfig::Reset();
            TivConfig::Init();
        }
        TivConfig::setValue(QStringLiteral("ShowTime"), QVariant::fromValue(qint64(8)));
        QLoggingCategory::setFilterRules(allOn ? QStringLiteral("tiv.*=true") : QString());

        // A file larger than the limit cannot be written (and the signal for it is ignored).
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (setup == u"size limit") {
            rlimit tight = saved;
            tight.rlim_cur = 16;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        }
        bool written = false;
        const QList<LoggedMessage> messages = messagesOf([&] {
            if (operation == u"write")
                written = TivConfig::Write();
            else
                TivConfig::Read();
        });
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!written);
        if (!allOn && !byDefault) {
            QCOMPARE(messages.size(), 0);
            continue;
        }
        QCOMPARE(messages.size(), 1);
        QCOMPARE(int(messages.at(0).type), type);
        QCOMPARE(messages.at(0).category, QByteArray("tiv.config"));
        QVERIFY2(messages.at(0).message.contains(says), qPrintable(messages.at(0).message));
        if (setup != u"no file")
            QVERIFY2(messages.at(0).message.contains(QLatin1String("Configurations.plist")),
                     qPrintable(messages.at(0).message));
    }
}

void TestTivConfigLog::storedTextsNeverReachTheLog() {
    QLoggingCategory::setFilterRules(QStringLiteral("tiv.*=true"));
    const QString path = store.filePath();
    const QList<LoggedMessage> messages = messagesOf([&] {
        TivConfig::setValue(QStringLiteral("Button1"), Marker);
        TivConfig::setValue(Marker, true); // a key too
        QVERIFY(TivConfig::Write());
        store.Reopen();
        TivConfig::Read();
        QCOMPARE(TivConfig::Value(QStringLiteral("Button1")).toString(), Marker);
        // A file the reader cannot take whole, and a refused save.
        QVERIFY(writeBytes(path, "<key>" + Marker.toUtf8() + "</key><string>" + Marker.toUtf8()));
        TivConfig::Read();
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        QVERIFY(!TivConfig::Write());
        TivConfig::Read();
    });
    QVERIFY(!messages.isEmpty()); // the log was on
    for (const LoggedMessage &m : messages)
        QVERIFY2(!m.message.contains(Marker), qPrintable(m.message));
}

QTEST_GUILESS_MAIN(TestTivConfigLog)
#include "tst_tivconfiglog.moc"
