// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 listener for modifier keys and clipboard owners on a real X server: keys pressed
// through XTEST (xdotool) and owners that are other programs (xclip) or this one. Needs an X
// display and the xcb platform, so the unit run (offscreen) skips it;
// tests/e2e/test_x11_events.sh runs it on the test display.
#include "platform/x11/tivx11events.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {
bool run(const QString &program, const QStringList &args, const QByteArray &input = {}) {
    QProcess process;
    process.start(program, args);
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    return process.waitForFinished(5000) && process.exitCode() == 0;
}
} // namespace

class TestTivX11Events : public QObject {
    Q_OBJECT
    std::unique_ptr<TivX11Events> events;
    int reports = 0;
    // When the last report came, on the test's clock.
    qint64 lastReportMs = -1;
    QElapsedTimer clock;

    // Lets the event loop run until nothing more comes in for a moment.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(20);
        }
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs the xcb platform; run by tests/e2e/test_x11_events.sh");
        if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"xclip"_s).isEmpty())
            QSKIP("needs xdotool and xclip");
    }

    void init() {
        run(u"xdotool"_s, {u"keyup"_s, u"ctrl"_s, u"shift"_s, u"alt"_s, u"super"_s});
        events = std::make_unique<TivX11Events>();
        QVERIFY(events->isValid());
        reports = 0;
        clock.start();
        events->setOnChange([this] {
            ++reports;
            lastReportMs = clock.elapsed();
        });
        settle();
        reports = 0;
    }

    void cleanup() {
        run(u"xdotool"_s, {u"keyup"_s, u"ctrl"_s, u"shift"_s, u"alt"_s, u"super"_s});
        events.reset();
    }

    void modifierKeys_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected"); // o option, s shift, m command, c control
        QTest::newRow("control") << u"ctrl"_s << u"c"_s;
        QTest::newRow("shift") << u"shift"_s << u"s"_s;
        QTest::newRow("alt is option") << u"alt"_s << u"o"_s;
        QTest::newRow("super is command") << u"super"_s << u"m"_s;
        QTest::newRow("control and shift") << u"ctrl+shift"_s << u"cs"_s;
    }

    // Each change is reported and the state read without asking the server; letting go clears it.
    void modifierKeys() {
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        TivModifiers want;
        want.option = expected.contains(u'o');
        want.shift = expected.contains(u's');
        want.command = expected.contains(u'm');
        want.control = expected.contains(u'c');

        QVERIFY(run(u"xdotool"_s, {u"keydown"_s, keys}));
        QTRY_VERIFY(events->modifiers() == want);
        QVERIFY(reports > 0);
        const int afterDown = reports;
        QVERIFY(run(u"xdotool"_s, {u"keyup"_s, keys}));
        QTRY_VERIFY(events->modifiers() == TivModifiers());
        QVERIFY(reports > afterDown);
    }

    // Keys that are not modifiers change nothing the program watches: no report at all.
    void ordinaryKeysAreNotReported() {
        QVERIFY(run(u"xdotool"_s, {u"key"_s, u"a"_s, u"F5"_s}));
        settle();
        QCOMPARE(reports, 0);
        QVERIFY(events->modifiers() == TivModifiers());
    }

    // Another program's copy is reported; this program's own write is not.
    void clipboardOwners() {
        QVERIFY(run(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-i"_s}, "from xclip"));
        QTRY_VERIFY(reports > 0);
        settle();
        reports = 0;
        QGuiApplication::clipboard()->setText(u"our own"_s);
        QTRY_VERIFY(QGuiApplication::clipboard()->ownsClipboard());
        settle();
        QCOMPARE(reports, 0);
        // And the next copy of another program is reported again.
        QVERIFY(run(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-i"_s}, "again"));
        QTRY_VERIFY(reports > 0);
    }

    // Another program takes the clipboard about every millisecond: the notices are reported at
    // most once a period, and the last one is reported too.
    void clipboardFloodIsReportedOncePerPeriod() {
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(c));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_window_t windows[2];
        for (xcb_window_t &window : windows) {
            window = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "CLIPBOARD"), nullptr);
        QVERIFY(atom);
        const xcb_atom_t clipboard = atom->atom;
        std::free(atom);

        const qint64 start = clock.elapsed();
        qint64 lastTake = 0;
        for (int take = 0; take < 400; ++take) {
            xcb_set_selection_owner(c, windows[take % 2], clipboard, XCB_CURRENT_TIME);
            // A round trip: the X server has sent its notice before the time is taken.
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            lastTake = clock.elapsed();
            QCoreApplication::processEvents();
            QTest::qSleep(1);
        }
        settle();
        const qint64 took = clock.elapsed() - start;
        xcb_disconnect(c);

        QVERIFY2(reports <= 2 + took / TivX11Events::ClipboardPeriodMs,
                 qPrintable(u"%1 reports in %2 ms"_s.arg(reports).arg(took)));
        QVERIFY(reports >= 1);
        QVERIFY2(
            lastReportMs >= lastTake,
            qPrintable(
                u"last report at %1 ms, last copy at %2 ms"_s.arg(lastReportMs).arg(lastTake)));
    }
};

QTEST_MAIN(TestTivX11Events)
#include "tst_tivx11events.moc"
