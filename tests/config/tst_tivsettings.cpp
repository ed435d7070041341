// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/tivconfig.h"
#include "config/tivsettings.h"
#include "testconfigstore.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(TivKeyCombination)
Q_DECLARE_METATYPE(TivCaseMode)

class TestTivSettings : public QObject {
    Q_OBJECT
    TestConfigStore store;

private slots:
    void init() { QVERIFY(store.Open()); }

    void cleanup() { store.Close(); }

    void catalogue_data() {
        QTest::addColumn<int>("position"); // the order the defaults are stored in
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::newRow("KeysSelection") << 0 << "KeysSelection" << int(QMetaType::LongLong)
                                       << QVariant(qint64(2)) << 0.0 << 3.0;
        QTest::newRow("SwitchCopy")
            << 1 << "SwitchCopy" << int(QMetaType::Bool) << QVariant(false) << 0.0 << 1.0;
        QTest::newRow("ConvertCase")
            << 2 << "ConvertCase" << int(QMetaType::LongLong) << QVariant(qint64(0)) << 0.0 << 3.0;
        QTest::newRow("ShowTime") << 3 << "ShowTime" << int(QMetaType::LongLong)
                                  << QVariant(qint64(5)) << 0.0 << 20.0;
    }

    void catalogue() {
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QVariant, defaultValue);
        QFETCH(double, minimum);
        QFETCH(double, maximum);

