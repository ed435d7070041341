// SPDX-License-Identifier: GPL-3.0-or-later
// The Wayland clipboard against real Wayland programs (wl-copy, wl-paste) in a compositor that
// offers data-control. Needs WAYLAND_DISPLAY, so the unit run skips it; tests/e2e/test_wayland.sh
// runs it in a private headless sway.
#include "platform/tivdeflate.h"
#include "platform/wayland/tivwaylandclipboard.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

#include <signal.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TivClipboardContent::Kind)

namespace {

// A Wayland program that copies `data` and serves it until it is replaced or ended: wl-copy,
// which offers text under the usual text types, when `types` is empty; otherwise our own owner
// (tests/e2e/tools/wlowner.cpp), which offers exactly the given types (comma-separated).
class Copier {
public:
    Copier(const QByteArray &data, const QString &types = QString()) {
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (types.isEmpty()) {
            mProcess.start(u"wl-copy"_s, {u"--foreground"_s});
            mProcess.write(data);
            mProcess.closeWriteChannel();
        } else {
            mProcess.start(QCoreApplication::applicationDirPath() + u"/tiv_wlowner"_s,
                           {types, file(data)});
        }
    }
    // A copy of several forms, each its types (comma-separated) and its own bytes, served by our
    // own owner with its further arguments (--silent-for TYPE); ready once it holds the clipboard.
    Copier(const QList<std::pair<QString, QByteArray>> &forms, const QStringList &more) {
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args;
        for (const auto &[types, data] : forms)
            args << types << file(data);
        mProcess.start(QCoreApplication::applicationDirPath() + u"/tiv_wlowner"_s, args + more);
    }
    bool ready() {
        QElapsedTimer waited;
        waited.start();
        while (!mProcess.canReadLine() && waited.elapsed() < 5000)
            mProcess.waitForReadyRead(100);
        return mProcess.readLine().startsWith("ready");
    }
    ~Copier() {
        if (mProcess.state() != QProcess::NotRunning) {
            ::kill(pid_t(mProcess.processId()), SIGCONT);
            mProcess.kill();
            mProcess.waitForFinished(5000);
        }
    }
    void stop() { ::kill(pid_t(mProcess.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(mProcess.processId()), SIGCONT); }

private:
    QString file(const QByteArray &data) {
        auto &file = mFiles.emplace_back(std::make_unique<QTemporaryFile>());
        file->open();
        file->write(data);
        file->flush();
        return file->fileName();
    }

    std::vector<std::unique_ptr<QTemporaryFile>> mFiles;
    QProcess mProcess;
};

QByteArray paste(const QStringList &args) {
    QProcess process;
    process.start(u"wl-paste"_s, args);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return "(wl-paste did not finish)";
    }
    return process.readAllStandardOutput();
}

// Waits until the reader has seen the clipboard change since `before`.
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

// Counts the reader's changed() signals as the program receives them: queued to this thread
// (the reader emits them on its own thread).
class ChangeCounter : public QObject {
public:
    explicit ChangeCounter(TivWaylandClipboard &reader) {
        connect(
            &reader, &TivWaylandClipboard::changed, this, [this] { ++count; },
            Qt::QueuedConnection);
    }
    int count = 0;
};

// Whole reads (not left to the background) in the tests that look at what a read finds.
constexpr int PatientWaitMs = 5000;
constexpr int TimeoutMs = 1000;

} // namespace

class TestTivWaylandClipboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsWhatWaylandProgramsCopy_data();
    void readsWhatWaylandProgramsCopy();
    void clearedClipboardHoldsNothing();
    void silentOwnerDoesNotHoldUpTheCaller();
    void copyDuringASilentReadIsReadAtOnce();
    void lateAnswerCountsAsAChange();
    void tooLargeTextIsLeftAlone_data();
    void tooLargeTextIsLeftAlone();
    void writesOnePlainTextOffer_data();
    void writesOnePlainTextOffer();
    void anotherProgramsCopyEndsOurOwnership();
    void keepsEveryForm_data();
    void keepsEveryForm();
    void givesEveryFormBack();
};

void TestTivWaylandClipboard::initTestCase() {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        QSKIP("needs a Wayland compositor (WAYLAND_DISPLAY)");
    if (QStandardPaths::findExecutable(u"wl-copy"_s).isEmpty())
        QSKIP("needs wl-copy and wl-paste (wl-clipboard)");
    TivWaylandClipboard reader;
    if (!reader.isValid())
        QSKIP("the compositor offers no data-control");
    qInfo("data-control manager: %s", qPrintable(reader.protocolName()));
}

