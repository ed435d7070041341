// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversion/tivhtmltext.h"
#include "platform/tivclipboardtext.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// The corpus: fragments of the kinds people copy (NAME.html), each beside the text a browser
// gives for it (NAME.txt, written by tools/html_corpus_expected.sh). For fragments named alt-*
// the browser's text has each picture replaced by its alternative text, which the program keeps.
QString corpusDir() {
    return QDir::cleanPath(QStringLiteral(TIV_TEST_DATA_DIR "/../conversion/html-corpus"));
}

// What a reader cannot tell apart: non-breaking spaces from spaces, blanks at the ends of lines,
// several blank lines from one, blank lines at the end.
QString lightlyNormalised(QString text) {
    text.replace(QChar(0x00A0), u' ');
    static const QRegularExpression trailingBlanks(u"[ \\t]+(?=\\n|$)"_s);
    text.remove(trailingBlanks);
    static const QRegularExpression blankLines(u"\\n{3,}"_s);
    text.replace(blankLines, u"\n\n"_s);
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

} // namespace

class TestTivHtmlText : public QObject {
    Q_OBJECT
private slots:
    void plainText_data();
    void plainText();
    void corpus_data();
    void corpus();
    void corpusSummary();
    void inlineTagsLeftOut();
    void fastPathAgreesWithGumbo_data();
    void fastPathAgreesWithGumbo();
    void fastPathTakesCommonMarkup_data();
    void fastPathTakesCommonMarkup();
    void largeHtml();
    void manyTextRuns();
    void hostileHtml_data();
    void hostileHtml();
    void concurrentCalls();
};

