// SPDX-License-Identifier: GPL-3.0-or-later
// What every clipboard backend shares: the mailbox between the reading thread and the window
// (joined reads, late results as changes, coalesced floods), the capped buffer, and the choice
// and decoding of text forms.
#include "platform/tivcappedbuffer.h"
#include "platform/tivclipboardmailbox.h"
#include "platform/tivclipboardtext.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TivClipboardContent::Kind)

namespace {
TivClipboardLimits waitingMs(int ms) {
    TivClipboardLimits limits;
    limits.windowWaitMs = ms;
    return limits;
}
TivClipboardContent text(const QString &data) {
    return {TivClipboardContent::PlainText, data, {}, {}};
}
} // namespace

class TestTivClipboardCore : public QObject {
    Q_OBJECT
private slots:
    void readWithinTheWaitIsAnswered();
    void slowReadTimesOutAndArrivesAsAChange_data();
    void slowReadTimesOutAndArrivesAsAChange();
    void askingAgainJoinsTheReadUnderWay();
    void newContentAbandonsTheReadAndAsksAgain();
    void floodOfChangesIsCoalesced();
    void closedMailboxAnswersAtOnce();
    void cappedBufferNeverHoldsMoreThanItsCap_data();
    void cappedBufferNeverHoldsMoreThanItsCap();
    void cappedBufferDecodesAcrossPieces();
    void cappedBufferFillsTheRoomMadeFirst_data();
    void cappedBufferFillsTheRoomMadeFirst();
    void formsChosen_data();
    void formsChosen();
    void formsDecoded_data();
    void formsDecoded();
};

// A reading thread that answers at once: the window gets the text within its wait, and nothing
// counts as late.
void TestTivClipboardCore::readWithinTheWaitIsAnswered() {
    TivClipboardMailbox mailbox;
    std::thread reader([&] {
        if (const auto request = mailbox.waitForRequest())
            mailbox.deliver(*request, text(u"quick"_s));
    });
    const TivClipboardContent content = mailbox.collect(1000, waitingMs(5000));
    reader.join();
    QCOMPARE(content.kind, TivClipboardContent::PlainText);
    QCOMPARE(content.data, u"quick"_s);
    QCOMPARE(mailbox.lateResults(), quint64(0));
    QVERIFY(!mailbox.underWay());
}

void TestTivClipboardCore::slowReadTimesOutAndArrivesAsAChange_data() {
    QTest::addColumn<TivClipboardContent::Kind>("found");
    QTest::addColumn<bool>("late");
    QTest::newRow("text comes late: a change") << TivClipboardContent::PlainText << true;
    QTest::newRow("HTML comes late: a change") << TivClipboardContent::Html << true;
    QTest::newRow("too large: a change") << TivClipboardContent::TooLarge << true;
    QTest::newRow("the read itself times out: no change") << TivClipboardContent::TimedOut << false;
}

// The window gives up after its wait; what the read finds afterwards is told as a change (on the
// reading thread) and the next collect takes it at once.
void TestTivClipboardCore::slowReadTimesOutAndArrivesAsAChange() {
    QFETCH(TivClipboardContent::Kind, found);
    QFETCH(bool, late);
    TivClipboardMailbox mailbox;
    std::atomic<int> told{0};
    mailbox.setOnLate([&] { ++told; });

    QElapsedTimer waited;
    waited.start();
    QCOMPARE(mailbox.collect(1000, waitingMs(30)).kind, TivClipboardContent::TimedOut);
    QVERIFY(waited.elapsed() >= 25);
    QVERIFY(mailbox.underWay());

    const auto request = mailbox.takeRequest();
    QVERIFY(request);
    QCOMPARE(request->bounds.answerMs, 1000);
    mailbox.deliver(*request, {found, u"late"_s, {}, {}});
    QCOMPARE(told.load(), late ? 1 : 0);
    QCOMPARE(mailbox.lateResults(), quint64(late ? 1 : 0));

    waited.restart();
    const TivClipboardContent content = mailbox.collect(1000, waitingMs(5000));
    QVERIFY(waited.elapsed() < 1000);
    QCOMPARE(content.kind, found);
    QVERIFY(!mailbox.underWay());
}

