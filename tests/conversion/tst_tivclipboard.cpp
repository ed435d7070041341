// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversion/tivclipboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;

// A clipboard reader whose answers and change count the test sets.
class FakeReader : public TivClipboardReader {
public:
    QString backendName() const override { return u"fake"_s; }
    quint64 changeCount() override { return changes; }
    TivClipboardContent read(int timeoutMs) override {
        ++reads;
        lastTimeout = timeoutMs;
        if (background && reads <= backgroundTimeOuts) {
            // As a background reader does: wait a little for the read, then say "timed out".
            QTest::qSleep(20);
            return TivClipboardContent{TivClipboardContent::TimedOut, {}, {}};
        }
        return answer;
    }
    bool readUnderWay() override { return background && reads <= backgroundTimeOuts; }
    bool ownsClipboard() override { return owned; }
    bool writePlainText(const QString &text) override {
        ++writes;
        return TivClipboardReader::writePlainText(text);
    }

    // Whether the clipboard holds this program's write, as the notices tell.
    bool owned = false;
    int writes = 0;
    quint64 changes = 0;
    TivClipboardContent answer;
    int reads = 0;
    int lastTimeout = 0;
    // A background reader whose first reads are still under way.
    bool background = false;
    int backgroundTimeOuts = 0;
};

class TestTivClipboard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void contentKinds_data();
    void contentKinds();
    void changedTextReadsOnlyAfterAChange();
    void timedOutOwnerIsNotAskedAgainUntilAChange();
    void tooLargeTextIsLeftAlone();
    void ownWriteIsReadBackEvenBeforeItsNotice();
    void qtReaderCountsChanges();
    void ownWriteIsHeldOnceAndNeverReadBack();
    void unchangedTextStaysOneString();
    void pressWaitsForABackgroundRead_data();
    void pressWaitsForABackgroundRead();

private:
    FakeReader *fake = nullptr;
    std::unique_ptr<TivClipboard> clipboard;
};

static TivClipboardContent content(TivClipboardContent::Kind kind, const QString &data = {}) {
    TivClipboardContent c;
    c.kind = kind;
    c.data = data;
    return c;
}

void TestTivClipboard::init() {
    auto reader = std::make_unique<FakeReader>();
    fake = reader.get();
    clipboard = std::make_unique<TivClipboard>(std::move(reader));
}

void TestTivClipboard::contentKinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain text") << int(TivClipboardContent::PlainText) << u"a <b>"_s << true
                                << u"a <b>"_s;
    QTest::newRow("html") << int(TivClipboardContent::Html) << u"<p>a &lt;b&gt;</p>"_s << true
                          << u"a <b>"_s;
    QTest::newRow("empty text") << int(TivClipboardContent::PlainText) << QString() << false
                                << QString();
    QTest::newRow("nothing") << int(TivClipboardContent::Nothing) << QString() << false
                             << QString();
    QTest::newRow("timed out") << int(TivClipboardContent::TimedOut) << QString() << false
                               << QString();
    QTest::newRow("too large") << int(TivClipboardContent::TooLarge) << QString() << false
                               << QString();
}

void TestTivClipboard::contentKinds() {
    QFETCH(int, kind);
    QFETCH(QString, data);
    QFETCH(bool, hasText);
    QFETCH(QString, text);

    fake->answer = content(TivClipboardContent::Kind(kind), data);
    const std::optional<QString> read = clipboard->readText();
    QCOMPARE(read.has_value(), hasText);
    QCOMPARE(read.value_or(QString()), text);
    QCOMPARE(clipboard->changedText(), text);
    QCOMPARE(clipboard->hasText(), hasText);
    QCOMPARE(fake->reads, 1);
    QCOMPARE(fake->lastTimeout, TivClipboard::ReadTimeoutMs);
}

void TestTivClipboard::changedTextReadsOnlyAfterAChange() {
    fake->answer = content(TivClipboardContent::PlainText, u"one"_s);
    QCOMPARE(clipboard->changedText(), u"one"_s);
    for (int tick = 0; tick < 10; ++tick)
        QCOMPARE(clipboard->changedText(), u"one"_s);
    QCOMPARE(fake->reads, 1);

    fake->answer = content(TivClipboardContent::PlainText, u"two"_s);
    ++fake->changes;
    QCOMPARE(clipboard->changedText(), u"two"_s);
    QCOMPARE(clipboard->changedText(), u"two"_s);
    QCOMPARE(fake->reads, 2);

    // A key press asks afresh.
    QCOMPARE(clipboard->readText().value_or(QString()), u"two"_s);
    QCOMPARE(fake->reads, 3);

    fake->answer = content(TivClipboardContent::Nothing);
    ++fake->changes;
    QCOMPARE(clipboard->changedText(), QString());
    QCOMPARE(clipboard->changedText(), QString());
    QCOMPARE(fake->reads, 4);
}

