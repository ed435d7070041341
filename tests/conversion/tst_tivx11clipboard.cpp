// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 clipboard reader against real clipboard owners (xclip). Needs an X display and the
// xcb platform, so the unit run (offscreen) skips it; tests/e2e/test_clipboard_reader.sh runs it
// on the test display.
#include "conversion/tivclipboard.h"
#include "platform/tivdeflate.h"
#include "platform/x11/tivx11clipboard.h"
#include "platform/x11/tivx11forms.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {
int runIncrOwner(int argc, char **argv);

// The outcome of a read from an owner that grows its property while it is read.
constexpr int SnapshotOrTooLarge = -1;
// For the cases about a read's own limits: read() waits for the whole read.
constexpr int WholeReadWaitMs = 60000;
// The longest the window's thread may wait for a read (50 ms), with room for a loaded machine:
// more is a freeze.
constexpr int FreezeMs = 300;

// The clipboard's owner window as the X server sees it now, asked over a connection of the
// test's own.
xcb_window_t currentOwner() {
    static xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    static const xcb_atom_t clipboardAtom = [] {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "CLIPBOARD"), nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }();
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboardAtom), nullptr),
        &std::free);
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// A clipboard owner in a process of its own, serving `data` as `target` until it is replaced:
// xclip, which puts even large data into one property, or this program run as an owner that
// sends it in INCR pieces of `incrPiece` bytes and, if told, stops answering after
// `stallAfterPieces` pieces.
class Owner {
public:
    Owner(const QByteArray &data, const QString &target, int incrPiece = 0,
          int stallAfterPieces = -1)
        : mOwnerBefore(currentOwner()) {
        mFile.open();
        mFile.write(data);
        mFile.flush();
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.setStandardOutputFile(QProcess::nullDevice());
        if (incrPiece != 0) {
            mProcess.start(QCoreApplication::applicationFilePath(),
                           {u"--incr-owner"_s, mFile.fileName(), target, QString::number(incrPiece),
                            QString::number(stallAfterPieces)});
        } else {
            // -quiet keeps xclip in the foreground, so that its process id is the owner's.
            mProcess.start(u"xclip"_s, {u"-quiet"_s, u"-selection"_s, u"clipboard"_s, u"-t"_s,
                                        target, u"-i"_s, mFile.fileName()});
        }
    }
    ~Owner() { end(); }
    // Waits until the process owns the clipboard. Qt handles no event meanwhile.
    bool started() {
        if (!mProcess.waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            const xcb_window_t owner = currentOwner();
            if (owner != XCB_WINDOW_NONE && owner != mOwnerBefore)
                return true;
            if (waited.elapsed() > 5000)
                return false;
            QThread::msleep(5);
        }
    }
    void stop() { ::kill(pid_t(mProcess.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(mProcess.processId()), SIGCONT); }
    void end() {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(mProcess.processId()), SIGCONT);
        mProcess.kill();
        mProcess.waitForFinished(3000);
    }

private:
    xcb_window_t mOwnerBefore;
    QTemporaryFile mFile;
    QProcess mProcess;
};

// Waits until the reader has seen a new owner, handling events meanwhile.
bool waitForChange(TivClipboardReader &reader, quint64 since) {
    QElapsedTimer waited;
    waited.start();
    while (reader.changeCount() == since) {
        if (waited.elapsed() > 5000)
            return false;
        QTest::qWait(10);
    }
    return true;
}

QByteArray sampleText(qsizetype size) {
    const QByteArray line = "Ligne \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 0123456789\n";
    QByteArray text;
    text.reserve(size);
    while (text.size() + line.size() <= size)
        text += line;
    text += QByteArray(size - text.size(), 'x');
    return text;
}

// Bytes that do not deflate, as a picture's.
QByteArray noise(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(11);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// A form's bytes as the owner gave them, inflated where they were deflated as they came.
QByteArray bytesOf(const TivX11Form &form) {
    if (form.deflatedFrom < 0)
        return form.data;
    return tivInflate(form.data, form.deflatedFrom).value_or("(could not be inflated)"_ba);
}
} // namespace

class TestTivX11Clipboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsTextOfOtherPrograms_data();
    void readsTextOfOtherPrograms();
    void everyFormTakesWhatWasReadAlready_data();
    void everyFormTakesWhatWasReadAlready();
    void largeFormsAreDeflatedAsTheyCome_data();
    void largeFormsAreDeflatedAsTheyCome();
    void htmlAndPictures();
    void silentOwnerTimesOutOnceThenNewOwnerIsReadAtOnce();
    void ownerStoppingInTheMiddleOfPiecesTimesOut();
    void ownerGoneIsNoticedAtOnce();
    void tooLargeTextIsLeftAlone_data();
    void tooLargeTextIsLeftAlone();
    void ownTextIsReadWithoutAskingTheServer();
    void hostileOwnerCannotHoldTheRead_data();
    void hostileOwnerCannotHoldTheRead();
    void writeRightAfterAnotherProgramsCopyHolds();
    void hostileOwnerCannotHoldTheWindow_data();
    void hostileOwnerCannotHoldTheWindow();
    void slowOwnersTextArrivesAsAChange();

