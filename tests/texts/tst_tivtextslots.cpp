// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/tivconfig.h"
#include "testconfigstore.h"
#include "texts/tivrecords.h"
#include "texts/tivtextslots.h"

#include <QTest>

namespace {
constexpr int Count = TivTextSlots::Count;

QString base64(const QString &text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString key(int index) {
    return TivRecords::KeyOfSlot(index + 1);
}

// What the store holds for every slot, "<absent>" for a slot without a key.
QStringList storeValues() {
    QStringList values;
    for (int i = 0; i < Count; ++i)
        values << (TivConfig::HasKey(key(i)) ? TivConfig::Value(key(i)).toString()
                                             : QStringLiteral("<absent>"));
    return values;
}

// What the slots hold, in the same form.
QStringList slotValues(const TivTextSlots &records) {
    QStringList values;
    for (int i = 0; i < Count; ++i)
        values << records.Stored(i).value_or(QStringLiteral("<absent>"));
    return values;
}

// The order of one dragged row: the record at from ends up at to, the ones between shift by one.
QList<int> moved(int from, int to) {
    QList<int> order;
    for (int i = 0; i < Count; ++i)
        order << i;
    order.move(from, to);
    return order;
}
} // namespace

// The fifteen slots over a fresh, empty configuration store in a folder of its own.
class TestTivTextSlots : public QObject {
    Q_OBJECT
    TestConfigStore store;

private slots:
    void init() { QVERIFY(store.Open()); }

    void cleanup() { store.Close(); }

    // ---- Reading: what the buttons and the editor's rows show ----

    void readsWhatTheStoreHolds_data() {
        QTest::addColumn<QVariant>("value");  // put in slot 5; invalid: key absent
        QTest::addColumn<QVariant>("stored"); // invalid: no stored string
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("usable");
        auto rec = [](const QString &name, const QString &text) {
            return QVariant(TivRecords::Encode(name, text));
        };
        QTest::newRow("absent key") << QVariant() << QVariant() << ""
                                    << "" << false;
        QTest::newRow("present, empty value") << QVariant(QString()) << QVariant(QString()) << ""
                                              << "" << false;
        QTest::newRow("empty record") << QVariant("|") << QVariant("|") << ""
                                      << "" << false;
        QTest::newRow("text of three spaces")
            << rec("Spaces", "   ") << rec("Spaces", "   ") << "Spaces"
            << "   " << false;
        QTest::newRow("white space of all kinds")
            << rec("Blank", " \t\n\r\n ") << rec("Blank", " \t\n\r\n ") << "Blank"
            << " \t\n\r\n " << false;
        QTest::newRow("one visible character among spaces")
            << rec("Dot", "   .   ") << rec("Dot", "   .   ") << "Dot"
            << "   .   " << true;
        QTest::newRow("empty name, some text") << rec("", "Hi") << rec("", "Hi") << ""
                                               << "Hi" << true;
        QTest::newRow("name and text untrimmed")
            << rec("  Padded  ", "\n x \n") << rec("  Padded  ", "\n x \n") << "  Padded  "
            << "\n x \n"
            << true;
        const QString accented = QStringLiteral("Gr\u00fc\u00dfe");
        QTest::newRow("accents") << rec(accented, accented) << rec(accented, accented) << accented
                                 << accented << true;
        QTest::newRow("value without bar: name only")
            << QVariant(base64("Solo")) << QVariant(base64("Solo")) << "Solo"
            << "" << false;
        const QString threeFields = base64("N") + "|" + base64("T") + "|" + base64("rest");
        QTest::newRow("more than one bar: the second field is the text")
            << QVariant(threeFields) << QVariant(threeFields) << "N"
            << "T" << true;
        // A number (as a hand-edited file can hold) is taken in its text form.
        QTest::newRow("a value of another kind")
            << QVariant(5.0) << QVariant("5") << TivRecords::DecodeName("5") << "" << false;
    }

    void readsWhatTheStoreHolds() {
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, usable);
        if (value.isValid())
            TivConfig::setValue(key(4), value);
        const QStringList before = storeValues();

        const TivTextSlots records = TivTextSlots::FromStore();
        QCOMPARE(records.Stored(4).has_value(), stored.isValid());
        if (stored.isValid())
            QCOMPARE(*records.Stored(4), stored.toString());
        QCOMPARE(records.Name(4), name);
        QCOMPARE(records.Text(4), text);
        QCOMPARE(records.IsUsable(4), usable);
        // The neighbours are absent, and reading changes nothing in the store.
        for (const int i : {3, 5}) {
            QVERIFY(!records.Stored(i));
            QVERIFY(!records.IsUsable(i));
        }
        QCOMPARE(storeValues(), before);
    }