void TestTivWaylandClipboard::readsWhatWaylandProgramsCopy_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("type");
    QTest::addColumn<TivClipboardContent::Kind>("kind");
    QTest::addColumn<QString>("text");

    const QString accents = u"Grüße — « ça » ✓ 𝄞"_s;
    QTest::newRow("text, typed by the copier")
        << accents.toUtf8() << QString() << TivClipboardContent::PlainText << accents;
    QTest::newRow("text/plain only") << "plain\nlines\n"_ba << u"text/plain"_s
                                     << TivClipboardContent::PlainText << u"plain\nlines\n"_s;
    QTest::newRow("HTML only") << "<p>Hello <b>world</b> &amp; more</p>"_ba << u"text/html"_s
                               << TivClipboardContent::Html
                               << u"<p>Hello <b>world</b> &amp; more</p>"_s;
    QTest::newRow("HTML beside plain text: the plain text")
        << "<b>both</b>"_ba << u"text/html,text/plain;charset=utf-8"_s
        << TivClipboardContent::PlainText << u"<b>both</b>"_s;
    QTest::newRow("UTF8_STRING only, as from an X11 program")
        << "x11 ✓"_ba << u"UTF8_STRING"_s << TivClipboardContent::PlainText << u"x11 ✓"_s;
    QByteArray utf16 = "\xFF\xFE"_ba;
    for (const QChar c : u"<i>é</i>"_s)
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QTest::newRow("HTML in UTF-16 with a byte order mark")
        << utf16 << u"text/html"_s << TivClipboardContent::Html << u"<i>é</i>"_s;
    // The owner writes it with blocking writes, as most do: it needs a pipe that blocks on its
    // side while we read the pieces as they come.
    QTest::newRow("text larger than a pipe holds")
        << QByteArray(1024 * 1024, 'w') << u"text/plain"_s << TivClipboardContent::PlainText
        << QString(1024 * 1024, u'w');
    QTest::newRow("picture") << "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"_ba << u"image/png"_s
                             << TivClipboardContent::Nothing << QString();
}

void TestTivWaylandClipboard::readsWhatWaylandProgramsCopy() {
    QFETCH(QByteArray, data);
    QFETCH(QString, type);
    QFETCH(TivClipboardContent::Kind, kind);
    QFETCH(QString, text);

    TivWaylandClipboard reader;
    QVERIFY(reader.isValid());
    reader.setWindowWait(PatientWaitMs);
    ChangeCounter changed(reader);
    const quint64 before = reader.changeCount();
    Copier copier(data, type);
    QVERIFY(changedSince(reader, before));
    QTRY_VERIFY(changed.count > 0);

    const TivClipboardContent content = reader.read(TimeoutMs);
    QCOMPARE(content.kind, kind);
    QCOMPARE(content.data, text);
}

void TestTivWaylandClipboard::clearedClipboardHoldsNothing() {
    TivWaylandClipboard reader;
    reader.setWindowWait(PatientWaitMs);
    Copier copier("something"_ba);
    QTRY_COMPARE(reader.read(TimeoutMs).data, u"something"_s);

    const quint64 before = reader.changeCount();
    QProcess::execute(u"wl-copy"_s, {u"--clear"_s});
    QVERIFY(changedSince(reader, before));
    QCOMPARE(reader.read(TimeoutMs).kind, TivClipboardContent::Nothing);
}

void TestTivWaylandClipboard::silentOwnerDoesNotHoldUpTheCaller() {
    TivWaylandClipboard reader;
    const int windowWait = reader.windowWait();
    quint64 before = reader.changeCount();
    Copier silent("never sent"_ba, u"text/html"_s);
    QVERIFY(changedSince(reader, before));
    silent.stop();

    QElapsedTimer took;
    took.start();
    QCOMPARE(reader.read(TimeoutMs).kind, TivClipboardContent::TimedOut);
    QVERIFY2(took.elapsed() <= windowWait + 100, qPrintable(QString::number(took.elapsed())));
    // Asking again while the owner still says nothing does not wait longer.
    took.restart();
    QCOMPARE(reader.read(TimeoutMs).kind, TivClipboardContent::TimedOut);
    QVERIFY2(took.elapsed() <= windowWait + 100, qPrintable(QString::number(took.elapsed())));

    // The read going on gives up within its timeout, and a silent owner is no change.
    before = reader.changeCount();
    QTest::qWait(TimeoutMs + 300);
    QCOMPARE(reader.changeCount(), before);

    // The next copy is read at once.
    Copier next("next copy"_ba);
    QVERIFY(changedSince(reader, before));
    reader.setWindowWait(PatientWaitMs);
    took.restart();
    const TivClipboardContent content = reader.read(TimeoutMs);
    QCOMPARE(content.kind, TivClipboardContent::PlainText);
    QCOMPARE(content.data, u"next copy"_s);
    QVERIFY2(took.elapsed() <= TimeoutMs, qPrintable(QString::number(took.elapsed())));
}