private:
    std::unique_ptr<TivClipboard> clipboard;
};

void TestTivX11Clipboard::initTestCase() {
    if (QGuiApplication::platformName() != u"xcb"_s)
        QSKIP("needs the xcb platform; run by tests/e2e/test_clipboard_reader.sh");
    if (QStandardPaths::findExecutable(u"xclip"_s).isEmpty())
        QSKIP("needs xclip");
    auto reader = std::make_unique<TivX11Clipboard>();
    QVERIFY(reader->isValid());
    reader->setWindowWait(WholeReadWaitMs);
    clipboard = std::make_unique<TivClipboard>(std::move(reader));
    QCOMPARE(clipboard->reader().backendName(), u"x11"_s);
}

void TestTivX11Clipboard::readsTextOfOtherPrograms_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("incrPiece");
    QTest::newRow("1 KB") << sampleText(1024) << u"UTF8_STRING"_s << 0;
    QTest::newRow("10 MB from xclip (INCR, 1 MB pieces)")
        << sampleText(10 * 1024 * 1024) << u"UTF8_STRING"_s << 0;
    QTest::newRow("10 MB in 256 KB INCR pieces")
        << sampleText(10 * 1024 * 1024) << u"UTF8_STRING"_s << 256 * 1024;
    QTest::newRow("INCR of an odd size, Latin-1")
        << QByteArray(100001, '\xE9') << u"STRING"_s << 4096;
    QTest::newRow("Latin-1 STRING") << QByteArray("caf\xE9") << u"STRING"_s << 0;
    QTest::newRow("text/plain;charset=utf-8")
        << QByteArray("caf\xC3\xA9") << u"text/plain;charset=utf-8"_s << 0;
    QTest::newRow("invalid UTF-8 is replaced") << QByteArray("a\xFF\xFE"
                                                             "b")
                                               << u"UTF8_STRING"_s << 0;
    // The text is decoded as its pieces come; the bytes are kept only where its UTF-8 differs.
    const QByteArray accents = u"aé€😀"_s.repeated(1000).toUtf8(); // 10 bytes each
    QTest::newRow("accented text in INCR pieces that cut its characters")
        << accents << u"UTF8_STRING"_s << 4097;
    QTest::newRow("invalid UTF-8 in a later INCR piece")
        << accents + "\xFF" + accents << u"UTF8_STRING"_s << 4096;
    QTest::newRow("UTF-8 with a byte order mark")
        << "\xEF\xBB\xBF" + accents << u"UTF8_STRING"_s << 4096;
    QTest::newRow("Latin-1 in INCR pieces, ASCII then beyond")
        << QByteArray(5000, 'a') + "caf\xE9" << u"STRING"_s << 4096;
}

void TestTivX11Clipboard::readsTextOfOtherPrograms() {
    QFETCH(QByteArray, data);
    QFETCH(QString, target);
    QFETCH(int, incrPiece);

    TivClipboardReader &reader = clipboard->reader();
    const quint64 before = reader.changeCount();
    Owner owner(data, target, incrPiece);
    QVERIFY(owner.started());
    QVERIFY(waitForChange(reader, before));

    QElapsedTimer elapsed;
    elapsed.start();
    const TivClipboardContent content = reader.read(TivClipboard::ReadTimeoutMs);
    qInfo("read %lld bytes in %lld ms", qint64(data.size()), elapsed.elapsed());
    QCOMPARE(int(content.kind), int(TivClipboardContent::PlainText));
    // A byte order mark at the start is dropped.
    const QString expected =
        target == u"STRING"_s
            ? QString::fromLatin1(data)
            : QString::fromUtf8(data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data);
    QCOMPARE(content.data.size(), expected.size());
    QVERIFY(content.data == expected);
    // What the original kept for undoing takes instead of a second transfer of this form: the
    // owner's very bytes, held as the text itself where the text's UTF-8 is those bytes.
    QCOMPARE(content.source.mimeType, target);
    const QByteArray kept =
        content.source.text.isNull() ? content.source.data : content.source.text.toUtf8();
    QVERIFY(kept == data);
    QCOMPARE(content.source.text.isNull(), expected.toUtf8() != data);
    QCOMPARE(clipboard->changedText().size(), expected.size());
}

