// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/tivconfig.h"
#include "testconfigstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <QRegularExpression>

#include <QDateTime>

#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A value with its kind, so that 2 (qint64) and 2.0 (double) are told apart in comparisons.
QString describe(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("invalid");
    case QMetaType::LongLong:
        return QStringLiteral("qint64:%1").arg(value.toLongLong());
    case QMetaType::Double:
        return QStringLiteral("double:%1")
            .arg(QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("bool:true") : QStringLiteral("bool:false");
    case QMetaType::QString:
        return QStringLiteral("string:") + value.toString();
    default:
        return QStringLiteral("%1:%2").arg(value.typeName(), value.toString());
    }
}

QString describe(const QList<QPair<QString, QVariant>> &entries) {
    QStringList parts;
    for (const auto &[key, value] : entries)
        parts.append(key + u'=' + describe(value));
    return parts.join(QStringLiteral(" ; "));
}

// What Read should leave in a fresh store: every key once, at its first place, with its last value.
QList<QPair<QString, QVariant>> folded(const QList<QPair<QString, QVariant>> &entries) {
    QList<QPair<QString, QVariant>> result;
    QHash<QString, qsizetype> index;
    for (const auto &[key, value] : entries) {
        const auto found = index.constFind(key);
        if (found != index.constEnd()) {
            result[*found].second = value;
        } else {
            index.insert(key, result.size());
            result.append({key, value});
        }
    }
    return result;
}

QList<QPair<QString, QVariant>> storeContents() {
    QList<QPair<QString, QVariant>> entries;
    for (const QString &key : TivConfig::Keys())
        entries.append({key, TivConfig::Value(key)});
    return entries;
}

QByteArray readBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Every path under a folder with the content of each file: a failed write must not change it.
QMap<QString, QByteArray> snapshot(const QString &folder) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Links, pipes and devices are described, not read (reading a pipe would block).
        const QFileInfo info(path);
        QByteArray entry;
        if (info.isSymLink())
            entry = "<link to " + QFile::encodeName(info.symLinkTarget()) + ">";
        else if (info.isDir())
            entry = "<dir>";
        else if (info.isFile())
            entry = readBytes(path);
        else
            entry = "<special>";
        entries.insert(QDir(folder).relativeFilePath(path), entry);
    }
    return entries;
}

// Lowers the file size limit for the life of the object; writing past it fails with EFBIG, which
// also happens for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &mSaved);
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = mSaved;
        lowered.rlim_cur = bytes;
        mActive = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mOldHandler);
    }
    bool active() const { return mActive; }

private:
    rlimit mSaved{};
    void (*mOldHandler)(int) = nullptr;
    bool mActive = false;
};

const QString VersionText = QStringLiteral("1.7 (60)");

// The file type bits of a path itself (not following a link), 0 when it does not exist.
mode_t typeOf(const QString &path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

// Names under a folder that look like a temporary save file of any file.
QStringList saveFilesIn(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.tivsave-*")}, QDir::AllEntries | QDir::Hidden |
                                                                       QDir::System |
                                                                       QDir::NoDotAndDotDot);
}

// A user id that is not ours, for files of "another user" (only root can make them).
constexpr uid_t OtherUser = 65534;

} // namespace

class TestTivConfig : public QObject {
    Q_OBJECT
    TestConfigStore store;
    QString path;   // the configuration file inside the fresh folder
    QString folder; // that folder

    void restart() { store.Reopen(); }

private slots:
    void init() {
        QVERIFY(store.Open(VersionText));
        path = store.filePath();
        folder = store.folderPath();
    }

    void cleanup() { store.Close(); }

    void writesTheExampleFileLineByLine() {
        TivConfig::setValue(QStringLiteral("KeysSelection"), qint64(2));
        TivConfig::setValue(QStringLiteral("SwitchCopy"), false);
        TivConfig::setValue(QStringLiteral("ShowTime"), qint64(5));
        QVERIFY(TivConfig::Write());

        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<!--Morvane Software configuration file-->\n"
                                    "<!--" +
                                    exe.toUtf8() +
                                    " version 1.7 (60)-->\n"
                                    "<plist version=\"1.0\">\n"
                                    "<dict>\n"
                                    "  <key>KeysSelection</key>\n"
                                    "  <integer>2</integer>\n"
                                    "  <key>SwitchCopy</key>\n"
                                    "  <false/>\n"
                                    "  <key>ShowTime</key>\n"
                                    "  <integer>5</integer>\n"
                                    "</dict>\n"
                                    "</plist>\n";
        QCOMPARE(readBytes(path), expected);
        QCOMPARE(TivConfig::FileText().toUtf8(), expected);
        // The temporary file is gone once the new file is in place.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Configurations.plist")});

        // Read back: whole numbers come back as doubles.
        restart();
        TivConfig::Read();
        QCOMPARE(describe(storeContents()),
                 QStringLiteral("KeysSelection=double:2 ; SwitchCopy=bool:false ; "
                                "ShowTime=double:5"));
    }

