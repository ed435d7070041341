// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tivdeflate.h"
#include "testbytes.h"

#include <QTest>

using TestBytes::html;
using TestBytes::noise;

// Large forms of the copy kept for undoing are deflated as their pieces come and inflated when
// put back: whatever the pieces, the bytes come back exactly; bytes that do not inflate to
// exactly the size kept give nothing rather than something else.
class TestTivDeflate : public QObject {
    Q_OBJECT

private slots:
    void piecesComeBackExactly_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("piece");
        QTest::addColumn<bool>("deflated");
        const qsizetype at = TivDeflateAbove;
        QTest::newRow("HTML in 64 KiB pieces") << html(2 * 1024 * 1024) << 65536 << true;
        QTest::newRow("HTML in 7-byte pieces") << html(300 * 1024) << 7 << true;
        QTest::newRow("HTML whole") << html(5 * 1024 * 1024) << 5 * 1024 * 1024 << true;
        QTest::newRow("HTML at the threshold, in pieces") << html(at) << 1000 << false;
        QTest::newRow("HTML one byte over, whole") << html(at + 1) << int(at + 1) << true;
        QTest::newRow("noise in pieces: held as it came") << noise(400 * 1024) << 4096 << false;
        QTest::newRow("noise, then HTML: the first part decides")
            << noise(at + 1) + html(1024 * 1024) << 8192 << false;
        QTest::newRow("nothing") << QByteArray("") << 1 << false;
    }

    void piecesComeBackExactly() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, piece);
        QFETCH(bool, deflated);
        TivFormSink sink(true, bytes.size());
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            sink.add(bytes.constData() + at, std::min<qsizetype>(piece, bytes.size() - at));
        QCOMPARE(sink.size(), qint64(bytes.size()));
        qsizetype deflatedFrom = -2;
        const QByteArray held = sink.take(&deflatedFrom);
        QVERIFY(!held.isNull());
        QCOMPARE(deflatedFrom >= 0, deflated);
        if (!deflated) {
            QCOMPARE(deflatedFrom, -1);
            QVERIFY(held == bytes);
            return;
        }
        QCOMPARE(deflatedFrom, bytes.size());
        QVERIFY(held.size() < bytes.size() / 4);
        QVERIFY(tivInflate(held, deflatedFrom) == bytes);
        // Deflated whole, the same bytes come back too.
        const QByteArray whole = tivDeflate(bytes);
        QVERIFY(!whole.isNull());
        QVERIFY(tivInflate(whole, bytes.size()) == bytes);
    }

    void damagedBytesInflateToNothing_data() {
        const QByteArray page = html(1024 * 1024);
        const QByteArray deflated = tivDeflate(page);
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<qsizetype>("size");
        QByteArray flipped = deflated;
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5a);
        QTest::newRow("a byte changed") << flipped << page.size();
        QTest::newRow("cut short") << deflated.left(deflated.size() - 10) << page.size();
        QTest::newRow("bytes after its end") << deflated + "x" << page.size();
        QTest::newRow("a byte fewer than kept") << deflated << page.size() + 1;
        QTest::newRow("a byte more than kept") << deflated << page.size() - 1;
        QTest::newRow("not deflated at all") << page.left(1000) << qsizetype(1000);
    }

    void damagedBytesInflateToNothing() {
        QFETCH(QByteArray, held);
        QFETCH(qsizetype, size);
        QVERIFY(!tivInflate(held, size).has_value());
    }

    void incompressibleIsNotDeflated() { QVERIFY(tivDeflate(noise(1024 * 1024)).isNull()); }
};

QTEST_MAIN(TestTivDeflate)
#include "tst_tivdeflate.moc"