void TestTivX11Clipboard::everyFormTakesWhatWasReadAlready_data() {
    QTest::addColumn<QByteArray>("knownTarget"); // empty: nothing read already
    QTest::addColumn<QByteArray>("owned");       // the owner's text
    QTest::addColumn<int>("incrPiece");          // how the owner sends it (see Owner; -1: whole)
    QTest::addColumn<QByteArray>("expected");    // what the UTF8_STRING form holds then
    QTest::addColumn<bool>("given");
    const QByteArray owners = "owner's text"_ba;
    QTest::newRow("nothing read already: asked for")
        << QByteArray() << owners << 0 << owners << false;
    QTest::newRow("the text read already: taken, not asked for")
        << "UTF8_STRING"_ba << owners << 0 << "what the conversion read"_ba << true;
    QTest::newRow("another form read already: the text asked for")
        << "text/html"_ba << owners << 0 << owners << false;
    // Read in 4 MB pieces of the one property, into one block.
    const QByteArray large = sampleText(9 * 1024 * 1024 + 3);
    QTest::newRow("a property of 9 MB in one piece: asked for")
        << QByteArray() << large << -1 << large << false;
}

// The read of every form (the original kept for undoing) takes the form the conversion read
// already as it is, instead of having the owner send it again; the others it asks for. (The
// known bytes differ from the owner's here, to tell which one it took.)
void TestTivX11Clipboard::everyFormTakesWhatWasReadAlready() {
    QFETCH(QByteArray, knownTarget);
    QFETCH(QByteArray, owned);
    QFETCH(int, incrPiece);
    QFETCH(QByteArray, expected);
    QFETCH(bool, given);
    TivClipboardReader &reader = clipboard->reader();
    const quint64 before = reader.changeCount();
    Owner owner(owned, u"UTF8_STRING"_s, incrPiece);
    QVERIFY(owner.started());
    QVERIFY(waitForChange(reader, before));

    const TivX11Form known{knownTarget, "what the conversion read", true};
    std::vector<TivX11Form> forms;
    QStringList leftOut;
    QVERIFY(tivX11ReadForms(QByteArray(), TivClipboardLimits(), 1000, nullptr, forms, leftOut,
                            knownTarget.isEmpty() ? nullptr : &known));
    const auto text = std::find_if(forms.begin(), forms.end(),
                                   [](const TivX11Form &f) { return f.target == "UTF8_STRING"; });
    QVERIFY(text != forms.end());
    const QByteArray bytes = bytesOf(*text);
    QCOMPARE(bytes.size(), expected.size());
    QVERIFY(bytes == expected);
    QCOMPARE(text->given, given);
    QVERIFY2(leftOut.isEmpty(), qPrintable(leftOut.join(u", "_s)));
}

void TestTivX11Clipboard::largeFormsAreDeflatedAsTheyCome_data() {
    QTest::addColumn<QByteArray>("owned");
    QTest::addColumn<int>("incrPiece"); // how the owner sends it (see Owner; -1: whole)
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<bool>("deflated"); // held deflated, when kept
    const QByteArray html = "<p><b>" + sampleText(3 * 1024 * 1024) + "</b></p>";
    const qint64 noCap = TivClipboardLimits().maxBytes;
    QTest::newRow("HTML in 4 KB INCR pieces") << html << 4096 << noCap << true;
    QTest::newRow("HTML in INCR pieces of an odd size") << html << 65537 << noCap << true;
    QTest::newRow("HTML of 9 MB in one property, read in 4 MB pieces")
        << "<p>" + sampleText(9 * 1024 * 1024) + "</p>" << -1 << noCap << true;
    QTest::newRow("a picture's bytes in INCR pieces: held as they came")
        << noise(1024 * 1024) << 65536 << noCap << false;
    QTest::newRow("a picture's bytes in one property: held as they came")
        << noise(5 * 1024 * 1024) << -1 << noCap << false;
    QTest::newRow("exactly at the threshold, in INCR pieces: held as it came")
        << html.left(TivDeflateAbove) << 1000 << noCap << false;
    QTest::newRow("one byte over the threshold, in INCR pieces")
        << html.left(TivDeflateAbove + 1) << 1000 << noCap << true;
    // The cap counts the bytes as they come, not as held.
    QTest::newRow("HTML in INCR pieces, one byte over the cap: left out")
        << html << 4096 << qint64(html.size() - 1) << false;
    QTest::newRow("HTML in one property, one byte over the cap: left out")
        << html << -1 << qint64(html.size() - 1) << false;
    QTest::newRow("HTML in INCR pieces, exactly at the cap")
        << html << 4096 << qint64(html.size()) << true;
}