    void commentLineWithoutVersion() {
        TivConfig::SetVersionText(QString());
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QCOMPARE(TivConfig::FileText().split(u'\n').value(2),
                 QStringLiteral("<!--") + exe + QStringLiteral(" version -->"));
    }

    void roundTrip_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("readBack");

        QTest::newRow("qint64 comes back as double")
            << QVariant(qint64(7)) << QByteArray("  <integer>7</integer>\n") << "double:7";
        QTest::newRow("negative qint64")
            << QVariant(qint64(-12)) << QByteArray("  <integer>-12</integer>\n") << "double:-12";
        QTest::newRow("zero") << QVariant(qint64(0)) << QByteArray("  <integer>0</integer>\n")
                              << "double:0";
        QTest::newRow("32-bit int")
            << QVariant(int(3)) << QByteArray("  <integer>3</integer>\n") << "double:3";
        QTest::newRow("double 2.5 loses its fraction")
            << QVariant(2.5) << QByteArray("  <double>2</double>\n") << "double:2";
        QTest::newRow("double -2.5 cut toward zero")
            << QVariant(-2.5) << QByteArray("  <double>-2</double>\n") << "double:-2";
        QTest::newRow("double -0.4 is 0")
            << QVariant(-0.4) << QByteArray("  <double>0</double>\n") << "double:0";
        QTest::newRow("large double in plain digits")
            << QVariant(1e20) << QByteArray("  <double>100000000000000000000</double>\n")
            << "double:1e+20";
        QTest::newRow("bool true") << QVariant(true) << QByteArray("  <true/>\n") << "bool:true";
        QTest::newRow("bool false")
            << QVariant(false) << QByteArray("  <false/>\n") << "bool:false";
        QTest::newRow("text with a line break")
            << QVariant(QStringLiteral("first\nsecond"))
            << QByteArray("  <string>first\nsecond</string>\n") << "string:first\nsecond";
        QTest::newRow("text with markup is not escaped")
            << QVariant(QStringLiteral("Best regards,\n<your name> & co"))
            << QByteArray("  <string>Best regards,\n<your name> & co</string>\n")
            << "string:Best regards,\n<your name> & co";
        QTest::newRow("accented text as UTF-8")
            << QVariant(QStringLiteral("Gr\u00fc\u00dfen \u20ac"))
            << QByteArray("  <string>Gr\xc3\xbc\xc3\x9f"
                          "en \xe2\x82\xac</string>\n")
            << "string:Gr\u00fc\u00dfen \u20ac";
        QTest::newRow("record value with a bar")
            << QVariant(QStringLiteral("YWJj|eA==")) << QByteArray("  <string>YWJj|eA==</string>\n")
            << "string:YWJj|eA==";
        QTest::newRow("empty text")
            << QVariant(QString()) << QByteArray("  <string></string>\n") << "string:";
        QTest::newRow("empty value is an empty text")
            << QVariant() << QByteArray("  <string></string>\n") << "string:";
    }

    void roundTrip() {
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, written);
        QFETCH(QString, readBack);

        const QString key = QStringLiteral("Entry");
        TivConfig::setValue(key, stored);
        QVERIFY(TivConfig::Write());
        const QByteArray bytes = readBytes(path);
        QVERIFY2(bytes.contains("  <key>Entry</key>\n" + written), bytes.constData());
        QVERIFY(bytes.endsWith("</dict>\n</plist>\n"));

        restart();
        TivConfig::Read();
        QCOMPARE(describe(TivConfig::Value(key)), readBack);
    }

    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("entries");

        QTest::newRow("no key at all") << "<plist><dict></dict></plist>"
                                       << "";
        QTest::newRow("empty text") << ""
                                    << "";
        QTest::newRow("letters inside integer") << "<key>ShowTime</key><integer>abc</integer>"
                                                << "ShowTime=double:0";
        QTest::newRow("empty integer") << "<key>A</key><integer></integer>"
                                       << "A=double:0";
        QTest::newRow("leading number of the text") << "<key>A</key><integer> 12abc</integer>"
                                                    << "A=double:12";
        QTest::newRow("negative with fraction") << "<key>A</key><double>-2.9</double>"
                                                << "A=double:-2.9";
        QTest::newRow("exponent") << "<key>A</key><double>15e-1</double>"
                                  << "A=double:1.5";
        QTest::newRow("too large for a double")
            << "<key>A</key><integer>1e999</integer>"
            << QStringLiteral("A=double:%1")
                   .arg(QString::number(std::numeric_limits<double>::max(), 'g',
                                        QLocale::FloatingPointShortest));
        QTest::newRow("too small for a double") << "<key>A</key><double>1e-999</double>"
                                                << "A=double:0";
        QTest::newRow("key is not trimmed") << "<key> A </key><true/>"
                                            << " A =bool:true";
        QTest::newRow("key without its closing tag") << "<key>A<integer>4</integer>"
                                                     << "A<integer>4</integer>=double:4";
        QTest::newRow("tags are matched in lower case only")
            << "<key>A</key><Integer>4</Integer><KEY>B</KEY><true/>"
            << "A=bool:true";
        QTest::newRow("string keeps markup and line ends")
            << "<key>A</key>\r\n <string>a<b>\r\nc</string>"
            << "A=string:a<b>\r\nc";
        QTest::newRow("unterminated string") << "<key>A</key><string>abc"
                                             << "A=string:abc";
        QTest::newRow("unterminated integer") << "<key>A</key><integer>12"
                                              << "A=double:12";
        QTest::newRow("second opening tag ends the value")
            << "<key>A</key><integer>5<integer>6</integer>"
            << "A=double:5";
        QTest::newRow("string test comes last")
            << "<key>A</key><string>s</string><integer>3</integer><true/>"
            << "A=string:s";
        QTest::newRow("false is tested after true") << "<key>A</key><false/><true/>"
                                                    << "A=bool:false";
        QTest::newRow("double is tested after integer")
            << "<key>A</key><double>2</double><integer>1</integer>"
            << "A=double:2";
        QTest::newRow("entry without a value tag carries the previous value")
            << "<key>A</key><integer>4</integer><key>B</key><data>x</data><key>C</key><true/>"
            << "A=double:4 ; B=double:4 ; C=bool:true";
        QTest::newRow("first entry without a value tag is empty")
            << "<key>A</key><key>B</key><string>x</string>"
            << "A=invalid ; B=string:x";
        QTest::newRow("record value with bars") << "<key>Button2</key>\n  <string>|</string>"
                                                << "Button2=string:|";
        QTest::newRow("duplicate keys in file order") << "<key>A</key><true/><key>A</key><false/>"
                                                      << "A=bool:true ; A=bool:false";
        QTest::newRow("header and comments ignored")
            << "<?xml version=\"1.0\"?><!--<integer>9</integer>--><dict><key>A</key><false/>"
               "</dict></plist>"
            << "A=bool:false";
    }

    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, entries);
        QCOMPARE(describe(TivConfig::Parse(text)), entries);

        // Read gives the same entries through a file.
        QVERIFY(writeBytes(path, text.toUtf8()));
        TivConfig::Read();
        QCOMPARE(describe(storeContents()), describe(folded(TivConfig::Parse(text))));
    }

    void readOverlaysTheStoreAndKeepsUnknownKeys() {
        TivConfig::setValue(QStringLiteral("KeysSelection"), qint64(2));
        TivConfig::setValue(QStringLiteral("ShowTime"), qint64(5));
        TivConfig::setValue(QStringLiteral("SwitchCopy"), false);
        QVERIFY(writeBytes(path, "<dict>\n  <key>ShowTime</key>\n  <integer>7</integer>\n"
                                 "  <key>Unknown</key>\n  <string>kept</string>\n"
                                 "  <key>Counter</key>\n  <integer>9</integer>\n</dict>\n"));
        TivConfig::Read();
        // Values stored before the read survive for the keys the file does not hold; a replaced
        // key keeps its place; new keys follow in file order.
        QCOMPARE(describe(storeContents()),
                 QStringLiteral("KeysSelection=qint64:2 ; ShowTime=double:7 ; "
                                "SwitchCopy=bool:false ; Unknown=string:kept ; "
                                "Counter=double:9"));

        QVERIFY(TivConfig::Write());
        const QByteArray bytes = readBytes(path);
        QVERIFY(bytes.contains("  <key>Unknown</key>\n  <string>kept</string>\n"));
        // A whole number read from the file and not set again goes back as a double entry.
        QVERIFY(bytes.contains("  <key>Counter</key>\n  <double>9</double>\n"));
        restart();
        TivConfig::Read();
        QCOMPARE(describe(TivConfig::Value(QStringLiteral("Unknown"))),
                 QStringLiteral("string:kept"));
    }

    void entriesKeepInsertionOrder() {
        TivConfig::setValue(QStringLiteral("C"), qint64(1));
        TivConfig::setValue(QStringLiteral("A"), qint64(2));
        TivConfig::setValue(QStringLiteral("B"), qint64(3));
        TivConfig::setValue(QStringLiteral("A"), true); // replacing keeps the place
        QCOMPARE(TivConfig::Keys(), (QStringList{"C", "A", "B"}));
        QVERIFY(TivConfig::Write());
        restart();
        TivConfig::Read();
        QCOMPARE(describe(storeContents()),
                 QStringLiteral("C=double:1 ; A=bool:true ; B=double:3"));
    }

    void uninitialisedStoreDoesNothing() {
        TivConfig::Reset();
        QVERIFY(!TivConfig::Write());
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!TivConfig::HasKey(QStringLiteral("KeysSelection")));
        TivConfig::setValue(QStringLiteral("KeysSelection"), qint64(2)); // dropped
        QVERIFY(!TivConfig::HasKey(QStringLiteral("KeysSelection")));
        QVERIFY(!TivConfig::Value(QStringLiteral("KeysSelection")).isValid());
        QVERIFY(TivConfig::Keys().isEmpty());
        QVERIFY(TivConfig::FileText().isEmpty());
        TivConfig::Read();
        QVERIFY(TivConfig::Keys().isEmpty());

        // A store without a file works in memory but writes nothing.
        TivConfig::Init();
        TivConfig::setValue(QStringLiteral("A"), true);
        QVERIFY(TivConfig::HasKey(QStringLiteral("A")));
        QVERIFY(!TivConfig::Write());
        QVERIFY(!QFileInfo::exists(path));
    }

    void initWithoutFileKeepsTheEarlierFile() {
        TivConfig::setValue(QStringLiteral("A"), true);
        TivConfig::Init(); // drops the entries, keeps the file
        QVERIFY(!TivConfig::HasKey(QStringLiteral("A")));
        TivConfig::setValue(QStringLiteral("B"), false);
        QVERIFY(TivConfig::Write());
        QVERIFY(readBytes(path).contains("<key>B</key>"));
        QVERIFY(!readBytes(path).contains("<key>A</key>"));

        const QString other = QDir(folder).filePath(QStringLiteral("Other.plist"));
        TivConfig::Init(other);
        TivConfig::setValue(QStringLiteral("C"), true);
        QVERIFY(TivConfig::Write());
        QVERIFY(readBytes(other).contains("<key>C</key>"));
        QVERIFY(!readBytes(path).contains("<key>C</key>"));
    }

    void failedWriteLeavesTheFolderAsItWas_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("file size limit reached") << "size limit";
        QTest::newRow("target is a folder with content") << "folder";
        QTest::newRow("target under a regular file") << "under file";
        QTest::newRow("folder has disappeared") << "no folder";
        QTest::newRow("folder is read-only") << "read-only";
    }

    void failedWriteLeavesTheFolderAsItWas() {
        QFETCH(QString, failure);

        // An earlier, complete file.
        TivConfig::setValue(QStringLiteral("KeysSelection"), qint64(1));
        QVERIFY(TivConfig::Write());
        const QByteArray old = readBytes(path);
        // The new content is much larger than the old one.
        TivConfig::setValue(QStringLiteral("Button1"), QString(64 * 1024, u'A'));

        std::unique_ptr<FileSizeLimit> limit;
        if (failure == u"size limit") {
            limit = std::make_unique<FileSizeLimit>(4096);
            QVERIFY(limit->active());
        } else if (failure == u"folder") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
            QVERIFY(writeBytes(path + QStringLiteral("/inside/file"), "content"));
        } else if (failure == u"under file") {
            TivConfig::Init(path + QStringLiteral("/Configurations.plist"));
            TivConfig::setValue(QStringLiteral("A"), true);
        } else if (failure == u"no folder") {
            TivConfig::Init(QDir(folder).filePath(QStringLiteral("gone/Configurations.plist")));
            TivConfig::setValue(QStringLiteral("A"), true);
        } else if (failure == u"read-only") {
            if (::geteuid() == 0)
                QSKIP("root writes into read-only folders");
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }

        const auto before = snapshot(folder);
        QVERIFY(!TivConfig::Write());
        limit.reset();
        QCOMPARE(snapshot(folder), before);
        if (failure == u"size limit" || failure == u"read-only")
            QCOMPARE(readBytes(path), old);
    }

    // Each way a save fails is named by its kind, for the notice the user gets; the trial save
    // at start-up finds the same as a real one, and neither changes anything on failure.
    void problemsAreNamedByKind_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("kind");
        using P = TivConfig::Problem;
        QTest::newRow("none") << "none" << int(P::None);
        QTest::newRow("file size limit reached") << "size limit" << int(P::Full);
        QTest::newRow("folder is read-only") << "read-only" << int(P::ReadOnly);
        QTest::newRow("dangling link") << "dangling" << int(P::NotAFile);
        QTest::newRow("a named pipe in its place") << "fifo" << int(P::NotAFile);
        QTest::newRow("target under a regular file") << "under file" << int(P::Failed);
    }

    void problemsAreNamedByKind() {
        QFETCH(QString, failure);
        QFETCH(int, kind);
        TivConfig::setValue(QStringLiteral("KeysSelection"), qint64(1));
        QVERIFY(TivConfig::Write());
        TivConfig::setValue(QStringLiteral("Button1"), QString(64 * 1024, u'A'));
        std::unique_ptr<FileSizeLimit> limit;
        if (failure == u"size limit") {
            limit = std::make_unique<FileSizeLimit>(4096);
            QVERIFY(limit->active());
        } else if (failure == u"read-only") {
            if (::geteuid() == 0)
                QSKIP("root writes into read-only folders (the end-to-end test mounts one)");
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else if (failure == u"dangling") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(QDir(folder).filePath(QStringLiteral("nowhere/x")), path));
        } else if (failure == u"fifo") {
            QVERIFY(QFile::remove(path));
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (failure == u"under file") {
            TivConfig::Init(path + QStringLiteral("/Configurations.plist"));
            TivConfig::setValue(QStringLiteral("A"), true);
        }
        const auto before = snapshot(folder);
        for (const bool trial : {true, false}) {
            const bool saved = trial ? TivConfig::CheckWritable() : TivConfig::Write();
            QCOMPARE(saved, kind == int(TivConfig::Problem::None));
            if (!saved) {
                QCOMPARE(int(TivConfig::LastProblem().kind), kind);
                QVERIFY(!TivConfig::LastProblem().path.isEmpty());
                QCOMPARE(snapshot(folder), before);
            } else if (trial) {
                QCOMPARE(snapshot(folder), before); // a trial replaces nothing
            }
        }
        limit.reset();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A file far larger than any configuration (a sparse one here) is not read into memory and
    // is never replaced: the defaults stay, and the problem is there to be told.
    void oversizedFileIsNeitherReadNorReplaced() {
        QVERIFY(writeBytes(path, "<dict>\n  <key>ShowTime</key>\n  <integer>12</integer>\n"));
        QVERIFY(QFile::resize(path, TivConfig::MaxFileSize + 1));
        const QDateTime modified = QFileInfo(path).lastModified();
        TivConfig::setValue(QStringLiteral("ShowTime"), qint64(5));
        TivConfig::Read();
        QCOMPARE(TivConfig::Value(QStringLiteral("ShowTime")), QVariant(qint64(5)));
        QCOMPARE(int(TivConfig::LastProblem().kind), int(TivConfig::Problem::TooLarge));
        QVERIFY(!TivConfig::CheckWritable());
        QVERIFY(!TivConfig::Write());
        QCOMPARE(int(TivConfig::LastProblem().kind), int(TivConfig::Problem::TooLarge));
        QCOMPARE(QFileInfo(path).size(), TivConfig::MaxFileSize + 1);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        QCOMPARE(saveFilesIn(folder), QStringList());
        // Exactly at the bound it is still read.
        QVERIFY(QFile::resize(path, TivConfig::MaxFileSize));
        TivConfig::Read();
        QCOMPARE(TivConfig::Value(QStringLiteral("ShowTime")).toDouble(), 12.0);
    }

    // A process that has run out of descriptors still saves: one is kept back for it.
    void saveWorksWithNoDescriptorLeft() {
        TivConfig::setValue(QStringLiteral("KeysSelection"), qint64(3));
        rlimit original{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &original) == 0);
        rlimit lowered = original;
        lowered.rlim_cur = 256;
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &lowered) == 0);
        QList<int> filler;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            filler << fd;
        const bool saved = TivConfig::Write();
        const bool savedAgain = TivConfig::Write();
        for (int fd : std::as_const(filler))
            ::close(fd);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &original) == 0);
        QVERIFY(saved);
        QVERIFY(savedAgain);
        QVERIFY(readBytes(path).contains("<integer>3</integer>"));
    }

    // The save never writes through the path: only a regular file (or a link to a regular file
    // of the user's own) is replaced, and a refusal says why in the log and changes nothing.
    void saveGoesOnlyToARegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal"); // empty: the save is written
        QTest::newRow("regular file") << "file"
                                      << "";
        QTest::newRow("no file yet") << "none"
                                     << "";
        QTest::newRow("link to an own regular file") << "link to file"
                                                     << "";
        QTest::newRow("link to a link to an own regular file") << "link to link"
                                                               << "";
        QTest::newRow("relative link to an own regular file") << "relative link"
                                                              << "";
        QTest::newRow("character device in its place") << "device"
                                                       << "a character device";
        QTest::newRow("link to a character device") << "link to device"
                                                    << "link leads to a character device";
        QTest::newRow("named pipe in its place") << "pipe"
                                                 << "a named pipe";
        QTest::newRow("link to a named pipe") << "link to pipe"
                                              << "link leads to a named pipe";
        QTest::newRow("folder in its place") << "folder"
                                             << "a folder";
        QTest::newRow("link to a folder") << "link to folder"
                                          << "link leads to a folder";
        QTest::newRow("dangling link") << "dangling link"
                                       << "link leads nowhere";
        QTest::newRow("link to another user's file") << "link to other user"
                                                     << "file of another user";
    }

    void saveGoesOnlyToARegularFile() {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        const bool root = ::geteuid() == 0;
        const QString elsewhere = QDir(folder).filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString real = elsewhere + QStringLiteral("/real.plist");
        const QByteArray old = "<key>Old</key><true/>";
        const QByteArray encoded = QFile::encodeName(path);
        // Where the save must land (or what must stay as it is).
        QString target = path;

        if (kind == u"file") {
            QVERIFY(writeBytes(path, old));
        } else if (kind == u"link to file" || kind == u"link to link" || kind == u"relative link") {
            QVERIFY(writeBytes(real, old));
            target = real;
            if (kind == u"link to link") {
                QVERIFY(QFile::link(real, elsewhere + QStringLiteral("/middle")));
                QVERIFY(QFile::link(elsewhere + QStringLiteral("/middle"), path));
            } else if (kind == u"relative link") {
                QCOMPARE(::symlink("elsewhere/real.plist", encoded.constData()), 0);
            } else {
                QVERIFY(QFile::link(real, path));
            }
        } else if (kind == u"device" || kind == u"link to device") {
            // Root makes its own device node (the same as /dev/null) so that a faulty save could
            // not replace a real one; other users link to /dev/null, which they cannot replace.
            QString device = QStringLiteral("/dev/null");
            if (root) {
                device = elsewhere + QStringLiteral("/null");
                QCOMPARE(
                    ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)),
                    0);
            } else if (kind == u"device") {
                QSKIP("only root can make a device node");
            }
            if (kind == u"device")
                QCOMPARE(::rename(QFile::encodeName(device).constData(), encoded.constData()), 0);
            else
                QVERIFY(QFile::link(device, path));
            target = kind == u"device" ? path : device;
        } else if (kind == u"pipe" || kind == u"link to pipe") {
            target = kind == u"pipe" ? path : real;
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0666), 0);
            if (kind == u"link to pipe")
                QVERIFY(QFile::link(real, path));
        } else if (kind == u"folder" || kind == u"link to folder") {
            target = kind == u"folder" ? path : real;
            QVERIFY(QDir().mkpath(target));
            QVERIFY(writeBytes(target + QStringLiteral("/inside"), old));
            if (kind == u"link to folder")
                QVERIFY(QFile::link(real, path));
        } else if (kind == u"dangling link") {
            target = real;
            QVERIFY(QFile::link(real, path));
        } else if (kind == u"link to other user") {
            if (!root)
                QSKIP("only root can give a file to another user");
            QVERIFY(writeBytes(real, old));
            QCOMPARE(::chown(QFile::encodeName(real).constData(), OtherUser, OtherUser), 0);
            target = real;
            QVERIFY(QFile::link(real, path));
        }

        const mode_t pathType = typeOf(path);
        const mode_t targetType = typeOf(target);
        const auto before = snapshot(folder);
        TivConfig::setValue(QStringLiteral("New"), true);
        if (!refusal.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("Not saving .*") +
                                                    QRegularExpression::escape(refusal)));
        QCOMPARE(TivConfig::Write(), refusal.isEmpty());

        // The path and its target keep their kind; nothing temporary is left anywhere.
        QCOMPARE(typeOf(path), pathType == 0 ? mode_t(S_IFREG) : pathType);
        QCOMPARE(typeOf(target),
                 targetType == 0 && refusal.isEmpty() ? mode_t(S_IFREG) : targetType);
        QCOMPARE(saveFilesIn(folder), QStringList());
        QCOMPARE(saveFilesIn(elsewhere), QStringList());
        if (refusal.isEmpty()) {
            QVERIFY(readBytes(target).contains("<key>New</key>"));
            restart();
            TivConfig::Read();
            QVERIFY(TivConfig::HasKey(QStringLiteral("New")));
        } else {
            QCOMPARE(snapshot(folder), before);
        }
    }

    void savedFileKeepsItsPermissions_data() {
        QTest::addColumn<int>("existingMode"); // -1: no file yet
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("expectedMode");
        QTest::newRow("new file, umask 077") << -1 << 077 << 0600;
        QTest::newRow("new file, umask 022") << -1 << 022 << 0644;
        QTest::newRow("file of mode 0640 keeps it") << 0640 << 077 << 0640;
        QTest::newRow("file of mode 0600 keeps it under umask 0") << 0600 << 0 << 0600;
    }

    void savedFileKeepsItsPermissions() {
        QFETCH(int, existingMode);
        QFETCH(int, mask);
        QFETCH(int, expectedMode);
        if (existingMode >= 0) {
            QVERIFY(writeBytes(path, "old"));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(existingMode)), 0);
        }
        const mode_t saved = ::umask(mode_t(mask));
        const bool written = TivConfig::Write();
        ::umask(saved);
        QVERIFY(written);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), expectedMode);
    }

    // Start-up removes what a killed save left, recognised by its name; nothing else goes.
    void staleSaveFilesAreRemovedAtStart_data() {
        QTest::addColumn<QString>("name"); // under the temporary folder
        QTest::addColumn<QString>("kind"); // file, link, folder, other user's file
        QTest::addColumn<bool>("removed");
        QTest::newRow("our unfinished save") << "Configurations.plist.tivsave-Ab12Cd"
                                             << "file" << true;
        QTest::newRow("our unfinished save beside the link's target")
            << "elsewhere/real.plist.tivsave-x9Y8z7"
            << "file" << true;
        QTest::newRow("suffix one letter short") << "Configurations.plist.tivsave-Ab12C"
                                                 << "file" << false;
        QTest::newRow("suffix one letter long") << "Configurations.plist.tivsave-Ab12Cd7"
                                                << "file" << false;
        QTest::newRow("suffix with a dot") << "Configurations.plist.tivsave-Ab.2Cd"
                                           << "file" << false;
        QTest::newRow("suffix with a letter outside ASCII") << "Configurations.plist.tivsave-Ab12Cé"
                                                            << "file" << false;
        QTest::newRow("another program's temporary name") << "Configurations.plist.Ab12Cd"
                                                          << "file" << false;
        QTest::newRow("a backup of the user") << "Configurations.plist.backup"
                                              << "file" << false;
        QTest::newRow("the dot of the name is not a wildcard")
            << "ConfigurationsXplist.tivsave-Ab12Cd"
            << "file" << false;
        QTest::newRow("save of another file") << "Other.plist.tivsave-Ab12Cd"
                                              << "file" << false;
        QTest::newRow("our name on a symbolic link") << "Configurations.plist.tivsave-Ab12Cd"
                                                     << "link" << false;
        QTest::newRow("our name on a folder") << "Configurations.plist.tivsave-Ab12Cd"
                                              << "folder" << false;
        QTest::newRow("our name on another user's file") << "Configurations.plist.tivsave-Ab12Cd"
                                                         << "other user" << false;
    }

    void staleSaveFilesAreRemovedAtStart() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        // The configuration path is a link to a file in another folder.
        const QString elsewhere = QDir(folder).filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(writeBytes(elsewhere + QStringLiteral("/real.plist"), "<key>A</key><true/>"));
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/real.plist"), path));
        const QString kept = QDir(folder).filePath(QStringLiteral("kept"));
        QVERIFY(writeBytes(kept, "the link's own target"));

        const QString stale = QDir(folder).filePath(name);
        if (kind == u"file" || kind == u"other user") {
            QVERIFY(writeBytes(stale, "<?xml version=\"1.0\"?>\n<dict>\n  <key>Button1</key>"));
            if (kind == u"other user") {
                if (::geteuid() != 0)
                    QSKIP("only root can give a file to another user");
                QCOMPARE(::chown(QFile::encodeName(stale).constData(), OtherUser, OtherUser), 0);
            }
        } else if (kind == u"link") {
            QVERIFY(QFile::link(kept, stale));
        } else {
            QVERIFY(QDir().mkpath(stale + QStringLiteral("/inside")));
        }
        auto expected = snapshot(folder);
        if (removed)
            expected.remove(name);

        TivConfig::RemoveStaleSaveFiles();
        QCOMPARE(snapshot(folder), expected);
        QCOMPARE(typeOf(stale), removed ? mode_t(0) : typeOf(stale));
    }

    // A save killed at any moment leaves either the old file or the new one, whole; what it
    // leaves beside the file goes at the next start.
    void killedSaveLeavesAWholeFile() {
        TivConfig::setValue(QStringLiteral("Button1"), QString(2 * 1024 * 1024, u'a'));
        QVERIFY(TivConfig::Write());
        const QByteArray first = readBytes(path);
        TivConfig::setValue(QStringLiteral("Button1"), QString(2 * 1024 * 1024, u'b'));
        const QByteArray second = TivConfig::FileText().toUtf8();

        QRandomGenerator generator(7);
        for (int cycle = 0; cycle < 20; ++cycle) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                for (;;)
                    TivConfig::Write();
            }
            ::usleep(useconds_t(generator.bounded(1000, 30000)));
            ::kill(child, SIGKILL);
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            const QByteArray now = readBytes(path);
            QVERIFY2(now == first || now == second, qPrintable(QString::number(cycle)));
        }
        TivConfig::RemoveStaleSaveFiles();
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Configurations.plist")});
    }

    void unreadableFileCountsAsAbsent_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder in its place") << "folder";
        QTest::newRow("named pipe in its place") << "pipe";
        QTest::newRow("no read permission") << "no permission";
    }

    void unreadableFileCountsAsAbsent() {
        QFETCH(QString, kind);
        if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == u"pipe") {
            // Reading a pipe that nobody writes to would block; it is not read at all.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            if (::geteuid() == 0)
                QSKIP("root reads files without read permission");
            QVERIFY(writeBytes(path, "<key>KeysSelection</key><integer>3</integer>"));
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        }
        TivConfig::setValue(QStringLiteral("KeysSelection"), qint64(2));
        TivConfig::Read();
        QCOMPARE(describe(storeContents()), QStringLiteral("KeysSelection=qint64:2"));
    }

    void badInputIsReadWithoutHarm_data() {
        QTest::addColumn<QByteArray>("bytes");

        QByteArray random(256 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(20240611);
        for (char &byte : random)
            byte = char(generator.bounded(256));
        QTest::newRow("random bytes") << random;

        // Random bytes drawn from the tag alphabet hit the tag searches far more often.
        const QByteArray pieces[] = {"<key>",   "</key>",   "<integer>", "</integer>", "<double>",
                                     "<true/>", "<false/>", "<string>",  "</string>",  "|",
                                     "12",      "-",        "x",         "\n",         "\xff"};
        QByteArray tags;
        for (int i = 0; i < 50000; ++i)
            tags += pieces[generator.bounded(int(std::size(pieces)))];
        QTest::newRow("random tags") << tags;

        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("only a key tag") << QByteArray("<key>");
        QTest::newRow("key tag without its end") << QByteArray("<?xml?>\n<dict>\n  <key>KeysSel");
        QTest::newRow("truncated in a value")
            << QByteArray("<dict>\n  <key>Button1</key>\n  <string>YWJj|e");
        QTest::newRow("invalid UTF-8")
            << QByteArray("<key>K\xc3</key><string>\xff\xfe\xc3</string>");
        QTest::newRow("NUL bytes") << QByteArray("<key>A\0B</key><string>\0</string>", 32);
        QTest::newRow("5 MB of key tags") << QByteArray("<key>").repeated(1024 * 1024);
        QTest::newRow("5 MB string without its end")
            << "<key>A</key><string>" + QByteArray(5 * 1024 * 1024, 'x');
        QTest::newRow("5 MB of digits")
            << "<key>A</key><integer>" + QByteArray(5 * 1024 * 1024, '7');
        QTest::newRow("5 MB of opening tags")
            << "<key>A</key>" + QByteArray("<integer><double><string>").repeated(200 * 1024);
    }

    void badInputIsReadWithoutHarm() {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeBytes(path, bytes));
        TivConfig::Read();
        const auto parsed = TivConfig::Parse(QString::fromUtf8(bytes));
        // The store holds exactly what the reader found, each key once.
        const auto expected = folded(parsed);
        QCOMPARE(TivConfig::Keys().size(), expected.size());
        for (const auto &[key, value] : expected)
            QCOMPARE(describe(TivConfig::Value(key)), describe(value));

        // What was read can be written and read again.
        QVERIFY(TivConfig::Write());
        restart();
        TivConfig::Read();
        QCOMPARE(TivConfig::Keys().size(), expected.size());
    }

    void invalidUtf8BecomesReplacementCharacters() {
        QVERIFY(writeBytes(path, "<key>K</key><string>a\xff"
                                 "b\xc3</string>"));
        TivConfig::Read();
        QCOMPARE(TivConfig::Value(QStringLiteral("K")).toString(),
                 QStringLiteral("a\ufffdb\ufffd"));
    }

    void manyEntriesReadInOrder() {
        QByteArray bytes;
        for (int i = 0; i < 100000; ++i)
            bytes += "<key>Key" + QByteArray::number(i) + "</key><integer>" +
                     QByteArray::number(i * 3) + "</integer>";
        QVERIFY(writeBytes(path, bytes));
        TivConfig::Read();
        const QStringList keys = TivConfig::Keys();
        QCOMPARE(keys.size(), 100000);
        QCOMPARE(keys.first(), QStringLiteral("Key0"));
        QCOMPARE(keys.at(54321), QStringLiteral("Key54321"));
        QCOMPARE(describe(TivConfig::Value(QStringLiteral("Key99999"))),
                 QStringLiteral("double:299997"));
    }

    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("digits") << "42" << 42.0;
        QTest::newRow("blanks and plus") << " \t+7x" << 7.0;
        QTest::newRow("fraction") << "2.75" << 2.75;
        QTest::newRow("point without digits after") << "3." << 3.0;
        QTest::newRow("fraction without digits before") << ".5" << 0.5;
        QTest::newRow("exponent") << "-12e2" << -1200.0;
        QTest::newRow("e without digits is no exponent") << "5e" << 5.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("hexadecimal is not read") << "0x1F" << 0.0;
        QTest::newRow("infinity is not read") << "inf" << 0.0;
        QTest::newRow("overflow") << "-1" + QString(400, u'0')
                                  << -std::numeric_limits<double>::max();
        QTest::newRow("huge exponent")
            << "1e99999999999999999999" << std::numeric_limits<double>::max();
        QTest::newRow("tiny") << "0." + QString(400, u'0') + "1" << 0.0;
    }

    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(TivConfig::LeadingNumber(text), number);
    }
};

QTEST_GUILESS_MAIN(TestTivConfig)
#include "tst_tivconfig.moc"