// Pressing again while the owner is still answering joins that same read: no second request,
// and no second wait either, however long the window's wait: the window waited once already.
void TestTivClipboardCore::askingAgainJoinsTheReadUnderWay() {
    TivClipboardMailbox mailbox;
    QCOMPARE(mailbox.collect(1000, waitingMs(1)).kind, TivClipboardContent::TimedOut);
    const auto running = mailbox.takeRequest();
    QVERIFY(running);
    QElapsedTimer waited;
    waited.start();
    for (int press = 0; press < 3; ++press)
        QCOMPARE(mailbox.collect(1000, waitingMs(5000)).kind, TivClipboardContent::TimedOut);
    QVERIFY2(waited.elapsed() < 1000, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(!mailbox.takeRequest());
    QVERIFY(!mailbox.abandoned());
    mailbox.deliver(*running, text(u"one read"_s));
    QCOMPARE(mailbox.collect(1000, waitingMs(1)).data, u"one read"_s);
}

// A new copy while a read goes on: that read is abandoned, its result dropped, and the read the
// window wanted is asked for again, for the new content.
void TestTivClipboardCore::newContentAbandonsTheReadAndAsksAgain() {
    TivClipboardMailbox mailbox;
    std::atomic<int> told{0};
    mailbox.setOnLate([&] { ++told; });
    QCOMPARE(mailbox.collect(700, waitingMs(1)).kind, TivClipboardContent::TimedOut);
    const auto old = mailbox.takeRequest();
    QVERIFY(old);

    const quint64 serial = mailbox.moveOn();
    QVERIFY(mailbox.abandoned());
    const auto renewed = mailbox.takeRequest();
    QVERIFY(renewed);
    QCOMPARE(renewed->serial, serial);
    QCOMPARE(renewed->bounds.answerMs, 700);
    QVERIFY(!mailbox.abandoned());

    mailbox.deliver(*old, text(u"old copy"_s));
    QCOMPARE(told.load(), 0);
    mailbox.deliver(*renewed, text(u"new copy"_s));
    QCOMPARE(mailbox.collect(700, waitingMs(1)).data, u"new copy"_s);
    // The new content arrived as a change of its own, not as a late result.
    QCOMPARE(told.load(), 0);

    // Content nobody asked for is not read.
    mailbox.moveOn();
    QVERIFY(!mailbox.takeRequest());
    QVERIFY(!mailbox.underWay());
}

// A flood of new owners while the window keeps asking and the reading thread is busy with an
// owner that does not let go: requests never queue up. One read is under way and one waits, for
// the newest content only; the last copy is what the window gets.
void TestTivClipboardCore::floodOfChangesIsCoalesced() {
    TivClipboardMailbox mailbox;
    std::atomic<int> reads{0};
    std::atomic<bool> floodOver{false};
    std::thread reader([&] {
        while (const auto request = mailbox.waitForRequest()) {
            ++reads;
            while (!floodOver)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            mailbox.deliver(*request, text(u"copy "_s + QString::number(request->serial)));
        }
    });
    constexpr int Copies = 2000;
    quint64 lastSerial = 0;
    for (int copy = 1; copy <= Copies; ++copy) {
        lastSerial = mailbox.moveOn();
        QCOMPARE(mailbox.collect(1000, waitingMs(0)).kind, TivClipboardContent::TimedOut);
    }
    floodOver = true;
    // The window waited for the last copy once already: its read ends as a late result, which
    // the next look takes.
    QTRY_VERIFY_WITH_TIMEOUT(mailbox.lateResults() > 0, 5000);
    const TivClipboardContent last = mailbox.collect(1000, waitingMs(0));
    mailbox.close();
    reader.join();
    QCOMPARE(last.data, u"copy "_s + QString::number(lastSerial));
    qInfo("%d copies while the reading thread was busy: %d reads", Copies, reads.load());
    QCOMPARE(reads.load(), 2);
}

// Closing lets a reading thread that waits for work go, and the window's reads answer at once.
void TestTivClipboardCore::closedMailboxAnswersAtOnce() {
    TivClipboardMailbox mailbox;
    QCOMPARE(mailbox.collect(1000, waitingMs(1)).kind, TivClipboardContent::TimedOut);
    std::atomic<bool> tookFirst{false};
    std::optional<TivClipboardMailbox::Request> second = TivClipboardMailbox::Request{};
    std::thread reader([&] {
        tookFirst = mailbox.waitForRequest().has_value();
        second = mailbox.waitForRequest(); // nothing more is asked: waits until closed
    });
    QTRY_VERIFY(tookFirst);
    mailbox.close();
    reader.join();
    QVERIFY(!second);
    QVERIFY(mailbox.abandoned());
    QElapsedTimer took;
    took.start();
    QCOMPARE(mailbox.collect(1000, waitingMs(5000)).kind, TivClipboardContent::Nothing);
    QVERIFY(took.elapsed() < 1000);
    QVERIFY(!mailbox.underWay());
}

void TestTivClipboardCore::cappedBufferNeverHoldsMoreThanItsCap_data() {
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<QList<int>>("pieces");
    QTest::addColumn<bool>("fits");
    QTest::newRow("empty") << qint64(10) << QList<int>{} << true;
    QTest::newRow("exactly the cap") << qint64(10) << QList<int>{4, 6} << true;
    QTest::newRow("one byte over") << qint64(10) << QList<int>{4, 7} << false;
    QTest::newRow("one piece past the cap") << qint64(10) << QList<int>{11} << false;
    QTest::newRow("many small pieces") << qint64(100000) << QList<int>(10000, 10) << true;
    QTest::newRow("many small pieces, over") << qint64(99999) << QList<int>(10000, 10) << false;
    QTest::newRow("pieces of 4 MiB up to 16 MiB")
        << qint64(16 << 20) << QList<int>(4, 4 << 20) << true;
    QTest::newRow("a cap of nothing") << qint64(0) << QList<int>{1} << false;
}

void TestTivClipboardCore::cappedBufferNeverHoldsMoreThanItsCap() {
    QFETCH(qint64, cap);
    QFETCH(QList<int>, pieces);
    QFETCH(bool, fits);
    TivCappedBuffer buffer(cap);
    qint64 total = 0;
    bool accepted = true;
    for (int size : std::as_const(pieces)) {
        accepted = buffer.append(QByteArray(size, 'a'));
        QVERIFY(buffer.size() <= cap);
        if (!accepted)
            break;
        total += size;
    }
    QCOMPARE(accepted, fits);
    QCOMPARE(buffer.overflowed(), !fits);
    if (fits) {
        QCOMPARE(buffer.size(), total);
        QCOMPARE(buffer.takeBytes(), QByteArray(total, 'a'));
    } else {
        // What was held is given back at once.
        QCOMPARE(buffer.size(), qint64(0));
    }
    QCOMPARE(buffer.size(), qint64(0));
}

// A character whose bytes come in two pieces is decoded whole.
void TestTivClipboardCore::cappedBufferDecodesAcrossPieces() {
    const QByteArray utf8 = u"é€😀"_s.toUtf8();
    TivCappedBuffer buffer;
    for (char byte : utf8)
        QVERIFY(buffer.append(&byte, 1));
    QCOMPARE(buffer.takeText(QStringConverter::Utf8), u"é€😀"_s);
    // Pieces are kept as pieces up to a size and joined below it.
    TivCappedBuffer other(8 << 20);
    QVERIFY(other.append(QByteArray(3 << 20, 'x')));
    QVERIFY(other.append(QByteArray(3 << 20, 'y')));
    QVERIFY(buffer.append(std::move(other)));
    QCOMPARE(other.size(), qint64(0));
    const QByteArray all = buffer.takeBytes();
    QCOMPARE(all.size(), 6 << 20);
    QCOMPARE(all.front(), 'x');
    QCOMPARE(all.back(), 'y');
}

void TestTivClipboardCore::cappedBufferFillsTheRoomMadeFirst_data() {
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<qint64>("room"); // made before the first piece, as for an announced size
    QTest::addColumn<QList<int>>("pieces");
    QTest::addColumn<bool>("fits");
    const qint64 none = TivCappedBuffer::NoCap;
    QTest::newRow("room for all of it") << none << qint64(100) << QList<int>{40, 60} << true;
    QTest::newRow("less room than comes (an owner's low bound)")
        << none << qint64(50) << QList<int>{40, 60, 2 << 20, 3} << true;
    QTest::newRow("more room than comes") << none << qint64(4 << 20) << QList<int>{10} << true;
    QTest::newRow("large pieces into a full block, then small ones")
        << none << qint64(2 << 20) << QList<int>{1 << 20, 1 << 20, 5, 5} << true;
    QTest::newRow("room past the cap, data at the cap")
        << qint64(100) << qint64(1000) << QList<int>{60, 40} << true;
    QTest::newRow("room past the cap, data past it")
        << qint64(100) << qint64(1000) << QList<int>{60, 41} << false;
}

// Whatever room was made first, the data comes back whole and in order, and never past the cap.
void TestTivClipboardCore::cappedBufferFillsTheRoomMadeFirst() {
    QFETCH(qint64, cap);
    QFETCH(qint64, room);
    QFETCH(QList<int>, pieces);
    QFETCH(bool, fits);
    TivCappedBuffer buffer(cap);
    buffer.reserve(room);
    QByteArray expected;
    bool accepted = true;
    for (qsizetype i = 0; i < pieces.size() && accepted; ++i) {
        const QByteArray piece(pieces[i], char('a' + i));
        accepted = i % 2 ? buffer.append(piece) : buffer.append(piece.constData(), piece.size());
        expected += piece;
        QVERIFY(buffer.size() <= cap);
    }
    QCOMPARE(accepted, fits);
    if (!fits) {
        QCOMPARE(buffer.size(), qint64(0));
        return;
    }
    QCOMPARE(buffer.size(), qint64(expected.size()));
    const QByteArray bytes = buffer.takeBytes();
    QCOMPARE(bytes.size(), expected.size());
    QVERIFY(bytes == expected);
    QCOMPARE(buffer.size(), qint64(0));
}

void TestTivClipboardCore::formsChosen_data() {
    QTest::addColumn<QList<QByteArray>>("offered");
    QTest::addColumn<QList<QByteArray>>("chosen");
    using L = QList<QByteArray>;
    QTest::newRow("nothing") << L{} << L{};
    QTest::newRow("a picture") << L{"image/png", "TARGETS"} << L{};
    QTest::newRow("UTF-8 under both names: the X11 name")
        << L{"text/plain;charset=utf-8", "UTF8_STRING"} << L{"UTF8_STRING"};
    QTest::newRow("Latin-1 and text/plain: Latin-1") << L{"text/plain", "STRING"} << L{"STRING"};
    QTest::newRow("text/plain only") << L{"text/plain"} << L{"text/plain"};
    QTest::newRow("HTML beside plain text: plain first, HTML after")
        << L{"text/html", "text/plain;charset=utf-8"} << L{"text/plain;charset=utf-8", "text/html"};
    QTest::newRow("HTML only") << L{"text/html", "image/png"} << L{"text/html"};
    QTest::newRow("names are matched exactly")
        << L{"TEXT/PLAIN", "text/plain;charset=UTF-16"} << L{};
}

void TestTivClipboardCore::formsChosen() {
    QFETCH(QList<QByteArray>, offered);
    QFETCH(QList<QByteArray>, chosen);
    QCOMPARE(TivClipboardText::choose(offered), chosen);
}

void TestTivClipboardCore::formsDecoded_data() {
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TivClipboardContent::Kind>("kind");
    QTest::addColumn<QString>("data");
    // Whether the text's UTF-8 gives the very bytes back, so that it may stand for them.
    QTest::addColumn<bool>("exact");
    using K = TivClipboardContent;
    QTest::newRow("UTF-8") << "UTF8_STRING"_ba
                           << "caf\xC3\xA9"_ba << K::PlainText << u"café"_s << true;
    QTest::newRow("UTF-8 characters of every length")
        << "UTF8_STRING"_ba
        << "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"_ba << K::PlainText << u"aé€😀z"_s << true;
    QTest::newRow("text/plain as UTF-8") << "text/plain"_ba
                                         << "\xE2\x82\xAC"_ba << K::PlainText << u"€"_s << true;
    QTest::newRow("NUL and a zero-width no-break space inside the text: kept")
        << "UTF8_STRING"_ba
        << "a\0b\xEF\xBB\xBF"_ba << K::PlainText << u"a\0b\uFEFF"_s << true;
    QTest::newRow("Latin-1 beyond ASCII: its UTF-8 differs")
        << "STRING"_ba
        << "caf\xE9"_ba << K::PlainText << u"café"_s << false;
    QTest::newRow("Latin-1, ASCII only") << "STRING"_ba
                                         << "plain"_ba << K::PlainText << u"plain"_s << true;
    QTest::newRow("invalid UTF-8 replaced") << "UTF8_STRING"_ba
                                            << "a\xFF"_ba << K::PlainText << u"a\uFFFD"_s << false;
    QTest::newRow("invalid UTF-8 after valid characters")
        << "UTF8_STRING"_ba
        << "\xC3\xA9\xE2\x82\xAC\xFFx"_ba << K::PlainText << u"é€\uFFFDx"_s << false;
    QTest::newRow("a character cut short by ASCII: its bytes replaced, the ASCII kept")
        << "UTF8_STRING"_ba
        << "a\xE2\x82"
           "bc"_ba
        << K::PlainText << u"a\uFFFD\uFFFDbc"_s << false;
    QTest::newRow("a character cut short by another")
        << "UTF8_STRING"_ba
        << "\xE2\x82\xC3\xA9"_ba << K::PlainText << u"\uFFFD\uFFFDé"_s << false;
    QTest::newRow("a character cut short at the end: its bytes replaced")
        << "UTF8_STRING"_ba
        << "ab\xE2\x82"_ba << K::PlainText << u"ab\uFFFD\uFFFD"_s << false;
    QTest::newRow("UTF-8 with a byte order mark: dropped")
        << "UTF8_STRING"_ba
        << "\xEF\xBB\xBF\xC3\xA9"_ba << K::PlainText << u"é"_s << false;
    QTest::newRow("a byte order mark alone is nothing")
        << "UTF8_STRING"_ba
        << "\xEF\xBB\xBF"_ba << K::Nothing << QString() << false;
    QTest::newRow("empty text is nothing")
        << "UTF8_STRING"_ba << QByteArray() << K::Nothing << QString() << false;
    QTest::newRow("HTML, UTF-8 with a byte order mark")
        << "text/html"_ba
        << "\xEF\xBB\xBF<b>\xC3\xA9</b>"_ba << K::Html << u"<b>é</b>"_s << false;
    QTest::newRow("HTML, UTF-16LE with a byte order mark")
        << "text/html"_ba << QByteArray("\xFF\xFE<\0i\0>\0", 8) << K::Html << u"<i>"_s << false;
    QTest::newRow("HTML, UTF-16LE without one")
        << "text/html"_ba << QByteArray("<\0p\0", 4) << K::Html << u"<p"_s << false;
}

// The same content whether the bytes were held and decoded at the end or decoded as they came,
// in two pieces split at every byte or one byte at a time; and its source, when kept, gives the
// owner's bytes back exactly: as the text itself only where the text's UTF-8 is those bytes.
void TestTivClipboardCore::formsDecoded() {
    QFETCH(QByteArray, form);
    QFETCH(QByteArray, bytes);
    QFETCH(TivClipboardContent::Kind, kind);
    QFETCH(QString, data);
    QFETCH(bool, exact);
    const std::optional<QStringConverter::Encoding> encoding = TivClipboardText::textEncoding(form);
    QCOMPARE(encoding.has_value(), form != "text/html");
    const auto check = [&](TivCappedBuffer &buffer, const QString &how) {
        const TivClipboardContent content = TivClipboardText::decode(form, buffer, true);
        QVERIFY2(content.kind == kind, qPrintable(how));
        QVERIFY2(content.data == data, qPrintable(how + u": "_s + content.data));
        QCOMPARE(buffer.size(), qint64(0));
        if (kind == TivClipboardContent::Nothing)
            return;
        QCOMPARE(content.source.mimeType, QString::fromLatin1(form));
        if (kind == TivClipboardContent::PlainText) {
            QVERIFY2(content.source.text.isNull() == !exact, qPrintable(how));
            QVERIFY(content.source.text.isNull() || content.source.data.isNull());
        }
        QVERIFY2((content.source.text.isNull() ? content.source.data
                                               : content.source.text.toUtf8()) == bytes,
                 qPrintable(how));
        // Without the source, the same text.
        TivCappedBuffer again;
        QVERIFY(again.append(bytes));
        QCOMPARE(TivClipboardText::decode(form, again).data, data);
    };
    TivCappedBuffer held;
    QVERIFY(held.append(bytes));
    check(held, u"held whole"_s);
    if (!encoding)
        return;
    for (qsizetype at = 0; at <= bytes.size(); ++at) {
        TivCappedBuffer buffer;
        buffer.decodeAs(*encoding);
        QVERIFY(buffer.append(bytes.left(at)));
        QVERIFY(buffer.append(bytes.constData() + at, bytes.size() - at));
        QCOMPARE(buffer.size(), qint64(bytes.size()));
        check(buffer, u"split at %1"_s.arg(at));
        if (QTest::currentTestFailed())
            return;
    }
    TivCappedBuffer byBytes;
    byBytes.decodeAs(*encoding);
    for (char byte : bytes)
        QVERIFY(byBytes.append(&byte, 1));
    check(byBytes, u"one byte at a time"_s);
    // One byte over the cap: nothing is kept, neither text nor bytes.
    if (bytes.isEmpty())
        return;
    TivCappedBuffer capped(bytes.size() - 1);
    capped.decodeAs(*encoding);
    bool accepted = true;
    for (char byte : bytes)
        accepted = capped.append(&byte, 1);
    QVERIFY(!accepted);
    QVERIFY(capped.overflowed());
    QCOMPARE(capped.size(), qint64(0));
    QByteArray kept;
    QCOMPARE(capped.takeText(*encoding, &kept), QString());
    QVERIFY(kept.isNull());
}

QTEST_GUILESS_MAIN(TestTivClipboardCore)
#include "tst_tivclipboardcore.moc"