    void loadFollowsTheStore() {
        TivRecords::StoreDefaults();
        TivTextSlots records = TivTextSlots::FromStore();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(records.Name(i), TivRecords::Defaults()[i].name);
            QCOMPARE(records.Text(i), TivRecords::Defaults()[i].text);
            QVERIFY(records.IsUsable(i));
        }
        for (int i = 3; i < Count; ++i)
            QVERIFY(!records.Stored(i));

        // A change that reaches the store shows after the next load, not before.
        TivConfig::setValue(key(0), TivRecords::Encode("Changed", "T1"));
        TivConfig::setValue(key(8), TivRecords::Encode("Nine", "T9"));
        QCOMPARE(records.Name(0), TivRecords::Defaults()[0].name);
        QVERIFY(!records.Stored(8));
        records.Load();
        QCOMPARE(records.Name(0), QStringLiteral("Changed"));
        QCOMPARE(records.Text(8), QStringLiteral("T9"));
        QCOMPARE(slotValues(records), storeValues());
    }

    void indexOutOfRange_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("-1") << -1;
        QTest::newRow("15 (slot 16)") << 15;
        QTest::newRow("far out") << 1000;
    }

    void indexOutOfRange() {
        QFETCH(int, index);
        TivRecords::StoreDefaults();
        TivTextSlots records = TivTextSlots::FromStore();
        const QStringList keys = TivConfig::Keys();
        QVERIFY(!records.Stored(index));
        QCOMPARE(records.Name(index), QString());
        QCOMPARE(records.Text(index), QString());
        QVERIFY(!records.IsUsable(index));
        QVERIFY(!records.Set(index, "Name", "Text"));
        QVERIFY(!records.Clear(index));
        // No key such as Button0 or Button16 comes into being.
        QCOMPARE(TivConfig::Keys(), keys);
    }

    // ---- Writing: the editor's edits ----

    void setStoresAtOnce_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value"); // stored afterwards
        QTest::newRow("name only") << 6 << "abc"
                                   << ""
                                   << "YWJj|";
        QTest::newRow("empty record") << 6 << ""
                                      << ""
                                      << "|";
        // Typing one character into a row whose slot has no key yet.
        QTest::newRow("a slot without key gets one") << 4 << ""
                                                     << "x"
                                                     << "|eA==";
        QTest::newRow("default replaced, accents")
            << 1 << QStringLiteral("Brief \u00e4\u00f6\u00fc") << "Text"
            << TivRecords::Encode(QStringLiteral("Brief \u00e4\u00f6\u00fc"), "Text");
        // What follows a second bar in a hand-edited value goes with the next store.
        QTest::newRow("hand-edited value rewritten") << 9 << "N"
                                                     << "T" << base64("N") + "|" + base64("T");
    }

    void setStoresAtOnce() {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, value);
        TivRecords::StoreDefaults();
        TivConfig::setValue(key(9), base64("old") + "|" + base64("T") + "|" + base64("rest"));
        TivTextSlots records = TivTextSlots::FromStore();
        QStringList expected = storeValues();
        expected[index] = value;

        QVERIFY(records.Set(index, name, text));
        QCOMPARE(storeValues(), expected); // only that slot changed, in the store at once
        QCOMPARE(TivConfig::Value(key(index)).typeId(), QMetaType::QString);
        QCOMPARE(slotValues(records), expected);
        QCOMPARE(records.Name(index), name);
        QCOMPARE(records.Text(index), text);
    }

    // Clearing a record keeps its key, with an empty name and an empty text.
    void clear_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("a default record") << 1;
        QTest::newRow("a slot without key") << 8;
    }

    void clear() {
        QFETCH(int, index);
        TivRecords::StoreDefaults();
        TivTextSlots records = TivTextSlots::FromStore();
        QStringList expected = storeValues();
        expected[index] = QStringLiteral("|");
        QVERIFY(records.Clear(index));
        QCOMPARE(storeValues(), expected);
        QCOMPARE(slotValues(records), expected);
        QCOMPARE(records.Name(index), QString());
        QCOMPARE(records.Text(index), QString());
        QVERIFY(!records.IsUsable(index));
    }

    // Edits reach the file when the store is written, and come back byte for byte.
    void roundTripThroughTheFile() {
        TivRecords::StoreDefaults();
        TivTextSlots records = TivTextSlots::FromStore();
        const QString longText(100000, u'\u00e9');
        QVERIFY(records.Set(6, QStringLiteral("Gr\u00fc\u00dfe"),
                            QStringLiteral("Zeile \u00e9\n\nEnde\n")));
        QVERIFY(records.Set(1, QString(), QStringLiteral("a\r\nb\u00a0c\u2028d\re")));
        QVERIFY(records.Clear(2));
        QVERIFY(records.Set(14, QStringLiteral("Tom & Jerry"), longText));
        const QStringList before = slotValues(records);
        QVERIFY(TivConfig::Write());

        store.Reopen();
        TivConfig::Read();
        const TivTextSlots read = TivTextSlots::FromStore();
        QCOMPARE(slotValues(read), before);
        QCOMPARE(read.Name(6), QStringLiteral("Gr\u00fc\u00dfe"));
        QCOMPARE(read.Text(6), QStringLiteral("Zeile \u00e9\n\nEnde\n"));
        QCOMPARE(read.Text(1), QStringLiteral("a\r\nb\u00a0c\u2028d\re"));
        QCOMPARE(read.Stored(2), std::optional<QString>(QStringLiteral("|")));
        QVERIFY(read.Text(14) == longText);
        // Slots nobody touched stay without a key in the file.
        for (const int i : {3, 4, 5, 7, 13})
            QVERIFY2(!read.Stored(i), qPrintable(key(i)));
        QCOMPARE(read.Name(0), TivRecords::Defaults()[0].name);
    }

    // ---- Reordering: rows dragged in the editor ----

    // Slots 1 to 3 hold the defaults, slot 6 the empty record, slot 8 an empty value and slot 10
    // a number; the others have no key. The records follow their new places, unchanged, and only
    // StoreAll writes them: then every slot has a key, an empty value where it had none.
    void reorder_data() {
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("third to the top") << moved(2, 0);
        QTest::newRow("one up") << moved(5, 4);
        QTest::newRow("one down") << moved(0, 1);
        QTest::newRow("top to bottom") << moved(0, 14);
        QTest::newRow("bottom to top") << moved(14, 0);
        QTest::newRow("an empty record to the top") << moved(5, 0);
        QTest::newRow("dropped where it was") << moved(6, 6);
        QList<int> reversed;
        for (int i = Count - 1; i >= 0; --i)
            reversed << i;
        QTest::newRow("all reversed") << reversed;
    }

    void reorder() {
        QFETCH(QList<int>, order);
        TivRecords::StoreDefaults();
        TivConfig::setValue(key(5), QStringLiteral("|"));
        TivConfig::setValue(key(7), QString());
        TivConfig::setValue(key(9), 5.0);
        TivTextSlots records = TivTextSlots::FromStore();
        const QStringList old = storeValues();

        QVERIFY(records.Reorder(order));
        QCOMPARE(storeValues(), old); // nothing is copied before StoreAll
        QStringList expected;
        for (int i = 0; i < Count; ++i)
            expected << old[order[i]];
        QCOMPARE(slotValues(records), expected);

        records.StoreAll();
        expected.replaceInStrings(QStringLiteral("<absent>"), QString());
        QCOMPARE(storeValues(), expected);
        QCOMPARE(slotValues(records), expected);
        for (int i = 0; i < Count; ++i)
            QCOMPARE(TivConfig::Value(key(i)).typeId(), QMetaType::QString);
        const int french = int(order.indexOf(2));
        QCOMPARE(records.Name(french), QStringLiteral("Corps de courrier FR"));
        QVERIFY(records.IsUsable(french));
    }

    void invalidOrderChangesNothing_data() {
        QTest::addColumn<QList<int>>("order");
        QList<int> identity = moved(0, 0);
        QTest::newRow("empty (no rows)") << QList<int>();
        QTest::newRow("fourteen") << identity.mid(0, 14);
        QTest::newRow("sixteen") << identity + QList<int>{0};
        QList<int> twice = identity;
        twice[3] = 4;
        QTest::newRow("one index twice, one missing") << twice;
        QList<int> negative = identity;
        negative[0] = -1;
        QTest::newRow("-1") << negative;
        QList<int> beyond = identity;
        beyond[14] = 15;
        QTest::newRow("15 (slot 16)") << beyond;
    }

    void invalidOrderChangesNothing() {
        QFETCH(QList<int>, order);
        TivRecords::StoreDefaults();
        TivTextSlots records = TivTextSlots::FromStore();
        const QStringList old = storeValues();
        QVERIFY(!records.Reorder(order));
        QCOMPARE(slotValues(records), old);
        QCOMPARE(storeValues(), old);
    }
};

QTEST_GUILESS_MAIN(TestTivTextSlots)
#include "tst_tivtextslots.moc"
