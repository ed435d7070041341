// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivcase.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr char32_t CapitalSigma = 0x03A3;
constexpr char32_t SmallSigma = 0x03C3;
constexpr char32_t FinalSigma = 0x03C2;
constexpr char32_t CapitalIWithDot = 0x0130;

// Case forms that are more than one character (Unicode's SpecialCasing, unconditional
// entries). Every other code point takes its single-character form from QChar.
struct SpecialCase {
    char32_t code;
    std::array<char16_t, 3> units; // unused trailing slots are 0
};

constexpr SpecialCase UpperSpecials[] = {
    {0x00DF, {0x0053, 0x0053}},         {0x0149, {0x02BC, 0x004E}},
    {0x01F0, {0x004A, 0x030C}},         {0x0390, {0x0399, 0x0308, 0x0301}},
    {0x03B0, {0x03A5, 0x0308, 0x0301}}, {0x0587, {0x0535, 0x0552}},
    {0x1E96, {0x0048, 0x0331}},         {0x1E97, {0x0054, 0x0308}},
    {0x1E98, {0x0057, 0x030A}},         {0x1E99, {0x0059, 0x030A}},
    {0x1E9A, {0x0041, 0x02BE}},         {0x1F50, {0x03A5, 0x0313}},
    {0x1F52, {0x03A5, 0x0313, 0x0300}}, {0x1F54, {0x03A5, 0x0313, 0x0301}},
    {0x1F56, {0x03A5, 0x0313, 0x0342}}, {0x1F80, {0x1F08, 0x0399}},
    {0x1F81, {0x1F09, 0x0399}},         {0x1F82, {0x1F0A, 0x0399}},
    {0x1F83, {0x1F0B, 0x0399}},         {0x1F84, {0x1F0C, 0x0399}},
    {0x1F85, {0x1F0D, 0x0399}},         {0x1F86, {0x1F0E, 0x0399}},
    {0x1F87, {0x1F0F, 0x0399}},         {0x1F88, {0x1F08, 0x0399}},
    {0x1F89, {0x1F09, 0x0399}},         {0x1F8A, {0x1F0A, 0x0399}},
    {0x1F8B, {0x1F0B, 0x0399}},         {0x1F8C, {0x1F0C, 0x0399}},
    {0x1F8D, {0x1F0D, 0x0399}},         {0x1F8E, {0x1F0E, 0x0399}},
    {0x1F8F, {0x1F0F, 0x0399}},         {0x1F90, {0x1F28, 0x0399}},
    {0x1F91, {0x1F29, 0x0399}},         {0x1F92, {0x1F2A, 0x0399}},
    {0x1F93, {0x1F2B, 0x0399}},         {0x1F94, {0x1F2C, 0x0399}},
    {0x1F95, {0x1F2D, 0x0399}},         {0x1F96, {0x1F2E, 0x0399}},
    {0x1F97, {0x1F2F, 0x0399}},         {0x1F98, {0x1F28, 0x0399}},
    {0x1F99, {0x1F29, 0x0399}},         {0x1F9A, {0x1F2A, 0x0399}},
    {0x1F9B, {0x1F2B, 0x0399}},         {0x1F9C, {0x1F2C, 0x0399}},
    {0x1F9D, {0x1F2D, 0x0399}},         {0x1F9E, {0x1F2E, 0x0399}},
    {0x1F9F, {0x1F2F, 0x0399}},         {0x1FA0, {0x1F68, 0x0399}},
    {0x1FA1, {0x1F69, 0x0399}},         {0x1FA2, {0x1F6A, 0x0399}},
    {0x1FA3, {0x1F6B, 0x0399}},         {0x1FA4, {0x1F6C, 0x0399}},
    {0x1FA5, {0x1F6D, 0x0399}},         {0x1FA6, {0x1F6E, 0x0399}},
    {0x1FA7, {0x1F6F, 0x0399}},         {0x1FA8, {0x1F68, 0x0399}},
    {0x1FA9, {0x1F69, 0x0399}},         {0x1FAA, {0x1F6A, 0x0399}},
    {0x1FAB, {0x1F6B, 0x0399}},         {0x1FAC, {0x1F6C, 0x0399}},
    {0x1FAD, {0x1F6D, 0x0399}},         {0x1FAE, {0x1F6E, 0x0399}},
    {0x1FAF, {0x1F6F, 0x0399}},         {0x1FB2, {0x1FBA, 0x0399}},
    {0x1FB3, {0x0391, 0x0399}},         {0x1FB4, {0x0386, 0x0399}},
    {0x1FB6, {0x0391, 0x0342}},         {0x1FB7, {0x0391, 0x0342, 0x0399}},
    {0x1FBC, {0x0391, 0x0399}},         {0x1FC2, {0x1FCA, 0x0399}},
    {0x1FC3, {0x0397, 0x0399}},         {0x1FC4, {0x0389, 0x0399}},
    {0x1FC6, {0x0397, 0x0342}},         {0x1FC7, {0x0397, 0x0342, 0x0399}},
    {0x1FCC, {0x0397, 0x0399}},         {0x1FD2, {0x0399, 0x0308, 0x0300}},
    {0x1FD3, {0x0399, 0x0308, 0x0301}}, {0x1FD6, {0x0399, 0x0342}},
    {0x1FD7, {0x0399, 0x0308, 0x0342}}, {0x1FE2, {0x03A5, 0x0308, 0x0300}},
    {0x1FE3, {0x03A5, 0x0308, 0x0301}}, {0x1FE4, {0x03A1, 0x0313}},
    {0x1FE6, {0x03A5, 0x0342}},         {0x1FE7, {0x03A5, 0x0308, 0x0342}},
    {0x1FF2, {0x1FFA, 0x0399}},         {0x1FF3, {0x03A9, 0x0399}},
    {0x1FF4, {0x038F, 0x0399}},         {0x1FF6, {0x03A9, 0x0342}},
    {0x1FF7, {0x03A9, 0x0342, 0x0399}}, {0x1FFC, {0x03A9, 0x0399}},
    {0xFB00, {0x0046, 0x0046}},         {0xFB01, {0x0046, 0x0049}},
    {0xFB02, {0x0046, 0x004C}},         {0xFB03, {0x0046, 0x0046, 0x0049}},
    {0xFB04, {0x0046, 0x0046, 0x004C}}, {0xFB05, {0x0053, 0x0054}},
    {0xFB06, {0x0053, 0x0054}},         {0xFB13, {0x0544, 0x0546}},
    {0xFB14, {0x0544, 0x0535}},         {0xFB15, {0x0544, 0x053B}},
    {0xFB16, {0x054E, 0x0546}},         {0xFB17, {0x0544, 0x053D}},
};

