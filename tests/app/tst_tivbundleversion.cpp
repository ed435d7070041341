// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tivbundleversion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString plist(const QString &entries) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                          "<dict>\n") +
           entries + QStringLiteral("</dict>\n</plist>\n");
}

QString version(const QString &value) {
    return QStringLiteral("  <key>CFBundleVersion</key>\n  <string>") + value +
           QStringLiteral("</string>\n");
}

QString shortVersion(const QString &value) {
    return QStringLiteral("  <key>CFBundleShortVersionString</key>\n  <string>") + value +
           QStringLiteral("</string>\n");
}
} // namespace

class TestTivBundleVersion : public QObject {
    Q_OBJECT

private slots:
    void fromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortVersion");
        QTest::addColumn<QString>("fullVersion");
        QTest::addColumn<QString>("nonRelease");

        QTest::newRow("five fields, patch 0") << plist(version("1.7.0.3.60")) << "1.7"
                                              << "1.7 (60)"
                                              << "60";
        QTest::newRow("five fields with a patch") << plist(version("2.1.3.3.15")) << "2.1.3"
                                                  << "2.1.3 (15)"
                                                  << "15";
        QTest::newRow("four fields") << plist(version("1.7.0.60")) << "1.7"
                                     << "1.7 (60)"
                                     << "60";
        QTest::newRow("short string, then build number")
            << plist(shortVersion("1.2.3") + version("45")) << "1.2.3"
            << "1.2.3 (45)"
            << "45";
        QTest::newRow("build number, then short string")
            << plist(version("45") + shortVersion("1.2.3")) << "1.2.3"
            << "1.2.3 (45)"
            << "45";
        QTest::newRow("five fields override an earlier short string")
            << plist(shortVersion("9.9") + version("1.7.0.3.60")) << "1.7"
            << "1.7 (60)"
            << "60";
        QTest::newRow("five fields win over a later short string")
            << plist(version("1.7.0.3.60") + shortVersion("9.9")) << "1.7"
            << "1.7 (60)"
            << "60";
        QTest::newRow("only a three-field build number") << plist(version("1.2.3")) << "1.2"
                                                         << "1.2.3"
                                                         << "1.2.3";
        QTest::newRow("only a one-field build number") << plist(version("45")) << "45"
                                                       << "45"
                                                       << "45";
        QTest::newRow("six fields") << plist(version("1.2.3.4.5.6")) << "1.2"
                                    << "1.2.3.4.5.6"
                                    << "1.2.3.4.5.6";
        QTest::newRow("only a short string") << plist(shortVersion("1.2")) << "1.2"
                                             << "1.2 ()"
                                             << "";
        QTest::newRow("short string with blanks")
            << plist(shortVersion("  1.2.3\t") + version("45")) << "1.2.3"
            << "1.2.3 (45)"
            << "45";
        QTest::newRow("short string of blanks only") << plist(shortVersion("   ")) << ""
                                                     << ""
                                                     << "";
        QTest::newRow("blanks around the fields") << plist(version(" 1.7. 2 .3. 60 ")) << "1.7.2"
                                                  << "1.7.2 (60)"
                                                  << "60";
        QTest::newRow("third field starts with a number")
            << plist(version("1.7.2b.3.60")) << "1.7.2b"
            << "1.7.2b (60)"
            << "60";
        QTest::newRow("third field without a number") << plist(version("1.7.x.3.60")) << "1.7"
                                                      << "1.7 (60)"
                                                      << "60";
        QTest::newRow("keys compared exactly") << plist("  <key>cfbundleversion</key>\n"
                                                        "  <string>1.7.0.3.60</string>\n")
                                               << ""
                                               << ""
                                               << "";
        QTest::newRow("value of another kind")
            << plist("  <key>CFBundleVersion</key>\n  <integer>60</integer>\n") << ""
            << ""
            << "";
        QTest::newRow("value without its closing tag")
            << "<key>CFBundleVersion</key><string>1.7.0.3.60"
            << "1.7"
            << "1.7 (60)"
            << "60";
        QTest::newRow("other keys ignored")
            << plist("  <key>CFBundleName</key>\n  <string>1.0.0.1.1</string>\n" +
                     version("2.0.0.3.7"))
            << "2.0"
            << "2.0 (7)"
            << "7";
        QTest::newRow("no keys") << "<plist><dict></dict></plist>"
                                 << ""
                                 << ""
                                 << "";
        QTest::newRow("empty text") << ""
                                    << ""
                                    << ""
                                    << "";
    }

    void fromText() {
        QFETCH(QString, text);
        QFETCH(QString, shortVersion);
        QFETCH(QString, fullVersion);
        QFETCH(QString, nonRelease);
        const TivBundleVersion read = TivBundleVersion::FromText(text);
        QCOMPARE(read.ShortVersion, shortVersion);
        QCOMPARE(read.FullVersion, fullVersion);
        QCOMPARE(read.NonRelease, nonRelease);
    }

    void readsTheBuiltBundle() {
        const TivBundleVersion read(QStringLiteral(TIV_BUILD_DATA_DIR "/Info.plist"));
        QCOMPARE(read.FullVersion, QStringLiteral("1.7 (60)"));
        QCOMPARE(read.ShortVersion, QStringLiteral("1.7"));
        QCOMPARE(read.NonRelease, QStringLiteral("60"));
    }

    void unreadableFileGivesEmptyProperties_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("folder in its place") << "folder";
        QTest::newRow("empty path") << "empty";
    }

    void unreadableFileGivesEmptyProperties() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = dir.filePath(QStringLiteral("Info.plist"));
        if (kind == u"folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == u"empty")
            path.clear();
        const TivBundleVersion read(path);
        QVERIFY(read.FullVersion.isEmpty());
        QVERIFY(read.ShortVersion.isEmpty());
        QVERIFY(read.NonRelease.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTivBundleVersion)
#include "tst_tivbundleversion.moc"