// The read of every form (the original kept for undoing) deflates a large form as its pieces
// come, so that its whole is never held; its bytes come back exactly the owner's.
void TestTivX11Clipboard::largeFormsAreDeflatedAsTheyCome() {
    QFETCH(QByteArray, owned);
    QFETCH(int, incrPiece);
    QFETCH(qint64, maxBytes);
    QFETCH(bool, deflated);
    TivClipboardReader &reader = clipboard->reader();
    const quint64 before = reader.changeCount();
    Owner owner(owned, u"text/html"_s, incrPiece);
    QVERIFY(owner.started());
    QVERIFY(waitForChange(reader, before));

    TivClipboardLimits limits;
    limits.maxBytes = maxBytes;
    std::vector<TivX11Form> forms;
    QStringList leftOut;
    QVERIFY(tivX11ReadForms(QByteArray(), limits, 1000, nullptr, forms, leftOut));
    const auto html = std::find_if(forms.begin(), forms.end(),
                                   [](const TivX11Form &f) { return f.target == "text/html"; });
    if (maxBytes < owned.size()) {
        QVERIFY(html == forms.end());
        QCOMPARE(leftOut, QStringList{u"text/html (%1 bytes: over the limit)"_s.arg(owned.size())});
        return;
    }
    QVERIFY2(leftOut.isEmpty(), qPrintable(leftOut.join(u", "_s)));
    QVERIFY(html != forms.end());
    QCOMPARE(html->deflatedFrom >= 0, deflated);
    if (deflated) // text shrinks by far more than this
        QVERIFY(html->data.size() < owned.size() / 4);
    const QByteArray bytes = bytesOf(*html);
    QCOMPARE(bytes.size(), owned.size());
    QVERIFY(bytes == owned);
}

void TestTivX11Clipboard::htmlAndPictures() {
    TivClipboardReader &reader = clipboard->reader();
    {
        const quint64 before = reader.changeCount();
        Owner owner("<p>Hello <b>World</b> &amp; co</p>", u"text/html"_s);
        QVERIFY(owner.started());
        QVERIFY(waitForChange(reader, before));
        const TivClipboardContent content = reader.read(TivClipboard::ReadTimeoutMs);
        QCOMPARE(int(content.kind), int(TivClipboardContent::Html));
        QCOMPARE(clipboard->readText().value_or(QString()), u"Hello World & co"_s);
    }
    {
        // Some browsers write HTML as UTF-16 with a byte order mark.
        const QString html = u"<p>Gr\u00FC\u00DFe <i>\U0001F600</i></p>"_s;
        const QByteArray utf16 =
            QByteArray("\xFF\xFE", 2) +
            QByteArray(reinterpret_cast<const char *>(html.utf16()), html.size() * 2);
        const quint64 before = reader.changeCount();
        Owner owner(utf16, u"text/html"_s);
        QVERIFY(owner.started());
        QVERIFY(waitForChange(reader, before));
        QCOMPARE(clipboard->readText().value_or(QString()), u"Gr\u00FC\u00DFe \U0001F600"_s);
    }
    {
        const quint64 before = reader.changeCount();
        Owner owner(QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(64, '\0'), u"image/png"_s);
        QVERIFY(owner.started());
        QVERIFY(waitForChange(reader, before));
        QCOMPARE(int(reader.read(TivClipboard::ReadTimeoutMs).kind),
                 int(TivClipboardContent::Nothing));
        QVERIFY(!clipboard->readText());
    }
}

void TestTivX11Clipboard::silentOwnerTimesOutOnceThenNewOwnerIsReadAtOnce() {
    TivClipboardReader &reader = clipboard->reader();
    quint64 before = reader.changeCount();
    Owner silent("never delivered", u"UTF8_STRING"_s);
    QVERIFY(silent.started());
    QVERIFY(waitForChange(reader, before));
    silent.stop();

    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(!clipboard->readText());
    const qint64 firstMs = elapsed.elapsed();
    qInfo("silent owner given up after %lld ms", firstMs);
    QVERIFY(firstMs >= TivClipboard::ReadTimeoutMs - 50);
    QVERIFY(firstMs < TivClipboard::ReadTimeoutMs + 1000);

    // Not asked again: neither a key press nor the automatic check waits for it.
    elapsed.restart();
    for (int i = 0; i < 5; ++i) {
        QVERIFY(!clipboard->readText());
        QCOMPARE(clipboard->changedText(), QString());
    }
    QVERIFY(elapsed.elapsed() < 500);

    // Another program copies: its text is read at once.
    before = reader.changeCount();
    Owner fresh("fresh text", u"UTF8_STRING"_s);
    QVERIFY(fresh.started());
    QVERIFY(waitForChange(reader, before));
    elapsed.restart();
    QCOMPARE(clipboard->readText().value_or(QString()), u"fresh text"_s);
    QVERIFY(elapsed.elapsed() < 500);

    // The stopped owner wakes up late; its answer to the old request must not get in the way.
    silent.end();
    QTest::qWait(100);
    QCOMPARE(clipboard->readText().value_or(QString()), u"fresh text"_s);
}

