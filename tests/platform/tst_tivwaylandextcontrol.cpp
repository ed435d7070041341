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

// Counts the reader's changed() signals as this thread receives them.
class ChangeCounter : public QObject {
public:
    explicit ChangeCounter(TivWaylandClipboard &reader) {
        connect(
            &reader, &TivWaylandClipboard::changed, this, [this] { ++count; },
            Qt::QueuedConnection);
    }
    int count = 0;
};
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
    // Whatever a failed case left, the compositor delivers at once again.
    void cleanup() { QVERIFY(tellCompositor("now")); }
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

    // A press right after a copy, while the compositor's news of that copy has not reached the
    // reader yet (held back by the compositor here): what the reader holds is the clipboard
    // before the copy, and a catch-up waits for that news instead of deciding on it.
    void catchUpWaitsForTheNewsOfACopy_data() {
        QTest::addColumn<QString>("before"); // what the clipboard held: "", "ours", "theirs"
        QTest::addColumn<bool>("copy");      // whether another program copies meanwhile
        QTest::newRow("empty clipboard, then a copy") << QString() << true;
        QTest::newRow("our own write, then a copy") << u"ours"_s << true;
        QTest::newRow("an earlier copy, then a copy") << u"theirs"_s << true;
        QTest::newRow("no copy on the way") << u"theirs"_s << false;
    }
    void catchUpWaitsForTheNewsOfACopy() {
        QFETCH(QString, before);
        QFETCH(bool, copy);
        TivWaylandClipboard reader(mSocket);
        TivWaylandClipboard other(mSocket);
        reader.setWindowWait(5000);
        quint64 count = reader.changeCount();
        if (before == u"ours"_s)
            QVERIFY(reader.writePlainText(before));
        else if (!before.isEmpty())
            QVERIFY(other.writePlainText(before));
        if (!before.isEmpty())
            QVERIFY(changedSince(reader, count));
        QCOMPARE(reader.read(1000).data, before);

        QVERIFY(tellCompositor("late"));
        count = reader.changeCount();
        if (copy) {
            const quint64 otherCount = other.changeCount();
            QVERIFY(other.writePlainText(u"copied"_s));
            QVERIFY(changedSince(other, otherCount));
            // The copy is made; the reader has not heard of it, and answers from before it
            // (our own text, or what the replaced copy still gives: nothing, its owner gone).
            QCOMPARE(reader.changeCount(), count);
            QVERIFY(reader.read(1000).data != u"copied"_s);
        }
        ChangeCounter changed(reader);
        const quint64 ticket = reader.askCatchUp();
        QVERIFY(ticket != 0);
        QElapsedTimer took;
        took.start();
        QVERIFY(!reader.caughtUp(ticket, 30));
        // Bounded by the wait given, not by the answer, which does not come while held back.
        QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));

        QVERIFY(tellCompositor("now"));
        // The answer is told (the copy's news too, when there is one).
        QTRY_VERIFY(changed.count > 0);
        QVERIFY(reader.caughtUp(ticket, 0));
        QCOMPARE(reader.changeCount() != count, copy);
        QCOMPARE(reader.read(1000).data, copy ? u"copied"_s : before);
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
    bool tellCompositor(const QByteArray &command) {
        mCompositor.write(command + '\n');
        while (!mCompositor.canReadLine()) {
            if (!mCompositor.waitForReadyRead(5000))
                return false;
        }
        return mCompositor.readLine().trimmed() == "ok";
    }

    QTemporaryDir mRuntime;
    QByteArray mSocket;
    QProcess mCompositor;
};

QTEST_GUILESS_MAIN(TestTivWaylandExtControl)
#include "tst_tivwaylandextcontrol.moc"
