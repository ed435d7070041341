// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tivplatform.h"

#include <QTest>

// The check made before the application object exists: which platform is about to be used, and
// whether its display can be reached. Runs without any application object, as the program does.
class TestTivDisplayProblem : public QObject {
    Q_OBJECT
private slots:
    void cases_data() {
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QString>("problem");
        const QString unset = QStringLiteral("Tiv Purlex needs an X11 session: DISPLAY is not set");
        const QString unreachable =
            QStringLiteral("Tiv Purlex needs an X11 session: cannot open display \"%1\"");
        // A display number no X server uses here.
        const QByteArray nowhere(":4095");
        QTest::newRow("xcb chosen, no display") << QByteArray("xcb") << QByteArray() << unset;
        QTest::newRow("nothing chosen, no display") << QByteArray() << QByteArray() << unset;
        QTest::newRow("xcb first, no display")
            << QByteArray("xcb:wayland") << QByteArray() << unset;
        QTest::newRow("xcb chosen, display unreachable")
            << QByteArray("xcb") << nowhere << unreachable.arg(QLatin1String(nowhere));
        QTest::newRow("offscreen needs no display")
            << QByteArray("offscreen") << QByteArray() << QString();
        // The window needs X11: a Wayland choice is checked as xcb would be, and without an X
        // server it says what is missing instead of letting Qt abort.
        const QString waylandOnly = QStringLiteral(
            "Tiv Purlex needs an X11 session (XWayland on a Wayland desktop): QT_QPA_PLATFORM=%1 "
            "is set and DISPLAY is not");
        QTest::newRow("wayland chosen, no display")
            << QByteArray("wayland") << QByteArray() << waylandOnly.arg(QLatin1String("wayland"));
        QTest::newRow("wayland-egl chosen, no display")
            << QByteArray("wayland-egl") << QByteArray()
            << waylandOnly.arg(QLatin1String("wayland-egl"));
        QTest::newRow("wayland chosen, display unreachable")
            << QByteArray("wayland") << nowhere << unreachable.arg(QLatin1String(nowhere));
    }

    void cases() {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QString, problem);
        const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
        const QByteArray savedDisplay = qgetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", platform);
        qputenv("DISPLAY", display);
        const QString got = TivPlatform::displayProblem();
        qputenv("QT_QPA_PLATFORM", savedPlatform);
        qputenv("DISPLAY", savedDisplay);
        QCOMPARE(got, problem);
    }
};

// A session that asks every program for Wayland: where an X server is named the program moves
// to xcb and says so in one line; where none is, it changes nothing.
class TestTivSteerToX11 : public QObject {
    Q_OBJECT
private slots:
    void cases_data() {
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("platformAfter");
        QTest::addColumn<bool>("says");
        QTest::newRow("wayland, display")
            << QByteArray("wayland") << QByteArray(":7") << QByteArray("xcb") << true;
        QTest::newRow("wayland-egl, display")
            << QByteArray("wayland-egl") << QByteArray(":7") << QByteArray("xcb") << true;
        QTest::newRow("wayland, no display")
            << QByteArray("wayland") << QByteArray() << QByteArray("wayland") << false;
        QTest::newRow("xcb stays")
            << QByteArray("xcb") << QByteArray(":7") << QByteArray("xcb") << false;
        QTest::newRow("offscreen stays")
            << QByteArray("offscreen") << QByteArray(":7") << QByteArray("offscreen") << false;
        QTest::newRow("nothing chosen stays")
            << QByteArray() << QByteArray(":7") << QByteArray() << false;
    }

    void cases() {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, platformAfter);
        QFETCH(bool, says);
        const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
        const QByteArray savedDisplay = qgetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", platform);
        qputenv("DISPLAY", display);
        const QString line = TivPlatform::steerToX11();
        const QByteArray after = qgetenv("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", savedPlatform);
        qputenv("DISPLAY", savedDisplay);
        QCOMPARE(after, platformAfter);
        QCOMPARE(!line.isEmpty(), says);
        if (says) {
            QVERIFY2(!line.contains(u'\n'), qPrintable(line));
            QVERIFY2(line.contains(QLatin1String(platform)) && line.contains(QLatin1String("xcb")),
                     qPrintable(line));
        }
    }
};

int main(int argc, char *argv[]) {
    int status = 0;
    {
        TestTivDisplayProblem test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        TestTivSteerToX11 test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}
#include "tst_tivdisplayproblem.moc"