void TestTivX11Clipboard::ownerStoppingInTheMiddleOfPiecesTimesOut() {
    TivClipboardReader &reader = clipboard->reader();
    quint64 before = reader.changeCount();
    Owner stalling(sampleText(1024 * 1024), u"UTF8_STRING"_s, 64 * 1024, 3);
    QVERIFY(stalling.started());
    QVERIFY(waitForChange(reader, before));

    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(int(reader.read(TivClipboard::ReadTimeoutMs).kind),
             int(TivClipboardContent::TimedOut));
    const qint64 ms = elapsed.elapsed();
    qInfo("owner silent after 3 pieces given up after %lld ms", ms);
    QVERIFY(ms >= TivClipboard::ReadTimeoutMs - 50);
    QVERIFY(ms < TivClipboard::ReadTimeoutMs + 1000);

    before = reader.changeCount();
    Owner fresh("fresh", u"UTF8_STRING"_s);
    QVERIFY(fresh.started());
    QVERIFY(waitForChange(reader, before));
    QCOMPARE(clipboard->readText().value_or(QString()), u"fresh"_s);
}

void TestTivX11Clipboard::ownerGoneIsNoticedAtOnce() {
    TivClipboardReader &reader = clipboard->reader();
    quint64 before = reader.changeCount();
    Owner silent("silent", u"UTF8_STRING"_s);
    QVERIFY(silent.started());
    QVERIFY(waitForChange(reader, before));
    silent.stop();
    QVERIFY(!clipboard->readText()); // times out

    before = reader.changeCount();
    silent.end();
    QVERIFY(waitForChange(reader, before));
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(!clipboard->readText()); // no owner: nothing, at once
    QVERIFY(elapsed.elapsed() < 500);

    before = reader.changeCount();
    Owner next("next", u"UTF8_STRING"_s);
    QVERIFY(next.started());
    QVERIFY(waitForChange(reader, before));
    QCOMPARE(clipboard->changedText(), u"next"_s);
}

void TestTivX11Clipboard::tooLargeTextIsLeftAlone_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<int>("incrPiece");
    QTest::newRow("one property") << 1024 << 512 << 0;
    QTest::newRow("xclip's 1 MB INCR pieces") << 2 * 1024 * 1024 << 1024 * 1024 << 0;
    QTest::newRow("64 KB INCR pieces") << 2 * 1024 * 1024 << 1024 * 1024 << 64 * 1024;
}

void TestTivX11Clipboard::tooLargeTextIsLeftAlone() {
    QFETCH(int, size);
    QFETCH(int, maxBytes);
    QFETCH(int, incrPiece);
    TivX11Clipboard reader;
    QVERIFY(reader.isValid());
    reader.setWindowWait(WholeReadWaitMs);
    reader.setMaxBytes(maxBytes);
    const quint64 before = reader.changeCount();
    Owner owner(sampleText(size), u"UTF8_STRING"_s, incrPiece);
    QVERIFY(owner.started());
    QVERIFY(waitForChange(reader, before));
    QElapsedTimer elapsed;
    elapsed.start();
    const TivClipboardContent content = reader.read(TivClipboard::ReadTimeoutMs);
    QCOMPARE(int(content.kind), int(TivClipboardContent::TooLarge));
    QVERIFY(content.data.isEmpty());
    QVERIFY(elapsed.elapsed() < TivClipboard::ReadTimeoutMs);

    // The owner was taken to the end of its transfer and serves the next request; within the
    // limit it is read.
    reader.setMaxBytes(2 * size);
    const TivClipboardContent second = reader.read(TivClipboard::ReadTimeoutMs);
    QCOMPARE(int(second.kind), int(TivClipboardContent::PlainText));
    QVERIFY(second.data == QString::fromUtf8(sampleText(size)));
}

