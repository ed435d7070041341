// SPDX-License-Identifier: GPL-3.0-or-later
// With every tiv.* category turned on down to debug, conversions and clipboard reads of every
// kind, including the ones that fail, log kinds and sizes but never the clipboard's text.
#include "conversion/tivclipboard.h"
#include "conversion/tivconversion.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList messages; // every message, whatever its category
void capture(QtMsgType, const QMessageLogContext &context, const QString &message) {
    messages << QString::fromLatin1(context.category ? context.category : "") + u": "_s + message;
}

const QString Marker = u"TIV-MARKER-5c1e"_s;

// A reader that answers what the test says and can refuse this program's writes.
class ScriptedReader : public TivClipboardReader {
public:
    QString backendName() const override { return u"scripted"_s; }
    quint64 changeCount() override { return ++changes; } // every read finds a change
    TivClipboardContent read(int) override { return answer; }
    bool holdsOwnWrite() override { return takesWrites; }
    TivClipboardContent answer;
    bool takesWrites = true;
    quint64 changes = 0;
};

} // namespace

class TestTivLogPrivacy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void textNeverLogged_data();
    void textNeverLogged();
};

void TestTivLogPrivacy::initTestCase() {
    QLoggingCategory::setFilterRules(u"tiv.*=true"_s);
}

void TestTivLogPrivacy::cleanupTestCase() {
    QLoggingCategory::setFilterRules(QString());
}

void TestTivLogPrivacy::textNeverLogged_data() {
    QTest::addColumn<int>("kind"); // TivClipboardContent::Kind the reader answers with
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("takesWrites");
    QTest::addColumn<bool>("converted");
    const QString html = u"<p><b>"_s + Marker + u"</b></p>"_s;
    QTest::newRow("plain text") << int(TivClipboardContent::PlainText) << Marker << true << true;
    QTest::newRow("HTML only") << int(TivClipboardContent::Html) << html << true << true;
    QTest::newRow("write refused")
        << int(TivClipboardContent::PlainText) << Marker << false << true;
    // A reader that gives up may still hold what it got so far: it is not logged either.
    QTest::newRow("owner too slow")
        << int(TivClipboardContent::TimedOut) << Marker << true << false;
    QTest::newRow("too large") << int(TivClipboardContent::TooLarge) << Marker << true << false;
}

void TestTivLogPrivacy::textNeverLogged() {
    QFETCH(int, kind);
    QFETCH(QString, data);
    QFETCH(bool, takesWrites);
    QFETCH(bool, converted);

    auto reader = std::make_unique<ScriptedReader>();
    reader->answer = {TivClipboardContent::Kind(kind), data, {}, {}};
    reader->takesWrites = takesWrites;
    TivClipboard clipboard(std::move(reader));

    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    QString shown;
    // No case change: the marker must reach the clipboard unchanged.
    const bool done = TivConversion::Convert(
        clipboard, TivCaseMode::None, [&](const QString &text) { shown = text; }, [] {});
    const QString unconverted = clipboard.changedText();
    qInstallMessageHandler(previous);

    QCOMPARE(done, converted);
    if (converted) {
        QCOMPARE(shown, Marker);
        QCOMPARE(QGuiApplication::clipboard()->text(), Marker);
    } else {
        QVERIFY(unconverted.isEmpty());
    }
    if (kind != TivClipboardContent::PlainText || !takesWrites)
        QVERIFY2(!messages.isEmpty(), "the case logs nothing: the check below would prove nothing");
    for (const QString &message : std::as_const(messages))
        QVERIFY2(!message.contains(Marker), qPrintable(message));
}

QTEST_MAIN(TestTivLogPrivacy)
#include "tst_tivlogprivacy.moc"