constexpr SpecialCase TitleSpecials[] = {
    {0x00DF, {0x0053, 0x0073}},         {0x0149, {0x02BC, 0x004E}},
    {0x01F0, {0x004A, 0x030C}},         {0x0390, {0x0399, 0x0308, 0x0301}},
    {0x03B0, {0x03A5, 0x0308, 0x0301}}, {0x0587, {0x0535, 0x0582}},
    {0x1E96, {0x0048, 0x0331}},         {0x1E97, {0x0054, 0x0308}},
    {0x1E98, {0x0057, 0x030A}},         {0x1E99, {0x0059, 0x030A}},
    {0x1E9A, {0x0041, 0x02BE}},         {0x1F50, {0x03A5, 0x0313}},
    {0x1F52, {0x03A5, 0x0313, 0x0300}}, {0x1F54, {0x03A5, 0x0313, 0x0301}},
    {0x1F56, {0x03A5, 0x0313, 0x0342}}, {0x1FB2, {0x1FBA, 0x0345}},
    {0x1FB4, {0x0386, 0x0345}},         {0x1FB6, {0x0391, 0x0342}},
    {0x1FB7, {0x0391, 0x0342, 0x0345}}, {0x1FC2, {0x1FCA, 0x0345}},
    {0x1FC4, {0x0389, 0x0345}},         {0x1FC6, {0x0397, 0x0342}},
    {0x1FC7, {0x0397, 0x0342, 0x0345}}, {0x1FD2, {0x0399, 0x0308, 0x0300}},
    {0x1FD3, {0x0399, 0x0308, 0x0301}}, {0x1FD6, {0x0399, 0x0342}},
    {0x1FD7, {0x0399, 0x0308, 0x0342}}, {0x1FE2, {0x03A5, 0x0308, 0x0300}},
    {0x1FE3, {0x03A5, 0x0308, 0x0301}}, {0x1FE4, {0x03A1, 0x0313}},
    {0x1FE6, {0x03A5, 0x0342}},         {0x1FE7, {0x03A5, 0x0308, 0x0342}},
    {0x1FF2, {0x1FFA, 0x0345}},         {0x1FF4, {0x038F, 0x0345}},
    {0x1FF6, {0x03A9, 0x0342}},         {0x1FF7, {0x03A9, 0x0342, 0x0345}},
    {0xFB00, {0x0046, 0x0066}},         {0xFB01, {0x0046, 0x0069}},
    {0xFB02, {0x0046, 0x006C}},         {0xFB03, {0x0046, 0x0066, 0x0069}},
    {0xFB04, {0x0046, 0x0066, 0x006C}}, {0xFB05, {0x0053, 0x0074}},
    {0xFB06, {0x0053, 0x0074}},         {0xFB13, {0x0544, 0x0576}},
    {0xFB14, {0x0544, 0x0565}},         {0xFB15, {0x0544, 0x056B}},
    {0xFB16, {0x054E, 0x0576}},         {0xFB17, {0x0544, 0x056D}},
};