void TestTivWaylandClipboard::copyDuringASilentReadIsReadAtOnce() {
    TivWaylandClipboard reader;
    quint64 before = reader.changeCount();
    Copier silent("never sent"_ba, u"text/html"_s);
    QVERIFY(changedSince(reader, before));
    silent.stop();
    QCOMPARE(reader.read(TimeoutMs).kind, TivClipboardContent::TimedOut);

    // Well within the read's timeout: the read of the silent owner is still going on.
    before = reader.changeCount();
    Copier next("<i>next</i>"_ba, u"text/html"_s);
    QVERIFY(changedSince(reader, before));
    reader.setWindowWait(PatientWaitMs);
    QElapsedTimer took;
    took.start();
    const TivClipboardContent content = reader.read(TimeoutMs);
    QCOMPARE(content.kind, TivClipboardContent::Html);
    QCOMPARE(content.data, u"<i>next</i>"_s);
    QVERIFY2(took.elapsed() < TimeoutMs / 2, qPrintable(QString::number(took.elapsed())));
}

void TestTivWaylandClipboard::lateAnswerCountsAsAChange() {
    TivWaylandClipboard reader;
    quint64 before = reader.changeCount();
    Copier slow("<b>late</b> but there"_ba, u"text/html"_s);
    QVERIFY(changedSince(reader, before));
    slow.stop();
    QCOMPARE(reader.read(TimeoutMs).kind, TivClipboardContent::TimedOut);

    before = reader.changeCount();
    ChangeCounter changed(reader);
    QTest::qWait(300);
    slow.resume();
    QVERIFY(changedSince(reader, before));
    QTRY_VERIFY(changed.count > 0);
    QElapsedTimer took;
    took.start();
    const TivClipboardContent content = reader.read(TimeoutMs);
    QCOMPARE(content.kind, TivClipboardContent::Html);
    QCOMPARE(content.data, u"<b>late</b> but there"_s);
    QVERIFY2(took.elapsed() <= reader.windowWait(), qPrintable(QString::number(took.elapsed())));
}

void TestTivWaylandClipboard::tooLargeTextIsLeftAlone_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<TivClipboardContent::Kind>("kind");
    QTest::newRow("at the limit") << 4096 << TivClipboardContent::PlainText;
    QTest::newRow("one byte over") << 4097 << TivClipboardContent::TooLarge;
    QTest::newRow("megabytes over") << 8 * 1024 * 1024 << TivClipboardContent::TooLarge;
}

void TestTivWaylandClipboard::tooLargeTextIsLeftAlone() {
    QFETCH(int, size);
    QFETCH(TivClipboardContent::Kind, kind);
    TivWaylandClipboard reader;
    reader.setMaxBytes(4096);
    reader.setWindowWait(PatientWaitMs);
    const quint64 before = reader.changeCount();
    Copier copier(QByteArray(size, 'x'), u"text/plain;charset=utf-8"_s);
    QVERIFY(changedSince(reader, before));
    const TivClipboardContent content = reader.read(TimeoutMs);
    QCOMPARE(content.kind, kind);
    QCOMPARE(content.data.size(), kind == TivClipboardContent::PlainText ? size : 0);
}

void TestTivWaylandClipboard::writesOnePlainTextOffer_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << u"Ünïcödé ✓\nsecond line"_s;
    QTest::newRow("8 MB") << QString(8 * 1024 * 1024, u'a');
}

