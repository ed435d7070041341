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
        windowWaitAtRead = windowWait();
        if (background && reads <= backgroundTimeOuts) {
            // As a background reader does: wait a little for the read, then say "timed out".
            QTest::qSleep(2);
            return TivClipboardContent{TivClipboardContent::TimedOut, {}, {}, {}};
        }
        return answer;
    }
    // The read goes on in the background while the reader's answers are still "timed out".
    bool readUnderWay() override { return background && reads <= backgroundTimeOuts; }
    bool ownsClipboard() override { return owned; }
    quint64 askCatchUp() override { return lagging ? ++catchUpsAsked : 0; }
    bool caughtUp(quint64, int waitMs) override {
        catchUpWaits.push_back(waitMs);
        if (catchUpTurns > 0) {
            --catchUpTurns;
            return false;
        }
        QTest::qSleep(catchUpMs);
        // The news of the copy on the way has come.
        if (onTheWay) {
            ++changes;
            answer = *std::exchange(onTheWay, std::nullopt);
            owned = false;
        }
        return true;
    }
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
    int windowWaitAtRead = -1;
    // A reader that hears of copies late: a catch-up is answered after `catchUpTurns` looks
    // that found it not yet answered, `catchUpMs` into the last one, and brings the news of the
    // copy on the way.
    bool lagging = false;
    int catchUpTurns = 0;
    int catchUpMs = 0;
    std::optional<TivClipboardContent> onTheWay;
    quint64 catchUpsAsked = 0;
    std::vector<int> catchUpWaits;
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
    void pressDecidesOnTheCopyBeforeIt_data();
    void pressDecidesOnTheCopyBeforeIt();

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
    // Why there is no text, for the panel's notice.
    QCOMPARE(clipboard->notAnswered(), kind == TivClipboardContent::TimedOut);
    QCOMPARE(clipboard->tooLarge(), kind == TivClipboardContent::TooLarge);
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
    QVERIFY(clipboard->tooLarge());

    fake->answer = content(TivClipboardContent::PlainText, u"small"_s);
    ++fake->changes;
    QCOMPARE(clipboard->readText().value_or(QString()), u"small"_s);
    QCOMPARE(fake->reads, 2);
    QVERIFY(!clipboard->tooLarge());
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
    QTest::addColumn<int>("turns");     // asks answered "still reading" before the read ends
    QTest::addColumn<int>("answer");    // how the read ends
    QTest::addColumn<QString>("steps"); // what asks meanwhile, one letter per ask after the first
    QTest::addColumn<QString>("text");  // what the press gets in the end
    QTest::addColumn<int>("reads");     // how often the reader was asked in all

    // p: the press asks again (a tick); a: the automatic check asks; c: a new copy, then p.
    const int text = TivClipboardContent::PlainText;
    const int timedOut = TivClipboardContent::TimedOut;
    QTest::newRow("finished within the window's wait") << 0 << text << u""_s << u"big"_s << 1;
    QTest::newRow("large copy, asked again on each tick") << 3 << text << u"ppp"_s << u"big"_s << 4;
    QTest::newRow("the automatic check takes the answer first")
        << 2 << text << u"pa"_s << u"big"_s << 3;
    QTest::newRow("a new copy meanwhile is read instead")
        << 2 << text << u"pc"_s << u"newer"_s << 3;
    // The owner did not answer within the read's deadline: known as such, and not asked again.
    QTest::newRow("owner that never answers") << 2 << timedOut << u"pp"_s << QString() << 3;
}

// A press never waits for a read that goes on in the background: it is told so (reading()),
// asks again on later ticks, and gets what that read found once it ends, whoever asked last.
void TestTivClipboard::pressWaitsForABackgroundRead() {
    QFETCH(int, turns);
    QFETCH(int, answer);
    QFETCH(QString, steps);
    QFETCH(QString, text);
    QFETCH(int, reads);

    fake->background = true;
    fake->backgroundTimeOuts = turns;
    fake->answer = content(TivClipboardContent::Kind(answer),
                           answer == TivClipboardContent::PlainText ? u"big"_s : QString());
    std::optional<QString> got = clipboard->readText();
    QCOMPARE(clipboard->reading(), turns > 0);
    QCOMPARE(fake->reads, 1);
    for (const QChar step : steps) {
        // The watcher keeps ticking while the read goes on.
        QVERIFY(clipboard->hasUnreadChange());
        if (step == u'a') {
            clipboard->changedText();
            continue;
        }
        if (step == u'c') {
            ++fake->changes;
            fake->answer = content(TivClipboardContent::PlainText, u"newer"_s);
        }
        got = clipboard->readText();
    }
    if (steps.endsWith(u'a'))
        got = clipboard->readText();
    QVERIFY(!clipboard->reading());
    QCOMPARE(got.value_or(QString()), text);
    QCOMPARE(clipboard->notAnswered(), answer == TivClipboardContent::TimedOut);
    QCOMPARE(fake->reads, reads);
    // Settled: the same answer again without asking the owner.
    QCOMPARE(clipboard->readText().value_or(QString()), text);
    QCOMPARE(clipboard->changedText(), text);
    QVERIFY(answer == TivClipboardContent::TimedOut ? fake->reads == reads
                                                    : fake->reads <= reads + 1);
}