void TestTivX11Clipboard::hostileOwnerCannotHoldTheRead_data() {
    QTest::addColumn<QStringList>("mode"); // the hostile owner's arguments
    QTest::addColumn<int>("expectedKind");
    QTest::addColumn<QString>("expectedText");
    using K = TivClipboardContent;
    QTest::newRow("never answers") << QStringList{u"silent"_s} << int(K::TimedOut) << QString();
    QTest::newRow("lists text, never sends it")
        << QStringList{u"targets-only"_s} << int(K::TimedOut) << QString();
    QTest::newRow("endless INCR, small pieces, under the cap")
        << QStringList{u"endless-incr"_s, u"16"_s} << int(K::TimedOut) << QString();
    // Past the cap, the rest is still taken so that the owner can end; it never does: it did not
    // answer, whatever size it reached.
    QTest::newRow("endless INCR, 64 KiB pieces, past the cap")
        << QStringList{u"endless-incr"_s, u"65536"_s} << int(K::TimedOut) << QString();
    // An owner that appends to the property while it is read: the reader sees either a property
    // past the cap (too large) or, when it was quicker than the owner, the text as it stood then,
    // within the cap; which one depends on how the X server takes turns between the two.
    QTest::newRow("property grown past the cap, still growing")
        << QStringList{u"growing"_s, u"262144"_s, u"67108864"_s, u"5242880"_s} << int(K::TooLarge)
        << QString();
    QTest::newRow("property that keeps growing while read")
        << QStringList{u"growing"_s, u"262144"_s, u"67108864"_s, u"3670016"_s} << SnapshotOrTooLarge
        << QString();
    QTest::newRow("INCR claiming 4 GB")
        << QStringList{u"incr-claim-4gb"_s} << int(K::TooLarge) << QString();
    QTest::newRow("INTEGER in 16-bit units for UTF8_STRING")
        << QStringList{u"wrong"_s, u"INTEGER"_s, u"16"_s} << int(K::Nothing) << QString();
    QTest::newRow("ATOM in 32-bit units for UTF8_STRING")
        << QStringList{u"wrong"_s, u"ATOM"_s, u"32"_s} << int(K::Nothing) << QString();
    QTest::newRow("UTF8_STRING in 32-bit units")
        << QStringList{u"wrong"_s, u"UTF8_STRING"_s, u"32"_s} << int(K::Nothing) << QString();
    QTest::newRow("8-bit data of a type that is not text")
        << QStringList{u"wrong"_s, u"image/png"_s, u"8"_s} << int(K::Nothing) << QString();
    QTest::newRow("INCR pieces in 16-bit units")
        << QStringList{u"incr-wrong-format"_s} << int(K::Nothing) << QString();
    QTest::newRow("TARGETS of type STRING falls back to UTF8_STRING")
        << QStringList{u"targets-string"_s} << int(K::PlainText) << u"fallback text"_s;
    QTest::newRow("TARGETS of a million atoms falls back to UTF8_STRING")
        << QStringList{u"targets-huge"_s} << int(K::PlainText) << u"fallback text"_s;
}

// Whatever the owner does, a read ends by its deadline, never holds more than its cap, and says
// what happened.
void TestTivX11Clipboard::hostileOwnerCannotHoldTheRead() {
    QFETCH(QStringList, mode);
    QFETCH(int, expectedKind);
    QFETCH(QString, expectedText);
    constexpr int Cap = 4 * 1024 * 1024;
    constexpr int AnswerMs = 1000;
    constexpr int DeadlineMs = 1500;

    TivX11Clipboard reader;
    QVERIFY(reader.isValid());
    reader.setWindowWait(WholeReadWaitMs);
    reader.setMaxBytes(Cap);
    reader.setTotalTimeout(DeadlineMs);
    const quint64 before = reader.changeCount();
    const xcb_window_t ownerBefore = currentOwner();
    QProcess owner;
    owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    owner.start(QStringLiteral(TIV_HOSTILEOWNER), mode);
    QVERIFY(owner.waitForReadyRead(5000));
    QTRY_VERIFY_WITH_TIMEOUT(currentOwner() != ownerBefore, 5000);
    QVERIFY(waitForChange(reader, before));

    QElapsedTimer elapsed;
    elapsed.start();
    const TivClipboardContent content = reader.read(AnswerMs);
    const qint64 ms = elapsed.elapsed();
    owner.kill();
    owner.waitForFinished(3000);
    qInfo("%s: kind %d after %lld ms", qPrintable(mode.join(u' ')), int(content.kind), ms);
    if (expectedKind == SnapshotOrTooLarge && content.kind == TivClipboardContent::PlainText) {
        QVERIFY(!content.data.isEmpty());
        QCOMPARE(content.data, QString(content.data.size(), u'x'));
    } else {
        QCOMPARE(int(content.kind), expectedKind == SnapshotOrTooLarge
                                        ? int(TivClipboardContent::TooLarge)
                                        : expectedKind);
        QCOMPARE(content.data, expectedText);
    }
    QVERIFY(content.data.toUtf8().size() <= Cap);
    QVERIFY2(ms <= DeadlineMs + 100, qPrintable(QString::number(ms)));
}

