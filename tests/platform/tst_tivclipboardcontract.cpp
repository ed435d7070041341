// SPDX-License-Identifier: GPL-3.0-or-later
// What every clipboard backend promises, as one table of cases run against each backend this run
// can reach: Qt's clipboard (the fallback, on the offscreen platform), Wayland data-control
// through the tests' own compositor (tiv_fakecompositor) and through the session's compositor
// when WAYLAND_DISPLAY names one (tests/e2e/test_wayland.sh runs it in sway), and the X11
// reader on the xcb platform (tests/e2e/test_clipboard_reader.sh). Another program's copy is
// played by this program run as an owner of the backend's kind.
#include "platform/tivclipboardreader.h"
#include "platform/tivqtclipboardreader.h"
#ifdef TIV_CONTRACT_X11
#include "platform/x11/tivx11clipboard.h"
#endif
#include "platform/wayland/tivwaylandclipboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TivClipboardContent::Kind)

namespace {

// The longest the window's thread may wait for a read (the 50 ms window wait), with room for a
// loaded machine: more is a freeze.
constexpr int FreezeMs = 300;
constexpr int AnswerMs = 1000;

enum class Kind { Qt, WaylandFake, Wayland, X11 };

struct Backend {
    Kind kind;
    QString name;
    QByteArray socket; // Wayland
};

QList<Backend> backends;
QTemporaryDir *runtime = nullptr;
QProcess *compositor = nullptr;

std::unique_ptr<TivClipboardReader> makeReader(const Backend &backend) {
    switch (backend.kind) {
    case Kind::Qt:
        return std::make_unique<TivQtClipboardReader>();
    case Kind::WaylandFake:
    case Kind::Wayland:
        return std::make_unique<TivWaylandClipboard>(backend.socket);
    case Kind::X11:
#ifdef TIV_CONTRACT_X11
        return std::make_unique<TivX11Clipboard>();
#else
        break;
#endif
    }
    return nullptr;
}

const Backend &backendNamed(const QString &name) {
    for (const Backend &backend : std::as_const(backends)) {
        if (backend.name == name)
            return backend;
    }
    qFatal("no backend %s", qPrintable(name));
}

// Another program's copy of `bytes` under each of `types`: in a process of its own (this test
// run as an owner) for Wayland and X11, put on Qt's clipboard for the fallback.
class Copy {
public:
    // `x11Transfer` (X11 owners only): how the text is sent, "whole" in one property, "incr" in
    // INCR pieces (of 4096 bytes, or N with "incr:N"), or "endless": INCR pieces that repeat the
    // bytes and never end.
    Copy(const Backend &backend, const QList<QByteArray> &types, const QByteArray &bytes,
         const QString &x11Transfer = u"whole"_s) {
        if (backend.kind == Kind::Qt) {
            auto *data = new QMimeData;
            for (const QByteArray &type : types)
                data->setData(QString::fromLatin1(type), bytes);
            QGuiApplication::clipboard()->setMimeData(data);
            return;
        }
        mFile.open();
        mFile.write(bytes);
        mFile.flush();
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{backend.kind == Kind::X11 ? u"--x11-owner"_s : u"--wayland-owner"_s,
                         QString::fromLatin1(types.join(',')), mFile.fileName()};
        if (backend.kind != Kind::X11)
            args << QString::fromLocal8Bit(backend.socket);
        else
            args << x11Transfer;
        mProcess.start(QCoreApplication::applicationFilePath(), args);
    }
    ~Copy() {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        resume();
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }
    // Whether the owner says it holds the clipboard.
    bool ready() {
        if (mProcess.state() == QProcess::NotRunning && mProcess.program().isEmpty())
            return true;
        return mProcess.waitForReadyRead(5000) && mProcess.readLine().startsWith("ready");
    }
    void stop() { ::kill(pid_t(mProcess.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(mProcess.processId()), SIGCONT); }

private:
    QTemporaryFile mFile;
    QProcess mProcess;
};

bool changedSince(TivClipboardReader &reader, quint64 before) {
    QElapsedTimer waited;
    waited.start();
    while (reader.changeCount() == before) {
        if (waited.elapsed() > 5000)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Copies and waits until the reader has seen the copy.
bool copyAndWait(TivClipboardReader &reader, std::unique_ptr<Copy> &copy, const Backend &backend,
                 const QList<QByteArray> &types, const QByteArray &bytes,
                 const QString &x11Transfer = u"whole"_s) {
    const quint64 before = reader.changeCount();
    copy = std::make_unique<Copy>(backend, types, bytes, x11Transfer);
    return copy->ready() && changedSince(reader, before);
}

// What another program pasting the clipboard now gets as plain text.
QByteArray pastedByAnotherProgram(const Backend &backend) {
    switch (backend.kind) {
    case Kind::Qt:
        return QGuiApplication::clipboard()->text().toUtf8();
    case Kind::WaylandFake:
    case Kind::Wayland: {
        TivWaylandClipboard other(backend.socket);
        other.setWindowWait(5000);
        return other.read(AnswerMs).data.toUtf8();
    }
    case Kind::X11: {
        QProcess xclip;
        xclip.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-o"_s});
        // This program serves the paste: its event loop has to run meanwhile.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(xclip.state() == QProcess::NotRunning, 10000); }();
        return xclip.readAllStandardOutput();
    }
    }
    return QByteArray();
}

// The forms another program is offered (as names), where the test can ask.
std::optional<QStringList> offeredToAnotherProgram(const Backend &backend) {
    if (backend.kind == Kind::Qt)
        return QGuiApplication::clipboard()->mimeData()->formats();
    if (backend.kind != Kind::X11)
        return std::nullopt;
    QProcess xclip;
    xclip.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-o"_s, u"-t"_s, u"TARGETS"_s});
    [&] { QTRY_VERIFY_WITH_TIMEOUT(xclip.state() == QProcess::NotRunning, 10000); }();
    return QString::fromLatin1(xclip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

int runX11Owner(char **argv);
int runWaylandOwner(int argc, char **argv);

} // namespace

class TestTivClipboardContract : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void readsWhatAnotherProgramCopied_data();
    void readsWhatAnotherProgramCopied();
    void unfinishedTransferIsNoAnswer_data();
    void unfinishedTransferIsNoAnswer();
    void silentOwnerNeverHoldsTheWindow_data();
    void silentOwnerNeverHoldsTheWindow();
    void writesOnePlainText_data();
    void writesOnePlainText();
};

void TestTivClipboardContract::initTestCase() {
    if (QGuiApplication::platformName() == u"offscreen"_s)
        backends.append({Kind::Qt, u"qt"_s, {}});
    const QString fake = QCoreApplication::applicationDirPath() + u"/tiv_fakecompositor"_s;
    if (QFile::exists(fake)) {
        // The session's compositor, if any, is named by its whole path; the tests' own one lives
        // in a runtime folder of its own.
        runtime = new QTemporaryDir;
        QVERIFY(runtime->isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
        const QByteArray socket =
            "tiv-contract-" + QByteArray::number(QCoreApplication::applicationPid());
        compositor = new QProcess;
        compositor->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        compositor->start(fake, {QString::fromLatin1(socket)});
        QVERIFY(compositor->waitForReadyRead(5000));
        QCOMPARE(compositor->readLine().trimmed(), "ready"_ba);
        backends.append({Kind::WaylandFake, u"wayland (tests' compositor)"_s, socket});
    }
    const QByteArray session = qgetenv("WAYLAND_DISPLAY");
    if (!session.isEmpty() && session.startsWith('/'))
        backends.append({Kind::Wayland, u"wayland (session)"_s, session});
#ifdef TIV_CONTRACT_X11
    if (QGuiApplication::platformName() == u"xcb"_s) {
        if (QStandardPaths::findExecutable(u"xclip"_s).isEmpty())
            QFAIL("the X11 backend's cases need xclip");
        backends.append({Kind::X11, u"x11"_s, {}});
    }
#endif
    for (const Backend &backend : std::as_const(backends)) {
        const std::unique_ptr<TivClipboardReader> reader = makeReader(backend);
        if (auto *wayland = dynamic_cast<TivWaylandClipboard *>(reader.get()))
            QVERIFY2(wayland->isValid(), qPrintable(backend.name));
        qInfo("backend: %s", qPrintable(backend.name));
    }
    QVERIFY(!backends.isEmpty());
}

void TestTivClipboardContract::cleanupTestCase() {
    if (compositor) {
        compositor->kill();
        compositor->waitForFinished(5000);
    }
    delete compositor;
    compositor = nullptr;
    delete runtime;
    runtime = nullptr;
}

void TestTivClipboardContract::readsWhatAnotherProgramCopied_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QList<QByteArray>>("types");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("cap"); // 0: the default
    QTest::addColumn<TivClipboardContent::Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("x11Transfer"); // how an X11 owner sends it (others: whole)
    using K = TivClipboardContent;
    using L = QList<QByteArray>;
    const QString whole = u"whole"_s;
    const QString accents = u"Grüße — « ça » ✓ 𝄞\nsecond line"_s;
    const QString html = u"<p>Hello <b>world</b> &amp; more</p>"_s;
    for (const Backend &backend : std::as_const(backends)) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(backend.name), name) << backend.name;
        };
        row("plain text") << L{"text/plain"} << accents.toUtf8() << qint64(0) << K::PlainText
                          << accents << whole;
        row("HTML only") << L{"text/html"} << html.toUtf8() << qint64(0) << K::Html << html
                         << whole;
        row("HTML beside plain text: the plain text")
            << L{"text/html", "text/plain"} << "<b>both</b>"_ba << qint64(0) << K::PlainText
            << u"<b>both</b>"_s << whole;
        row("a picture") << L{"image/png"} << "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"_ba << qint64(0)
                         << K::Nothing << QString() << whole;
        row("text at the cap") << L{"text/plain"} << QByteArray(4096, 'x') << qint64(4096)
                               << K::PlainText << QString(4096, u'x') << whole;
        row("text one byte over the cap") << L{"text/plain"} << QByteArray(4097, 'x')
                                          << qint64(4096) << K::TooLarge << QString() << whole;
        // The cap counts the text's UTF-8 bytes, whatever form the backend holds it in.
        const QString mixed = u"é😀€"_s.repeated(455) + u"x"_s; // 455 × 9 bytes + 1
        row("accented text at the cap")
            << L{"text/plain"} << mixed.toUtf8() << qint64(4096) << K::PlainText << mixed << whole;
        row("accented text one byte over the cap")
            << L{"text/plain"} << (mixed + u"x"_s).toUtf8() << qint64(4096) << K::TooLarge
            << QString() << whole;
        row("HTML over the cap") << L{"text/html"} << QByteArray(10000, 'x') << qint64(4096)
                                 << K::TooLarge << QString() << whole;
        // Decoded as it comes: an X11 owner sends these one byte at a time, so that every
        // character is cut at each of its bytes; the other backends read them as they come.
        const QString cut = u"incr:1"_s;
        const QString short_ = u"aé€😀z"_s;
        row("accented text cut at every byte")
            << L{"text/plain"} << short_.toUtf8() << qint64(0) << K::PlainText << short_ << cut;
        row("invalid bytes in a later piece")
            << L{"text/plain"} << mixed.toUtf8() + "\xFF!" << qint64(0) << K::PlainText
            << mixed + u"\uFFFD!"_s << u"incr"_s;
        row("a byte order mark, dropped") << L{"text/plain"} << "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9"_ba
                                          << qint64(0) << K::PlainText << u"été"_s << cut;
        row("accented text in pieces at the cap")
            << L{"text/plain"} << mixed.toUtf8() << qint64(4096) << K::PlainText << mixed
            << u"incr:7"_s;
        row("accented text in pieces one byte over the cap")
            << L{"text/plain"} << (mixed + u"x"_s).toUtf8() << qint64(4096) << K::TooLarge
            << QString() << u"incr:7"_s;
    }
}

void TestTivClipboardContract::readsWhatAnotherProgramCopied() {
    QFETCH(QString, backend);
    QFETCH(QList<QByteArray>, types);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, cap);
    QFETCH(TivClipboardContent::Kind, kind);
    QFETCH(QString, text);
    QFETCH(QString, x11Transfer);
    const Backend &under = backendNamed(backend);
    const std::unique_ptr<TivClipboardReader> reader = makeReader(under);
    reader->setWindowWait(5000);
    if (cap > 0)
        reader->setMaxBytes(cap);
    std::unique_ptr<Copy> copy;
    QVERIFY(copyAndWait(*reader, copy, under, types, bytes, x11Transfer));

