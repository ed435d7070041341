// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversion/tivclipboard.h"
#include "conversion/tivconversion.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;

// The conversion against the real (in-process, offscreen) clipboard.
class TestTivConversion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void convertsText_data();
    void convertsText();
    void leavesClipboardWithoutText_data();
    void leavesClipboardWithoutText();
    void largeHtmlOnlyClipboard();

private:
    struct Outcome {
        bool converted = false;
        QStringList shown;
        int textPageCalls = 0;
    };
    static Outcome convert(int caseMode);
};

// How the clipboard is filled before a case: its text/plain, its text/html, a picture.
static void fillClipboard(const QString &plain, const QString &html, bool image) {
    auto *data = new QMimeData;
    if (!plain.isNull())
        data->setText(plain);
    if (!html.isNull())
        data->setHtml(html);
    if (image) {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        data->setImageData(picture);
    }
    QGuiApplication::clipboard()->setMimeData(data);
}

void TestTivConversion::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), u"offscreen"_s);
    TivClipboard clipboard;
    QCOMPARE(clipboard.reader().backendName(), u"qt"_s);
}

TestTivConversion::Outcome TestTivConversion::convert(int caseMode) {
    Outcome outcome;
    TivClipboard clipboard;
    outcome.converted = TivConversion::Convert(
        clipboard, static_cast<TivCaseMode>(caseMode),
        [&](const QString &text) { outcome.shown << text; }, [&] { ++outcome.textPageCalls; });
    return outcome;
}

void TestTivConversion::convertsText_data() {
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("image");
    QTest::addColumn<int>("caseMode");
    QTest::addColumn<QString>("expected");

    const QString none; // a null string: that format is not on the clipboard
    QTest::newRow("no case change") << u"hello World"_s << none << false << 0 << u"hello World"_s;
    QTest::newRow("upper case") << u"hello World"_s << none << false << 1 << u"HELLO WORLD"_s;
    QTest::newRow("lower case") << u"ÉCOLE Straße"_s << none << false << 2 << u"école straße"_s;
    QTest::newRow("title case") << u"hello wORLD"_s << none << false << 3 << u"Hello World"_s;
    QTest::newRow("upper sharp s and surrogates")
        << u"straße \U00010428"_s << none << false << 1 << u"STRASSE \U00010400"_s;
    QTest::newRow("lower final sigma") << u"ΟΔΟΣ"_s << none << false << 2 << u"οδος"_s;
    QTest::newRow("styled text keeps its characters only")
        << u"Bold red"_s << u"<b>Bold</b> <span style=\"color:red\">red</span>"_s << true << 0
        << u"Bold red"_s;
    QTest::newRow("html only gives the text it shows")
        << none << u"<p>Hello <b>World</b> &amp; co</p><p>Two</p>"_s << false << 0
        << u"Hello World & co\n\nTwo"_s;
    QTest::newRow("html only in upper case")
        << none << u"<p>l'<i>école</i></p>"_s << false << 1 << u"L'ÉCOLE"_s;
    QTest::newRow("text next to a picture") << u"caption"_s << none << true << 3 << u"Caption"_s;
    QTest::newRow("801 characters all reach the clipboard")
        << QString(801, u'x') << none << false << 1 << QString(801, u'X');
    QTest::newRow("lines and tabs are kept")
        << u"a\tb\r\nc\n\nd"_s << none << false << 1 << u"A\tB\r\nC\n\nD"_s;
}

void TestTivConversion::convertsText() {
    QFETCH(QString, plain);
    QFETCH(QString, html);
    QFETCH(bool, image);
    QFETCH(int, caseMode);
    QFETCH(QString, expected);

    fillClipboard(plain, html, image);
    const Outcome outcome = convert(caseMode);
    QVERIFY(outcome.converted);
    QCOMPARE(outcome.shown, QStringList{expected});
    QCOMPARE(outcome.textPageCalls, 1);

    const QMimeData *after = QGuiApplication::clipboard()->mimeData();
    QVERIFY(after);
    QCOMPARE(after->formats(), QStringList{u"text/plain"_s});
    QCOMPARE(after->text(), expected);
    QVERIFY(!after->hasHtml());
    QVERIFY(!after->hasImage());
}

void TestTivConversion::leavesClipboardWithoutText_data() {
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("image");

    QTest::newRow("picture only") << QString() << QString() << true;
    QTest::newRow("empty clipboard") << QString() << QString() << false;
    QTest::newRow("empty text") << u""_s << QString() << false;
    QTest::newRow("html that shows nothing") << QString() << u"<img src=\"x.png\">"_s << false;
}

void TestTivConversion::leavesClipboardWithoutText() {
    QFETCH(QString, plain);
    QFETCH(QString, html);
    QFETCH(bool, image);

    fillClipboard(plain, html, image);
    const QMimeData *before = QGuiApplication::clipboard()->mimeData();
    const QStringList formatsBefore = before ? before->formats() : QStringList();

    for (int caseMode = 0; caseMode <= 3; ++caseMode) {
        const Outcome outcome = convert(caseMode);
        QVERIFY(!outcome.converted);
        QVERIFY(outcome.shown.isEmpty());
        QCOMPARE(outcome.textPageCalls, 0);
    }
    // The very same content is still there.
    const QMimeData *after = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(after, before);
    QCOMPARE(after ? after->formats() : QStringList(), formatsBefore);
    if (image)
        QVERIFY(after->hasImage());
}

// HTML too large for Qt's HTML reader still converts, through the one-pass reader.
void TestTivConversion::largeHtmlOnlyClipboard() {
    const QString paragraph = u"<p>Lorem <b>ipsum</b> &eacute;t&eacute;</p>\n"_s;
    QString html;
    QString expected;
    while (html.size() <= 2 * (qsizetype(1) << 20)) {
        html += paragraph;
        expected += u"LOREM IPSUM ÉTÉ\n\n"_s;
    }
    expected.chop(2);
    fillClipboard(QString(), html, false);
    const Outcome outcome = convert(1);
    QVERIFY(outcome.converted);
    QCOMPARE(outcome.shown.size(), 1);
    QCOMPARE(outcome.shown.first().size(), expected.size());
    QVERIFY(outcome.shown.first() == expected);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

QTEST_MAIN(TestTivConversion)
#include "tst_tivconversion.moc"