void TestTivX11Clipboard::hostileOwnerCannotHoldTheWindow_data() {
    QTest::addColumn<QStringList>("mode"); // the hostile owner's arguments
    QTest::newRow("never answers") << QStringList{u"silent"_s};
    QTest::newRow("lists text, never sends it") << QStringList{u"targets-only"_s};
    QTest::newRow("endless INCR, 64 KiB pieces") << QStringList{u"endless-incr"_s, u"65536"_s};
    QTest::newRow("endless INCR, 16-byte pieces") << QStringList{u"endless-incr"_s, u"16"_s};
}

// With the default limits (a whole read may take 10 s), the window's thread waits for no owner:
// a read reports the read still going on as timed out after one frame, a second one looks at
// that same read rather than starting another, and dropping the reader abandons the read at once.
void TestTivX11Clipboard::hostileOwnerCannotHoldTheWindow() {
    QFETCH(QStringList, mode);
    auto reader = std::make_unique<TivX11Clipboard>();
    QVERIFY(reader->isValid());
    QCOMPARE(reader->windowWait(), 16);
    const quint64 before = reader->changeCount();
    const xcb_window_t ownerBefore = currentOwner();
    QProcess owner;
    owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    owner.start(QStringLiteral(TIV_HOSTILEOWNER), mode);
    QVERIFY(owner.waitForReadyRead(5000));
    QTRY_VERIFY_WITH_TIMEOUT(currentOwner() != ownerBefore, 5000);
    QVERIFY(waitForChange(*reader, before));

    QElapsedTimer elapsed;
    for (int press = 0; press < 3; ++press) {
        elapsed.start();
        const TivClipboardContent content = reader->read(TivClipboard::ReadTimeoutMs);
        const qint64 ms = elapsed.elapsed();
        QCOMPARE(int(content.kind), int(TivClipboardContent::TimedOut));
        QVERIFY(content.data.isEmpty());
        QVERIFY2(ms <= FreezeMs, qPrintable(QString::number(ms)));
    }
    elapsed.start();
    reader.reset();
    const qint64 quitMs = elapsed.elapsed();
    qInfo("%s: reader dropped in %lld ms", qPrintable(mode.join(u' ')), quitMs);
    QVERIFY2(quitMs <= FreezeMs, qPrintable(QString::number(quitMs)));
    owner.kill();
    owner.waitForFinished(3000);
}