    const TivClipboardContent content = reader->read(AnswerMs);
    QCOMPARE(content.kind, kind);
    QCOMPARE(content.data, text);
    // Where the reader keeps what the text was decoded from, it is the owner's very bytes.
    if (!content.source.mimeType.isEmpty()) {
        QVERIFY(content.source.text.isNull() ? content.source.data == bytes
                                             : content.source.text.toUtf8() == bytes);
    }
}

void TestTivClipboardContract::unfinishedTransferIsNoAnswer_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("transfer"); // how the owner sends its text
    QTest::addColumn<int>("bytes");        // the text (endless: each repetition of it)
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<TivClipboardContent::Kind>("kind");
    using K = TivClipboardContent;
    // Only X11 owners send in pieces that the reader must ask for one by one (INCR); a
    // data-control pipe is simply closed at the cap.
    if (std::none_of(backends.begin(), backends.end(),
                     [](const Backend &backend) { return backend.kind == Kind::X11; }))
        QSKIP("no X11 backend in this run");
    for (const Backend &backend : std::as_const(backends)) {
        if (backend.kind != Kind::X11)
            continue;
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(backend.name), name) << backend.name;
        };
        row("INCR pieces within the cap, ended")
            << u"incr"_s << 40000 << qint64(65536) << K::PlainText;
        row("INCR pieces over the cap, ended: too large")
            << u"incr"_s << 100000 << qint64(65536) << K::TooLarge;
        row("INCR without end, under the cap at the deadline: no answer")
            << u"endless"_s << 16 << qint64(256) * 1024 * 1024 << K::TimedOut;
        row("INCR without end, past the cap: no answer, not too large")
            << u"endless"_s << 65536 << qint64(65536) << K::TimedOut;
    }
}

