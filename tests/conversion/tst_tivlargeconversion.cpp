// SPDX-License-Identifier: GPL-3.0-or-later
// Large texts are worked on away from the window's thread: HTML decoding and the case change
// happen while the text is handed over by a reader that reads in the background, give what the
// same work on the window's thread gives, and what was prepared for content the clipboard no
// longer holds is never handed over.
#include "conversion/tivcase.h"
#include "conversion/tivclipboard.h"
#include "conversion/tivconversion.h"
#include "conversion/tivhtmltext.h"
#include "platform/tivclipboardmailbox.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

TivClipboardContent content(TivClipboardContent::Kind kind, const QString &data) {
    TivClipboardContent c;
    c.kind = kind;
    c.data = data;
    return c;
}

// A reader built as the X11 and Wayland ones are: a thread of its own answers the mailbox's
// requests with whatever `answer` holds for the newest content; the window's wait is short, so
// that large content arrives late, as a change.
class MailboxReader : public TivClipboardReader {
public:
    MailboxReader() {
        setWindowWait(5);
        mThread = std::thread([this] {
            while (const auto request = mailbox.waitForRequest()) {
                TivClipboardContent found;
                {
                    std::lock_guard lock(mAnswerMutex);
                    found = mAnswer;
                }
                mailbox.deliver(*request, std::move(found));
            }
        });
    }
    ~MailboxReader() override {
        mailbox.close();
        mThread.join();
    }

    QString backendName() const override { return u"mailbox"_s; }
    quint64 changeCount() override { return mailbox.serial() + mailbox.lateResults(); }
    TivClipboardContent read(int timeoutMs) override {
        return mailbox.collect(timeoutMs, limits());
    }
    bool readUnderWay() override { return mailbox.underWay(); }
    void prepareWith(std::function<void(TivClipboardContent &)> prepare) override {
        mailbox.setPrepare([this, prepare](TivClipboardContent &c) {
            {
                std::lock_guard lock(mAnswerMutex);
                preparedOnWindowThread =
                    preparedOnWindowThread || QThread::currentThread() == mWindowThread;
                ++prepared;
            }
            prepare(c);
        });
    }
    bool writePlainText(const QString &text) override {
        written = text;
        return true;
    }

    // A new copy: the next reads find `found`.
    void copy(const TivClipboardContent &found) {
        {
            std::lock_guard lock(mAnswerMutex);
            mAnswer = found;
        }
        mailbox.moveOn();
    }

    TivClipboardMailbox mailbox;
    bool preparedOnWindowThread = false;
    int prepared = 0;
    QString written;

private:
    QThread *mWindowThread = QThread::currentThread();
    std::mutex mAnswerMutex;
    TivClipboardContent mAnswer;
    std::thread mThread;
};

// Styled text as a word processor copies it, `paragraphs` paragraphs long.
QString styledCopy(int paragraphs) {
    QString html = u"<html><body><h1>Report</h1>"_s;
    for (int i = 0; i < paragraphs; ++i)
        html += u"<p class=\"x\">Paragraph %1 with <b>bold</b>, <i>italic</i> &amp; "
                "<a href=\"#\">a link</a>; élan, straße.</p>"_s.arg(i);
    html += u"<table><tr><td>a</td><td>b</td></tr></table></body></html>"_s;
    return html;
}

// The clipboard's text as the automatic check takes it: asked for on every tick until the read
// under way (and its preparation) has ended.
QString textWhenRead(TivClipboard &clipboard) {
    QDeadlineTimer deadline(10000);
    QString text;
    while (text.isEmpty() && !deadline.hasExpired()) {
        text = clipboard.changedText();
        if (text.isEmpty())
            QTest::qWait(2);
    }
    return text;
}

// Converts the clipboard as a press does, asking again while its text is still on the way; the
// text shown, empty when nothing was converted within the deadline.
QString convertWhenRead(TivClipboard &clipboard, TivCaseMode mode) {
    QDeadlineTimer deadline(10000);
    QString shown;
    while (!TivConversion::Convert(clipboard, mode,
                                   [&](const QString &converted) { shown = converted; }, {}) &&
           !deadline.hasExpired())
        QTest::qWait(2);
    return shown;
}

} // namespace

class TestTivLargeConversion : public QObject {
    Q_OBJECT
private slots:
    void sameAsOnTheWindowThread_data();
    void sameAsOnTheWindowThread();
    void preparationForOlderContentIsDropped();
    void newCopyDuringPreparationIsTheOneConverted();
};

void TestTivLargeConversion::sameAsOnTheWindowThread_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<TivCaseMode>("mode");
    QTest::addColumn<bool>("away");

    const auto html = int(TivClipboardContent::Html);
    const auto plain = int(TivClipboardContent::PlainText);
    // Over the bound, the work is done away from the window's thread; under it, where the read
    // ends.
    QTest::newRow("large styled copy") << html << 3000 << TivCaseMode::None << true;
    QTest::newRow("large styled copy, upper case") << html << 3000 << TivCaseMode::Upper << true;
    QTest::newRow("large styled copy, title case") << html << 3000 << TivCaseMode::Title << true;
    QTest::newRow("large plain copy, lower case") << plain << 3000 << TivCaseMode::Lower << true;
    QTest::newRow("small styled copy, upper case") << html << 3 << TivCaseMode::Upper << false;
    QTest::newRow("small plain copy, title case") << plain << 3 << TivCaseMode::Title << false;
}

