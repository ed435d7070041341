// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-written one-pass HTML scanner the program used before it read HTML with an HTML5
// parser, kept unchanged (only renamed) so that bench_conversion_htmltext can print its figures
// beside the parser's in the same run. Nothing else uses it.
#pragma once

#include <QString>

#include <algorithm>
#include <iterator>
#include <vector>

using namespace Qt::StringLiterals;

namespace OldHtmlScanner {
namespace detail {

constexpr char16_t ObjectReplacement = 0xFFFC;
constexpr char16_t Nbsp = 0x00A0;

struct NamedEntity {
    const char *name;
    char16_t code;
};

// Entities with a name, sorted by name (byte order) for a binary search. The numeric forms
// (&#233; &#xE9;) cover everything else.
constexpr NamedEntity NamedEntities[] = {
    {"AElig", 198},   {"Aacute", 193}, {"Acirc", 194},   {"Agrave", 192},  {"Aring", 197},
    {"Atilde", 195},  {"Auml", 196},   {"Ccedil", 199},  {"Dagger", 8225}, {"ETH", 208},
    {"Eacute", 201},  {"Ecirc", 202},  {"Egrave", 200},  {"Euml", 203},    {"Iacute", 205},
    {"Icirc", 206},   {"Igrave", 204}, {"Iuml", 207},    {"Ntilde", 209},  {"OElig", 338},
    {"Oacute", 211},  {"Ocirc", 212},  {"Ograve", 210},  {"Oslash", 216},  {"Otilde", 213},
    {"Ouml", 214},    {"Prime", 8243}, {"Scaron", 352},  {"THORN", 222},   {"Uacute", 218},
    {"Ucirc", 219},   {"Ugrave", 217}, {"Uuml", 220},    {"Yacute", 221},  {"Yuml", 376},
    {"aacute", 225},  {"acirc", 226},  {"acute", 180},   {"aelig", 230},   {"agrave", 224},
    {"amp", 38},      {"apos", 39},    {"aring", 229},   {"asymp", 8776},  {"atilde", 227},
    {"auml", 228},    {"bdquo", 8222}, {"brvbar", 166},  {"bull", 8226},   {"ccedil", 231},
    {"cedil", 184},   {"cent", 162},   {"circ", 710},    {"copy", 169},    {"curren", 164},
    {"dagger", 8224}, {"darr", 8595},  {"deg", 176},     {"divide", 247},  {"eacute", 233},
    {"ecirc", 234},   {"egrave", 232}, {"emsp", 8195},   {"ensp", 8194},   {"eth", 240},
    {"euml", 235},    {"euro", 8364},  {"fnof", 402},    {"frac12", 189},  {"frac14", 188},
    {"frac34", 190},  {"ge", 8805},    {"gt", 62},       {"harr", 8596},   {"hellip", 8230},
    {"iacute", 237},  {"icirc", 238},  {"iexcl", 161},   {"igrave", 236},  {"infin", 8734},
    {"iquest", 191},  {"iuml", 239},   {"laquo", 171},   {"larr", 8592},   {"ldquo", 8220},
    {"le", 8804},     {"lrm", 8206},   {"lsaquo", 8249}, {"lsquo", 8216},  {"lt", 60},
    {"macr", 175},    {"mdash", 8212}, {"micro", 181},   {"middot", 183},  {"minus", 8722},
    {"nbsp", 160},    {"ndash", 8211}, {"ne", 8800},     {"not", 172},     {"ntilde", 241},
    {"oacute", 243},  {"ocirc", 244},  {"oelig", 339},   {"ograve", 242},  {"ordf", 170},
    {"ordm", 186},    {"oslash", 248}, {"otilde", 245},  {"ouml", 246},    {"para", 182},
    {"permil", 8240}, {"plusmn", 177}, {"pound", 163},   {"prime", 8242},  {"quot", 34},
    {"raquo", 187},   {"rarr", 8594},  {"rdquo", 8221},  {"reg", 174},     {"rlm", 8207},
    {"rsaquo", 8250}, {"rsquo", 8217}, {"sbquo", 8218},  {"scaron", 353},  {"sect", 167},
    {"shy", 173},     {"sup1", 185},   {"sup2", 178},    {"sup3", 179},    {"szlig", 223},
    {"thinsp", 8201}, {"thorn", 254},  {"tilde", 732},   {"times", 215},   {"trade", 8482},
    {"uacute", 250},  {"uarr", 8593},  {"ucirc", 251},   {"ugrave", 249},  {"uml", 168},
    {"uuml", 252},    {"yacute", 253}, {"yen", 165},     {"yuml", 255},    {"zwj", 8205},
    {"zwnj", 8204},
};

// Elements that start and end a line of their own.
constexpr const char *BlockElements[] = {
    "address", "article", "aside",   "blockquote", "caption", "center",   "dd",         "details",
    "dialog",  "dir",     "div",     "dl",         "dt",      "fieldset", "figcaption", "figure",
    "footer",  "form",    "h1",      "h2",         "h3",      "h4",       "h5",         "h6",
    "header",  "hgroup",  "hr",      "li",         "main",    "menu",     "nav",        "ol",
    "p",       "pre",     "section", "summary",    "table",   "ul",
};

// Elements whose content is never shown.
constexpr const char *HiddenElements[] = {"script", "style", "template", "title"};

// Elements in which white space is kept as it is.
constexpr const char *PreformattedElements[] = {"listing", "pre", "textarea", "xmp"};

template <std::size_t N> bool isOneOf(const QString &name, const char *const (&list)[N]) {
    return std::any_of(std::begin(list), std::end(list),
                       [&](const char *item) { return name == QLatin1String(item); });
}

bool isHtmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isAsciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// Position just after the first case-insensitive `needle` at or after `from`, or n.
qsizetype skipPast(const QString &text, qsizetype from, QStringView needle) {
    const qsizetype at = text.indexOf(needle, from, Qt::CaseInsensitive);
    return at < 0 ? text.size() : at + needle.size();
}

class PlainWriter {
public:
    explicit PlainWriter(qsizetype capacity) { mOut.reserve(capacity); }