// A read that the owner never finished ends at the read's deadline as "the owner did not
// answer", even once it went past the cap: it says nothing of the copy's size or text. An
// over-the-cap copy whose transfer ended is too large.
void TestTivClipboardContract::unfinishedTransferIsNoAnswer() {
    QFETCH(QString, backend);
    QFETCH(QString, transfer);
    QFETCH(int, bytes);
    QFETCH(qint64, cap);
    QFETCH(TivClipboardContent::Kind, kind);
    constexpr int DeadlineMs = 1500;
    const Backend &under = backendNamed(backend);
    const std::unique_ptr<TivClipboardReader> reader = makeReader(under);
    reader->setWindowWait(5000);
    reader->setMaxBytes(cap);
    reader->setTotalTimeout(DeadlineMs);
    const QByteArray text(bytes, 'x');
    std::unique_ptr<Copy> copy;
    QVERIFY(copyAndWait(*reader, copy, under, {"text/plain"}, text, transfer));

    QElapsedTimer took;
    took.start();
    const TivClipboardContent content = reader->read(AnswerMs);
    QCOMPARE(content.kind, kind);
    QCOMPARE(content.data,
             kind == TivClipboardContent::PlainText ? QString::fromLatin1(text) : QString());
    QVERIFY2(took.elapsed() <= DeadlineMs + FreezeMs, qPrintable(QString::number(took.elapsed())));
}

