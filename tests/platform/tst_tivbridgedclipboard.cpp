// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard of a Wayland session followed both ways, against two stand-in sides: what is read
// is the side that changed last, what came from the X11 side is written back to both (and to X11
// again when the compositor takes that side for our Wayland write afterwards), a copy
// on the X11 side after our write is news even while the Wayland side still holds our write, and
// the compositor handing a Wayland copy (ours too) to X11 programs is no second change.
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

// The compositor's own hold of the X11 clipboard, as TivX11ClipboardOwner tells it.
struct Compositor {
    bool holdsX11 = false;
    // The Wayland side's copy handed to X11 programs: the X11 side changes, held by the
    // compositor, with the same text.
    void handAcross(const FakeSide &wayland, FakeSide &x11) {
        x11.copy(wayland.text);
        holdsX11 = true;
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
    // In order, one look after each unless in parentheses: w a Wayland program's copy, x an X11
    // program's copy, h the compositor handing the Wayland copy to X11 programs.
    QTest::addColumn<QString>("copies");
    QTest::addColumn<int>("changes"); // how far the bridge's change count moved
    QTest::addColumn<QString>("read");
    QTest::addColumn<bool>("writtenToX11");
    QTest::newRow("a Wayland program's copy") << u"w"_s << 1 << u"w1"_s << false;
    QTest::newRow("a Wayland copy handed to X11 programs") << u"wh"_s << 1 << u"w1"_s << false;
    QTest::newRow("the same, both seen at one look") << u"(wh)"_s << 1 << u"w1"_s << false;
    QTest::newRow("an X11 copy the compositor keeps from Wayland")
        << u"x"_s << 1 << u"x1"_s << true;
    QTest::newRow("an X11 copy handed to Wayland after it") << u"xw"_s << 2 << u"w2"_s << false;
    QTest::newRow("an X11 copy after a Wayland copy handed across")
        << u"whx"_s << 2 << u"x3"_s << true;
    QTest::newRow("both sides changed between two looks") << u"(xw)"_s << 2 << u"w2"_s << false;
}

void TestTivBridgedClipboard::followsTheSideThatChangedLast() {
    QFETCH(QString, copies);
    QFETCH(int, changes);
    QFETCH(QString, read);
    QFETCH(bool, writtenToX11);

    auto waylandSide = std::make_unique<FakeSide>();
    auto x11Side = std::make_unique<FakeSide>();
    FakeSide &wayland = *waylandSide;
    FakeSide &x11 = *x11Side;
    Compositor compositor;
    TivBridgedClipboard bridge(std::move(waylandSide), std::move(x11Side),
                               [&compositor] { return compositor.holdsX11; });

    const quint64 start = bridge.changeCount();
    quint64 seen = start;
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
            if (c == u'h') {
                compositor.handAcross(wayland, x11);
            } else {
                compositor.holdsX11 = false;
                (c == u'w' ? wayland : x11).copy(QString(c) + QString::number(n));
            }
            if (together)
                continue;
        }
        const quint64 now = bridge.changeCount();
        if (c != u'h') // every copy of a program's is news
            QVERIFY(now != seen);
        seen = now;
    }
    QCOMPARE(int(seen - start), changes);
    QCOMPARE(bridge.read(100).data, read);
    QVERIFY(!bridge.ownsClipboard());

    QVERIFY(bridge.writePlainText(u"plain"_s));
    QCOMPARE(wayland.written, QStringList{u"plain"_s});
    QCOMPARE(x11.written, writtenToX11 ? QStringList{u"plain"_s} : QStringList());
    QVERIFY(bridge.ownsClipboard());
    // Our own write is no copy.
    QCOMPARE(bridge.changeCount(), seen);
    // Nor is the compositor handing it to X11 programs (where it was not written itself).
    if (!writtenToX11) {
        compositor.handAcross(wayland, x11);
        QCOMPARE(bridge.changeCount(), seen);
        QVERIFY(bridge.ownsClipboard());
    }

    // The compositor may take the X11 side for our Wayland write after our own X11 write
    // landed, and then offers X11 programs nothing they can paste: ours goes back there, once,
    // and none of it is a copy.
    if (writtenToX11) {
        compositor.handAcross(wayland, x11);
        QCOMPARE(bridge.changeCount(), seen);
        QCOMPARE(x11.written, (QStringList{u"plain"_s, u"plain"_s}));
        compositor.holdsX11 = false;
        QVERIFY(bridge.ownsClipboard());
        compositor.handAcross(wayland, x11);
        QCOMPARE(bridge.changeCount(), seen);
        QCOMPARE(x11.written.size(), 2);
    }

    // An X11 program copies while the Wayland side keeps our write: it is news, and read.
    compositor.holdsX11 = false;
    x11.copy(u"later"_s);
    QVERIFY(!bridge.ownsClipboard());
    QVERIFY(bridge.changeCount() != seen);
    QCOMPARE(bridge.read(100).data, u"later"_s);
}

QTEST_GUILESS_MAIN(TestTivBridgedClipboard)
#include "tst_tivbridgedclipboard.moc"