void TestTivHtmlText::plainText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("styled words") << u"<b>Bold</b> <i style=\"color:red\">it</i>"_s << u"Bold it"_s;
    QTest::newRow("paragraphs: a blank line between")
        << u"<p>Hello <b>bold</b> world</p><p>Second</p>"_s << u"Hello bold world\n\nSecond"_s;
    QTest::newRow("document with head, title and style")
        << u"<html><head><title>T</title><style>p{color:red}</style></head>"
           "<body><p>Text</p></body></html>"_s
        << u"Text"_s;
    QTest::newRow("entities") << u"A&amp;B &lt;c&gt; &eacute;&nbsp;x &#233; &#x1F600; &quot;"_s
                              << u"A&B <c> é x é \U0001F600 \""_s;
    QTest::newRow("every named entity, legacy ones without semicolon")
        << u"&alpha; &hearts; &check; &sum; &copy 2024 &amp x &NotNestedLessLess; &notit;"_s
        << u"α ♥ ✓ ∑ © 2024 & x \u2AA1\u0338 ¬it;"_s;
    QTest::newRow("numeric references in the Windows-1252 range, and out of range")
        << u"&#x80;&#150;&#x9F; &#0;&#xD800;&#x110000;"_s << u"€–Ÿ \uFFFD\uFFFD\uFFFD"_s;
    QTest::newRow("unknown entity and bare ampersand") << u"&unknown; & a"_s << u"&unknown; & a"_s;
    QTest::newRow("line breaks") << u"a<br>b<br/>c<BR>d"_s << u"a\nb\nc\nd"_s;
    QTest::newRow("list") << u"<ul><li>one</li><li>two</li></ul>"_s << u"one\ntwo"_s;
    QTest::newRow("heading") << u"<h1>Title</h1>Text"_s << u"Title\nText"_s;
    QTest::newRow("white space collapses")
        << u"<p>  lots   of\n\n spaces</p>"_s << u"lots of spaces"_s;
    QTest::newRow("runs of words and spaces in each white-space mode, short and long")
        << u"<p>one two  three&nbsp;four \u00A0five six</p><p>a long run of words that stands in, "
           "with  two spaces and a tab\tthere</p><pre>a b  c\td</pre>"
           "<div style=\"white-space:pre-line\">x y  z\nw v</div><p> lead and trail </p>"
           "x <img alt=\"p q\"> y<input> z"_s
        << u"one two three four  five six\n\na long run of words that stands in, with two spaces "
           "and a tab there\n\na b  c\td\nx y z\nw v\n\nlead and trail\n\nx p q y z"_s;
    QTest::newRow("pre keeps white space, not its first line break")
        << u"<pre>\n  x\n  y</pre>"_s << u"  x\n  y"_s;
    QTest::newRow("white-space in a style attribute")
        << u"<span style=\"white-space: pre\">a  \tb</span> <span style='white-space:pre-line'>"
           "c   d\n e</span>"_s
        << u"a  \tb c d\ne"_s;
    QTest::newRow("script, comment, picture without alternative text")
        << u"<script>var x = '<p>';</script>visible<!-- <p>no</p> --><img src=x>after"_s
        << u"visibleafter"_s;
    QTest::newRow("meta and doctype")
        << u"<!DOCTYPE html><meta charset='utf-8'><b>Bold</b>"_s << u"Bold"_s;
    QTest::newRow("quoted > in an attribute")
        << u"<a title=\"a>b\" href='x'>link</a>"_s << u"link"_s;
    QTest::newRow("an apostrophe in an unquoted attribute swallows nothing")
        << u"<p><font face=Arial title=Bob's>Hello</font> there.</p><p>Second.</p>"_s
        << u"Hello there.\n\nSecond."_s;
    QTest::newRow("lone less-than") << u"1 < 2 and 3 <4"_s << u"1 < 2 and 3 <4"_s;
    QTest::newRow("unterminated comment") << u"a<!-- never closed"_s << u"a"_s;
    QTest::newRow("unterminated script") << u"a<script>b"_s << u"a"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("hidden elements")
        << u"a<span style=\"display: none\">x</span><span hidden>x</span><noscript>x</noscript>"
           "<span style=\"visibility:hidden\">x<b style=\"visibility: visible\">b</b></span>"
           "<template>x</template><details><summary>s</summary>x</details>"_s
        << u"ab\ns"_s;
    QTest::newRow("blank lines of web mail")
        << u"<div>Hello</div><div><br></div><div>Bye</div>"_s << u"Hello\n\n\nBye"_s;
    QTest::newRow("select options one a line, textarea not shown")
        << u"<select><option>Opt1</option><option>Opt2</option></select><textarea>t</textarea>"_s
        << u"Opt1\nOpt2"_s;
    // Tables as browsers copy them: a row's cells on one line separated by tabs.
    QTest::newRow("table")
        << u"<table><tr><th>Name</th><th>Qty</th></tr>"
           "<tr><td>Apples</td><td>3</td></tr><tr><td>Pears</td><td>12</td></tr></table>"_s
        << u"Name\tQty\nApples\t3\nPears\t12"_s;
    QTest::newRow("table between paragraphs, empty cell, spaces in cells")
        << u"<p>Before</p><table>\n <tr>\n  <td> a  b </td>\n  <td></td>\n  <td>c</td>\n </tr>\n"
           "</table><p>After</p>"_s
        << u"Before\n\na b\t\tc\n\nAfter"_s;
    QTest::newRow("empty last cell, text after the table")
        << u"<table><tr><td>a</td><td></td></tr><tr><td>b</td><td>c</td></tr></table>next"_s
        << u"a\t\nb\tc\nnext"_s;
    QTest::newRow("row starting with an empty cell")
        << u"<table><tr><td>x</td></tr><tr><td></td><td>y</td></tr></table>"_s << u"x\n\ty"_s;
    QTest::newRow("nested table: a block inside the cell")
        << u"<table><tr><td>a</td><td><table><tr><td>b</td><td>c</td></tr></table></td>"
           "<td>d</td></tr></table>"_s
        << u"a\t\nb\tc\n\td"_s;
    QTest::newRow("paragraphs inside a cell")
        << u"<table><tr><td><p>one</p><p>two</p></td><td>three</td></tr></table>"_s
        << u"one\n\ntwo\n\n\tthree"_s;
    QTest::newRow("text foster-parented out of a table")
        << u"<table>stray<tr><td>cell</td></tr></table>"_s << u"stray\ncell"_s;
    // A picture's alternative text stands in its place.
    QTest::newRow("picture with alternative text")
        << u"Logo: <img src=\"l.png\" alt=\"ACME &amp; Co\"> and <IMG ALT='x > y' src=a>!"_s
        << u"Logo: ACME & Co and x > y!"_s;
    QTest::newRow("picture with unquoted and empty alternative text")
        << u"a<img alt=Cat>b<img alt=\"\">c<img src=x alt>d"_s << u"aCatbcd"_s;
    QTest::newRow("long texts handed to the parser in one piece come back whole")
        << u"<p title=\"x>an attribute long enough to stand in\">a paragraph long enough to stand "
           "in</p><p>  \n  spaces around a long run of words  \n</p><pre>\n"
           "a pre long enough to stand in\n</pre>"_s
        << u"a paragraph long enough to stand in\n\nspaces around a long run of words\n\n"
           "a pre long enough to stand in\n"_s;
    QTest::newRow("characters of the private-use planes stay as they are")
        << u"<p>\U000F0001\U000F0002 and a text long enough to be handed over in one piece</p>"_s
        << u"\U000F0001\U000F0002 and a text long enough to be handed over in one piece"_s;
}