        const auto keys = TivSettings::Keys();
        QCOMPARE(keys.size(), std::size_t(4));
        const TivSettings::Key &key = keys[position];
        QCOMPARE(key.name, name);
        QCOMPARE(TivSettings::Find(name), &key);
        QCOMPARE(int(key.kind), kind);
        QCOMPARE(key.defaultValue.typeId(), kind);
        QCOMPARE(key.defaultValue, defaultValue);
        QCOMPARE(key.minimum, minimum);
        QCOMPARE(key.maximum, maximum);
    }

    void findIsExact() {
        QVERIFY(!TivSettings::Find(QStringLiteral("showtime")));
        QVERIFY(!TivSettings::Find(QStringLiteral("Button1")));
        QVERIFY(!TivSettings::Find(QString()));
    }

    void storeDefaultsInCatalogueOrder() {
        TivConfig::setValue(QStringLiteral("Earlier"), true);
        TivSettings::StoreDefaults();
        QCOMPARE(TivConfig::Keys(), (QStringList{"Earlier", "KeysSelection", "SwitchCopy",
                                                 "ConvertCase", "ShowTime"}));
        QCOMPARE(TivConfig::Value(TivSettings::KeysSelection).typeId(), int(QMetaType::LongLong));
        QCOMPARE(TivConfig::Value(TivSettings::KeysSelection).toLongLong(), 2);
        QCOMPARE(TivConfig::Value(TivSettings::SwitchCopy).typeId(), int(QMetaType::Bool));
        QCOMPARE(TivConfig::Value(TivSettings::SwitchCopy).toBool(), false);
        QCOMPARE(TivConfig::Value(TivSettings::ConvertCase).toLongLong(), 0);
        QCOMPARE(TivConfig::Value(TivSettings::ShowTime).toLongLong(), 5);
    }

    void toNumber_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<qint64>("number");

        QTest::newRow("qint64 in range") << QVariant(qint64(2)) << 0.0 << 3.0 << qint64(2);
        QTest::newRow("7 limited to 3") << QVariant(qint64(7)) << 0.0 << 3.0 << qint64(3);
        QTest::newRow("-1 limited to 0") << QVariant(qint64(-1)) << 0.0 << 3.0 << qint64(0);
        QTest::newRow("40 limited to 20") << QVariant(qint64(40)) << 0.0 << 20.0 << qint64(20);
        QTest::newRow("int") << QVariant(int(3)) << 0.0 << 20.0 << qint64(3);
        QTest::newRow("double 2.0") << QVariant(2.0) << 0.0 << 3.0 << qint64(2);
        QTest::newRow("double 2.9 cut to 2") << QVariant(2.9) << 0.0 << 3.0 << qint64(2);
        QTest::newRow("double 40.5 limited to 20") << QVariant(40.5) << 0.0 << 20.0 << qint64(20);
        QTest::newRow("negative double cut toward zero")
            << QVariant(-2.9) << -5.0 << 5.0 << qint64(-2);
        QTest::newRow("double -0.5 cut to 0") << QVariant(-0.5) << -5.0 << 5.0 << qint64(0);
        QTest::newRow("text of letters")
            << QVariant(QStringLiteral("abc")) << 0.0 << 3.0 << qint64(0);
        QTest::newRow("text of digits is no number")
            << QVariant(QStringLiteral("2")) << 0.0 << 3.0 << qint64(0);
        QTest::newRow("Boolean is no number") << QVariant(true) << 0.0 << 3.0 << qint64(0);
        QTest::newRow("empty value") << QVariant() << 0.0 << 3.0 << qint64(0);
        QTest::newRow("empty value below the range") << QVariant() << 1.0 << 20.0 << qint64(1);
        QTest::newRow("not a number") << QVariant(std::nan("")) << 0.0 << 3.0 << qint64(0);
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << 0.0
                                  << 20.0 << qint64(20);
        QTest::newRow("largest double without a range")
            << QVariant(std::numeric_limits<double>::max())
            << -std::numeric_limits<double>::infinity() << std::numeric_limits<double>::infinity()
            << std::numeric_limits<qint64>::max();
        QTest::newRow("lowest double without a range")
            << QVariant(std::numeric_limits<double>::lowest())
            << -std::numeric_limits<double>::infinity() << std::numeric_limits<double>::infinity()
            << std::numeric_limits<qint64>::min();
    }

    void toNumber() {
        QFETCH(QVariant, value);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(qint64, number);
        QCOMPARE(TivSettings::ToNumber(value, minimum, maximum), number);
    }

    void toBoolean_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("result");
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("empty value") << QVariant() << false;
        QTest::newRow("text true") << QVariant(QStringLiteral("true")) << false;
        QTest::newRow("integer 1") << QVariant(qint64(1)) << false;
        QTest::newRow("double 1.0") << QVariant(1.0) << false;
    }

    void toBoolean() {
        QFETCH(QVariant, value);
        QFETCH(bool, result);
        QCOMPARE(TivSettings::ToBoolean(value), result);
    }

    // The whole road at start-up: defaults, then the file over them, then the reading rules.
    void settingsFromTheFile_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("keysSelection");
        QTest::addColumn<bool>("switchCopy");
        QTest::addColumn<qint64>("convertCase");
        QTest::addColumn<qint64>("showTime");

        QTest::newRow("no file") << QByteArray() << qint64(2) << false << qint64(0) << qint64(5);
        QTest::newRow("saved values") << QByteArray("<key>KeysSelection</key><integer>1</integer>"
                                                    "<key>SwitchCopy</key><true/>"
                                                    "<key>ConvertCase</key><integer>3</integer>"
                                                    "<key>ShowTime</key><integer>12</integer>")
                                      << qint64(1) << true << qint64(3) << qint64(12);
        QTest::newRow("out of range") << QByteArray("<key>KeysSelection</key><integer>7</integer>"
                                                    "<key>ConvertCase</key><integer>-1</integer>"
                                                    "<key>ShowTime</key><integer>40</integer>")
                                      << qint64(3) << false << qint64(0) << qint64(20);
        QTest::newRow("double and fraction")
            << QByteArray("<key>ConvertCase</key><double>2.0</double>"
                          "<key>ShowTime</key><double>2.9</double>")
            << qint64(2) << false << qint64(2) << qint64(2);
        QTest::newRow("file without ShowTime")
            << QByteArray("<key>KeysSelection</key><integer>0</integer>") << qint64(0) << false
            << qint64(0) << qint64(5);
        QTest::newRow("letters and texts")
            << QByteArray("<key>KeysSelection</key><integer>abc</integer>"
                          "<key>SwitchCopy</key><string>true</string>"
                          "<key>ShowTime</key><string>9</string>")
            << qint64(0) << false << qint64(0) << qint64(0);
    }

    void settingsFromTheFile() {
        QFETCH(QByteArray, file);
        QFETCH(qint64, keysSelection);
        QFETCH(bool, switchCopy);
        QFETCH(qint64, convertCase);
        QFETCH(qint64, showTime);

        if (!file.isEmpty()) {
            QFile out(store.filePath());
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        TivSettings::StoreDefaults();
        TivConfig::Read();
        QCOMPARE(TivSettings::ReadNumber(TivSettings::KeysSelection), keysSelection);
        QCOMPARE(TivSettings::ReadBoolean(TivSettings::SwitchCopy), switchCopy);
        QCOMPARE(TivSettings::ReadNumber(TivSettings::ConvertCase), convertCase);
        QCOMPARE(TivSettings::ReadNumber(TivSettings::ShowTime), showTime);

        // The value the window runs on reads the same.
        const Settings loaded = TivSettings::Load();
        QCOMPARE(static_cast<int>(loaded.keys), keysSelection);
        QCOMPARE(loaded.automatic, switchCopy);
        QCOMPARE(static_cast<int>(loaded.caseMode), convertCase);
        QCOMPARE(loaded.displayTime, showTime);
    }

    void readingWithoutAStore() {
        TivConfig::Reset();
        QCOMPARE(TivSettings::ReadNumber(TivSettings::ShowTime), 0);
        QCOMPARE(TivSettings::ReadBoolean(TivSettings::SwitchCopy), false);
        // The lowest choice of each, which is what a default value holds.
        QVERIFY(TivSettings::Load() == Settings());
        QCOMPARE(TivSettings::Load().keys, TivKeyCombination::OptionShift);
        QCOMPARE(TivSettings::Load().displayTime, 0);
    }

    // Saving puts integers and a Boolean into the store, whatever kind the values were read
    // from; the file then holds exactly those, and reads back as the same value.
    void saveAndReadBack_data() {
        QTest::addColumn<bool>("fromFile"); // the store holds doubles, as after reading a file
        QTest::addColumn<int>("keys");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("caseMode");
        QTest::addColumn<int>("displayTime");
        QTest::newRow("defaults") << false << 2 << false << 0 << 5;
        QTest::newRow("every other choice") << false << 3 << true << 3 << 20;
        QTest::newRow("over doubles read from a file") << true << 1 << true << 2 << 1;
        QTest::newRow("lowest") << true << 0 << false << 0 << 0;
    }

    void saveAndReadBack() {
        QFETCH(bool, fromFile);
        QFETCH(int, keys);
        QFETCH(bool, automatic);
        QFETCH(int, caseMode);
        QFETCH(int, displayTime);
        TivSettings::StoreDefaults();
        if (fromFile) {
            for (const QString &key :
                 {TivSettings::KeysSelection, TivSettings::ConvertCase, TivSettings::ShowTime})
                TivConfig::setValue(key, 1.0);
        }
        Settings settings;
        settings.keys = static_cast<TivKeyCombination>(keys);
        settings.automatic = automatic;
        settings.caseMode = static_cast<TivCaseMode>(caseMode);
        settings.displayTime = displayTime;
        TivSettings::Save(settings);

        QCOMPARE(TivConfig::Value(TivSettings::KeysSelection), QVariant(qint64(keys)));
        QCOMPARE(TivConfig::Value(TivSettings::SwitchCopy), QVariant(automatic));
        QCOMPARE(TivConfig::Value(TivSettings::ConvertCase), QVariant(qint64(caseMode)));
        QCOMPARE(TivConfig::Value(TivSettings::ShowTime), QVariant(qint64(displayTime)));
        // The keys keep the places their defaults took.
        QCOMPARE(TivConfig::Keys(),
                 (QStringList{"KeysSelection", "SwitchCopy", "ConvertCase", "ShowTime"}));

        QVERIFY(TivConfig::Write());
        const QStringList lines = TivConfig::FileText().split(QLatin1Char('\n'));
        const auto entryOf = [&lines](const QString &key) {
            const qsizetype at = lines.indexOf(QStringLiteral("  <key>%1</key>").arg(key));
            return at >= 0 && at + 1 < lines.size() ? lines.at(at + 1) : QString();
        };
        const auto integer = [](int n) { return QStringLiteral("  <integer>%1</integer>").arg(n); };
        QCOMPARE(entryOf(TivSettings::KeysSelection), integer(keys));
        QCOMPARE(entryOf(TivSettings::SwitchCopy),
                 automatic ? QStringLiteral("  <true/>") : QStringLiteral("  <false/>"));
        QCOMPARE(entryOf(TivSettings::ConvertCase), integer(caseMode));
        QCOMPARE(entryOf(TivSettings::ShowTime), integer(displayTime));
        TivConfig::Init();
        TivConfig::Read();
        QVERIFY(TivSettings::Load() == settings);
    }

    // The file keeps numbers; each one means the same choice as it always has.
    void storedNumbersKeepTheirMeaning_data() {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<TivKeyCombination>("keys");
        QTest::addColumn<TivCaseMode>("caseMode");
        QTest::newRow("0") << qint64(0) << TivKeyCombination::OptionShift << TivCaseMode::None;
        QTest::newRow("1") << qint64(1) << TivKeyCombination::CommandShift << TivCaseMode::Upper;
        QTest::newRow("2") << qint64(2) << TivKeyCombination::ControlShift << TivCaseMode::Lower;
        QTest::newRow("3") << qint64(3) << TivKeyCombination::ControlOption << TivCaseMode::Title;
    }

    void storedNumbersKeepTheirMeaning() {
        QFETCH(qint64, number);
        QFETCH(TivKeyCombination, keys);
        QFETCH(TivCaseMode, caseMode);
        TivConfig::setValue(TivSettings::KeysSelection, number);
        TivConfig::setValue(TivSettings::ConvertCase, number);
        const Settings loaded = TivSettings::Load();
        QCOMPARE(loaded.keys, keys);
        QCOMPARE(loaded.caseMode, caseMode);
        TivSettings::Save(loaded);
        QCOMPARE(TivConfig::Value(TivSettings::KeysSelection), QVariant(number));
        QCOMPARE(TivConfig::Value(TivSettings::ConvertCase), QVariant(number));
    }

    // Into a store that lacks the keys, they go in the order the window has always saved them.
    void saveIntoAStoreWithoutTheKeys() {
        Settings settings;
        settings.caseMode = TivCaseMode::Title;
        TivSettings::Save(settings);
        QCOMPARE(TivConfig::Keys(),
                 (QStringList{"SwitchCopy", "ConvertCase", "ShowTime", "KeysSelection"}));
        QCOMPARE(TivConfig::Value(TivSettings::ConvertCase), QVariant(qint64(3)));
    }
};

QTEST_GUILESS_MAIN(TestTivSettings)
#include "tst_tivsettings.moc"
