// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversion/tivhtmltext.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestTivHtmlText : public QObject {
    Q_OBJECT
private slots:
    void plainText_data();
    void plainText();
    void largeHtmlTakesTheOnePassReader();
};

void TestTivHtmlText::plainText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // Whether Qt's reader (used for ordinary sizes) gives the same; the one-pass reader for large
    // HTML is always checked.
    QTest::addColumn<bool>("qtAgrees");

    QTest::newRow("styled words") << u"<b>Bold</b> <i style=\"color:red\">it</i>"_s << u"Bold it"_s
                                  << true;
    QTest::newRow("paragraphs") << u"<p>Hello <b>bold</b> world</p><p>Second</p>"_s
                                << u"Hello bold world\nSecond"_s << true;
    QTest::newRow("document with head, title and style")
        << u"<html><head><title>T</title><style>p{color:red}</style></head>"
           "<body><p>Text</p></body></html>"_s
        << u"Text"_s << true;
    QTest::newRow("entities") << u"A&amp;B &lt;c&gt; &eacute;&nbsp;x &#233; &#x1F600; &quot;"_s
                              << u"A&B <c> é x é \U0001F600 \""_s << true;
    QTest::newRow("unknown entity and bare ampersand")
        << u"&unknown; & a"_s << u"&unknown; & a"_s << true;
    QTest::newRow("line breaks") << u"a<br>b<br/>c<BR>d"_s << u"a\nb\nc\nd"_s << true;
    QTest::newRow("list") << u"<ul><li>one</li><li>two</li></ul>"_s << u"one\ntwo"_s << true;
    QTest::newRow("heading") << u"<h1>Title</h1>Text"_s << u"Title\nText"_s << true;
    QTest::newRow("white space collapses")
        << u"<p>  lots   of\n\n spaces</p>"_s << u"lots of spaces"_s << true;
    QTest::newRow("pre keeps white space") << u"<pre>  x\n  y</pre>"_s << u"  x\n  y"_s << true;
    QTest::newRow("script, comment, picture")
        << u"<script>var x = '<p>';</script>visible<!-- <p>no</p> --><img src=x>after"_s
        << u"visibleafter"_s << true;
    QTest::newRow("meta and doctype")
        << u"<!DOCTYPE html><meta charset='utf-8'><b>Bold</b>"_s << u"Bold"_s << true;
    QTest::newRow("quoted > in an attribute")
        << u"<a title=\"a>b\" href='x'>link</a>"_s << u"link"_s << true;
    QTest::newRow("lone less-than") << u"1 < 2 and 3 <4"_s << u"1 < 2 and 3 <4"_s << false;
    QTest::newRow("unterminated comment") << u"a<!-- never closed"_s << u"a"_s << false;
    QTest::newRow("unterminated script") << u"a<script>b"_s << u"a"_s << false;
    QTest::newRow("numeric entity out of range")
        << u"&#0;&#xD800;&#x110000;"_s << u"\uFFFD\uFFFD\uFFFD"_s << false;
    QTest::newRow("empty") << QString() << QString() << true;
    // Tables as browsers copy them: a row's cells on one line separated by tabs.
    QTest::newRow("table")
        << u"<table><tr><th>Name</th><th>Qty</th></tr>"
           "<tr><td>Apples</td><td>3</td></tr><tr><td>Pears</td><td>12</td></tr></table>"_s
        << u"Name\tQty\nApples\t3\nPears\t12"_s << true;
    QTest::newRow("table between paragraphs, empty cell, spaces in cells")
        << u"<p>Before</p><table>\n <tr>\n  <td> a  b </td>\n  <td></td>\n  <td>c</td>\n </tr>\n"
           "</table><p>After</p>"_s
        << u"Before\na b\t\tc\nAfter"_s << true;
    QTest::newRow("row starting with an empty cell")
        << u"<table><tr><td>x</td></tr><tr><td></td><td>y</td></tr></table>"_s << u"x\n\ty"_s
        << true;
    QTest::newRow("nested table: its cells join the row")
        << u"<table><tr><td>a</td><td><table><tr><td>b</td><td>c</td></tr></table></td>"
           "<td>d</td></tr></table>"_s
        << u"a\tb\tc\td"_s << true;
    QTest::newRow("paragraphs inside a cell")
        << u"<table><tr><td><p>one</p><p>two</p></td><td>three</td></tr></table>"_s
        << u"one\ntwo\tthree"_s << true;
    // A picture's alternative text stands in its place.
    QTest::newRow("picture with alternative text")
        << u"Logo: <img src=\"l.png\" alt=\"ACME &amp; Co\"> and <IMG ALT='x > y' src=a>!"_s
        << u"Logo: ACME & Co and x > y!"_s << true;
    QTest::newRow("picture with unquoted and empty alternative text")
        << u"a<img alt=Cat>b<img alt=\"\">c<img src=x alt>d"_s << u"aCatbcd"_s << true;
}

void TestTivHtmlText::plainText() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QFETCH(bool, qtAgrees);

    QCOMPARE(TivHtmlText::toPlainTextLinear(html), expected);
    if (qtAgrees)
        QCOMPARE(TivHtmlText::toPlainText(html), expected);
}

void TestTivHtmlText::largeHtmlTakesTheOnePassReader() {
    QString html = u"<html><body>"_s;
    while (html.size() <= TivHtmlText::LargeHtml)
        html += u"<div><span style=\"font-weight:bold\">x</span></div>"_s;
    html += u"<p>last</p>"_s;
    const QString text = TivHtmlText::toPlainText(html);
    QVERIFY(text.endsWith(u"x\nx\nlast"_s));
    QCOMPARE(text, TivHtmlText::toPlainTextLinear(html));
}

QTEST_MAIN(TestTivHtmlText)
#include "tst_tivhtmltext.moc"