void TestTivHtmlText::plainText() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(TivHtmlText::toPlainText(html), expected);
}

void TestTivHtmlText::corpus_data() {
    QTest::addColumn<QString>("name");
    const QStringList fragments =
        QDir(corpusDir()).entryList({u"*.html"_s}, QDir::Files, QDir::Name);
    QVERIFY2(!fragments.isEmpty(), qPrintable(corpusDir()));
    for (const QString &file : fragments) {
        const QString name = file.chopped(5);
        QTest::newRow(qPrintable(name)) << name;
    }
}

// The converter's text against the browser's, through the same decoding of the bytes as a
// clipboard read (byte order marks, <meta charset>).
void TestTivHtmlText::corpus() {
    QFETCH(QString, name);
    const QByteArray bytes = readFile(corpusDir() + u'/' + name + u".html"_s);
    const QString browser = QString::fromUtf8(readFile(corpusDir() + u'/' + name + u".txt"_s));
    const QString ours = TivHtmlText::toPlainText(TivClipboardText::decodeHtml(bytes));
    QCOMPARE(lightlyNormalised(ours), lightlyNormalised(browser));
}

// Not a check: how close the corpus comes to the browser's text, for the record.
void TestTivHtmlText::corpusSummary() {
    const QStringList fragments =
        QDir(corpusDir()).entryList({u"*.html"_s}, QDir::Files, QDir::Name);
    int identical = 0, nbspOnly = 0, normalised = 0;
    for (const QString &file : fragments) {
        const QString base = corpusDir() + u'/' + file.chopped(5);
        const QString browser = QString::fromUtf8(readFile(base + u".txt"_s));
        const QString ours =
            TivHtmlText::toPlainText(TivClipboardText::decodeHtml(readFile(base + u".html"_s)));
        identical += ours == browser;
        nbspOnly += ours == QString(browser).replace(QChar(0x00A0), u' ');
        normalised += lightlyNormalised(ours) == lightlyNormalised(browser);
    }
    qInfo("HTML corpus: %lld fragments; %d identical to the browser's text, %d identical but for "
          "non-breaking spaces, %d equal under the light normalisation",
          qlonglong(fragments.size()), identical, nbspOnly, normalised);
}