template <std::size_t N> const SpecialCase *findSpecial(const SpecialCase (&table)[N], char32_t c) {
    // Every entry lies between U+00DF and U+FB17; most text never gets to the search.
    if (c < 0x00DF || c > 0xFB17)
        return nullptr;
    const auto it = std::lower_bound(std::begin(table), std::end(table), c,
                                     [](const SpecialCase &s, char32_t v) { return s.code < v; });
    return (it != std::end(table) && it->code == c) ? it : nullptr;
}

// Case_Ignorable: marks, format characters, modifier letters and symbols, and the characters
// that may sit inside a word (apostrophes, full stop, colon, middle dot).
bool isCaseIgnorable(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    switch (c) {
    case 0x0027:
    case 0x002E:
    case 0x003A:
    case 0x00B7:
    case 0x0387:
    case 0x055F:
    case 0x05F4:
    case 0x2018:
    case 0x2019:
    case 0x2024:
    case 0x2027:
    case 0xFE13:
    case 0xFE52:
    case 0xFE55:
    case 0xFF07:
    case 0xFF0E:
    case 0xFF1A:
        return true;
    default:
        return false;
    }
}

// Cased: upper, lower or title case letters and the symbols that have a case form, plus the
// few lowercase/uppercase characters that have no mapping.
bool isCased(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        break;
    }
    if (QChar::toLower(c) != c || QChar::toUpper(c) != c)
        return true;
    return c == 0x00AA || c == 0x00BA || (c >= 0x1F130 && c <= 0x1F149) ||
           (c >= 0x1F150 && c <= 0x1F169) || (c >= 0x1F170 && c <= 0x1F189);
}