void TestTivClipboard::timedOutOwnerIsNotAskedAgainUntilAChange() {
    fake->answer = content(TivClipboardContent::TimedOut);
    QVERIFY(!clipboard->readText());
    QCOMPARE(fake->reads, 1);
    // Neither key presses nor ticks wait for it again.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(!clipboard->readText());
        QCOMPARE(clipboard->changedText(), QString());
        QVERIFY(!clipboard->hasText());
    }
    QCOMPARE(fake->reads, 1);

    // Something new is copied (or the owner went away): the next read works at once.
    fake->answer = content(TivClipboardContent::PlainText, u"fresh"_s);
    ++fake->changes;
    QCOMPARE(clipboard->readText().value_or(QString()), u"fresh"_s);
    QCOMPARE(fake->reads, 2);
}

void TestTivClipboard::tooLargeTextIsLeftAlone() {
    fake->answer = content(TivClipboardContent::TooLarge);
    QCOMPARE(clipboard->changedText(), QString());
    QCOMPARE(clipboard->changedText(), QString());
    QCOMPARE(fake->reads, 1);
    QVERIFY(!clipboard->readText());
    QCOMPARE(fake->reads, 1);

    fake->answer = content(TivClipboardContent::PlainText, u"small"_s);
    ++fake->changes;
    QCOMPARE(clipboard->readText().value_or(QString()), u"small"_s);
    QCOMPARE(fake->reads, 2);
}

// The notice of our own write may come later than the next tick; the tick must read what we
// wrote anyway, as the watcher's comparison expects.
void TestTivClipboard::ownWriteIsReadBackEvenBeforeItsNotice() {
    fake->answer = content(TivClipboardContent::PlainText, u"Hello"_s);
    QCOMPARE(clipboard->changedText(), u"Hello"_s);

    clipboard->writePlainText(u"HELLO"_s);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{u"text/plain"_s});
    QCOMPARE(QGuiApplication::clipboard()->text(), u"HELLO"_s);

    fake->answer = content(TivClipboardContent::PlainText, u"HELLO"_s);
    QCOMPARE(clipboard->changedText(), u"HELLO"_s);
    QCOMPARE(fake->reads, 2);
    // The late notice costs one more read of the same text, nothing else.
    ++fake->changes;
    QCOMPARE(clipboard->changedText(), u"HELLO"_s);
    QCOMPARE(clipboard->changedText(), u"HELLO"_s);
    QCOMPARE(fake->reads, 3);
}

// The reader of platforms without their own: Qt's clipboard and its change signal.
void TestTivClipboard::qtReaderCountsChanges() {
    TivClipboard real;
    QCOMPARE(real.reader().backendName(), u"qt"_s);
    QGuiApplication::clipboard()->setText(u"first"_s);
    QCOMPARE(real.changedText(), u"first"_s);
    const quint64 before = real.reader().changeCount();
    QCOMPARE(real.reader().changeCount(), before);

    QGuiApplication::clipboard()->setText(u"second"_s);
    QVERIFY(real.reader().changeCount() != before);
    QCOMPARE(real.changedText(), u"second"_s);

    real.writePlainText(u"third"_s);
    QCOMPARE(real.changedText(), u"third"_s);

    QGuiApplication::clipboard()->clear();
    QCOMPARE(real.changedText(), QString());
}

