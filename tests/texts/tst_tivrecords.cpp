// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/tivconfig.h"
#include "testconfigstore.h"
#include "texts/tivrecords.h"

#include <QFile>
#include <QTest>

class TestTivRecords : public QObject {
    Q_OBJECT
    TestConfigStore store;

    void restart() { store.Reopen(); }

private slots:
    void init() { QVERIFY(store.Open()); }

    void cleanup() { store.Close(); }

    void encode_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("name only") << "abc"
                                   << ""
                                   << "YWJj|";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "|";
        QTest::newRow("text only") << ""
                                   << "x"
                                   << "|eA==";
        QTest::newRow("accented name") << QStringLiteral("Gr\u00fc\u00dfen") << "ab"
                                       << "R3LDvMOfZW4=|YWI=";
        // Base64 never holds a bar, so a bar in the name cannot break the record.
        QTest::newRow("bar in the name") << "a|b"
                                         << "|"
                                         << "YXxi|fA==";
        QTest::newRow("long text, no line breaks")
            << "" << QString(100, u'a')
            << "|" + QString::fromLatin1(QByteArray(100, 'a').toBase64());
    }

    void encode() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QCOMPARE(TivRecords::Encode(name, text), stored);
        QCOMPARE(TivRecords::DecodeName(stored), name);
        QCOMPARE(TivRecords::DecodeText(stored), text);
    }

    void decode_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty value") << ""
                                     << ""
                                     << "";
        QTest::newRow("only the bar") << "|"
                                      << ""
                                      << "";
        QTest::newRow("no bar: all of it is the name") << "YWJj"
                                                       << "abc"
                                                       << "";
        QTest::newRow("more than one bar: the second field is the text") << "YWJj|eA==|ZGVm"
                                                                         << "abc"
                                                                         << "x";
        QTest::newRow("empty second field before a third") << "YWJj||ZGVm"
                                                           << "abc"
                                                           << "";
        QTest::newRow("characters outside the alphabet are skipped")
            << QStringLiteral("Y*W%J\u00e9j|e A\n=\t=") << "abc"
            << "x";
        QTest::newRow("missing padding") << "YWI|eA"
                                         << "ab"
                                         << "x";
        QTest::newRow("nothing decodable") << "!!!|***"
                                           << ""
                                           << "";
        QTest::newRow("invalid UTF-8") << QString::fromLatin1(QByteArray("\xff\xfe").toBase64())
                                       << QStringLiteral("\ufffd\ufffd") << "";
        QTest::newRow("truncated UTF-8 sequence")
            << "|" + QString::fromLatin1(QByteArray("ab\xc3").toBase64()) << ""
            << QStringLiteral("ab\ufffd");
    }

    void decode() {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(TivRecords::DecodeName(stored), name);
        QCOMPARE(TivRecords::DecodeText(stored), text);
    }

    // Name and text survive the store, the configuration file and a new start byte for byte.
    void roundTripThroughTheFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("accented letters")
            << QStringLiteral("Gr\u00fc\u00dfe \u00e0 \u00e9t\u00e9")
            << QStringLiteral("Mit freundlichen Gr\u00fc\u00dfen\n\u2014 \U0001F600\n");
        QTest::newRow("markup and bars") << "<b>|</b>"
                                         << "</string><key>x</key>&amp;|";
        QTest::newRow("line ends as typed") << "a"
                                            << "one\r\ntwo\nthree\r";
        QTest::newRow("empty name") << ""
                                    << "text";
        QTest::newRow("empty record") << ""
                                      << "";
    }

    void roundTripThroughTheFile() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        TivConfig::setValue(TivRecords::KeyOfSlot(7), TivRecords::Encode(name, text));
        QVERIFY(TivConfig::Write());
        restart();
        TivConfig::Read();
        const TivRecords::Record record = TivRecords::ReadSlot(7);
        QCOMPARE(record.name.toUtf8(), name.toUtf8());
        QCOMPARE(record.text.toUtf8(), text.toUtf8());
    }

    void defaultsByteForByte_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("English")
            << 1 << QByteArray("Mail body EN")
            << QByteArray(
                   "Hello,\n\nThank you for your E-Mail.\n\n\n\nBest regards,\n<your name>\n")
            << "TWFpbCBib2R5IEVO|SGVsbG8sCgpUaGFuayB5b3UgZm9yIHlvdXIgRS1NYWlsLgoKCgpCZXN0IHJlZ2Fy"
               "ZHMsCjx5b3VyIG5hbWU+Cg==";
        QTest::newRow("German")
            << 2 << QByteArray("Mail-Nachricht DE")
            << QByteArray("Sehr geehrter Herr xx,\n\nVielen Dank f\xc3\xbcr Ihre E-Mail.\n\n\n\n"
                          "Mit freundlichen Gr\xc3\xbc\xc3\x9f"
                          "en\n<Ihr Name)\n")
            << "TWFpbC1OYWNocmljaHQgREU=|U2VociBnZWVocnRlciBIZXJyIHh4LAoKVmllbGVuIERhbmsgZsO8"
               "ciBJaHJlIEUtTWFpbC4KCgoKTWl0IGZyZXVuZGxpY2hlbiBHcsO8w59lbgo8SWhyIE5hbWUpCg==";
        QTest::newRow("French")
            << 3 << QByteArray("Corps de courrier FR")
            << QByteArray("Bonjour,\n\nMerci pour votre email.\n\n\n\nMeilleures salutations,\n"
                          "<votre nom>\n")
            << "Q29ycHMgZGUgY291cnJpZXIgRlI=|Qm9uam91ciwKCk1lcmNpIHBvdXIgdm90cmUgZW1haWwuCgoKCk1l"
               "aWxsZXVyZXMgc2FsdXRhdGlvbnMsCjx2b3RyZSBub20+Cg==";
    }

    void defaultsByteForByte() {
        QFETCH(int, slot);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, text);
        QFETCH(QString, stored);

        const TivRecords::Record &record = TivRecords::Defaults().at(slot - 1);
        QCOMPARE(record.name.toUtf8(), name);
        QCOMPARE(record.text.toUtf8(), text);

        TivRecords::StoreDefaults();
        const QVariant value = TivConfig::Value(TivRecords::KeyOfSlot(slot));
        QCOMPARE(value.typeId(), int(QMetaType::QString));
        QCOMPARE(value.toString(), stored);
        QVERIFY(TivRecords::IsUsable(TivRecords::ReadSlot(slot).text));
    }

    void firstStartHoldsOnlyTheThreeDefaults() {
        TivConfig::setValue(QStringLiteral("ShowTime"), qint64(5));
        TivRecords::StoreDefaults();
        TivConfig::Read(); // no file yet
        QCOMPARE(TivConfig::Keys(), (QStringList{"ShowTime", "Button1", "Button2", "Button3"}));
        for (int slot = 4; slot <= TivRecords::SlotCount; ++slot) {
            QCOMPARE(TivRecords::KeyOfSlot(slot), QStringLiteral("Button%1").arg(slot));
            QVERIFY(!TivConfig::HasKey(TivRecords::KeyOfSlot(slot)));
            const TivRecords::Record record = TivRecords::ReadSlot(slot);
            QVERIFY(record.name.isEmpty() && record.text.isEmpty());
        }
    }

    void fileOverridesADefault() {
        QFile file(store.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<dict>\n  <key>Button2</key>\n  <string>|</string>\n</dict>\n");
        file.close();
        TivRecords::StoreDefaults();
        TivConfig::Read();
        const TivRecords::Record second = TivRecords::ReadSlot(2);
        QVERIFY(second.name.isEmpty());
        QVERIFY(second.text.isEmpty());
        QVERIFY(!TivRecords::IsUsable(second.text));
        QCOMPARE(TivRecords::ReadSlot(1).name, QStringLiteral("Mail body EN"));
    }

    void readSlot_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("text value") << QVariant(QStringLiteral("YWJj|eA==")) << "abc"
                                    << "x";
        QTest::newRow("empty value") << QVariant() << ""
                                     << "";
        QTest::newRow("bytes read as their text") << QVariant(QByteArray("YWJj|eA==")) << "abc"
                                                  << "x";
        QTest::newRow("a number's text form") << QVariant(5.0) << ""
                                              << "";
    }

    void readSlot() {
        QFETCH(QVariant, value);
        QFETCH(QString, name);
        QFETCH(QString, text);
        TivConfig::setValue(TivRecords::KeyOfSlot(9), value);
        const TivRecords::Record record = TivRecords::ReadSlot(9);
        QCOMPARE(record.name, name);
        QCOMPARE(record.text, text);
    }

    void readSlotWithoutAStore() {
        TivConfig::Reset();
        const TivRecords::Record record = TivRecords::ReadSlot(1);
        QVERIFY(record.name.isEmpty() && record.text.isEmpty());
        TivRecords::StoreDefaults(); // dropped: there is no store
        QVERIFY(!TivConfig::HasKey(TivRecords::KeyOfSlot(1)));
    }

    void usable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("usable");
        QTest::newRow("empty text") << "Name"
                                    << "" << false;
        QTest::newRow("only spaces") << "Name"
                                     << "     " << false;
        QTest::newRow("only line ends and tabs") << "Name"
                                                 << "\n\t\r\n"
                                                 << false;
        QTest::newRow("one visible character among spaces") << "Name"
                                                            << "   .  " << true;
        QTest::newRow("empty name, text") << ""
                                          << "x" << true;
        QTest::newRow("no-break space only") << "Name" << QStringLiteral("\u00a0") << false;
    }

    void usable() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, usable);
        // The test runs on what a reader decodes from the store.
        TivConfig::setValue(TivRecords::KeyOfSlot(4), TivRecords::Encode(name, text));
        QCOMPARE(TivRecords::IsUsable(TivRecords::ReadSlot(4).text), usable);
    }
};

QTEST_GUILESS_MAIN(TestTivRecords)
#include "tst_tivrecords.moc"