// An owner that answers late, but answers: read() gives up waiting at once; when the text then
// comes, the change count moves, the watcher is told, and the next read returns the text at once.
void TestTivX11Clipboard::slowOwnersTextArrivesAsAChange() {
    TivX11Clipboard reader;
    QVERIFY(reader.isValid());
    int told = 0;
    reader.watchChanges([&told] { ++told; });
    quint64 before = reader.changeCount();
    Owner slow("slow but honest", u"UTF8_STRING"_s);
    QVERIFY(slow.started());
    QVERIFY(waitForChange(reader, before));
    slow.stop();

    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(int(reader.read(TivClipboard::ReadTimeoutMs).kind),
             int(TivClipboardContent::TimedOut));
    QVERIFY2(elapsed.elapsed() <= FreezeMs, qPrintable(QString::number(elapsed.elapsed())));
    before = reader.changeCount();
    QTest::qWait(100);
    QCOMPARE(told, 0);

    slow.resume();
    QTRY_VERIFY_WITH_TIMEOUT(told > 0, 5000);
    QVERIFY(reader.changeCount() != before);
    elapsed.start();
    const TivClipboardContent content = reader.read(TivClipboard::ReadTimeoutMs);
    QVERIFY2(elapsed.elapsed() <= FreezeMs, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(int(content.kind), int(TivClipboardContent::PlainText));
    QCOMPARE(content.data, u"slow but honest"_s);
}

// While this program owns the clipboard, asking through the X server would wait for the event
// loop that the read itself blocks. Other programs see plain text only.
void TestTivX11Clipboard::ownTextIsReadWithoutAskingTheServer() {
    const QString text = QString::fromUtf8(sampleText(2 * 1024 * 1024));
    clipboard->writePlainText(text);
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(clipboard->changedText().size(), text.size());
    QVERIFY(clipboard->readText() == text);
    QVERIFY(elapsed.elapsed() < 500);

    QProcess targets;
    targets.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-o"_s, u"-t"_s, u"TARGETS"_s});
    QTRY_VERIFY_WITH_TIMEOUT(targets.state() == QProcess::NotRunning, 10000);
    const QStringList offered =
        QString::fromLatin1(targets.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(offered.contains(u"UTF8_STRING"_s), qPrintable(offered.join(u' ')));
    for (const QString &target : offered) {
        QVERIFY2(!target.contains(u"html"_s) && !target.startsWith(u"image/"_s) &&
                     !target.startsWith(u"application/"_s),
                 qPrintable(target));
    }

    QProcess paste;
    paste.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-o"_s});
    QTRY_VERIFY_WITH_TIMEOUT(paste.state() == QProcess::NotRunning, 10000);
    QVERIFY(QString::fromUtf8(paste.readAllStandardOutput()) == text);
}

// Another program copies, and this one converts before Qt has handled the notice of that copy:
// X11 refuses a write stamped with Qt's older time unless it is made again.
void TestTivX11Clipboard::writeRightAfterAnotherProgramsCopyHolds() {
    TivClipboardReader &reader = clipboard->reader();
    const quint64 before = reader.changeCount();
    Owner other("other", u"UTF8_STRING"_s);
    QVERIFY(other.started()); // Qt has not handled the notice of this copy
    QElapsedTimer waited;
    waited.start();
    while (reader.changeCount() == before && waited.elapsed() < 5000)
        QThread::msleep(5);
    QCOMPARE(clipboard->readText().value_or(QString()), u"other"_s);

    clipboard->writePlainText(u"mine"_s);
    QVERIFY(reader.holdsOwnWrite());
    QCOMPARE(clipboard->changedText(), u"mine"_s);

    QProcess paste;
    paste.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-o"_s});
    QTRY_VERIFY_WITH_TIMEOUT(paste.state() == QProcess::NotRunning, 10000);
    QCOMPARE(QString::fromUtf8(paste.readAllStandardOutput()), u"mine"_s);
}

namespace {
xcb_atom_t atom(xcb_connection_t *c, const QByteArray &name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void notify(xcb_connection_t *c, const xcb_selection_request_event_t *request,
            xcb_atom_t property) {
    xcb_selection_notify_event_t answer{};
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.time = request->time;
    answer.requestor = request->requestor;
    answer.selection = request->selection;
    answer.target = request->target;
    answer.property = property;
    xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&answer));
}

// Owner mode: --incr-owner FILE TARGET PIECE STALL_AFTER. Owns the clipboard and sends the file
// in INCR pieces (PIECE below 1: whole, in one property); with STALL_AFTER >= 0 it stops
// answering after that many pieces. Ends when
// another program takes the clipboard.
int runIncrOwner(int argc, char **argv) {
    if (argc < 6)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray data = file.readAll();
    const bool whole = atoi(argv[4]) < 1;
    const int piece = std::max(1, atoi(argv[4]));
    const int stallAfter = atoi(argv[5]);

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboardAtom = atom(c, "CLIPBOARD");
    const xcb_atom_t targetsAtom = atom(c, "TARGETS");
    const xcb_atom_t incrAtom = atom(c, "INCR");
    const xcb_atom_t target = atom(c, argv[3]);
    xcb_set_selection_owner(c, window, clipboardAtom, XCB_CURRENT_TIME);
    xcb_flush(c);

    // The transfer in progress.
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    qsizetype sent = 0;
    int pieces = 0;
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_CLEAR) {
            std::free(event);
            break;
        }
        if (type == XCB_SELECTION_REQUEST) {
            const auto *r = reinterpret_cast<const xcb_selection_request_event_t *>(event);
            if (r->target == targetsAtom) {
                const xcb_atom_t offered[] = {targetsAtom, target};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property,
                                    XCB_ATOM_ATOM, 32, 2, offered);
                notify(c, r, r->property);
            } else if (r->target == target && whole) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, target, 8,
                                    uint32_t(data.size()), data.constData());
                notify(c, r, r->property);
            } else if (r->target == target && requestor == XCB_WINDOW_NONE) {
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c, r->requestor, XCB_CW_EVENT_MASK, &mask);
                const uint32_t size = uint32_t(data.size());
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, incrAtom,
                                    32, 1, &size);
                requestor = r->requestor;
                property = r->property;
                sent = 0;
                pieces = 0;
                notify(c, r, r->property);
            } else {
                notify(c, r, XCB_ATOM_NONE);
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (p->window == requestor && p->atom == property && p->state == XCB_PROPERTY_DELETE &&
                !(stallAfter >= 0 && pieces >= stallAfter)) {
                const qsizetype n = std::min<qsizetype>(piece, data.size() - sent);
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, target, 8,
                                    uint32_t(n), data.constData() + sent);
                sent += n;
                ++pieces;
                if (n == 0)
                    requestor = XCB_WINDOW_NONE; // the empty piece ends the transfer
            }
        }
        std::free(event);
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && qstrcmp(argv[1], "--incr-owner") == 0)
        return runIncrOwner(argc, argv);
    QApplication app(argc, argv);
    TestTivX11Clipboard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tivx11clipboard.moc"
