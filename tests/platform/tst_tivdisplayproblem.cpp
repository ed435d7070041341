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
        QTest::newRow("wayland is not checked here")
            << QByteArray("wayland") << QByteArray() << QString();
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

QTEST_APPLESS_MAIN(TestTivDisplayProblem)
#include "tst_tivdisplayproblem.moc"