// Random markup of the kinds that decide whether inline tags may be left out of the parser's
// input: inline elements with and without attributes, misnested and unclosed, among blocks,
// tables (inside and outside their cells), lists, kept white space, raw text, comments that the
// tokenizer ends early, doctypes, foreign content and elements whose end an inline end tag may
// move.
QString randomMarkup(QRandomGenerator &random) {
    static const QStringList common = {
        u"<b>"_s,
        u"</b>"_s,
        u"<i>"_s,
        u"</i>"_s,
        u"<span>"_s,
        u"</span>"_s,
        u"<a href=x>"_s,
        u"</a>"_s,
        u"<font color=red>"_s,
        u"</font>"_s,
        u"<em>"_s,
        u"</em>"_s,
        u"<sub>"_s,
        u"</sub>"_s,
        u"<sup>"_s,
        u"<code>"_s,
        u"</code>"_s,
        u"<u>"_s,
        u"<s>"_s,
        u"<small>"_s,
        u"<q>"_s,
        u"<nobr>"_s,
        u"</nobr>"_s,
        u"<B class=c>"_s,
        u"</SPAN >"_s,
        u"<span/>"_s,
        u"<span style=\"color:red\">"_s,
        u"<div>"_s,
        u"</div>"_s,
        u"<p>"_s,
        u"</p>"_s,
        u"<pre>"_s,
        u"</pre>"_s,
        u"<div style=\"white-space:pre\">"_s,
        u"<div hidden>"_s,
        u"<h1>"_s,
        u"</h1>"_s,
        u"<blockquote>"_s,
        u"<ul>"_s,
        u"<ol>"_s,
        u"<li>"_s,
        u"</li>"_s,
        u"</ul>"_s,
        u"<table>"_s,
        u"</table>"_s,
        u"<tr>"_s,
        u"</tr>"_s,
        u"<td>"_s,
        u"</td>"_s,
        u"<th>"_s,
        u"<tbody>"_s,
        u"<caption>"_s,
        u"</caption>"_s,
        u"<col>"_s,
        u"<td style=\"display:none\">"_s,
        u"<br>"_s,
        u"</br>"_s,
        u"<img alt=pic>"_s,
        u"<img>"_s,
        u"<input>"_s,
        u"<button>"_s,
        u"</button>"_s,
        u"&amp;"_s,
        u"&nbsp;"_s,
        u"&lt;b&gt;"_s,
        u"&"_s,
        u" "_s,
        u"  "_s,
        u"\n"_s,
        u"\t"_s,
        u" x "_s,
        u"y"_s,
        u"word"_s,
        u"Averylongwordthatbecomesastandin"_s,
        u" spaced long text, of a sentence "_s,
    };
    // Rarer, and mostly what makes the converter read every tag.
    static const QStringList rare = {
        u"<span style=\"display:none\">"_s,
        u"<span style='white-space:pre'>"_s,
        u"<b hidden>"_s,
        u"<i style=\"display:block\">"_s,
        u"<select><option>o1<option>o2</select>"_s,
        u"<textarea>t<b>x</textarea>"_s,
        u"<script>s<b></script>"_s,
        u"<script><!--<script></script><b>--></script>"_s,
        u"<style>b{}</style>"_s,
        u"<title>t</title>"_s,
        u"<xmp>a<b>b</xmp>"_s,
        u"<xmp>"_s,
        u"</xmp-x>"_s,
        u"</xmp>"_s,
        u"<noscript>n<b></noscript>"_s,
        u"<!--c-->"_s,
        u"<!-->"_s,
        u"<!--->"_s,
        u"<!--"_s,
        u"--!>"_s,
        u"-->"_s,
        u"<!DOCTYPE html>"_s,
        u"<!x"_s,
        u"</ x"_s,
        u"<?pi"_s,
        u">"_s,
        u"<"_s,
        u"< "_s,
        u"</>"_s,
        u"<svg><text>v</text></svg>"_s,
        u"<svg>"_s,
        u"</svg>"_s,
        u"<math><mi>x</mi></math>"_s,
        u"<template><b>t</template>"_s,
        u"<body style=\"white-space:pre\">"_s,
        u"<html>"_s,
        u"<head>"_s,
        u"</head>"_s,
        u"<body>"_s,
        u"</body>"_s,
        u"<o:p>"_s,
        u"</o:p>"_s,
        u"<b:x>"_s,
        u"</b:x>"_s,
        u"<label>"_s,
        u"</label>"_s,
        u"<ruby>r<rp>(</rp><rt>t</rt><rp>)</rp></ruby>"_s,
        u"<rp>"_s,
        u"<dialog>"_s,
        u"<unknown>"_s,
        u"</unknown>"_s,
        u"<plaintext>"_s,
    };
    QString html;
    const int count = 1 + random.bounded(40);
    for (int k = 0; k < count; ++k) {
        const QStringList &pieces = random.bounded(40) == 0 ? rare : common;
        html += pieces[random.bounded(int(pieces.size()))];
    }
    return html;
}

