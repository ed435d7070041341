// SPDX-License-Identifier: GPL-3.0-or-later
// The count of ordinary key presses from XInput 2 raw events, with keys sent through XTEST
// (xdotool) on a real X server. Needs the xcb platform, so the unit run (offscreen) skips it;
// tests/e2e/test_raw_keys.sh runs it on the test display.
#include "platform/x11/tivx11rawkeys.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTivX11RawKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void presses_data();
    void presses();
};

namespace {
// One xdotool command line, e.g. "keydown ctrl+shift".
bool xdotool(const QString &arguments) {
    QProcess p;
    p.start(u"xdotool"_s, arguments.split(u' ', Qt::SkipEmptyParts));
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

void TestTivX11RawKeys::initTestCase() {
    if (QGuiApplication::platformName() != "xcb"_L1)
        QSKIP("needs the xcb platform and an X server");
    TivX11RawKeys keys(nullptr);
    QVERIFY2(keys.available(), "the X server offers no XInput 2 raw key events");
}

void TestTivX11RawKeys::cleanup() {
    xdotool(u"keyup ctrl shift alt super v"_s);
    xdotool(u"mouseup 1"_s);
}

void TestTivX11RawKeys::presses_data() {
    QTest::addColumn<QStringList>("commands");
    // Ordinary presses expected after all commands.
    QTest::addColumn<int>("presses");
    // pressesBeforeModifiers() after all commands, counted from the start; -1 for 0 (no
    // modifier held).
    QTest::addColumn<int>("beforeModifiers");

    QTest::newRow("a letter") << QStringList{u"key v"_s} << 1 << -1;
    QTest::newRow("letters typed") << QStringList{u"type abc"_s} << 3 << -1;
    QTest::newRow("the modifiers alone are no press")
        << QStringList{u"key ctrl+shift"_s, u"key alt+shift"_s, u"key super"_s} << 0 << -1;
    QTest::newRow("Caps Lock is a modifier")
        << QStringList{u"key Caps_Lock Caps_Lock"_s} << 0 << -1;
    QTest::newRow("a shortcut counts its letter") << QStringList{u"key ctrl+shift+v"_s} << 1 << -1;
    QTest::newRow("a click counts, with or without modifiers")
        << QStringList{u"click 1"_s, u"keydown ctrl+shift"_s, u"click 1"_s} << 2 << 1;
    QTest::newRow("held modifiers: presses before them are told apart")
        << QStringList{u"key a"_s, u"keydown ctrl"_s, u"key b"_s, u"keydown shift"_s} << 2 << 1;
    QTest::newRow("all modifiers up: the next hold starts afresh")
        << QStringList{u"keydown shift"_s, u"key a"_s, u"keyup shift"_s, u"key b"_s,
                       u"keydown ctrl+shift"_s}
        << 2 << 2;
}

void TestTivX11RawKeys::presses() {
    QFETCH(QStringList, commands);
    QFETCH(int, presses);
    QFETCH(int, beforeModifiers);

    TivX11RawKeys keys(nullptr);
    QVERIFY(keys.available());
    const quint64 start = keys.presses();
    for (const QString &command : commands)
        QVERIFY2(xdotool(command), qPrintable(command));
    // The keys reach the server from another client: give them a moment, then ask.
    QTRY_COMPARE_WITH_TIMEOUT(keys.presses() - start, quint64(presses), 2000);
    QTest::qWait(100);
    QCOMPARE(keys.presses() - start, quint64(presses));
    QCOMPARE(keys.pressesBeforeModifiers(),
             beforeModifiers < 0 ? quint64(0) : start + quint64(beforeModifiers));
}

QTEST_MAIN(TestTivX11RawKeys)
#include "tst_tivx11rawkeys.moc"
