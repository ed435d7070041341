// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversion/tivcase.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTivCase : public QObject {
    Q_OBJECT
private slots:
    void apply_data();
    void apply();
    void upperAndLowerMatchFullMappingForEveryCodePoint();
    void localeDoesNotMatter();
};

static QString ucs4(std::initializer_list<char32_t> codes) {
    return QString::fromUcs4(codes.begin(), qsizetype(codes.size()));
}

void TestTivCase::apply_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString deseretSmall = ucs4({0x10428});   // 𐐨
    const QString deseretCapital = ucs4({0x10400}); // 𐐀

    QTest::newRow("none keeps everything")
        << 0 << u"hello wORLD ß ΟΔΟΣ"_s << u"hello wORLD ß ΟΔΟΣ"_s;
    QTest::newRow("unknown mode keeps everything") << 7 << u"Hello"_s << u"Hello"_s;
    QTest::newRow("no selection keeps everything") << -1 << u"Hello"_s << u"Hello"_s;

    QTest::newRow("upper plain") << 1 << u"hello World"_s << u"HELLO WORLD"_s;
    QTest::newRow("upper sharp s expands") << 1 << u"straße"_s << u"STRASSE"_s;
    QTest::newRow("upper accents") << 1 << u"école à l'été"_s << u"ÉCOLE À L'ÉTÉ"_s;
    QTest::newRow("upper ligature") << 1 << u"ﬁn"_s << u"FIN"_s;
    QTest::newRow("upper n with apostrophe") << 1 << u"ŉ"_s << u"ʼN"_s;
    QTest::newRow("upper dotted i is plain") << 1 << u"istanbul ı"_s << u"ISTANBUL I"_s;
    QTest::newRow("upper digits and signs") << 1 << u"a1-b2 €5"_s << u"A1-B2 €5"_s;
    QTest::newRow("upper surrogate pair") << 1 << deseretSmall + u"x"_s << deseretCapital + u"X"_s;
    QTest::newRow("upper many expansions grow the result")
        << 1 << u"a"_s + QString(5000, QChar(0xDF)) + u"ﬃ"_s
        << u"A"_s + QString(10000, QChar('S')) + u"FFI"_s;
    QTest::newRow("upper empty") << 1 << QString() << QString();

    QTest::newRow("lower accents") << 2 << u"ÉCOLE"_s << u"école"_s;
    QTest::newRow("lower final sigma") << 2 << u"ΟΔΟΣ"_s << u"οδος"_s;
    QTest::newRow("lower sigma inside and at end") << 2 << u"ΣΑΣ ΣΟΦΟΣ."_s << u"σας σοφος."_s;
    QTest::newRow("lower lone sigma") << 2 << u"Σ"_s << u"σ"_s;
    QTest::newRow("lower sigma after digit") << 2 << u"1Σ"_s << u"1σ"_s;
    QTest::newRow("lower sigma before apostrophe and letter") << 2 << u"ΑΣ'Α"_s << u"ασ'α"_s;
    QTest::newRow("lower sigma before combining mark at end")
        << 2 << ucs4({0x391, 0x3A3, 0x301}) << ucs4({0x3B1, 0x3C2, 0x301});
    QTest::newRow("lower sigma after surrogate letter")
        << 2 << deseretCapital + u"Σ"_s << deseretSmall + u"ς"_s;
    QTest::newRow("lower capital I with dot") << 2 << u"İ"_s << ucs4({'i', 0x307});
    QTest::newRow("lower I is plain") << 2 << u"ISTANBUL"_s << u"istanbul"_s;
    QTest::newRow("lower surrogate pair") << 2 << deseretCapital << deseretSmall;
    QTest::newRow("lower unpaired surrogates stay")
        << 2 << QString(QChar(0xD801)) + u"A"_s + QChar(0xDC00)
        << QString(QChar(0xD801)) + u"a"_s + QChar(0xDC00);
    QTest::newRow("lower empty") << 2 << QString() << QString();

    QTest::newRow("title words") << 3 << u"hello wORLD"_s << u"Hello World"_s;
    QTest::newRow("title already") << 3 << u"Hello World"_s << u"Hello World"_s;
    QTest::newRow("title keeps spaces and lines")
        << 3 << u"  one\ttwo\nTHREE  "_s << u"  One\tTwo\nThree  "_s;
    QTest::newRow("title apostrophe inside word") << 3 << u"l'école"_s << u"L'école"_s;
    QTest::newRow("title english apostrophe") << 3 << u"don't STOP"_s << u"Don't Stop"_s;
    QTest::newRow("title hyphen splits") << 3 << u"jean-pierre"_s << u"Jean-Pierre"_s;
    QTest::newRow("title punctuation splits") << 3 << u"one,two.three"_s << u"One,Two.Three"_s;
    QTest::newRow("title starting digit keeps the word") << 3 << u"3RD place"_s << u"3rd Place"_s;
    QTest::newRow("title digits alone") << 3 << u"2024 abc 42"_s << u"2024 Abc 42"_s;
    QTest::newRow("title digraph lower") << 3 << u"ǆemal"_s << u"ǅemal"_s;
    QTest::newRow("title digraph upper") << 3 << u"ǄEMAL"_s << u"ǅemal"_s;
    QTest::newRow("title sharp s") << 3 << u"ßa"_s << u"Ssa"_s;
    QTest::newRow("title ligature") << 3 << u"ﬁsh"_s << u"Fish"_s;
    QTest::newRow("title greek final sigma") << 3 << u"ΟΔΟΣ ΣΑΣ"_s << u"Οδος Σας"_s;
    QTest::newRow("title dotted i is plain")
        << 3 << u"istanbul İZMİR"_s << u"Istanbul İ"_s + ucs4({'z', 'm', 'i', 0x307, 'r'});
    QTest::newRow("title surrogate pairs")
        << 3 << deseretSmall + deseretSmall + u" "_s + deseretCapital + deseretCapital
        << deseretCapital + deseretSmall + u" "_s + deseretCapital + deseretSmall;
    QTest::newRow("title underscore joins") << 3 << u"snake_CASE"_s << u"Snake_case"_s;
    QTest::newRow("title only punctuation") << 3 << u"-- !? --"_s << u"-- !? --"_s;
    QTest::newRow("title many expansions grow the result")
        << 3 << QString(3000, QChar(0xFB03)).replace(QChar(0xFB03), u"ﬃ "_s)
        << QString(3000, QChar(0xFB03)).replace(QChar(0xFB03), u"Ffi "_s);
    QTest::newRow("title empty") << 3 << QString() << QString();
}