// The parser's input leaves the tags of plain inline elements out where that cannot change the
// text: for the corpus and for a few thousand random markups, the text is the same as with every
// tag read.
void TestTivHtmlText::inlineTagsLeftOut() {
    QStringList htmls;
    for (const QString &file : QDir(corpusDir()).entryList({u"*.html"_s}, QDir::Files, QDir::Name))
        htmls << TivClipboardText::decodeHtml(readFile(corpusDir() + u'/' + file));
    QRandomGenerator random(20261213);
    for (int k = 0; k < 5000; ++k)
        htmls << randomMarkup(random);
    for (const QString &html : std::as_const(htmls)) {
        const QString all = TivHtmlText::toPlainText(html, false);
        const QString leftOut = TivHtmlText::toPlainText(html, true);
        if (leftOut != all)
            QFAIL(qPrintable(u"for: "_s + html + u"\nall tags: "_s + all + u"\nleft out: "_s +
                             leftOut));
    }
}

// Variants of a markup for the fast path to meet: cut at every tag boundary, with each tag
// dropped in turn, and with its attributes quoted, spaced and cased in other ways.
QStringList cutAtTagBoundaries(const QString &html) {
    QStringList cuts;
    for (qsizetype i = 0; i < html.size(); ++i)
        if (html[i] == u'<' || (i > 0 && html[i - 1] == u'>'))
            cuts << html.left(i);
    return cuts;
}

QStringList eachTagDropped(const QString &html) {
    QStringList variants;
    for (qsizetype i = html.indexOf(u'<'); i >= 0; i = html.indexOf(u'<', i + 1)) {
        const qsizetype close = html.indexOf(u'>', i);
        if (close < 0)
            break;
        variants << html.left(i) + html.mid(close + 1);
    }
    return variants;
}

QStringList oddlyQuoted(const QString &html) {
    static const QRegularExpression doubleQuoted(u"=\"([^\"]*)\""_s);
    static const QRegularExpression simpleValue(u"=\"([^\"\\s'<>=`]*)\""_s);
    static const QRegularExpression tagName(u"<(/?)([a-zA-Z][a-zA-Z0-9]*)"_s);
    static const QRegularExpression tagEnd(u"([^/-])>"_s);
    return {
        QString(html).replace(doubleQuoted, u"='\\1'"_s),
        QString(html).replace(simpleValue, u"=\\1"_s),
        QString(html).replace(doubleQuoted, u" = \"\\1\" "_s),
        QString(html).replace(doubleQuoted, u"=\"\\1\"x"_s),
        QString(html).replace(tagName, u"<\\1\\2 "_s),
        QString(html).replace(tagEnd, u"\\1/>"_s),
        QString(html).replace(tagName, u"<\\1\\2\n"_s).toUpper(),
        QString(html).replace(u"\n"_s, u"\r\n"_s),
        QString(html).replace(u"\n"_s, u"\r"_s),
    };
}

QStringList corpusHtml() {
    QStringList htmls;
    for (const QString &file : QDir(corpusDir()).entryList({u"*.html"_s}, QDir::Files, QDir::Name))
        htmls << TivClipboardText::decodeHtml(readFile(corpusDir() + u'/' + file));
    return htmls;
}