void TestTivWaylandClipboard::writesOnePlainTextOffer() {
    QFETCH(QString, text);
    TivWaylandClipboard reader;
    Copier rich("<b>rich</b>"_ba, u"text/html"_s);
    QTRY_COMPARE(QString::fromUtf8(paste({u"--list-types"_s})), u"text/html\n"_s);

    const quint64 before = reader.changeCount();
    QVERIFY(reader.writePlainText(text));
    QVERIFY(changedSince(reader, before));
    QStringList types =
        QString::fromUtf8(paste({u"--list-types"_s})).split(u'\n', Qt::SkipEmptyParts);
    types.sort();
    QCOMPARE(types,
             QStringList({u"UTF8_STRING"_s, u"text/plain"_s, u"text/plain;charset=utf-8"_s}));
    QCOMPARE(QString::fromUtf8(paste({u"--no-newline"_s})), text);
    QCOMPARE(QString::fromUtf8(paste({u"--no-newline"_s, u"--type"_s, u"UTF8_STRING"_s})), text);
    // Our own text is read without a trip through the compositor.
    const TivClipboardContent own = reader.read(TimeoutMs);
    QCOMPARE(own.kind, TivClipboardContent::PlainText);
    QVERIFY(own.data == text);
}

void TestTivWaylandClipboard::anotherProgramsCopyEndsOurOwnership() {
    TivWaylandClipboard reader;
    reader.setWindowWait(PatientWaitMs);
    QVERIFY(reader.writePlainText(u"ours"_s));
    QTRY_COMPARE(paste({u"--no-newline"_s}), "ours"_ba);

    const quint64 before = reader.changeCount();
    Copier other("theirs"_ba);
    QVERIFY(changedSince(reader, before));
    QTRY_COMPARE(reader.read(TimeoutMs).data, u"theirs"_s);
    // Writing again takes the clipboard back.
    QVERIFY(reader.writePlainText(u"ours again"_s));
    QTRY_COMPARE(paste({u"--no-newline"_s}), "ours again"_ba);
}

namespace {

// Styled text with a picture, as a word processor or a browser copies it: the picture larger than
// a pipe holds, so that its owner writes it in several pieces.
QList<std::pair<QString, QByteArray>> styledCopy() {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 300000; ++i)
        png.append(char(i * 7 + i / 256));
    return {{u"text/html"_s, "<p><b>Rich</b> words &amp; more</p>"_ba},
            {u"image/png"_s, png},
            {u"text/plain;charset=utf-8,text/plain"_s, "Rich words & more"_ba},
            {u"application/x-vendor-private"_s, QByteArray("\0\1\2", 3)}};
}

// The types the clipboard offers now, as a Wayland program sees them, sorted.
QStringList pastedTypes() {
    QStringList types =
        QString::fromUtf8(paste({u"--list-types"_s})).split(u'\n', Qt::SkipEmptyParts);
    types.sort();
    return types;
}

// The types of these forms, one entry each.
QStringList typesOf(const QList<std::pair<QString, QByteArray>> &forms) {
    QStringList types;
    for (const auto &form : forms)
        types << form.first.split(u',');
    return types;
}

} // namespace

// The whole content kept for undo: every form byte for byte, read at once, within the caller's
// budget however the owner stalls; what is left out is named, with the reason.
void TestTivWaylandClipboard::keepsEveryForm_data() {
    QTest::addColumn<QStringList>("more");      // the owner's further arguments
    QTest::addColumn<qint64>("maxBytes");       // the reader's byte cap
    QTest::addColumn<QString>("leftOutType");   // the one form left out, if any
    QTest::addColumn<QString>("leftOutReason"); // how the log names it
    QTest::addColumn<bool>("large");            // the copy offers a large RTF form too
    QTest::newRow("styled text with a picture")
        << QStringList() << TivClipboardLimits().maxBytes << QString() << QString() << false;
    // Read in many pieces, deflated as they come; the cap counts the bytes as they come.
    QTest::newRow("a large form beside them")
        << QStringList() << TivClipboardLimits().maxBytes << QString() << QString() << true;
    QTest::newRow("a large form over the byte cap")
        << QStringList() << qint64(1024 * 1024) << u"text/rtf"_s
        << u"bytes or more: over the limit)"_s << true;
    QTest::newRow("an owner that never sends its picture")
        << QStringList{u"--silent-for"_s, u"image/png"_s} << TivClipboardLimits().maxBytes
        << u"image/png"_s << u"(not given in time)"_s << false;
    QTest::newRow("a picture over the byte cap")
        << QStringList() << qint64(100000) << u"image/png"_s << u"bytes or more: over the limit)"_s
        << false;
}

