// SPDX-License-Identifier: GPL-3.0-or-later
// The application shell's fallbacks tell the log why (tiv.app), only when it is turned on: a
// product folder that cannot be made, no bundle information.
#include "app/tivapp.h"
#include "app/tivbundleversion.h"
#include "config/tivconfig.h"
#include "testlogcapture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using Fallback = std::function<void(const QString &folder)>;

} // namespace

Q_DECLARE_METATYPE(Fallback)

class TestTivAppLog : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        QLoggingCategory::setFilterRules(QString());
        TivConfig::Reset();
    }
    void fallbackSaysWhyWhenTurnedOn_data();
    void fallbackSaysWhyWhenTurnedOn();
};

void TestTivAppLog::fallbackSaysWhyWhenTurnedOn_data() {
    QTest::addColumn<Fallback>("fallback");
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<QString>("says");

    QTest::newRow("product folder cannot be made") << Fallback([](const QString &folder) {
        // A regular file where the data folder should be.
        QFile blocker(folder + QStringLiteral("/data"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName()));
        {
            App app;
            app.Open();
            QVERIFY(app.ConfigFile().isEmpty());
        }
        qputenv("XDG_DATA_HOME", saved);
    }) << "tiv.app"_qba
                                                   << "Cannot make the folder";
    QTest::newRow("bundle information missing") << Fallback([](const QString &folder) {
        QVERIFY(TivBundleVersion(folder + QStringLiteral("/Info.plist")).FullVersion.isEmpty());
    }) << "tiv.app"_qba
                                                << "No bundle information";
}

void TestTivAppLog::fallbackSaysWhyWhenTurnedOn() {
    QFETCH(Fallback, fallback);
    QFETCH(QByteArray, category);
    QFETCH(QString, says);

    for (const bool turnedOn : {false, true}) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QLoggingCategory::setFilterRules(turnedOn ? QStringLiteral("tiv.*=true") : QString());
        const QList<LoggedMessage> logged = messagesOf([&] { fallback(dir.path()); });
        if (QTest::currentTestFailed())
            return;

        QList<LoggedMessage> ours;
        for (const LoggedMessage &m : std::as_const(logged))
            if (m.category == category)
                ours.append(m);
        if (!turnedOn) {
            QVERIFY2(ours.isEmpty(), qPrintable(ours.value(0).message));
            continue;
        }
        // Once, as a warning (the test program has no bundle, which App::Open also says).
        qsizetype saying = 0;
        for (const LoggedMessage &m : std::as_const(ours)) {
            QCOMPARE(m.type, QtWarningMsg);
            saying += m.message.contains(says);
        }
        QCOMPARE(saying, 1);
    }
}

QTEST_MAIN(TestTivAppLog)
#include "tst_tivapplog.moc"