void TestTivHtmlText::fastPathAgreesWithGumbo_data() {
    QTest::addColumn<QStringList>("htmls");
    const QStringList corpus = corpusHtml();
    QStringList cut, dropped, quoted;
    for (const QString &html : corpus) {
        cut << cutAtTagBoundaries(html);
        dropped << eachTagDropped(html);
        quoted << oddlyQuoted(html);
    }
    QTest::newRow("corpus") << corpus;
    QTest::newRow("corpus cut at every tag boundary") << cut;
    QTest::newRow("corpus with each tag dropped") << dropped;
    QTest::newRow("corpus with attributes quoted and spaced otherwise") << quoted;

    QStringList references;
    QString every;
    for (const QString &name :
         {u"amp"_s,     u"lt"_s,           u"nbsp"_s,   u"eacute"_s,   u"NotNestedLessLess"_s,
          u"nGt"_s,     u"notin"_s,        u"notit"_s,  u"copy"_s,     u"AMP"_s,
          u"unknown"_s, u"ampx"_s,         u"#233"_s,   u"#x1F600"_s,  u"#X41"_s,
          u"#150"_s,    u"#0"_s,           u"#xD800"_s, u"#x110000"_s, u"#"_s,
          u"#x"_s,      u"#12345678901"_s, u"#9"_s,     u"#10"_s,      u"#13"_s,
          u"#xFFFE"_s}) {
        for (const QString &form : {u"&%1;"_s, u"&%1"_s, u"&%1 x"_s, u"&%1=x"_s}) {
            references << u"<p>a "_s + form.arg(name) + u" b</p>"_s;
            references << u"<img alt=\""_s + form.arg(name) + u"\">"_s;
            references << u"<pre>"_s + form.arg(name) + u"x</pre>"_s;
            references << u"<table>"_s + form.arg(name) + u"<td>c</td></table>"_s;
            references << u"<title>"_s + form.arg(name) + u"</title>x"_s;
        }
    }
    // Every name a reference may have, in text and in an attribute.
    for (const char *entity : {"AElig", "Aacute", "Abreve", "DoubleLongLeftRightArrow",
                               "ThickSpace", "bne", "fjlig", "nvlt", "vsupne", "zwnj"})
        every += u"&"_s + QLatin1StringView(entity) + u";|"_s;
    references << u"<p>"_s + every + u"</p>"_s << u"<img alt=\""_s + every + u"\">"_s;
    QTest::newRow("character references") << references;

    QStringList random;
    QRandomGenerator generator(20261213);
    for (int k = 0; k < 5000; ++k)
        random << randomMarkup(generator);
    QTest::newRow("random markup") << random;

    QTest::newRow("documents, heads and bodies")
        << QStringList{u"<!DOCTYPE html><p>a<table><td>b</table>"_s,
                       u"<p>a<table><td>b</table>"_s,
                       u"<!doctype HTML>\n<html>\n<head>\n<title>t</title>\n</head>\n<body>x"_s,
                       u" \n<html> <head> <meta charset=utf-8> </head> <body> x </body> </html> "_s,
                       u"<html><body></body></html>\n<p>after the end"_s,
                       u"</body>x</html> y<!--c--> z"_s,
                       u"<head></head><style>s</style><p>x"_s,
                       u"<meta charset=utf-8><title>t</title>text"_s,
                       u"<html><head><link rel=x></head>  <body>a</body>"_s,
                       u"<body style=\"white-space:pre\"> a  b </body>"_s,
                       u"</head></br>x"_s,
                       u"<script>if (a < b) {}</script><p>x</p>"_s,
                       u"<script>a</scriptx></script>b"_s,
                       u"<textarea>\nkept</textarea><pre>\r\ngone</pre><listing>\nx</listing>"_s,
                       u"<xmp><b>shown</xmp><iframe><p></iframe><noembed><p></noembed>"_s,
                       u"<p>one<p>two<div>three</p>four<li>five<li>six<dd>seven<dt>eight"_s,
                       u"<ul><li>a<ul><li>b</ul><li>c</ul>"_s,
                       u"<h1>a<h2>b</h1>c</h2>d"_s,
                       u"<form><form>x</form>y</form><button><button>z"_s,
                       u"<div><form><p>x</div>y</form>"_s,
                       u"<b>a<i>b</i>c</b><b><b><b><b>d</b></b></b></b>"_s,
                       u"<b>a<p>b</b>c</p>"_s,
                       u"<a href=x>a<a href=y>b</a>"_s,
                       u"<span>a<div>b</span>c</div>"_s,
                       u"<o:p>a</o:p><x-y>b</x-z>c<my-el>d</other-el>"_s,
                       u"<option>a<option>b<optgroup>c"_s,
                       u"<table><tr><td>a<td>b<tr><td>c</table>d"_s,
                       u"<table>\n<thead><tr><th>h</thead><tbody><tr><td>1</tbody></table>"_s,
                       u"<table><td><table><td>inner</table>outer</table>"_s,
                       u"<table><tr><td>a</td></tr> x </table>"_s,
                       u"<table><caption>c</caption><col><tr><td>a</table>"_s,
                       u"<table><td>a</tbody>b</tr>c</table>"_s,
                       u"<td>stray<tr>cells</td>"_s,
                       u"a\u0001b"_s,
                       u"a\u0085b\uFDD0c"_s,
                       u"a < b <3 <> </ x>y"_s,
                       u"<!---->a<!-- -- -->b<!--->c"_s,
                       u"<p title=\"a>b\">c</p><p title='d>e'>f</p>"_s,
                       u"<img alt=a alt=b><img ALT=\"A\">"_s,
                       u"<div hidden>h</div><div style=\"display:none\">n</div>v"_s};
}