void TestTivWaylandClipboard::keepsEveryForm() {
    QFETCH(QStringList, more);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, leftOutType);
    QFETCH(QString, leftOutReason);
    QFETCH(bool, large);

    TivWaylandClipboard reader;
    reader.setMaxBytes(maxBytes);
    auto copied = styledCopy();
    if (large) {
        QByteArray rtf = "{\\rtf1 ";
        for (int i = 0; rtf.size() < 3 * 1024 * 1024; ++i)
            rtf += "{\\b Word " + QByteArray::number(i) + "}\\par\n";
        copied.append({u"text/rtf"_s, rtf});
    }
    const quint64 before = reader.changeCount();
    Copier copier(copied, more);
    QVERIFY(copier.ready());
    QVERIFY(changedSince(reader, before));

    constexpr int AnswerMs = 150, BudgetMs = 250;
    std::vector<TivClipboardForm> forms;
    QStringList leftOut;
    QElapsedTimer took;
    took.start();
    QVERIFY(reader.readEveryForm(AnswerMs, BudgetMs, forms, leftOut));
    // The owner that stalls holds the caller no longer than the budget (the reader's own
    // limit is ten seconds); the margin is the threads' and the machine's.
    QVERIFY2(took.elapsed() <= BudgetMs + 400, qPrintable(QString::number(took.elapsed())));

    QStringList kept;
    for (const TivClipboardForm &form : forms) {
        kept << form.mimeType;
        const auto offered = std::find_if(copied.begin(), copied.end(), [&](const auto &c) {
            return c.first.split(u',').contains(form.mimeType);
        });
        QVERIFY2(offered != copied.end(), qPrintable(form.mimeType));
        // A large form may come deflated as it was read (the styled one does); small ones never.
        if (form.mimeType == u"text/rtf"_s)
            QVERIFY(form.deflatedFrom >= 0);
        if (offered->second.size() <= TivDeflateAbove)
            QCOMPARE(form.deflatedFrom, -1);
        const QByteArray bytes = form.deflatedFrom < 0
                                     ? form.data
                                     : tivInflate(form.data, form.deflatedFrom).value_or("");
        QVERIFY2(bytes == offered->second, qPrintable(form.mimeType));
    }
    QStringList expected = typesOf(copied);
    if (!leftOutType.isEmpty())
        expected.removeAll(leftOutType);
    kept.sort();
    expected.sort();
    QCOMPARE(kept, expected);
    if (leftOutType.isEmpty()) {
        QVERIFY2(leftOut.isEmpty(), qPrintable(leftOut.join(u"; ")));
    } else {
        QCOMPARE(leftOut.size(), 1);
        QVERIFY2(leftOut.first().startsWith(leftOutType + u" ("_s) &&
                     leftOut.first().endsWith(leftOutReason),
                 qPrintable(leftOut.first()));
    }
}

// The kept content put back: this program owns the clipboard with the same types, each pasting
// its own bytes, until another program copies.
void TestTivWaylandClipboard::givesEveryFormBack() {
    TivWaylandClipboard reader;
    reader.setWindowWait(PatientWaitMs);
    const auto copied = styledCopy();
    std::vector<TivClipboardForm> forms;
    for (const auto &[types, data] : copied) {
        for (const QString &type : types.split(u','))
            forms.push_back({type, data});
    }
    QVERIFY(!reader.ownsClipboard());
    QVERIFY(reader.writeEveryForm(forms));
    QVERIFY(reader.ownsClipboard());

    QStringList expected = typesOf(copied);
    expected.sort();
    QTRY_COMPARE(pastedTypes(), expected);
    for (const TivClipboardForm &form : forms)
        QVERIFY2(paste({u"--no-newline"_s, u"--type"_s, form.mimeType}) == form.data,
                 qPrintable(form.mimeType));
    // The text comes as it was given, not as our own plain text.
    QCOMPARE(reader.read(TimeoutMs).data, u"Rich words & more"_s);

    const quint64 before = reader.changeCount();
    Copier other("theirs"_ba);
    QVERIFY(changedSince(reader, before));
    QTRY_VERIFY(!reader.ownsClipboard());
}

QTEST_GUILESS_MAIN(TestTivWaylandClipboard)
#include "tst_tivwaylandclipboard.moc"