void TestTivCase::apply() {
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TivCase::Apply(static_cast<TivCaseMode>(mode), text), expected);
}

// Upper and lower case are written by hand (for speed on large texts, and for the final sigma);
// apart from the sigma they must give the same full mappings as Qt's own, which include the
// expanding ones.
void TestTivCase::upperAndLowerMatchFullMappingForEveryCodePoint() {
    int mismatches = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // U+FEFF is dropped by fromUcs4 as a byte order mark.
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF)
            continue;
        const QString one = QString::fromUcs4(&c, 1);
        const bool upperOk = TivCase::Upper(one) == one.toUpper();
        const bool lowerOk = c == 0x3A3 || TivCase::Lower(one) == one.toLower();
        if (!upperOk || !lowerOk) {
            if (++mismatches < 10)
                qWarning("U+%04X differs in %s case", unsigned(c), upperOk ? "lower" : "upper");
        }
    }
    QCOMPARE(mismatches, 0);
}

void TestTivCase::localeDoesNotMatter() {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const QString upper = TivCase::Upper(u"iı"_s);
    const QString lower = TivCase::Lower(u"Iİ"_s);
    const QString title = TivCase::Title(u"ii"_s);
    QLocale::setDefault(previous);
    QCOMPARE(upper, u"II"_s);
    QCOMPARE(lower, u"i"_s + ucs4({'i', 0x307}));
    QCOMPARE(title, u"Ii"_s);
}

QTEST_GUILESS_MAIN(TestTivCase)
#include "tst_tivcase.moc"