void TestTivLargeConversion::sameAsOnTheWindowThread() {
    QFETCH(int, kind);
    QFETCH(int, paragraphs);
    QFETCH(TivCaseMode, mode);
    QFETCH(bool, away);

    const QString source = styledCopy(paragraphs);
    QCOMPARE(source.size() > TivClipboardMailbox::PrepareAwayChars, away);
    const QString plain =
        kind == TivClipboardContent::Html ? TivHtmlText::toPlainText(source) : source;
    const QString expected = TivCase::Apply(mode, plain);

    auto owned = std::make_unique<MailboxReader>();
    MailboxReader &reader = *owned;
    TivClipboard clipboard(std::move(owned));
    clipboard.setPreparedCase(mode);
    reader.copy(content(TivClipboardContent::Kind(kind), source));

    const QString text = textWhenRead(clipboard);
    QCOMPARE(text, plain);
    QCOMPARE(reader.prepared, 1);
    QVERIFY(!reader.preparedOnWindowThread);

    if (away && mode != TivCaseMode::None) {
        // The case change made with the read is taken as it is, not made again.
        QCOMPARE(clipboard.caseChanged(mode, text).constData(),
                 clipboard.caseChanged(mode, text).constData());
    }
    // A case other than the prepared one is still right.
    QCOMPARE(clipboard.caseChanged(TivCaseMode::Upper, text), TivCase::Upper(plain));

    QCOMPARE(convertWhenRead(clipboard, mode), expected);
    QCOMPARE(reader.written, expected);
}

// Preparation that is still going on when the clipboard moves on is of no use: what it made is
// never collected nor told as a change, and the newer content is.
void TestTivLargeConversion::preparationForOlderContentIsDropped() {
    TivClipboardMailbox mailbox;
    std::mutex mutex;
    std::condition_variable changed;
    bool preparing = false;
    bool release = false;
    std::atomic<int> prepared{0};
    mailbox.setPrepare([&](TivClipboardContent &c) {
        if (c.data.startsWith(u"old")) {
            std::unique_lock lock(mutex);
            preparing = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        }
        c.data = c.data.toUpper();
        c.prepared = true;
        ++prepared;
    });
    std::atomic<int> late{0};
    mailbox.setOnLate([&] { ++late; });
    TivClipboardLimits limits;
    limits.windowWaitMs = 1;

    QCOMPARE(mailbox.collect(1000, limits).kind, TivClipboardContent::TimedOut);
    const auto oldRead = mailbox.takeRequest();
    QVERIFY(oldRead);
    const QString large(TivClipboardMailbox::PrepareAwayChars + 1, u'x');
    mailbox.deliver(*oldRead, content(TivClipboardContent::PlainText, u"old"_s + large));
    {
        std::unique_lock lock(mutex);
        QVERIFY(changed.wait_for(lock, std::chrono::seconds(10), [&] { return preparing; }));
    }
    // Still under way: asking again joins it instead of reading once more.
    QVERIFY(mailbox.underWay());
    QCOMPARE(mailbox.collect(1000, limits).kind, TivClipboardContent::TimedOut);
    QVERIFY(!mailbox.takeRequest());

    // A new copy while the old one is prepared.
    mailbox.moveOn();
    QCOMPARE(mailbox.collect(1000, limits).kind, TivClipboardContent::TimedOut);
    const auto newRead = mailbox.takeRequest();
    QVERIFY(newRead);
    mailbox.deliver(*newRead, content(TivClipboardContent::PlainText, u"new"_s));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    QTRY_COMPARE(prepared.load(), 2);
    QTRY_VERIFY(!mailbox.underWay() || late.load() == 1);

    const TivClipboardContent found = mailbox.collect(1000, limits);
    QCOMPARE(found.kind, TivClipboardContent::PlainText);
    QCOMPARE(found.data, u"NEW"_s);
    // Only the new copy arrived late, once.
    QCOMPARE(late.load(), 1);
    QTest::qWait(20);
    QCOMPARE(late.load(), 1);
    QVERIFY(!mailbox.underWay());
}

// At the clipboard: a large styled copy replaced by another while it is decoded; the conversion
// takes the newer text, never the older one.
void TestTivLargeConversion::newCopyDuringPreparationIsTheOneConverted() {
    auto owned = std::make_unique<MailboxReader>();
    MailboxReader &reader = *owned;
    TivClipboard clipboard(std::move(owned));
    clipboard.setPreparedCase(TivCaseMode::Upper);

    // Several large copies one after the other, faster than they are decoded; then a small one.
    for (int i = 0; i < 4; ++i) {
        reader.copy(content(TivClipboardContent::Html, styledCopy(4000 + i)));
        clipboard.changedText();
    }
    reader.copy(content(TivClipboardContent::Html, u"<p>the <b>last</b> copy</p>"_s));
    QCOMPARE(textWhenRead(clipboard), u"the last copy"_s);

    QCOMPARE(convertWhenRead(clipboard, TivCaseMode::Upper), u"THE LAST COPY"_s);
    QCOMPARE(reader.written, u"THE LAST COPY"_s);
    // Nothing that was still being prepared changes the clipboard's text afterwards.
    QTest::qWait(300);
    QCOMPARE(clipboard.changedText(), u"the last copy"_s);
}

QTEST_GUILESS_MAIN(TestTivLargeConversion)
#include "tst_tivlargeconversion.moc"