// The fast path gives the text gumbo's tree gives, or declines; with and without the inline tags
// left out of the parser's input.
void TestTivHtmlText::fastPathAgreesWithGumbo() {
    QFETCH(QStringList, htmls);
    int taken = 0;
    for (const QString &html : std::as_const(htmls)) {
        for (const bool leaveOutInline : {true, false}) {
            const std::optional<QString> fast = TivHtmlText::fastPathText(html, leaveOutInline);
            if (!fast)
                continue;
            ++taken;
            const QString gumbo = TivHtmlText::gumboText(html, leaveOutInline);
            if (*fast != gumbo)
                QFAIL(qPrintable(u"for: "_s + html + u"\ngumbo: "_s + gumbo + u"\nfast path: "_s +
                                 *fast));
        }
    }
    // For the record: how much of the row the fast path reads itself.
    qInfo("fast path took %d of %lld readings", taken, qlonglong(htmls.size() * 2));
}

// The markup of ordinary copies is read by the fast path (which the benchmark's figures depend
// on), not left to gumbo.
void TestTivHtmlText::fastPathTakesCommonMarkup_data() {
    QTest::addColumn<QString>("html");
    QTest::newRow("web page") << u"<html><body><!--StartFragment--><p style=\"color:red\">Lorem "
                                 "<a href=\"https://example.org\">ipsum</a> <b>dolor</b> &amp; "
                                 "sit</p>\n<!--EndFragment--></body></html>"_s;
    QTest::newRow("spreadsheet range")
        << u"<meta charset=\"utf-8\"><table><tbody><tr style=\"height:21px;\"><td>Pears</td>"
           "<td style=\"text-align:right;\">12</td></tr></tbody></table>"_s;
    QTest::newRow("web mail") << u"<div dir=\"ltr\"><div>Hello</div><div><br></div></div>"_s;
    QTest::newRow("document with a head")
        << u"<!DOCTYPE html><html><head><title>t</title><style>p{}</style></head>"
           "<body><h1>T</h1><ul><li>a<li>b</ul><pre>\n x</pre></body></html>"_s;
    QTest::newRow("nested inline elements with styles")
        << u"<p><b style=\"display:block\">a<i style=\"display:none\">b</i></b> c&nbsp;d</p>"_s;
    QTest::newRow("lists, quotes and pictures")
        << u"<ol><li><p>one</p></li><li>two<img alt=\"pic\" src=x></li></ol>"
           "<blockquote>q</blockquote><dl><dt>t<dd>d</dl><hr>"_s;
}

