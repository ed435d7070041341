// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tivactivityguard.h"
#include "platform/dummy/tivdummyplatform.h"

#include <QTest>

class TestTivActivityGuard : public QObject {
    Q_OBJECT
    TivDummyPlatform *platform = nullptr;

private slots:
    void init() {
        auto dummy = std::make_unique<TivDummyPlatform>();
        platform = dummy.get();
        TivPlatform::setInstance(std::move(dummy));
    }

    void startStopLifecycle() {
        TivActivityGuard guard;
        guard.stop(); // stop while idle does nothing
        QVERIFY(!guard.active());
        QCOMPARE(platform->activitiesBegun, 0);

        guard.start();
        guard.start(); // a second start opens no second activity
        QVERIFY(guard.active());
        QCOMPARE(platform->activitiesBegun, 1);

        guard.stop();
        QVERIFY(!guard.active());
        QVERIFY(!platform->activityOpen);
        guard.start();
        QCOMPARE(platform->activitiesBegun, 2);
        QVERIFY(guard.active());
    }

    void optionsTakeEffectAtTheNextStart() {
        TivActivityGuard guard;
        guard.start();
        guard.isBackgroundTask = true;
        guard.start(); // already active: nothing new is opened
        QCOMPARE(platform->activityOptions, quint64(0xEFFFFF));
        guard.stop();
        guard.start();
        QCOMPARE(platform->activityOptions, quint64(0xFF));
    }

    void destroyingActiveGuardEndsActivity() {
        {
            TivActivityGuard guard;
            guard.Reason = QStringLiteral("why");
            guard.start();
            QVERIFY(platform->activityOpen);
            QCOMPARE(platform->activityReason, QStringLiteral("why"));
        }
        QVERIFY(!platform->activityOpen);
    }

    void options_data() {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("latency");
        QTest::addColumn<bool>("allowIdleSleep");
        QTest::addColumn<bool>("displaySleepOff");
        QTest::addColumn<bool>("suddenOff");
        QTest::addColumn<bool>("automaticOff");
        QTest::addColumn<quint64>("expected");
        QTest::newRow("defaults") << false << false << true << false << false << false
                                  << quint64(15728639);
        QTest::newRow("background wins over idle sleep")
            << true << false << true << false << false << false << quint64(0xFF);
        QTest::newRow("background without idle sleep")
            << true << false << false << false << false << false << quint64(0xFF);
        QTest::newRow("background wins over latency critical")
            << true << true << true << false << false << false << quint64(0xFF);
        QTest::newRow("latency critical")
            << false << true << true << false << false << false << quint64(0xFF00000000ULL);
        QTest::newRow("no idle sleep")
            << false << false << false << false << false << false << quint64(0xFFFFFF);
        QTest::newRow("sudden termination off is already in the base")
            << false << false << true << false << true << false << quint64(0xEFFFFF);
        QTest::newRow("all flags on background")
            << true << false << true << true << true << true
            << quint64(0xFF | 0x8000 | 0x10000000000ULL | 0x4000);
    }

    void options() {
        QFETCH(bool, background);
        QFETCH(bool, latency);
        QFETCH(bool, allowIdleSleep);
        QFETCH(bool, displaySleepOff);
        QFETCH(bool, suddenOff);
        QFETCH(bool, automaticOff);
        QFETCH(quint64, expected);
        TivActivityGuard guard;
        guard.isBackgroundTask = background;
        guard.latencyCritical = latency;
        guard.allowIdleSystemSleep = allowIdleSleep;
        guard.displaySleepDisabled = displaySleepOff;
        guard.suddenTerminationDisabled = suddenOff;
        guard.automaticTerminationDisabled = automaticOff;
        QCOMPARE(guard.Options(), expected);
        guard.start();
        QCOMPARE(platform->activityOptions, expected);
    }
};

QTEST_GUILESS_MAIN(TestTivActivityGuard)
#include "tst_tivactivityguard.moc"