void TestTivClipboardContract::silentOwnerNeverHoldsTheWindow_data() {
    QTest::addColumn<QString>("backend");
    // Qt's clipboard waits for an owner itself and cannot be told to wait less: its promise is
    // only to say "timed out" afterwards, which the conversion's own tests hold it to.
    for (const Backend &backend : std::as_const(backends)) {
        if (backend.kind != Kind::Qt)
            QTest::newRow(qPrintable(backend.name)) << backend.name;
    }
}

// An owner that does not answer: the window's thread waits no longer than the window wait (one
// frame), and asking again joins the same read without waiting again; when the owner answers
// after all, its text arrives as a change, and the next read has it at once.
void TestTivClipboardContract::silentOwnerNeverHoldsTheWindow() {
    QFETCH(QString, backend);
    const Backend &under = backendNamed(backend);
    const std::unique_ptr<TivClipboardReader> reader = makeReader(under);
    QCOMPARE(reader->windowWait(), 16);
    int told = 0;
    reader->watchChanges([&told] { ++told; });
    std::unique_ptr<Copy> copy;
    const quint64 before = reader->changeCount();
    copy = std::make_unique<Copy>(under, QList<QByteArray>{"text/plain"}, "late but honest"_ba);
    QVERIFY(copy->ready());
    copy->stop();
    QVERIFY(changedSince(*reader, before));
    QTest::qWait(50);
    told = 0;

    QElapsedTimer took;
    // Each answer may take long enough for the owner to be woken below.
    constexpr int PatientAnswerMs = 5000;
    for (int press = 0; press < 3; ++press) {
        took.start();
        QCOMPARE(reader->read(PatientAnswerMs).kind, TivClipboardContent::TimedOut);
        QVERIFY2(took.elapsed() <= FreezeMs, qPrintable(QString::number(took.elapsed())));
        QVERIFY(reader->readUnderWay());
    }
    const quint64 gaveUpAt = reader->changeCount();
    QTest::qWait(100);
    QCOMPARE(told, 0);

    copy->resume();
    QTRY_VERIFY_WITH_TIMEOUT(told > 0, 5000);
    QVERIFY(reader->changeCount() != gaveUpAt);
    took.start();
    const TivClipboardContent content = reader->read(PatientAnswerMs);
    QVERIFY2(took.elapsed() <= FreezeMs, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(content.kind, TivClipboardContent::PlainText);
    QCOMPARE(content.data, u"late but honest"_s);
}

void TestTivClipboardContract::writesOnePlainText_data() {
    QTest::addColumn<QString>("backend");
    for (const Backend &backend : std::as_const(backends))
        QTest::newRow(qPrintable(backend.name)) << backend.name;
}

// After a styled copy of another program, this program's write replaces every form by one plain
// text: other programs paste that text, and the backend reads it back without a trip through
// anybody else.
void TestTivClipboardContract::writesOnePlainText() {
    QFETCH(QString, backend);
    const Backend &under = backendNamed(backend);
    const std::unique_ptr<TivClipboardReader> reader = makeReader(under);
    reader->setWindowWait(5000);
    std::unique_ptr<Copy> styled;
    QVERIFY(copyAndWait(*reader, styled, under, {"text/html"}, "<b>styled</b>"_ba));
    QCOMPARE(reader->read(AnswerMs).kind, TivClipboardContent::Html);

    const QString text = u"Ünïcödé ✓\nplain"_s;
    const quint64 before = reader->changeCount();
    QVERIFY(reader->writePlainText(text));
    QVERIFY(reader->holdsOwnWrite());
    QVERIFY(changedSince(*reader, before));
    const TivClipboardContent own = reader->read(AnswerMs);
    QCOMPARE(own.kind, TivClipboardContent::PlainText);
    QCOMPARE(own.data, text);

    QCOMPARE(QString::fromUtf8(pastedByAnotherProgram(under)), text);
    if (const std::optional<QStringList> offered = offeredToAnotherProgram(under)) {
        for (const QString &form : *offered) {
            QVERIFY2(!form.contains(u"html"_s) && !form.startsWith(u"image/"_s) &&
                         !form.startsWith(u"application/"_s),
                     qPrintable(form));
        }
    }
}

namespace {

xcb_atom_t internAtom(xcb_connection_t *c, const QByteArray &name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray readFile(const char *path) {
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// --x11-owner TYPES FILE TRANSFER: owns the CLIPBOARD selection and serves the file under each
// of the comma-separated targets until another program takes it: in one property each time
// ("whole"), in INCR pieces of 4 KiB ending with an empty one ("incr"), or in INCR pieces that
// repeat the whole file and never end ("endless").
int runX11Owner(char **argv) {
    const QByteArray data = readFile(argv[3]);
    const QByteArray transfer = QByteArray(argv[4]).split(':').first();
    const qsizetype IncrPiece = qMax(1, QByteArray(argv[4]).split(':').value(1, "4096").toInt());
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = internAtom(c, "CLIPBOARD");
    const xcb_atom_t targets = internAtom(c, "TARGETS");
    const xcb_atom_t incr = internAtom(c, "INCR");
    std::vector<xcb_atom_t> offered{targets};
    // The INCR transfer going on: each deletion of its property asks for the next piece.
    xcb_window_t incrWindow = XCB_WINDOW_NONE;
    xcb_atom_t incrProperty = XCB_ATOM_NONE;
    xcb_atom_t incrType = XCB_ATOM_NONE;
    qsizetype sent = 0;
    for (const QByteArray &type : QByteArray(argv[2]).split(','))
        offered.push_back(internAtom(c, type));
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_flush(c);
    std::puts("ready");
    std::fflush(stdout);
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_CLEAR) {
            std::free(event);
            break;
        }
        if (type == XCB_SELECTION_REQUEST) {
            const auto *r = reinterpret_cast<const xcb_selection_request_event_t *>(event);
            xcb_atom_t property = r->property;
            if (r->target == targets) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property,
                                    XCB_ATOM_ATOM, 32, uint32_t(offered.size()), offered.data());
            } else if (std::find(offered.begin(), offered.end(), r->target) != offered.end() &&
                       transfer != "whole") {
                const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c, r->requestor, XCB_CW_EVENT_MASK, &events);
                const auto bound = uint32_t(data.size());
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, incr, 32,
                                    1, &bound);
                incrWindow = r->requestor;
                incrProperty = r->property;
                incrType = r->target;
                sent = 0;
            } else if (std::find(offered.begin(), offered.end(), r->target) != offered.end()) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, r->target,
                                    8, uint32_t(data.size()), data.constData());
            } else {
                property = XCB_ATOM_NONE;
            }
            xcb_selection_notify_event_t answer{};
            answer.response_type = XCB_SELECTION_NOTIFY;
            answer.time = r->time;
            answer.requestor = r->requestor;
            answer.selection = r->selection;
            answer.target = r->target;
            answer.property = property;
            xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char *>(&answer));
            xcb_flush(c);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (p->window == incrWindow && p->atom == incrProperty &&
                p->state == XCB_PROPERTY_DELETE) {
                // The next piece; an empty one ends the transfer, unless it never ends.
                const QByteArray piece = transfer == "endless" ? data : data.mid(sent, IncrPiece);
                sent += piece.size();
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, incrWindow, incrProperty, incrType, 8,
                                    uint32_t(piece.size()), piece.constData());
                if (piece.isEmpty())
                    incrWindow = XCB_WINDOW_NONE;
                xcb_flush(c);
            }
        }
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}

// --wayland-owner TYPES FILE SOCKET: a copy of the file under each of the comma-separated mime
// types through data-control, served until the process ends.
int runWaylandOwner(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QByteArray data = readFile(argv[3]);
    TivWaylandClipboard clipboard(argv[4]);
    if (!clipboard.isValid())
        return 2;
    auto bytes = std::make_shared<const QByteArray>(data);
    std::vector<TivWaylandForm> forms;
    for (const QByteArray &type : QByteArray(argv[2]).split(','))
        forms.push_back({type, bytes});
    const quint64 before = clipboard.changeCount();
    clipboard.writeForms(std::move(forms));
    // Ready once the compositor has told the new selection back.
    QElapsedTimer waited;
    waited.start();
    while (clipboard.changeCount() == before) {
        if (waited.elapsed() > 5000)
            return 3;
        QThread::msleep(2);
    }
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 5 && std::strcmp(argv[1], "--x11-owner") == 0)
        return runX11Owner(argv);
    if (argc == 5 && std::strcmp(argv[1], "--wayland-owner") == 0)
        return runWaylandOwner(argc, argv);
    QGuiApplication app(argc, argv);
    TestTivClipboardContract test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tivclipboardcontract.moc"
