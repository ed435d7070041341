// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard of a Wayland session followed both ways, against two stand-in sides: what is read
// is the side that changed last, what came from the X11 side is written back to both, and a copy
// on the X11 side after our write is news even while the Wayland side still holds our write.
#include "platform/wayland/tivbridgedclipboard.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One side of the clipboard: its change count, its text, and whether it holds our write.
struct FakeSide : TivClipboardReader {
    quint64 count = 0;
    QString text;
    bool owned = false;
    QStringList written;

    QString backendName() const override { return u"fake"_s; }
    quint64 changeCount() override { return count; }
    TivClipboardContent read(int) override {
        TivClipboardContent content;
        content.kind = TivClipboardContent::PlainText;
        content.data = text;
        return content;
    }
    bool writePlainText(const QString &plain) override {
        written << plain;
        text = plain;
        owned = true;
        ++count;
        return true;
    }
    bool ownsClipboard() override { return owned; }
    void copy(const QString &copied) {
        text = copied;
        owned = false;
        ++count;
    }
};

} // namespace

class TestTivBridgedClipboard : public QObject {
    Q_OBJECT
private slots:
    void followsTheSideThatChangedLast_data();
    void followsTheSideThatChangedLast();
};

void TestTivBridgedClipboard::followsTheSideThatChangedLast_data() {
    QTest::addColumn<QString>("copies"); // in order: w (Wayland) or x (X11), one look after each
    QTest::addColumn<QString>("read");
    QTest::addColumn<bool>("writtenToX11");
    QTest::newRow("a Wayland program's copy") << u"w"_s << u"w1"_s << false;
    QTest::newRow("an X11 copy the compositor keeps from Wayland") << u"x"_s << u"x1"_s << true;
    QTest::newRow("an X11 copy handed to Wayland after it") << u"xw"_s << u"w2"_s << false;
    QTest::newRow("a Wayland copy handed to X11 after it") << u"wx"_s << u"x2"_s << true;
    QTest::newRow("both sides changed between two looks") << u"(xw)"_s << u"w2"_s << false;
}

void TestTivBridgedClipboard::followsTheSideThatChangedLast() {
    QFETCH(QString, copies);
    QFETCH(QString, read);
    QFETCH(bool, writtenToX11);

    auto waylandSide = std::make_unique<FakeSide>();
    auto x11Side = std::make_unique<FakeSide>();
    FakeSide &wayland = *waylandSide;
    FakeSide &x11 = *x11Side;
    TivBridgedClipboard bridge(std::move(waylandSide), std::move(x11Side));

    quint64 seen = bridge.changeCount();
    bool together = false;
    int n = 0;
    for (const QChar c : copies) {
        if (c == u'(') {
            together = true;
            continue;
        }
        if (c == u')') {
            together = false;
        } else {
            ++n;
            (c == u'w' ? wayland : x11).copy(QString(c) + QString::number(n));
            if (together)
                continue;
        }
        const quint64 now = bridge.changeCount();
        QVERIFY(now != seen); // every copy is news
        seen = now;
    }
    QCOMPARE(bridge.read(100).data, read);
    QVERIFY(!bridge.ownsClipboard());

    QVERIFY(bridge.writePlainText(u"plain"_s));
    QCOMPARE(wayland.written, QStringList{u"plain"_s});
    QCOMPARE(x11.written, writtenToX11 ? QStringList{u"plain"_s} : QStringList());
    QVERIFY(bridge.ownsClipboard());
    // Our own write is no copy.
    QCOMPARE(bridge.changeCount(), seen);

    // An X11 program copies while the Wayland side keeps our write: it is news, and read.
    x11.copy(u"later"_s);
    QVERIFY(!bridge.ownsClipboard());
    QVERIFY(bridge.changeCount() != seen);
    QCOMPARE(bridge.read(100).data, u"later"_s);
}

QTEST_GUILESS_MAIN(TestTivBridgedClipboard)
#include "tst_tivbridgedclipboard.moc"
