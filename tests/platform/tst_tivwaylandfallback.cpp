// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the clipboard backend in a Wayland session whose compositor offers no data-control
// (or cannot be reached): the program falls back to the toolkit's (XWayland's) clipboard and
// says so in the log, once.
#include "platform/tivclipboardfactory.h"

#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QStringList logged;
QtMessageHandler previous = nullptr;
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (QByteArray(context.category) == "tiv.wayland")
        logged << QString::number(type) + u' ' + message;
    previous(type, context, message);
}
} // namespace

class TestTivWaylandFallback : public QObject {
    Q_OBJECT
private slots:
    void noDataControlFallsBackAndSaysSoOnce_data();
    void noDataControlFallsBackAndSaysSoOnce();
};

void TestTivWaylandFallback::noDataControlFallsBackAndSaysSoOnce_data() {
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<int>("warnings");
    // The first backend chosen says it; later ones (the same session) keep quiet.
    QTest::newRow("compositor not reachable") << "tiv-no-such-compositor"_ba << 1;
    QTest::newRow("again, in the same run") << "tiv-no-such-compositor"_ba << 0;
}

void TestTivWaylandFallback::noDataControlFallsBackAndSaysSoOnce() {
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(int, warnings);
    const QByteArray saved = qgetenv("WAYLAND_DISPLAY");
    qputenv("WAYLAND_DISPLAY", waylandDisplay);
    logged.clear();
    previous = qInstallMessageHandler(capture);
    const std::unique_ptr<TivClipboardReader> reader = TivClipboardFactory::create();
    qInstallMessageHandler(previous);
    qputenv("WAYLAND_DISPLAY", saved);

    QVERIFY(reader);
    QVERIFY(reader->backendName() != u"wayland"_s);
    const QStringList expected = warnings ? QStringList{logged.value(0)} : QStringList{};
    QCOMPARE(logged, expected);
    if (warnings) {
        QVERIFY2(logged.value(0).startsWith(QString::number(QtWarningMsg) + u' '),
                 qPrintable(logged.value(0)));
        QVERIFY2(logged.value(0).contains(u"XWayland"_s), qPrintable(logged.value(0)));
    }
}

QTEST_MAIN(TestTivWaylandFallback)
#include "tst_tivwaylandfallback.moc"
