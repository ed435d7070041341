// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tivapp.h"
#include "config/tivconfig.h"
#include "controls/tivcolor.h"
#include "platform/dummy/tivdummyplatform.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

const QStringList SevenDefaults = {QStringLiteral("KeysSelection"), QStringLiteral("SwitchCopy"),
                                   QStringLiteral("ConvertCase"),   QStringLiteral("ShowTime"),
                                   QStringLiteral("Button1"),       QStringLiteral("Button2"),
                                   QStringLiteral("Button3")};

// A predefined text record as the store keeps it: base64(name) "|" base64(text).
QString record(const QString &name, const QString &text) {
    return QString::fromLatin1(name.toUtf8().toBase64() + '|' + text.toUtf8().toBase64());
}

QVariant defaultValue(const QString &key) {
    static const QHash<QString, QVariant> defaults = {
        {QStringLiteral("KeysSelection"), QVariant::fromValue(qint64(2))},
        {QStringLiteral("SwitchCopy"), false},
        {QStringLiteral("ConvertCase"), QVariant::fromValue(qint64(0))},
        {QStringLiteral("ShowTime"), QVariant::fromValue(qint64(5))},
        {QStringLiteral("Button1"),
         record(QStringLiteral("Mail body EN"),
                QStringLiteral("Hello,\n\nThank you for your E-Mail.\n\n\n\nBest regards,\n"
                               "<your name>\n"))},
        {QStringLiteral("Button2"),
         record(QStringLiteral("Mail-Nachricht DE"),
                QStringLiteral("Sehr geehrter Herr xx,\n\nVielen Dank für Ihre E-Mail.\n\n\n\n"
                               "Mit freundlichen Grüßen\n<Ihr Name)\n"))},
        {QStringLiteral("Button3"),
         record(QStringLiteral("Corps de courrier FR"),
                QStringLiteral("Bonjour,\n\nMerci pour votre email.\n\n\n\nMeilleures "
                               "salutations,\n<votre nom>\n"))},
    };
    return defaults.value(key);
}

// A configuration file in the program's own format around the given entry lines.
QByteArray fileWith(const QString &entries) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!--Morvane Software configuration file-->\n"
                          "<!--tiv-purlex version 1.7 (60)-->\n"
                          "<plist version=\"1.0\">\n"
                          "<dict>\n%1"
                          "</dict>\n"
                          "</plist>\n")
        .arg(entries)
        .toUtf8();
}

// (key, value line) pairs of a written file, in file order. The program's values are one line.
QList<QPair<QString, QString>> writtenEntries(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression keyLine(QStringLiteral("^  <key>(.*)</key>$"));
    QList<QPair<QString, QString>> entries;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const auto match = keyLine.match(lines[i]);
        if (match.hasMatch())
            entries.append({match.captured(1), lines[i + 1]});
    }
    return entries;
}

// The value line the writer produces for a stored value.
bool valueLineMatches(const QString &line, const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return line == (value.toBool() ? QLatin1String("  <true/>") : QLatin1String("  <false/>"));
    case QMetaType::LongLong:
    case QMetaType::Double: {
        const QString tag = value.typeId() == QMetaType::Double ? QStringLiteral("double")
                                                                : QStringLiteral("integer");
        const qint64 number = qint64(value.toDouble());
        // Zero may be written as "0" or as nothing.
        return line == QStringLiteral("  <%1>%2</%1>").arg(tag).arg(number) ||
               (number == 0 && line == QStringLiteral("  <%1></%1>").arg(tag));
    }
    default:
        return line == QStringLiteral("  <string>%1</string>").arg(value.toString());
    }
}

// Counts its paint events.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

class TestTivApp : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> home;
    TivDummyPlatform *platform = nullptr;

    QString dataHome() const { return home->path() + QStringLiteral("/data"); }
    QString productFolder() const { return dataHome() + QStringLiteral("/MorvaneSoftware/Purlex"); }
    QString configFile() const { return productFolder() + QStringLiteral("/Configurations.plist"); }

    // The activity guard runs with the program's reason and the default options.
    void verifyGuard(const App &app) {
        QVERIFY(app.ActivityGuard);
        QVERIFY(app.ActivityGuard->active());
        QCOMPARE(
            app.ActivityGuard->Reason,
            QStringLiteral("Tiv Purlex needs to stay awake to work properly: App Nap disabled"));
        QVERIFY(platform->activityOpen);
        QCOMPARE(platform->activitiesBegun, 1);
        QCOMPARE(platform->activityOptions, quint64(15728639));
        QCOMPARE(platform->activityReason, app.ActivityGuard->Reason);
    }

