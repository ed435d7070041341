// SPDX-License-Identifier: GPL-3.0-or-later
// The Wayland clipboard over the standard data-control protocol (ext_data_control_manager_v1),
// against a compositor of the tests' own (fakecompositor.cpp): two clipboard users copy and
// paste through it. Runs anywhere; no real compositor needed.
#include "platform/wayland/tivwaylandclipboard.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {
bool changedSince(TivWaylandClipboard &reader, quint64 before) {
    QElapsedTimer waited;
    waited.start();
    while (reader.changeCount() == before) {
        if (waited.elapsed() > 5000)
            return false;
        QTest::qWait(5);
    }
    return true;
}
} // namespace

class TestTivWaylandExtControl : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(mRuntime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(mRuntime.path()));
        mSocket = "tiv-fake-" + QByteArray::number(QCoreApplication::applicationPid());
        mCompositor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mCompositor.start(QCoreApplication::applicationDirPath() + u"/tiv_fakecompositor"_s,
                          {QString::fromLatin1(mSocket)});
        QVERIFY(mCompositor.waitForReadyRead(5000));
        QCOMPARE(mCompositor.readLine().trimmed(), "ready"_ba);
    }
    void cleanupTestCase() {
        mCompositor.kill();
        mCompositor.waitForFinished(5000);
    }

    void copyAndPasteBetweenTwoPrograms() {
        TivWaylandClipboard first(mSocket);
        TivWaylandClipboard second(mSocket);
        QVERIFY(first.isValid());
        QCOMPARE(first.protocolName(), u"ext_data_control_manager_v1"_s);
        first.setWindowWait(5000);
        second.setWindowWait(5000);
        // Nothing copied yet; the primary selection the compositor shows is not the clipboard.
        QCOMPARE(second.read(1000).kind, TivClipboardContent::Nothing);

        quint64 before = second.changeCount();
        QVERIFY(first.writePlainText(u"über ext ✓"_s));
        QVERIFY(changedSince(second, before));
        TivClipboardContent pasted = second.read(1000);
        QCOMPARE(pasted.kind, TivClipboardContent::PlainText);
        QCOMPARE(pasted.data, u"über ext ✓"_s);

        // The other program copies: the first one's text is gone for it too.
        before = first.changeCount();
        QVERIFY(second.writePlainText(u"second"_s));
        QVERIFY(changedSince(first, before));
        QTRY_COMPARE(first.read(1000).data, u"second"_s);
    }

    void aProgramGoneTakesItsCopyAlong() {
        TivWaylandClipboard reader(mSocket);
        reader.setWindowWait(5000);
        quint64 before = reader.changeCount();
        {
            TivWaylandClipboard owner(mSocket);
            QVERIFY(owner.writePlainText(u"short-lived"_s));
            QVERIFY(changedSince(reader, before));
            QCOMPARE(reader.read(1000).data, u"short-lived"_s);
            before = reader.changeCount();
        }
        QVERIFY(changedSince(reader, before));
        QCOMPARE(reader.read(1000).kind, TivClipboardContent::Nothing);
    }

    void compositorGoneIsNoticed() {
        QProcess compositor;
        const QByteArray socket = mSocket + "-short";
        compositor.start(QCoreApplication::applicationDirPath() + u"/tiv_fakecompositor"_s,
                         {QString::fromLatin1(socket)});
        QVERIFY(compositor.waitForReadyRead(5000));
        TivWaylandClipboard reader(socket);
        QVERIFY(reader.isValid());
        const quint64 before = reader.changeCount();
        compositor.kill();
        compositor.waitForFinished(5000);
        QVERIFY(changedSince(reader, before));
        QTRY_VERIFY(!reader.isValid());
        QCOMPARE(reader.read(1000).kind, TivClipboardContent::Nothing);
        // Writes are left to the toolkit's clipboard.
        QVERIFY(!reader.writePlainText(u"nowhere"_s));
    }

    void seatGoneIsNoticed() {
        QProcess compositor;
        const QByteArray socket = mSocket + "-seat";
        compositor.start(QCoreApplication::applicationDirPath() + u"/tiv_fakecompositor"_s,
                         {QString::fromLatin1(socket)});
        QVERIFY(compositor.waitForReadyRead(5000));
        TivWaylandClipboard reader(socket);
        QVERIFY(reader.isValid());
        const quint64 before = reader.changeCount();
        ::kill(pid_t(compositor.processId()), SIGUSR1);
        QVERIFY(changedSince(reader, before));
        QTRY_VERIFY(!reader.isValid());
        QVERIFY(!reader.writePlainText(u"nowhere"_s));
        compositor.kill();
        compositor.waitForFinished(5000);
    }

    void noCompositorAtAll() {
        QElapsedTimer took;
        took.start();
        TivWaylandClipboard reader("tiv-no-such-compositor");
        QVERIFY(!reader.isValid());
        QCOMPARE(reader.protocolName(), QString());
        QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
    }

private:
    QTemporaryDir mRuntime;
    QByteArray mSocket;
    QProcess mCompositor;
};

QTEST_GUILESS_MAIN(TestTivWaylandExtControl)
#include "tst_tivwaylandextcontrol.moc"