    void text(QChar c) {
        if (mPendingBreak && !mOut.isEmpty() && !mAtLineStart)
            lineBreak();
        else if (mPendingSpace && !mAtLineStart)
            mOut.append(u' ');
        mPendingBreak = false;
        mPendingSpace = false;
        mOut.append(c);
        mAtLineStart = false;
    }
    void space() { mPendingSpace = true; }
    // The first cell of a table row starts a line now, so that an empty first cell still
    // leaves its tab on the row's own line.
    void rowStart() {
        if (!mOut.isEmpty() && !mAtLineStart)
            lineBreak();
    }
    // Between two cells of a table row: a tab, kept even when a cell is empty. The end of a
    // block inside the previous cell does not break the row.
    void cellSeparator() {
        mOut.append(u'\t');
        mAtLineStart = true; // no space carried into the next cell
        mPendingBreak = false;
        mPendingSpace = false;
    }
    void block() { mPendingBreak = true; }
    void lineBreak() {
        mOut.append(u'\n');
        mAtLineStart = true;
        mPendingBreak = false;
        mPendingSpace = false;
    }
    QString take() { return std::move(mOut); }

private:
    QString mOut;
    bool mAtLineStart = true;
    bool mPendingSpace = false;
    bool mPendingBreak = false;
};

// Decodes the entity at p[i] == '&'. Returns the code point and moves i past it, or returns
// 0 and leaves i alone when it is no entity.
char32_t decodeEntity(const QString &html, qsizetype &i) {
    const qsizetype n = html.size();
    qsizetype j = i + 1;
    if (j < n && html[j] == u'#') {
        ++j;
        int base = 10;
        if (j < n && (html[j] == u'x' || html[j] == u'X')) {
            base = 16;
            ++j;
        }
        const qsizetype digits = j;
        char32_t value = 0;
        while (j < n && j - digits < 8) {
            const char16_t u = html[j].unicode();
            int digit = -1;
            if (u >= u'0' && u <= u'9')
                digit = u - u'0';
            else if (base == 16 && u >= u'a' && u <= u'f')
                digit = u - u'a' + 10;
            else if (base == 16 && u >= u'A' && u <= u'F')
                digit = u - u'A' + 10;
            if (digit < 0)
                break;
            value = value * char32_t(base) + char32_t(digit);
            ++j;
        }
        if (j == digits)
            return 0;
        if (j < n && html[j] == u';')
            ++j;
        i = j;
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return QChar::ReplacementCharacter;
        return value;
    }
    while (j < n && j - i <= 8 && isAsciiAlnum(html[j]))
        ++j;
    if (j >= n || html[j] != u';' || j == i + 1)
        return 0;
    const QByteArray name = html.mid(i + 1, j - i - 1).toLatin1();
    const auto it = std::lower_bound(
        std::begin(NamedEntities), std::end(NamedEntities), name,
        [](const NamedEntity &e, const QByteArray &key) { return qstrcmp(e.name, key) < 0; });
    if (it == std::end(NamedEntities) || name != it->name)
        return 0;
    i = j + 1;
    return it->code;
}

// The value of attribute `name` in the tag text html[from, to) (after the element's name), with
// entities decoded; a null string when the tag has no such attribute.
QString attributeValue(const QString &html, qsizetype from, qsizetype to, QStringView name) {
    qsizetype i = from;
    while (i < to) {
        while (i < to && (isHtmlSpace(html[i]) || html[i] == u'/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < to && !isHtmlSpace(html[i]) && html[i] != u'=' && html[i] != u'/')
            ++i;
        const QStringView attribute = QStringView(html).mid(nameStart, i - nameStart);
        while (i < to && isHtmlSpace(html[i]))
            ++i;
        qsizetype valueStart = i;
        qsizetype valueEnd = i;
        if (i < to && html[i] == u'=') {
            ++i;
            while (i < to && isHtmlSpace(html[i]))
                ++i;
            if (i < to && (html[i] == u'"' || html[i] == u'\'')) {
                const QChar quote = html[i];
                valueStart = ++i;
                while (i < to && html[i] != quote)
                    ++i;
                valueEnd = i;
                if (i < to)
                    ++i;
            } else {
                valueStart = i;
                while (i < to && !isHtmlSpace(html[i]))
                    ++i;
                valueEnd = i;
            }
        }
        if (attribute.isEmpty()) {
            ++i;
            continue;
        }
        if (attribute.compare(name, Qt::CaseInsensitive) == 0) {
            QString value;
            for (qsizetype k = valueStart; k < valueEnd;) {
                if (html[k] == u'&') {
                    qsizetype j = k;
                    if (const char32_t code = decodeEntity(html, j); code && j <= valueEnd) {
                        value += QString::fromUcs4(&code, 1);
                        k = j;
                        continue;
                    }
                }
                value += html[k++];
            }
            return value.isNull() ? QString(u""_s) : value;
        }
    }
    return QString();
}

} // namespace detail

using namespace detail;

inline QString toPlainText(const QString &html) {
    const qsizetype n = html.size();
    PlainWriter out(std::min<qsizetype>(n, 1 << 16));
    int preformatted = 0;
    // Cells seen so far in the current row, one entry per open table (tables nest).
    std::vector<int> cellsInRow;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = html[i];
        if (c == u'<') {
            if (QStringView(html).mid(i, 4) == u"<!--") {
                i = skipPast(html, i + 4, u"-->");
                continue;
            }
            if (i + 1 < n && (html[i + 1] == u'!' || html[i + 1] == u'?')) {
                i = skipPast(html, i + 2, u">");
                continue;
            }
            qsizetype j = i + 1;
            const bool closing = j < n && html[j] == u'/';
            if (closing)
                ++j;
            const qsizetype nameStart = j;
            while (j < n && (isAsciiAlnum(html[j]) || html[j] == u'-' || html[j] == u':'))
                ++j;
            if (j == nameStart || !html[nameStart].isLetter()) {
                out.text(c); // a lone '<' is text
                ++i;
                continue;
            }
            const QString name = html.mid(nameStart, j - nameStart).toLower();
            const qsizetype attributesStart = j;
            // The end of the tag, with '>' inside quoted attribute values skipped.
            QChar quote;
            while (j < n && (!quote.isNull() || html[j] != u'>')) {
                if (quote.isNull() && (html[j] == u'"' || html[j] == u'\''))
                    quote = html[j];
                else if (html[j] == quote)
                    quote = QChar();
                ++j;
            }
            const qsizetype attributesEnd = j;
            i = j < n ? j + 1 : n;

            if (name == u"table") {
                out.block();
                if (closing) {
                    if (!cellsInRow.empty())
                        cellsInRow.pop_back();
                } else {
                    cellsInRow.push_back(0);
                }
            } else if (name == u"tr") {
                out.block();
                if (!closing && !cellsInRow.empty())
                    cellsInRow.back() = 0;
            } else if ((name == u"td" || name == u"th") && !closing) {
                if (cellsInRow.empty()) {
                    out.block(); // a cell outside any table: a line of its own
                } else if (cellsInRow.back()++ > 0) {
                    out.cellSeparator();
                } else {
                    out.rowStart();
                }
            } else if (name == u"img" && !closing) {
                const QString alt = attributeValue(html, attributesStart, attributesEnd, u"alt");
                for (const QChar a : alt) {
                    if (isHtmlSpace(a))
                        out.space();
                    else
                        out.text(a == QChar(Nbsp) ? QChar(u' ') : a);
                }
            } else if (!closing && isOneOf(name, HiddenElements)) {
                i = skipPast(html, i, QStringLiteral("</") + name);
                i = skipPast(html, i, u">");
            } else if (name == u"br") {
                out.lineBreak();
            } else if (isOneOf(name, BlockElements)) {
                out.block();
            }
            if (isOneOf(name, PreformattedElements))
                preformatted = std::max(0, preformatted + (closing ? -1 : 1));
            continue;
        }
        if (c == u'&') {
            qsizetype j = i;
            if (const char32_t code = decodeEntity(html, j)) {
                if (code == Nbsp) {
                    out.text(u' ');
                } else if (QChar::requiresSurrogates(code)) {
                    out.text(QChar(QChar::highSurrogate(code)));
                    out.text(QChar(QChar::lowSurrogate(code)));
                } else {
                    out.text(QChar(char16_t(code)));
                }
                i = j;
                continue;
            }
        }
        if (isHtmlSpace(c) && preformatted == 0) {
            out.space();
        } else if (c == u'\n') {
            out.lineBreak();
        } else if (c == u'\r') {
            if (i + 1 >= n || html[i + 1] != u'\n')
                out.lineBreak();
        } else if (c == QChar(Nbsp)) {
            out.text(u' ');
        } else if (c != QChar(ObjectReplacement)) {
            out.text(c);
        }
        ++i;
    }
    return out.take();
}

} // namespace OldHtmlScanner