// While the clipboard holds what this program wrote, neither ticks nor key presses ask for it:
// they get the written string itself, which the clipboard's own item shares, so a large text is
// held once and costs nothing at rest.
void TestTivClipboard::ownWriteIsHeldOnceAndNeverReadBack() {
    fake->answer = content(TivClipboardContent::PlainText, u"styled copy"_s);
    QCOMPARE(clipboard->changedText(), u"styled copy"_s);
    QCOMPARE(fake->reads, 1);

    const QString written = QString(100000, u'x');
    fake->owned = true;
    clipboard->writePlainText(written);
    QCOMPARE(fake->writes, 1);
    // The watcher has yet to see what was written.
    QVERIFY(clipboard->hasUnreadChange());
    QCOMPARE(clipboard->changedText().constData(), written.constData());
    QVERIFY(!clipboard->hasUnreadChange());
    // The notice of our own write comes late and changes nothing.
    ++fake->changes;
    QVERIFY(!clipboard->hasUnreadChange());
    for (int tick = 0; tick < 5; ++tick) {
        const QString seen = clipboard->changedText();
        QCOMPARE(seen.constData(), written.constData());
    }
    QCOMPARE(clipboard->readText().value_or(QString()).constData(), written.constData());
    QVERIFY(clipboard->hasText());
    QCOMPARE(fake->reads, 1);

    // Another program copies: read again at once.
    fake->owned = false;
    ++fake->changes;
    fake->answer = content(TivClipboardContent::PlainText, u"other copy"_s);
    QVERIFY(clipboard->hasUnreadChange());
    QCOMPARE(clipboard->changedText(), u"other copy"_s);
    QCOMPARE(fake->reads, 2);
    QVERIFY(!clipboard->hasUnreadChange());

    // An empty write leaves nothing to read back either.
    fake->owned = true;
    clipboard->writePlainText(QString());
    QCOMPARE(clipboard->changedText(), QString());
    QVERIFY(!clipboard->hasText());
    QCOMPARE(fake->reads, 2);
}

// A key press reads the clipboard afresh; when it finds the text the last read found, and that
// string is still held elsewhere (by the watcher, as the last text it saw), the new read gives
// that same string instead of a second copy.
void TestTivClipboard::unchangedTextStaysOneString() {
    const QString large(50000, u'a');
    fake->answer = content(TivClipboardContent::PlainText, large);
    const QString seenByWatcher = clipboard->changedText();
    fake->answer = content(TivClipboardContent::PlainText, QString(50000, u'a'));
    QCOMPARE(clipboard->readText().value_or(QString()).constData(), seenByWatcher.constData());
    QCOMPARE(fake->reads, 2);

    // A different text is a new string.
    fake->answer = content(TivClipboardContent::PlainText, QString(50000, u'b'));
    const QString other = clipboard->readText().value_or(QString());
    QCOMPARE(other, QString(50000, u'b'));
    QVERIFY(other.constData() != seenByWatcher.constData());
}

void TestTivClipboard::pressWaitsForABackgroundRead_data() {
    QTest::addColumn<bool>("background");
    QTest::addColumn<int>("timeOuts");
    QTest::addColumn<QString>("readText");
    QTest::addColumn<QString>("changedText");

    // A large copy that a background reader needs a few turns for: the press gets its text,
    // while the automatic check takes the first answer and leaves the rest to the change
    // that the finished read reports.
    QTest::newRow("large copy") << true << 3 << u"big"_s << QString();
    QTest::newRow("finished at once") << true << 0 << u"big"_s << u"big"_s;
    // An owner that never answers holds the press only for the bounded wait.
    QTest::newRow("never answers") << true << 1000000 << QString() << QString();
    // A reader that waits itself is not asked twice.
    QTest::newRow("reader that waits itself") << false << 0 << u"big"_s << u"big"_s;
}

void TestTivClipboard::pressWaitsForABackgroundRead() {
    QFETCH(bool, background);
    QFETCH(int, timeOuts);
    QFETCH(QString, readText);
    QFETCH(QString, changedText);

    fake->background = background;
    fake->backgroundTimeOuts = timeOuts;
    fake->answer = content(TivClipboardContent::PlainText, u"big"_s);
    QElapsedTimer took;
    took.start();
    QCOMPARE(clipboard->readText().value_or(QString()), readText);
    // Bounded: the wait for the press, plus a generous margin for a loaded machine.
    QVERIFY2(took.elapsed() < TivClipboard::PressWaitMs + 1000,
             qPrintable(QString::number(took.elapsed())));

    // The automatic check on a fresh clipboard never waits for a read under way.
    auto reader = std::make_unique<FakeReader>();
    FakeReader *other = reader.get();
    other->background = background;
    other->backgroundTimeOuts = timeOuts;
    other->answer = fake->answer;
    TivClipboard automatic(std::move(reader));
    QCOMPARE(automatic.changedText(), changedText);
    QCOMPARE(other->reads, 1);
}

QTEST_MAIN(TestTivClipboard)
#include "tst_tivclipboard.moc"