// Reads code points of a UTF-16 text; an unpaired surrogate is returned as it is.
char32_t codePointAt(const QChar *p, qsizetype n, qsizetype i, int *units) {
    const char16_t u = p[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < n && p[i + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(u, p[i + 1].unicode());
    }
    *units = 1;
    return u;
}

char32_t codePointBefore(const QChar *p, qsizetype i, int *units) {
    const char16_t u = p[i - 1].unicode();
    if (QChar::isLowSurrogate(u) && i >= 2 && p[i - 2].isHighSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(p[i - 2].unicode(), u);
    }
    *units = 1;
    return u;
}

// The capital sigma at `at` is at the end of a word: a cased letter comes before it and none
// after it, case-ignorable characters skipped on both sides. Both scans stop at the next
// character that is not case-ignorable, and a sigma is not, so the scans of all the sigmas of a
// text together visit every character at most twice.
bool isFinalSigma(const QChar *p, qsizetype n, qsizetype at) {
    qsizetype i = at;
    bool casedBefore = false;
    while (i > 0) {
        int units = 1;
        const char32_t c = codePointBefore(p, i, &units);
        i -= units;
        if (!isCaseIgnorable(c)) {
            casedBefore = isCased(c);
            break;
        }
    }
    if (!casedBefore)
        return false;
    i = at + 1;
    while (i < n) {
        int units = 1;
        const char32_t c = codePointAt(p, n, i, &units);
        if (!isCaseIgnorable(c))
            return !isCased(c);
        i += units;
    }
    return true;
}

// Writes UTF-16 into a buffer sized for the common case of one output unit per input unit.
class Writer {
public:
    explicit Writer(qsizetype expected) {
        mOut.resize(expected);
        mData = mOut.data();
    }
    void put(char32_t c) {
        if (QChar::requiresSurrogates(c)) {
            room(2);
            mData[mUsed++] = QChar(QChar::highSurrogate(c));
            mData[mUsed++] = QChar(QChar::lowSurrogate(c));
        } else {
            room(1);
            mData[mUsed++] = QChar(char16_t(c));
        }
    }
    void putUnits(const QChar *units, qsizetype count) {
        room(count);
        std::copy(units, units + count, mData + mUsed);
        mUsed += count;
    }
    QString take() {
        mOut.truncate(mUsed);
        return std::move(mOut);
    }

private:
    void room(qsizetype count) {
        if (mUsed + count <= mOut.size())
            return;
        // Grow by an eighth: expansions are rare, and doubling a huge text would waste memory.
        mOut.resize(mUsed + count + mOut.size() / 8 + 16);
        mData = mOut.data();
    }

    QString mOut;
    QChar *mData = nullptr;
    qsizetype mUsed = 0;
};

// Lower case of the units [from, to) of a text; the whole text gives the sigma its context.
void putLower(Writer &out, const QChar *p, qsizetype n, qsizetype from, qsizetype to) {
    qsizetype i = from;
    while (i < to) {
        int units = 1;
        const char32_t c = codePointAt(p, n, i, &units);
        if (c == CapitalSigma) {
            out.put(isFinalSigma(p, n, i) ? FinalSigma : SmallSigma);
        } else if (c == CapitalIWithDot) {
            // The only lower-case form longer than its letter; no locale applies.
            out.put(U'i');
            out.put(0x0307);
        } else {
            out.put(QChar::toLower(c));
        }
        i += units;
    }
}

void putSpecial(Writer &out, const SpecialCase &special) {
    for (char16_t u : special.units) {
        if (u)
            out.put(u);
    }
}

void putTitle(Writer &out, char32_t c) {
    if (const SpecialCase *special = findSpecial(TitleSpecials, c))
        putSpecial(out, *special);
    else
        out.put(QChar::toTitleCase(c));
}

} // namespace

namespace TivCase {

QString Upper(const QString &text) {
    // Not QString::toUpper: it gives the same mappings but inserts every expansion ("ß" ->
    // "SS") into the middle of the string, which takes minutes on a large text full of them.
    const qsizetype n = text.size();
    const QChar *p = text.constData();
    Writer out(n);
    qsizetype i = 0;
    while (i < n) {
        int units = 1;
        const char32_t c = codePointAt(p, n, i, &units);
        if (const SpecialCase *special = findSpecial(UpperSpecials, c))
            putSpecial(out, *special);
        else
            out.put(QChar::toUpper(c));
        i += units;
    }
    return out.take();
}

QString Lower(const QString &text) {
    const qsizetype n = text.size();
    Writer out(n);
    putLower(out, text.constData(), n, 0, n);
    return out.take();
}

QString Title(const QString &text) {
    const qsizetype n = text.size();
    if (n == 0)
        return text;
    const QChar *p = text.constData();
    Writer out(n);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    for (qsizetype end = words.toNextBoundary(); end != -1 && start < n;
         end = words.toNextBoundary()) {
        // The first letter or digit of the piece starts the word. Pieces without one (spaces,
        // punctuation) stay as they are.
        qsizetype i = start;
        bool word = false;
        while (i < end) {
            int units = 1;
            const char32_t c = codePointAt(p, n, i, &units);
            if (QChar::isLetterOrNumber(c)) {
                out.putUnits(p + start, i - start);
                putTitle(out, c);
                putLower(out, p, n, i + units, end);
                word = true;
                break;
            }
            i += units;
        }
        if (!word)
            out.putUnits(p + start, end - start);
        start = end;
    }
    return out.take();
}

QString Apply(TivCaseMode mode, const QString &text) {
    switch (mode) {
    case TivCaseMode::Upper:
        return Upper(text);
    case TivCaseMode::Lower:
        return Lower(text);
    case TivCaseMode::Title:
        return Title(text);
    case TivCaseMode::None:
        break;
    }
    return text;
}

} // namespace TivCase