void TestTivClipboard::pressDecidesOnTheCopyBeforeIt_data() {
    QTest::addColumn<QString>("before"); // the clipboard before the copy: "", "ours", ...
    QTest::addColumn<int>("turns");      // looks that find the catch-up not answered yet
    QTest::addColumn<int>("catchUpMs");  // how long into the window's frame it is answered

    QTest::newRow("empty clipboard, news within the frame") << QString() << 0 << 0;
    QTest::newRow("empty clipboard, news two ticks later") << QString() << 2 << 0;
    QTest::newRow("our own write, news a tick later") << u"ours"_s << 1 << 0;
    QTest::newRow("an earlier text, news a tick later") << u"earlier"_s << 1 << 0;
    QTest::newRow("an owner that did not answer") << u"timed out"_s << 0 << 0;
    QTest::newRow("news at the end of the frame: the read does not wait")
        << QString() << 0 << TivClipboardLimits().windowWaitMs;
}

// A press (a request, the tray) right after a copy whose news has not reached the reader: it
// does not answer from what the clipboard held before, but waits for the reader to catch up, at
// most a frame and then on later ticks, and converts that copy.
void TestTivClipboard::pressDecidesOnTheCopyBeforeIt() {
    QFETCH(QString, before);
    QFETCH(int, turns);
    QFETCH(int, catchUpMs);

    fake->lagging = true;
    if (before == u"ours"_s) {
        fake->owned = true;
        clipboard->writePlainText(before);
    } else {
        fake->answer = before == u"timed out"_s
                           ? content(TivClipboardContent::TimedOut)
                           : content(before.isEmpty() ? TivClipboardContent::Nothing
                                                      : TivClipboardContent::PlainText,
                                     before);
        clipboard->readText();
    }
    fake->onTheWay = content(TivClipboardContent::PlainText, u"copied"_s);
    fake->catchUpTurns = turns;
    fake->catchUpMs = catchUpMs;
    const int frameMs = fake->windowWait();

    clipboard->pressed();
    std::optional<QString> got = clipboard->readText();
    for (int tick = 0; tick < turns; ++tick) {
        QVERIFY(!got);
        // Waiting, as for a read that goes on: the watcher keeps ticking.
        QVERIFY(clipboard->reading());
        QVERIFY(clipboard->hasUnreadChange());
        got = clipboard->readText();
    }
    QCOMPARE(got.value_or(u"(nothing)"_s), u"copied"_s);
    QVERIFY(!clipboard->reading());
    // The window waits one frame for the news, and not again on later ticks.
    QCOMPARE(int(fake->catchUpWaits.size()), turns + 1);
    QCOMPARE(fake->catchUpWaits.front(), frameMs);
    for (std::size_t look = 1; look < fake->catchUpWaits.size(); ++look)
        QCOMPARE(fake->catchUpWaits[look], 0);
    // The read gets what the catch-up left of the frame.
    QVERIFY2(fake->windowWaitAtRead <= frameMs - catchUpMs,
             qPrintable(QString::number(fake->windowWaitAtRead)));
    QCOMPARE(fake->windowWait(), frameMs);
    // The conversion's own read takes that answer; the next press catches up again.
    clipboard->keepAnswer();
    QCOMPARE(clipboard->readText().value_or(QString()), u"copied"_s);
    clipboard->pressed();
    QCOMPARE(clipboard->readText().value_or(QString()), u"copied"_s);
    QCOMPARE(fake->catchUpsAsked, quint64(2));
}

QTEST_MAIN(TestTivClipboard)
#include "tst_tivclipboard.moc"