void TestTivHtmlText::fastPathTakesCommonMarkup() {
    QFETCH(QString, html);
    const std::optional<QString> fast = TivHtmlText::fastPathText(html, true);
    QVERIFY(fast.has_value());
    QCOMPARE(*fast, TivHtmlText::gumboText(html, true));
}

void TestTivHtmlText::largeHtml() {
    // Several megabytes of the markup web pages put on the clipboard, and one long line.
    QString html = u"<html><body>"_s;
    while (html.size() <= (4 << 20))
        html += u"<div><span style=\"font-weight:bold\">x</span> &amp; <i>y</i></div>"_s;
    html += u"<p>"_s + QString(1 << 20, u'w') + u"</p><p>last</p>"_s;
    const QString text = TivHtmlText::toPlainText(html);
    QVERIFY(text.startsWith(u"x & y\nx & y\n"_s));
    QVERIFY(text.endsWith(u"x & y\n\n"_s + QString(1 << 20, u'w') + u"\n\nlast"_s));
}

void TestTivHtmlText::manyTextRuns() {
    // Enough long runs of plain text between tags for every numbering of them to come up,
    // the parser's reserved code points among them: each run must come back word for word.
    const int count = 0x10000 + 16;
    QString html;
    QString expected;
    for (int i = 0; i < count; ++i) {
        const QString line = u"Line %1 with words"_s.arg(i, 7, 10, QChar(u'0'));
        html += u"<p>"_s + line + u" <b>b</b></p>"_s;
        expected += line + u" b\n\n"_s;
    }
    expected.chop(2);
    for (const bool leaveOutInline : {false, true}) {
        const QStringList got = TivHtmlText::toPlainText(html, leaveOutInline).split(u'\n');
        const QStringList want = expected.split(u'\n');
        QCOMPARE(got.size(), want.size());
        for (qsizetype k = 0; k < want.size(); ++k)
            if (got[k] != want[k])
                QFAIL(qPrintable(u"line "_s + QString::number(k) + u": got \""_s + got[k] +
                                 u"\", expected \""_s + want[k] + u'"'));
    }
}

void TestTivHtmlText::hostileHtml_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expectedStart");
    // Deeper than any stack that walks the tree by recursion.
    QTest::newRow("deep nesting of inline elements")
        << u"<b><i>"_s.repeated(100000) + u"deep"_s << u"deep"_s;
    QTest::newRow("unclosed formatting elements by the thousand")
        << u"<p><font><b>x"_s.repeated(20000) << u"x"_s;
    QTest::newRow("tables in cells by the thousand")
        << u"<table><tr><td>c"_s.repeated(5000) << u"c\nc\n"_s;
    QTest::newRow("lone surrogates and NUL")
        << u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00) + QChar(u'\0') + u"c"_s
        << u"a\uFFFDb\uFFFD"_s;
}

// Markup no page would hold still ends, gives its text and crashes nothing.
void TestTivHtmlText::hostileHtml() {
    QFETCH(QString, html);
    QFETCH(QString, expectedStart);
    const QString text = TivHtmlText::toPlainText(html);
    QVERIFY2(text.startsWith(expectedStart), qPrintable(text.left(40)));
}

// A pure function: copies converted on several threads at once give the same text.
void TestTivHtmlText::concurrentCalls() {
    const QString html =
        u"<table><tr><td>&alpha;</td><td>b</td></tr></table><p>para</p>"_s.repeated(2000);
    const QString expected = TivHtmlText::toPlainText(html);
    std::vector<QString> results(4);
    std::vector<std::unique_ptr<QThread>> threads;
    for (QString &result : results)
        threads.emplace_back(QThread::create([&] { result = TivHtmlText::toPlainText(html); }));
    for (auto &thread : threads)
        thread->start();
    for (auto &thread : threads)
        QVERIFY(thread->wait(60000));
    for (const QString &result : results)
        QCOMPARE(result, expected);
}

QTEST_MAIN(TestTivHtmlText)
#include "tst_tivhtmltext.moc"