private slots:
    void init() {
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
        auto dummy = std::make_unique<TivDummyPlatform>();
        platform = dummy.get();
        TivPlatform::setInstance(std::move(dummy));
        TivConfig::Reset();
        TivColor::TivdarkMode = false;
        TivColor::AppActive = false;
    }

    void cleanup() {
        TivConfig::Reset();
        home.reset();
    }

    // The defaults go in first, the file wins, unknown keys stay; the first write saves them all.
    void startUp_data() {
        QTest::addColumn<QStringList>("existingFolders"); // relative to the data folder
        QTest::addColumn<QString>("entries");             // file entries; null: no file
        QTest::addColumn<QStringList>("expectedKeys");
        QTest::addColumn<QVariantMap>("fromFile"); // values that differ from the defaults

        QTest::newRow("first start, no folders")
            << QStringList{} << QString() << SevenDefaults << QVariantMap{};
        QTest::newRow("maker folder only")
            << QStringList{"MorvaneSoftware"} << QString() << SevenDefaults << QVariantMap{};
        QTest::newRow("product folder without file")
            << QStringList{"MorvaneSoftware/Purlex"} << QString() << SevenDefaults << QVariantMap{};

        QTest::newRow("ShowTime only") << QStringList{"MorvaneSoftware/Purlex"}
                                       << "  <key>ShowTime</key>\n  <integer>12</integer>\n"
                                       << SevenDefaults << QVariantMap{{"ShowTime", 12.0}};

        const QString signature = record("Signature", "Kind regards,\nAnn");
        QTest::newRow("Button7 and unknown keys")
            << QStringList{"MorvaneSoftware/Purlex"}
            << "  <key>Button7</key>\n  <string>" + signature +
                   "</string>\n"
                   "  <key>FutureOption</key>\n  <true/>\n"
                   "  <key>Colour</key>\n  <string>teal</string>\n"
            << SevenDefaults + QStringList{"Button7", "FutureOption", "Colour"}
            << QVariantMap{{"Button7", signature}, {"FutureOption", true}, {"Colour", "teal"}};

        const QString mine = record("Mine", "my text");
        QTest::newRow("file replaces defaults of every kind")
            << QStringList{"MorvaneSoftware/Purlex"}
            << "  <key>SwitchCopy</key>\n  <true/>\n"
               "  <key>KeysSelection</key>\n  <integer>3</integer>\n"
               "  <key>ConvertCase</key>\n  <double>2</double>\n"
               "  <key>Button2</key>\n  <string>" +
                   mine + "</string>\n"
            << SevenDefaults
            << QVariantMap{{"SwitchCopy", true},
                           {"KeysSelection", 3.0},
                           {"ConvertCase", 2.0},
                           {"Button2", mine}};

        QTest::newRow("file without entries")
            << QStringList{"MorvaneSoftware/Purlex"} << "not a property list\n"
            << SevenDefaults << QVariantMap{};
    }

    void startUp() {
        QFETCH(QStringList, existingFolders);
        QFETCH(QString, entries);
        QFETCH(QStringList, expectedKeys);
        QFETCH(QVariantMap, fromFile);
        for (const QString &folder : existingFolders)
            QVERIFY(QDir(dataHome()).mkpath(folder));
        if (!entries.isNull()) {
            QFile file(configFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(fileWith(entries)) > 0);
        }

        App app;
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        app.Open();

        QVERIFY(QFileInfo(productFolder()).isDir());
        QCOMPARE(app.ConfigFile(), configFile());
        QCOMPARE(QFile::exists(configFile()), !entries.isNull()); // start-up writes nothing
        verifyGuard(app);

        QCOMPARE(TivConfig::Keys(), expectedKeys);
        for (const QString &key : expectedKeys) {
            const QVariant expected =
                fromFile.contains(key) ? fromFile.value(key) : defaultValue(key);
            const QVariant actual = TivConfig::Value(key);
            QVERIFY(TivConfig::HasKey(key));
            QVERIFY2(actual.typeId() == expected.typeId(), qPrintable(key));
            QVERIFY2(actual == expected, qPrintable(key + QLatin1String(": ") + actual.toString()));
        }

        // The write at close saves every entry, unknown ones included.
        QVERIFY(TivConfig::Write());
        const auto written = writtenEntries(configFile());
        QCOMPARE(written.size(), expectedKeys.size());
        for (qsizetype i = 0; i < written.size(); ++i) {
            QCOMPARE(written[i].first, expectedKeys[i]);
            QVERIFY2(valueLineMatches(written[i].second, TivConfig::Value(expectedKeys[i])),
                     qPrintable(written[i].second));
        }
    }

    // Without a usable product folder the program runs on nothing: no store, no file, no message.
    void unusableFolder_data() {
        QTest::addColumn<QString>("blocker"); // a regular file, relative to the temporary folder
        QTest::addColumn<QString>("folders"); // folders to make first
        QTest::newRow("data folder under a regular file") << "data" << QString();
        QTest::newRow("maker folder name taken") << "data/MorvaneSoftware"
                                                 << "data";
        QTest::newRow("product folder name taken") << "data/MorvaneSoftware/Purlex"
                                                   << "data/MorvaneSoftware";
    }

    void unusableFolder() {
        QFETCH(QString, blocker);
        QFETCH(QString, folders);
        if (!folders.isEmpty())
            QVERIFY(QDir(home->path()).mkpath(folders));
        QFile file(home->path() + QLatin1Char('/') + blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        if (blocker == QLatin1String("data"))
            qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome() + QStringLiteral("/share")));

        {
            App app;
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
            app.Open();

            QVERIFY(app.ConfigFile().isEmpty());
            verifyGuard(app);
            QVERIFY(TivConfig::Keys().isEmpty());
            for (const QString &key : SevenDefaults) {
                QVERIFY(!TivConfig::HasKey(key));
                QVERIFY(!TivConfig::Value(key).isValid());
            }
            TivConfig::setValue(QStringLiteral("ShowTime"), QVariant::fromValue(qint64(9)));
            QVERIFY(!TivConfig::HasKey(QStringLiteral("ShowTime")));
            QVERIFY(!TivConfig::Write());
        }
        QVERIFY(!platform->activityOpen); // the guard ends with the application object

        QDirIterator it(home->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QVERIFY2(QFileInfo(path).fileName() != QLatin1String("Configurations.plist"),
                     qPrintable(path));
        }
        QCOMPARE(QFileInfo(home->path() + QLatin1Char('/') + blocker).size(), 0);
    }

    // A configuration that cannot be saved is told at start-up, before any window shows it
    // (kept until a shower is set), and each kind of problem only once in a run; a new kind at
    // the end is told again, as at quit.
    void configProblemsAreToldOncePerKind() {
        const QString product = dataHome() + QStringLiteral("/MorvaneSoftware/Purlex");
        QVERIFY(QDir().mkpath(product));
        const QString file = product + QStringLiteral("/Configurations.plist");
        QVERIFY(QFile::link(product + QStringLiteral("/nowhere/file"), file));
        App app;
        app.Open();
        QList<QPair<QString, bool>> told;
        app.SetNoticeShower([&told](const QString &text, bool atQuit) {
            told.append({text, atQuit});
        });
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.at(0).first.contains(file), qPrintable(told.at(0).first));
        QVERIFY(!told.at(0).second);

        QVERIFY(!TivConfig::Write());
        app.ReportConfigProblem(true);
        QCOMPARE(told.size(), 1);

        QVERIFY(QFile::remove(file));
        QFile large(file);
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.resize(TivConfig::MaxFileSize + 1));
        large.close();
        QVERIFY(!TivConfig::Write());
        app.ReportConfigProblem(true);
        QCOMPARE(told.size(), 2);
        QVERIFY(told.at(1).second);
        QVERIFY(told.at(1).first != told.at(0).first);
        QCOMPARE(QFileInfo(file).size(), TivConfig::MaxFileSize + 1);
    }

    // The activity and appearance events set the colour flags and redraw every shown control.
    void colourFlags_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("activeBefore");
        QTest::addColumn<bool>("darkBefore");
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<bool>("activeAfter");
        QTest::addColumn<bool>("darkAfter");
        QTest::newRow("activate, dark desktop")
            << "Activate" << false << false << true << true << true;
        QTest::newRow("activate, light desktop")
            << "Activate" << false << true << false << true << false;
        QTest::newRow("deactivate leaves dark mode alone")
            << "Deactivate" << true << true << false << false << true;
        QTest::newRow("appearance change while inactive")
            << "AppearanceChanged" << false << false << true << false << true;
        QTest::newRow("appearance change while active")
            << "AppearanceChanged" << true << true << false << true << false;
        QTest::newRow("application becomes active")
            << "state active" << false << false << true << true << true;
        QTest::newRow("application becomes inactive")
            << "state inactive" << true << false << true << false << false;
        QTest::newRow("palette change") << "palette" << false << false << true << false << true;
    }

    void colourFlags() {
        QFETCH(QString, event);
        QFETCH(bool, activeBefore);
        QFETCH(bool, darkBefore);
        QFETCH(bool, desktopDark);
        QFETCH(bool, activeAfter);
        QFETCH(bool, darkAfter);

        App app;
        // Two shown windows, one with nested controls; a hidden control inside them.
        QWidget first;
        first.resize(300, 200);
        auto *label = new PaintCounter(&first);
        label->setGeometry(10, 10, 50, 50);
        auto *panel = new PaintCounter(&first);
        panel->setGeometry(70, 10, 200, 150);
        auto *nested = new PaintCounter(panel);
        nested->setGeometry(10, 10, 40, 40);
        auto *hidden = new PaintCounter(panel);
        hidden->setGeometry(60, 10, 40, 40);
        hidden->hide();
        QWidget second;
        second.setGeometry(400, 0, 200, 100);
        auto *other = new PaintCounter(&second);
        other->setGeometry(5, 5, 30, 30);
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        const QList<PaintCounter *> shown = {label, panel, nested, other};
        for (PaintCounter *control : shown)
            QTRY_VERIFY(control->paints > 0);

        // Settle, then nothing repaints by itself.
        QTest::qWait(50);
        for (PaintCounter *control : shown)
            control->paints = 0;
        QTest::qWait(50);
        for (PaintCounter *control : shown)
            QCOMPARE(control->paints, 0);

        TivColor::AppActive = activeBefore;
        TivColor::TivdarkMode = darkBefore;
        platform->dark = desktopDark;
        if (event == QLatin1String("Activate"))
            app.Activate();
        else if (event == QLatin1String("Deactivate"))
            app.Deactivate();
        else if (event == QLatin1String("AppearanceChanged"))
            app.AppearanceChanged();
        else if (event == QLatin1String("state active"))
            emit qApp->applicationStateChanged(Qt::ApplicationActive);
        else if (event == QLatin1String("state inactive"))
            emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        else if (event == QLatin1String("palette")) {
            QPalette palette = QApplication::palette();
            palette.setColor(QPalette::Window, palette.color(QPalette::Window).darker());
            QApplication::setPalette(palette);
        }

        QCOMPARE(TivColor::AppActive, activeAfter);
        QCOMPARE(TivColor::TivdarkMode, darkAfter);
        for (PaintCounter *control : shown)
            QTRY_VERIFY(control->paints > 0);
        QCOMPARE(hidden->paints, 0);
        if (event == QLatin1String("palette"))
            QApplication::setPalette(QPalette());
    }

    // The first panels use the desktop's appearance: start-up reads it before any activation.
    void startUpReadsAppearance_data() {
        QTest::addColumn<bool>("desktopDark");
        QTest::newRow("dark desktop") << true;
        QTest::newRow("light desktop") << false;
    }

    void startUpReadsAppearance() {
        QFETCH(bool, desktopDark);
        platform->dark = desktopDark;
        TivColor::TivdarkMode = !desktopDark;
        App app;
        app.Open();
        QCOMPARE(TivColor::TivdarkMode, desktopDark);
        QVERIFY(!TivColor::AppActive);
    }

    // A desktop that tells its accent colour only after the first paint (a slow portal): the
    // late answer arrives as an appearance change and the accent is used from then on.
    void lateAccentAnswerIsUsed() {
        TivColor::ResetCache();
        App app;
        app.Open();
        QSignalSpy updated(&app, &App::AppearanceUpdated);
        const QColor fallback(48, 131, 251);
        QCOMPARE(TivColor::TivaccentColor(), fallback);

        platform->accent = QColor(200, 40, 90);
        QCOMPARE(TivColor::TivaccentColor(), fallback); // nothing told the program yet
        app.AppearanceChanged();
        QCOMPARE(TivColor::TivaccentColor(), QColor(200, 40, 90));
        QCOMPARE(updated.size(), 1);

        // The desktop drops its accent again: back to the fixed blue at the next change.
        platform->accent.reset();
        app.AppearanceChanged();
        QCOMPARE(TivColor::TivaccentColor(), fallback);
        TivColor::ResetCache();
    }
};

QTEST_MAIN(TestTivApp)
#include "tst_tivapp.moc"
