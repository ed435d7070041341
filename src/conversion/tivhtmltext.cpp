// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivhtmltext.h"
#include "tivhtmlfastpath.h"

#include <QByteArrayList>

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Memory for the parser: gumbo allocates a small block for every node, attribute and token and
// frees them one by one, and its own tree destruction recurses once per level of nesting (which
// a hostile copy can make deep enough to overflow the stack). Small blocks come from large
// chunks instead and the whole tree goes at once with the arena; large blocks (the buffers of
// long texts, which grow by copying) are real allocations, freed as soon as gumbo lets them go.

class Arena {
public:
    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    ~Arena() {
        for (void *big : mBig)
            std::free(big);
        for (char *chunk : mChunks)
            std::free(chunk);
    }

    static void *allocate(void *self, size_t size) {
        return static_cast<Arena *>(self)->allocate(size);
    }
    static void deallocate(void *self, void *p) {
        if (p)
            static_cast<Arena *>(self)->deallocate(p);
    }

private:
    // Every block starts with a header: its size, and for a large block its place in mBig.
    struct Header {
        size_t size;
        size_t bigIndex; // NotBig for a block from a chunk
    };
    static_assert(sizeof(Header) == 16);
    static constexpr size_t NotBig = ~size_t(0);
    static constexpr size_t ChunkSize = size_t(1) << 20;
    static constexpr size_t BigSize = size_t(1) << 14;

    void *allocate(size_t size) {
        size = (size + 15) & ~size_t(15);
        if (size >= BigSize) {
            auto *h = static_cast<Header *>(std::malloc(sizeof(Header) + size));
            if (!h)
                std::abort(); // as gumbo does when malloc fails
            h->size = size;
            h->bigIndex = mBig.size();
            mBig.push_back(h);
            return h + 1;
        }
        if (mLeft < sizeof(Header) + size) {
            mNext = static_cast<char *>(std::malloc(ChunkSize));
            if (!mNext)
                std::abort();
            mChunks.push_back(mNext);
            mLeft = ChunkSize;
        }
        auto *h = reinterpret_cast<Header *>(mNext);
        h->size = size;
        h->bigIndex = NotBig;
        mNext += sizeof(Header) + size;
        mLeft -= sizeof(Header) + size;
        return h + 1;
    }

    void deallocate(void *p) {
        Header *h = static_cast<Header *>(p) - 1;
        if (h->bigIndex == NotBig) {
            // The newest block of the chunk can be taken back (short-lived token buffers).
            if (static_cast<char *>(p) + h->size == mNext) {
                mNext = reinterpret_cast<char *>(h);
                mLeft += sizeof(Header) + h->size;
            }
            return;
        }
        const size_t index = h->bigIndex;
        auto *last = static_cast<Header *>(mBig.back());
        mBig[index] = last;
        last->bigIndex = index;
        mBig.pop_back();
        std::free(h);
    }

    std::vector<char *> mChunks;
    std::vector<void *> mBig;
    char *mNext = nullptr;
    size_t mLeft = 0;
};

// ---------------------------------------------------------------------------------------------
// The parser's input. gumbo reads UTF-8 and spends most of its time on each character of text.
// Long stretches of ordinary characters right after a '>' (or at the start) are handed to it as
// a two-character stand-in from a private-use plane, and put back when the text is written out.
// The stretches hold none of the characters that steer an HTML tokenizer in any of its states
// (< > & quotes - ! ] / = NUL CR), start after a '>' (so never inside a tag's or an attribute's
// name) and keep their leading and trailing white space as it is, so the parser builds exactly
// the tree it builds for the original: it only ever sees a run of non-space text replaced by
// another. When the HTML itself holds characters of that plane, nothing is replaced.

constexpr char32_t StandInBase = 0xF0000; // plane 15, private use
constexpr qsizetype MinStandInLength = 16;

struct ParserInput {
    QByteArray utf8;
    std::vector<QStringView> stretches; // what each stand-in stands for
};

inline bool isHtmlSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

inline bool isPlainStretchChar(char16_t c) {
    switch (c) {
    case u'<':
    case u'>':
    case u'&':
    case u'"':
    case u'\'':
    case u'-':
    case u'!':
    case u']':
    case u'/':
    case u'=':
    case u'\0':
    case u'\r':
        return false;
    default:
        return true;
    }
}

inline void appendUtf8(char *&out, char32_t c) {
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
}

// html[from, to) as UTF-8; a surrogate without its other half becomes U+FFFD.
inline void appendUtf8(char *&out, const char16_t *s, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
        // A run of ASCII at a time, in a loop the compiler turns into wide moves.
        qsizetype ascii = i;
        while (ascii < to && s[ascii] < 0x80)
            ++ascii;
        for (qsizetype k = i; k < ascii; ++k)
            out[k - i] = char(s[k]);
        out += ascii - i;
        i = ascii;
        if (i == to)
            break;
        const char16_t c = s[i];
        if (c < 0x80) {
            *out++ = char(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < to && QChar::isLowSurrogate(s[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(c, s[i + 1]));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
}

// Whether the text holds characters of the stand-ins' plane (high surrogates DB80 to DBBF).
bool holdsStandInPlane(const char16_t *s, qsizetype n) {
    qsizetype k = 0;
    // Four units at a time: only a unit of 0x8000 or more can be one.
    for (; k + 4 <= n; k += 4) {
        quint64 word;
        std::memcpy(&word, s + k, sizeof word);
        if ((word & 0x8000800080008000ULL) &&
            std::any_of(s + k, s + k + 4, [](char16_t c) { return char16_t(c - 0xDB80) < 0x40; }))
            return true;
    }
    return std::any_of(s + k, s + n, [](char16_t c) { return char16_t(c - 0xDB80) < 0x40; });
}

// A few characters (a tag's name, an attribute's): ASCII written at once, the rest as UTF-8.
inline void appendShort(char *&out, const char16_t *s, qsizetype from, qsizetype to) {
    for (qsizetype k = from; k < to; ++k) {
        if (s[k] >= 0x80) {
            appendUtf8(out, s, k, to);
            return;
        }
        *out++ = char(s[k]);
    }
}

inline bool isAsciiAlpha(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
inline bool isAsciiAlnum(char16_t c) {
    return isAsciiAlpha(c) || (c >= u'0' && c <= u'9');
}

// How the tokenizer and the tree treat an element, as far as preparing the input cares.
enum class TagRole {
    Nests,   // stays open until its end tag: counts towards the nesting depth
    Other,   // void, or ended by the next sibling (p, li, td, ...), or unknown to the count
    RawText, // its content is text up to its end tag (script, style, title, ...)
};

// What the preparation of the parser's input needs to know of an element, by its name.
enum TagTrait : unsigned {
    RawText = 1 << 0, // its content is text up to its end tag (script, style, title, ...)
    Other = 1 << 1,   // void, or ended by the next sibling (p, li, td, ...): not counted as nesting
    LeftOutInline = 1 << 2, // left out of the parser's input where safe: see below
    NoTagsOut = 1 << 3,     // no tags are left out of a copy that has it: see below
    SpecialBlock = 1 << 4,  // special to the tree builder: no inline end tag closes it
    Table = 1 << 5,
    Cell = 1 << 6,      // td, th, caption
    TablePart = 1 << 7, // the other table elements, which end a cell
    Script = 1 << 8,
    Plaintext = 1 << 9,
    Noscript = 1 << 10,
    DropsFirstNewline = 1 << 11, // pre, listing: a line feed right after the start tag goes
    Formatting = 1 << 12, // reopened by the tree builder after blocks, and adopted when misnested
    Void = 1 << 13,       // has no content and no end tag
};

constexpr quint64 key(std::string_view name) {
    quint64 k = 0;
    for (size_t i = 0; i < name.size(); ++i)
        k |= quint64(quint8(name[i])) << (8 * i);
    return k;
}

// A name of at most 8 ASCII letters and digits, in lower case, as a number (the names of the
// elements left out are all that short).
quint64 lowerCaseKey(QStringView name) {
    quint64 k = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(name.size(), 8); ++i) {
        const char16_t u = name[i].unicode();
        k |= quint64(quint8(u >= u'A' && u <= u'Z' ? u - u'A' + u'a' : u)) << (8 * i);
    }
    return k;
}

// The traits of an element named `name` (ASCII letters and digits, in any case).
unsigned tagTraits(QStringView name) {
    if (name.size() > 10)
        return 0;
    char lower[10];
    for (qsizetype k = 0; k < name.size(); ++k) {
        const char16_t u = name[k].unicode();
        lower[k] = u >= u'A' && u <= u'Z' ? char(u - u'A' + u'a') : char(u);
    }
    if (name.size() > 8) {
        const std::string_view lowered(lower, size_t(name.size()));
        if (lowered == "blockquote")
            return SpecialBlock;
        if (lowered == "figcaption")
            return SpecialBlock;
        if (lowered == "plaintext")
            return RawText | SpecialBlock | Plaintext;
        return 0;
    }
    switch (key(std::string_view(lower, size_t(name.size())))) {
    case key("nobr"):
    case key("isindex"):
        return NoTagsOut;
    case key("a"):
        return LeftOutInline | Formatting;
    case key("abbr"):
        return LeftOutInline;
    case key("address"):
        return SpecialBlock;
    case key("applet"):
        return NoTagsOut;
    case key("area"):
        return Other | Void;
    case key("article"):
        return SpecialBlock;
    case key("aside"):
        return SpecialBlock;
    case key("audio"):
        return NoTagsOut;
    case key("b"):
        return LeftOutInline | Formatting;
    case key("base"):
        return Other | Void;
    case key("basefont"):
        return Other;
    case key("bdi"):
        return LeftOutInline;
    case key("bgsound"):
        return Other;
    case key("big"):
        return LeftOutInline | Formatting;
    case key("body"):
        return Other;
    case key("br"):
        return Other | SpecialBlock | Void;
    case key("button"):
        return SpecialBlock;
    case key("canvas"):
        return NoTagsOut;
    case key("caption"):
        return Other | SpecialBlock | Cell;
    case key("center"):
        return SpecialBlock;
    case key("cite"):
        return LeftOutInline;
    case key("code"):
        return LeftOutInline | Formatting;
    case key("col"):
        return Other | SpecialBlock | TablePart | Void;
    case key("colgroup"):
        return Other | SpecialBlock | TablePart;
    case key("data"):
        return LeftOutInline;
    case key("datalist"):
        return NoTagsOut;
    case key("dd"):
        return Other | SpecialBlock;
    case key("del"):
        return LeftOutInline;
    case key("details"):
        return SpecialBlock;
    case key("dfn"):
        return LeftOutInline;
    case key("dialog"):
        return NoTagsOut;
    case key("dir"):
        return SpecialBlock;
    case key("div"):
        return SpecialBlock;
    case key("dl"):
        return SpecialBlock;
    case key("dt"):
        return Other | SpecialBlock;
    case key("em"):
        return LeftOutInline | Formatting;
    case key("embed"):
        return Other | SpecialBlock | Void;
    case key("fieldset"):
        return SpecialBlock;
    case key("figure"):
        return SpecialBlock;
    case key("font"):
        return LeftOutInline | Formatting;
    case key("footer"):
        return SpecialBlock;
    case key("form"):
        return SpecialBlock;
    case key("frame"):
        return Other | NoTagsOut;
    case key("frameset"):
        return NoTagsOut;
    case key("h1"):
        return SpecialBlock;
    case key("h2"):
        return SpecialBlock;
    case key("h3"):
        return SpecialBlock;
    case key("h4"):
        return SpecialBlock;
    case key("h5"):
        return SpecialBlock;
    case key("h6"):
        return SpecialBlock;
    case key("head"):
        return Other;
    case key("header"):
        return SpecialBlock;
    case key("hgroup"):
        return SpecialBlock;
    case key("hr"):
        return Other | SpecialBlock | Void;
    case key("html"):
        return Other;
    case key("i"):
        return LeftOutInline | Formatting;
    case key("iframe"):
        return RawText | SpecialBlock;
    case key("image"):
        return Other;
    case key("img"):
        return Other | SpecialBlock | Void;
    case key("input"):
        return Other | SpecialBlock | Void;
    case key("ins"):
        return LeftOutInline;
    case key("kbd"):
        return LeftOutInline;
    case key("keygen"):
        return Other | Void;
    case key("label"):
        return NoTagsOut;
    case key("legend"):
        return NoTagsOut;
    case key("li"):
        return Other | SpecialBlock;
    case key("link"):
        return Other | Void;
    case key("listing"):
        return SpecialBlock | DropsFirstNewline;
    case key("main"):
        return SpecialBlock;
    case key("mark"):
        return LeftOutInline;
    case key("marquee"):
        return NoTagsOut;
    case key("math"):
        return NoTagsOut;
    case key("menu"):
        return SpecialBlock;
    case key("menuitem"):
        return Other | NoTagsOut;
    case key("meta"):
        return Other | Void;
    case key("meter"):
        return NoTagsOut;
    case key("nav"):
        return SpecialBlock;
    case key("noembed"):
        return RawText;
    case key("noframes"):
        return RawText;
    case key("noscript"):
        return RawText | Noscript;
    case key("object"):
        return NoTagsOut;
    case key("ol"):
        return SpecialBlock;
    case key("optgroup"):
        return Other | NoTagsOut;
    case key("option"):
        return Other | NoTagsOut;
    case key("output"):
        return NoTagsOut;
    case key("p"):
        return Other | SpecialBlock;
    case key("param"):
        return Other | Void;
    case key("pre"):
        return SpecialBlock | DropsFirstNewline;
    case key("progress"):
        return NoTagsOut;
    case key("q"):
        return LeftOutInline;
    case key("rb"):
        return Other | NoTagsOut;
    case key("rp"):
        return Other | NoTagsOut;
    case key("rt"):
        return Other | NoTagsOut;
    case key("rtc"):
        return Other | NoTagsOut;
    case key("ruby"):
        return NoTagsOut;
    case key("s"):
        return LeftOutInline | Formatting;
    case key("samp"):
        return LeftOutInline;
    case key("script"):
        return RawText | Script;
    case key("search"):
        return NoTagsOut;
    case key("section"):
        return SpecialBlock;
    case key("select"):
        return NoTagsOut;
    case key("small"):
        return LeftOutInline | Formatting;
    case key("source"):
        return Other | Void;
    case key("span"):
        return LeftOutInline;
    case key("strike"):
        return LeftOutInline | Formatting;
    case key("strong"):
        return LeftOutInline | Formatting;
    case key("style"):
        return RawText;
    case key("sub"):
        return LeftOutInline;
    case key("summary"):
        return SpecialBlock;
    case key("sup"):
        return LeftOutInline;
    case key("svg"):
        return NoTagsOut;
    case key("table"):
        return SpecialBlock | Table;
    case key("tbody"):
        return Other | SpecialBlock | TablePart;
    case key("td"):
        return Other | SpecialBlock | Cell;
    case key("template"):
        return NoTagsOut;
    case key("textarea"):
        return RawText | SpecialBlock;
    case key("tfoot"):
        return Other | SpecialBlock | TablePart;
    case key("th"):
        return Other | SpecialBlock | Cell;
    case key("thead"):
        return Other | SpecialBlock | TablePart;
    case key("time"):
        return LeftOutInline;
    case key("title"):
        return RawText;
    case key("tr"):
        return Other | SpecialBlock | TablePart;
    case key("track"):
        return Other | Void;
    case key("tt"):
        return LeftOutInline | Formatting;
    case key("u"):
        return LeftOutInline | Formatting;
    case key("ul"):
        return SpecialBlock;
    case key("var"):
        return LeftOutInline;
    case key("video"):
        return NoTagsOut;
    case key("wbr"):
        return Other | SpecialBlock | Void;
    case key("xmp"):
        return RawText | SpecialBlock;
    default:
        return 0;
    }
}

// Which of a tag's attributes the parser's input keeps. gumbo's tree depends on few of them (an
// input's type, an annotation's encoding, the presence of color, face or size on a font) and the
// text on few more (style, alt, hidden, open); the others (links, classes, data of all kinds,
// often most of a copy's bytes) are left out, which the parser would spend time on for nothing.
enum class KeptAttribute { No, NameOnly, Value, Style };

KeptAttribute keptAttribute(const char *name, qsizetype length) {
    switch (length) {
    case 3:
        return std::memcmp(name, "alt", 3) == 0 ? KeptAttribute::Value : KeptAttribute::No;
    case 4:
        if (std::memcmp(name, "type", 4) == 0)
            return KeptAttribute::Value;
        return std::memcmp(name, "open", 4) == 0 || std::memcmp(name, "face", 4) == 0 ||
                       std::memcmp(name, "size", 4) == 0
                   ? KeptAttribute::NameOnly
                   : KeptAttribute::No;
    case 5:
        if (std::memcmp(name, "style", 5) == 0)
            return KeptAttribute::Style;
        return std::memcmp(name, "color", 5) == 0 ? KeptAttribute::NameOnly : KeptAttribute::No;
    case 6:
        return std::memcmp(name, "hidden", 6) == 0 ? KeptAttribute::NameOnly : KeptAttribute::No;
    case 8:
        return std::memcmp(name, "encoding", 8) == 0 ? KeptAttribute::Value : KeptAttribute::No;
    default:
        return KeptAttribute::No;
    }
}

// Of a style attribute's declarations, those the text depends on (display, visibility,
// white-space), separated by ';'.
void appendStyleKept(char *&out, const char16_t *s, qsizetype from, qsizetype to) {
    bool first = true;
    while (from < to) {
        qsizetype end = from;
        while (end < to && s[end] != u';')
            ++end;
        qsizetype a = from;
        while (a < end && isHtmlSpace(s[a]))
            ++a;
        static constexpr QStringView Wanted[] = {u"display", u"visibility", u"white-space"};
        const QStringView declaration(s + a, end - a);
        const char16_t initial = a < end ? char16_t(s[a] | 0x20) : 0;
        const bool wanted = (initial == u'd' || initial == u'v' || initial == u'w') &&
                            std::any_of(std::begin(Wanted), std::end(Wanted), [&](QStringView w) {
                                return declaration.startsWith(w, Qt::CaseInsensitive);
                            });
        const auto quoted = [&] {
            return std::any_of(declaration.begin(), declaration.end(),
                               [](QChar c) { return c == u'"' || c == u'\'' || c == u'&'; });
        };
        if (wanted && !quoted()) {
            if (!first)
                *out++ = ';';
            appendUtf8(out, s, a, end);
            first = false;
        }
        from = end + 1;
    }
}

// Writes the tag that starts at s[from] == '<' (its name in s[nameStart, nameEnd)), keeping only
// the attributes the tree and the text depend on; returns the position after it. The states are
// the tokenizer's own, so the tag ends where the parser ends it (quoted values may hold '>'; a
// quote elsewhere, as in an unquoted value with an apostrophe, is an ordinary character). A tag
// the input ends inside is dropped, as the tokenizer drops it.
struct KeptAttributes {
    bool textRelevant = false; // style, hidden, alt, type, encoding or open
    bool fontOnly = false;     // color, face or size
};

qsizetype writeTag(char *&out, const char16_t *s, qsizetype from, qsizetype nameStart, qsizetype n,
                   bool renameToNoframes, KeptAttributes *keptAttributes = nullptr) {
    qsizetype i = nameStart;
    while (i < n && !isHtmlSpace(s[i]) && s[i] != u'/' && s[i] != u'>')
        ++i;
    char *const tagStart = out;
    appendShort(out, s, from, nameStart);
    if (renameToNoframes) {
        // A browser runs scripts, so it reads what <noscript> holds as text it does not show;
        // gumbo reads it as markup, which would close the elements around it. <noframes> is
        // read as text and not shown.
        for (const char c : {'n', 'o', 'f', 'r', 'a', 'm', 'e', 's'})
            *out++ = c;
    } else {
        appendShort(out, s, nameStart, i);
    }
    bool selfClosing = false;
    while (i < n) {
        const char16_t c = s[i];
        if (isHtmlSpace(c)) {
            selfClosing = false;
            ++i;
            continue;
        }
        if (c == u'>') {
            if (selfClosing)
                *out++ = '/';
            *out++ = '>';
            return i + 1;
        }
        if (c == u'/') {
            selfClosing = true;
            ++i;
            continue;
        }
        selfClosing = false;
        // An attribute's name: up to white space, '/', '>' or '=' (a leading '=' belongs to it).
        const qsizetype attrName = i;
        ++i;
        while (i < n && !isHtmlSpace(s[i]) && s[i] != u'/' && s[i] != u'>' && s[i] != u'=')
            ++i;
        char lower[8];
        const qsizetype nameLength = i - attrName;
        KeptAttribute kept = KeptAttribute::No;
        if (nameLength <= qsizetype(sizeof lower)) {
            for (qsizetype k = 0; k < nameLength; ++k) {
                const char16_t u = s[attrName + k];
                lower[k] = u >= u'A' && u <= u'Z' ? char(u - u'A' + u'a')
                           : u < 0x80             ? char(u)
                                                  : '?';
            }
            kept = keptAttribute(lower, nameLength);
        }
        const auto noteKept = [&] {
            if (!keptAttributes)
                return;
            const bool font = (nameLength == 4 && (std::memcmp(lower, "face", 4) == 0 ||
                                                   std::memcmp(lower, "size", 4) == 0)) ||
                              (nameLength == 5 && std::memcmp(lower, "color", 5) == 0);
            (font ? keptAttributes->fontOnly : keptAttributes->textRelevant) = true;
        };
        qsizetype after = i;
        while (after < n && isHtmlSpace(s[after]))
            ++after;
        if (after >= n || s[after] != u'=') {
            // No value (what follows starts the next attribute, or ends the tag).
            if (kept != KeptAttribute::No) {
                *out++ = ' ';
                appendShort(out, s, attrName, i);
                noteKept();
            }
            continue;
        }
        i = after + 1;
        while (i < n && isHtmlSpace(s[i]))
            ++i;
        qsizetype valueStart = i, valueEnd = i;
        char16_t quote = 0;
        if (i < n && (s[i] == u'"' || s[i] == u'\'')) {
            quote = s[i];
            valueStart = ++i;
            while (i < n && s[i] != quote)
                ++i;
            valueEnd = i;
            if (i < n)
                ++i;
        } else {
            // Unquoted, up to white space or '>' (an empty one when '>' comes at once).
            while (i < n && !isHtmlSpace(s[i]) && s[i] != u'>')
                ++i;
            valueEnd = i;
        }
        if (kept == KeptAttribute::No)
            continue;
        *out++ = ' ';
        appendShort(out, s, attrName, attrName + nameLength);
        if (kept == KeptAttribute::NameOnly) {
            noteKept();
            continue;
        }
        *out++ = '=';
        if (kept == KeptAttribute::Style) {
            *out++ = '"';
            char *const declarations = out;
            appendStyleKept(out, s, valueStart, valueEnd);
            if (out == declarations) { // none the text depends on: no style attribute at all
                out -= nameLength + 3;
            } else {
                *out++ = '"';
                noteKept();
            }
        } else {
            // As it was written, quotes and all (an unquoted value holds no space and no '>').
            if (quote)
                *out++ = char(quote);
            appendUtf8(out, s, valueStart, valueEnd);
            if (quote)
                *out++ = char(quote);
            noteKept();
        }
    }
    out = tagStart; // the input ends inside the tag: no tag
    return n;
}

// Position of the end tag `</name` at or after `from` (case-insensitive), or n.
qsizetype endTagAt(QStringView html, qsizetype from, QStringView name) {
    const qsizetype n = html.size();
    for (qsizetype i = from; (i = html.indexOf(u"</", i)) >= 0; i += 2) {
        if (i + 2 + name.size() <= n &&
            html.sliced(i + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
            (i + 2 + name.size() == n || !isAsciiAlnum(html[i + 2 + name.size()].unicode())))
            return i;
    }
    return n;
}

// Deeper than this, start tags of elements that stay open are left out of the parser's input.
// A browser stops nesting elements at a similar depth; the parser spends time in proportion to
// the depth on each tag, so a copy nested thousands deep would otherwise take minutes.
constexpr int MaxDepth = 512;

// Leaving inline tags out. The parser's input leaves out the tags of inline elements (LeftOutInline
// above: b, i, span, a, font, ... without a style or hidden attribute): the text rules give them
// nothing of their own, and the tree builder treats them as ordinary or formatting elements that
// only wrap text and each other, as long as no block starts while one of them is open (else a
// misnested end tag adopts the block and can move text). The copy is read with all its tags
// instead (the input is prepared again) where that cannot be shown to give the same text:
// - elements the tree builder does not count as special but the text depends on (NoTagsOut, or
//   with a style or hidden attribute), which an end tag of a left-out element could close
//   elsewhere, and places with rules of their own (drop-down lists, templates, foreign content,
//   frames);
// - a block's start tag while a left-out element is open;
// - an inline tag inside a table but outside its cells (the tree builder moves it before the
//   table, while white space stays in the table), or right after <pre> (a line feed after it
//   would become the first, which goes);
// - wherever this reading of the input may not be the tokenizer's own: a tag after "<!", "</"
//   or "<?" not yet ended, a comment the tokenizer ends early, a raw text end tag it does not
//   take as one, a script with "<!--", a doctype after a left-out tag, and text on either side
//   of a left-out tag that would join ('<', a carriage return, a character reference).
// The tests hold the text with and without leaving tags out equal over many random markups.

// Whether the text before a left-out tag, out[begin, end), ends in something the text after it
// could continue into something else: a '<' (into a tag), a carriage return (a line feed after
// it would be part of the same line break) or a character reference not yet ended.
bool joinsAcross(const char *begin, const char *end) {
    if (end == begin)
        return false;
    if (end[-1] == '<' || end[-1] == '\r')
        return true;
    const char *p = end;
    while (p > begin && (std::isalnum(static_cast<unsigned char>(p[-1])) || p[-1] == '#'))
        --p;
    return p > begin && p[-1] == '&';
}

ParserInput prepareInput(QStringView html, bool leaveOutInline, bool *unsafe) {
    ParserInput input;
    const auto *s = reinterpret_cast<const char16_t *>(html.utf16());
    const qsizetype n = html.size();
    // Characters of the stand-ins' plane in the HTML itself: read it as it is.
    const bool standIns = !holdsStandInPlane(s, n);
    input.utf8.resize(n * 3); // UTF-8 never needs more than three bytes per UTF-16 unit
    char *const begin = input.utf8.data();
    char *out = begin;
    int depth = 0;
    qsizetype i = 0;
    bool stretchCanStart = true; // at the start, or right after a '>'
    // While inline tags are left out: where the tokenizer may be in a state other than reading
    // text ('<!', '</' or '<?' not yet ended by '>'), whether anything has been left out, and the
    // tables and their cells around (inside a table but outside its cells, the tree builder puts
    // elements before the table and white space stays in the table: those tags are kept).
    bool bogusComment = false;
    bool leftOut = false;
    const char *afterPre = nullptr; // right after a <pre> or <listing> start tag in the output
    std::vector<char> tables;       // 'T' a table, 'C' a cell or caption of the table below it
    // Left-out elements not yet ended, by name (at least as many as the parser has open or
    // will reopen). While one is, a block's start tag makes the copy be read with all its tags:
    // a misnested end tag could then move the block, and text with it.
    std::vector<std::pair<quint64, int>> openInline; // by nameKey()
    int openInlineTotal = 0;
    const auto forgetOpenInline = [&] {
        openInline.clear();
        openInlineTotal = 0;
    };
    const auto giveUp = [unsafe] {
        *unsafe = true;
        return ParserInput();
    };
    while (i < n) {
        if (standIns && stretchCanStart) {
            stretchCanStart = false;
            qsizetype end = i;
            while (end < n && isPlainStretchChar(s[end]))
                ++end;
            qsizetype first = i;
            while (first < end && isHtmlSpace(s[first]))
                ++first;
            qsizetype last = end;
            while (last > first && isHtmlSpace(s[last - 1]))
                --last;
            if (last - first >= MinStandInLength) {
                appendUtf8(out, s, i, first);
                // U+xFFFE and U+xFFFF are noncharacters, which the parser does not pass on
                // as they are: numbers that would need them as a half are skipped.
                while ((input.stretches.size() & 0xFFFE) == 0xFFFE)
                    input.stretches.emplace_back();
                const size_t index = input.stretches.size();
                input.stretches.push_back(html.sliced(first, last - first));
                appendUtf8(out, StandInBase + char32_t(index >> 16));
                appendUtf8(out, StandInBase + char32_t(index & 0xFFFF));
                appendUtf8(out, s, last, end);
                i = end;
                continue;
            }
        }
        if (s[i] != u'<') {
            // Up to the next tag as it is.
            qsizetype next = i;
            while (next < n && s[next] != u'<' && s[next] != u'>')
                ++next;
            if (next < n && s[next] == u'>') {
                ++next;
                stretchCanStart = true;
                bogusComment = false;
            }
            appendUtf8(out, s, i, next);
            i = next;
            continue;
        }
        if (leaveOutInline && bogusComment)
            return giveUp();
        if (i + 3 < n && s[i + 1] == u'!' && s[i + 2] == u'-' && s[i + 3] == u'-') {
            // A comment, as it is.
            const qsizetype close = html.indexOf(u"-->", i + 4);
            const qsizetype next = close < 0 ? n : close + 3;
            if (leaveOutInline) {
                // Where the tokenizer ends it earlier ("<!-->", "<!--->", "--!>"), the text
                // after it is read as markup.
                const QStringView body = html.sliced(i + 4, (close < 0 ? n : close) - (i + 4));
                if (body.startsWith(u'>') || body.startsWith(u"->") || body.contains(u"--!>"))
                    return giveUp();
            }
            appendUtf8(out, s, i, next);
            i = next;
            stretchCanStart = true;
            continue;
        }
        const bool endTag = i + 1 < n && s[i + 1] == u'/';
        const qsizetype nameStart = i + (endTag ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < n && isAsciiAlnum(s[nameEnd]))
            ++nameEnd;
        if (endTag && nameStart < n && s[nameStart] == u'>') {
            // "</>": the tokenizer reads it as nothing at all.
            const bool wasAfterPre = out == afterPre;
            appendUtf8(out, s, i, i + 3);
            if (wasAfterPre)
                afterPre = out;
            i += 3;
            stretchCanStart = true;
            bogusComment = false;
            continue;
        }
        if (nameEnd == nameStart || !isAsciiAlpha(s[nameStart])) {
            if (leaveOutInline && i + 1 < n &&
                (s[i + 1] == u'!' || s[i + 1] == u'?' ||
                 (s[i + 1] == u'/' && (i + 2 >= n || s[i + 2] != u'>')))) {
                // A doctype after a left-out tag would have been read when its mode was
                // decided; the others are read as comments up to the next '>'.
                if (leftOut)
                    return giveUp();
                bogusComment = true;
            }
            appendUtf8(out, s, i, i + 1); // '<' that starts no tag
            ++i;
            continue;
        }
        const QStringView name = html.sliced(nameStart, nameEnd - nameStart);
        const unsigned traits = tagTraits(name);
        const TagRole role = traits & RawText ? TagRole::RawText
                             : traits & Other ? TagRole::Other
                                              : TagRole::Nests;
        // The tokenizer's name goes on to white space, '/' or '>': "o:p" is not "o".
        const bool wholeName =
            nameEnd == n || isHtmlSpace(s[nameEnd]) || s[nameEnd] == u'/' || s[nameEnd] == u'>';
        const unsigned known = wholeName ? traits : 0; // what this program knows the tag as
        if (leaveOutInline && !wholeName && role == TagRole::RawText)
            return giveUp();
        if (!endTag && role == TagRole::Nests && depth >= MaxDepth) {
            char *const before = out;
            i = writeTag(out, s, i, nameStart, n, false);
            out = before; // left out
            stretchCanStart = true;
            continue;
        }
        if (endTag) {
            if (role == TagRole::Nests && depth > 0)
                --depth;
        } else if (role == TagRole::Nests) {
            ++depth;
        }
        char *const tagStart = out;
        KeptAttributes kept;
        const qsizetype next = writeTag(out, s, i, nameStart, n, traits & Noscript, &kept);
        stretchCanStart = true;
        i = next;
        if (leaveOutInline) {
            if (!endTag && ((known & NoTagsOut) || (kept.textRelevant && !(known & SpecialBlock))))
                return giveUp();
            if (!endTag && openInlineTotal > 0 && (known & SpecialBlock) &&
                !(known & (Void | RawText)))
                return giveUp();
            if (known & (Table | Cell | TablePart))
                forgetOpenInline(); // ends the cell, and the elements opened in it
            if (known & Table) {
                if (!endTag) {
                    tables.push_back('T');
                } else {
                    while (!tables.empty() && tables.back() != 'T')
                        tables.pop_back();
                    if (!tables.empty())
                        tables.pop_back();
                }
            } else if (known & Cell) {
                if (!tables.empty() && tables.back() == 'C')
                    tables.pop_back();
                if (!endTag && !tables.empty())
                    tables.push_back('C');
            } else if (known & TablePart) {
                if (!tables.empty() && tables.back() == 'C')
                    tables.pop_back();
            }
            if (known & LeftOutInline) {
                // Left out right after <pre>, it would make a line feed after it the first.
                if ((!tables.empty() && tables.back() != 'C') || tagStart == afterPre ||
                    joinsAcross(begin, tagStart))
                    return giveUp();
                const quint64 nameKey = lowerCaseKey(name);
                auto open = std::find_if(openInline.begin(), openInline.end(),
                                         [&](const auto &e) { return e.first == nameKey; });
                if (!endTag) {
                    if (open == openInline.end())
                        openInline.emplace_back(nameKey, 1);
                    else
                        ++open->second;
                    ++openInlineTotal;
                } else if (open != openInline.end() && open->second > 0) {
                    --open->second;
                    --openInlineTotal;
                }
                out = tagStart; // left out
                leftOut = true;
                continue;
            }
        }
        if (!endTag && (traits & DropsFirstNewline))
            afterPre = out;
        if (!endTag && role == TagRole::RawText && next < n) {
            // Its content up to its end tag, as it is (plaintext has none: the rest is text).
            const bool plaintext = traits & Plaintext;
            const qsizetype close = plaintext ? n : endTagAt(html, next, name);
            if (leaveOutInline && !plaintext) {
                // The tokenizer ends it only at an end tag whose name ends there; a script's
                // "<!--" starts states in which even that end tag may not end it.
                const qsizetype after = close + 2 + name.size();
                if ((after < n && !isHtmlSpace(s[after]) && s[after] != u'/' && s[after] != u'>') ||
                    ((traits & Script) && html.sliced(next, close - next).contains(u"<!--")))
                    return giveUp();
            }
            appendUtf8(out, s, next, close);
            i = close;
            stretchCanStart = false;
        }
    }
    input.utf8.truncate(out - begin);
    return input;
}

// ---------------------------------------------------------------------------------------------
// The text as the browser lays it out: collapsible white space, required line breaks between
// blocks (the larger count wins where several meet, none at the very start or end), line breaks
// and tabs, and inline boxes of their own (pictures, form fields) that keep the spaces around
// them.

enum class WhiteSpace { Collapse, PreLine, Preserve };

class TextWriter {
public:
    TextWriter(const std::vector<QStringView> &stretches, qsizetype capacity)
        : mStretches(stretches) {
        mOut.resize(std::max<qsizetype>(capacity, 64));
        mData = reinterpret_cast<char16_t *>(mOut.data());
    }

    // Text of the document, as gumbo gives it (UTF-8, with stand-ins).
    void textUtf8(const char *p, WhiteSpace ws) {
        const auto *u = reinterpret_cast<const unsigned char *>(p);
        while (*u) {
            char32_t c = *u;
            if (c < 0x80) {
                // A run of ASCII characters, single spaces between them, is written at once.
                const unsigned char *run = u;
                // (Controls other than white space go through put(), as the rarer case.) A space
                // is taken only before another character of the run, so it always follows one.
                const auto word = [](unsigned char b) { return b > 0x20 && b < 0x80; };
                while (word(*u) || (*u == ' ' && u > run && word(u[1])))
                    ++u;
                if (u != run) {
                    writeRun(run, u - run);
                    continue;
                }
                ++u;
                put(char16_t(c), ws);
                continue;
            }
            int more = 0;
            if (c >= 0xF0) {
                c &= 0x07;
                more = 3;
            } else if (c >= 0xE0) {
                c &= 0x0F;
                more = 2;
            } else {
                c &= 0x1F;
                more = 1;
            }
            ++u;
            for (; more > 0 && *u; --more, ++u)
                c = (c << 6) | (*u & 0x3F);
            if (c >= StandInBase && c < StandInBase + 0x10000 && !mStretches.empty()) {
                // The first half of a stand-in; the second half follows (4 bytes).
                char32_t low = 0;
                if (u[0] && u[1] && u[2] && u[3]) {
                    low = ((char32_t(u[0]) & 0x07) << 18) | ((char32_t(u[1]) & 0x3F) << 12) |
                          ((char32_t(u[2]) & 0x3F) << 6) | (char32_t(u[3]) & 0x3F);
                    u += 4;
                }
                const size_t index = (size_t(c - StandInBase) << 16) | size_t(low - StandInBase);
                if (index < mStretches.size())
                    text(mStretches[index], ws);
                continue;
            }
            if (c >= 0x10000) {
                put(QChar::highSurrogate(c), ws);
                put(QChar::lowSurrogate(c), ws);
            } else {
                put(char16_t(c), ws);
            }
        }
    }

    void text(QStringView s, WhiteSpace ws) {
        const auto *p = reinterpret_cast<const char16_t *>(s.utf16());
        const auto *end = p + s.size();
        while (p < end) {
            const char16_t *run = p;
            // As in textUtf8(): characters put() writes as they are, and single spaces.
            const auto word = [](char16_t c) { return c > 0x20 && c != 0x00A0 && c != 0xFFFC; };
            while (p < end && (word(*p) || (*p == u' ' && p > run && p + 1 < end && word(p[1]))))
                ++p;
            if (p != run) {
                writeRun(run, p - run);
                continue;
            }
            put(*p++, ws);
        }
    }

    // A line break of its own (<br>, the end of a table row, a kept line break).
    void lineBreak() {
        flushBreaks();
        append(u'\n');
        mLineStart = true;
        mPendingSpace = false;
        mKeepSpace = false;
    }
    // The start or the end of a block: `count` line breaks before whatever text comes next.
    void requireBreaks(int count) {
        if (mSize > 0)
            mRequired = std::max(mRequired, count);
        mLineStart = true;
        mPendingSpace = false;
        mKeepSpace = false;
    }
    // Between two cells of a row.
    void tab() {
        flushBreaks();
        append(u'\t');
        mLineStart = true;
        mPendingSpace = false;
        mKeepSpace = false;
    }
    // A box laid out in the line as a whole (a picture, a form field): the spaces on either side
    // of it are kept.
    void atomicInline() {
        if (mPendingSpace && (!mLineStart || mKeepSpace)) {
            flushBreaks();
            append(u' ');
            mLineStart = false;
        }
        mPendingSpace = false;
        mKeepSpace = true;
    }
    // Such a box with text inside (a button): its text is a line of its own inside the box.
    void atomicInlineStart() {
        atomicInline();
        mKeepSpace = false;
        mLineStart = true;
    }
    void atomicInlineEnd() {
        mPendingSpace = false;
        mKeepSpace = true;
    }

    QString take() {
        mOut.truncate(mSize);
        if (mOut.capacity() > 2 * mSize + 4096)
            mOut.squeeze(); // gives the rest back (for a large copy, without copying the text)
        return std::move(mOut);
    }

private:
    void append(char16_t c) {
        if (mSize == mOut.size()) {
            mOut.resize(mOut.size() * 2);
            mData = reinterpret_cast<char16_t *>(mOut.data());
        }
        mData[mSize++] = c;
    }

    // Characters that put() writes as they are: no white space but single spaces between
    // others, which every mode keeps as they are there.
    template <typename Char> void writeRun(const Char *run, qsizetype length) {
        flushBreaks();
        if (mPendingSpace) {
            if (!mLineStart || mKeepSpace)
                append(u' ');
            mPendingSpace = false;
        }
        if (mSize + length > mOut.size()) {
            mOut.resize(std::max(mOut.size() * 2, mSize + length));
            mData = reinterpret_cast<char16_t *>(mOut.data());
        }
        if constexpr (sizeof(Char) == sizeof(char16_t)) {
            std::memcpy(mData + mSize, run, size_t(length) * sizeof(char16_t));
        } else {
            for (qsizetype k = 0; k < length; ++k)
                mData[mSize + k] = char16_t(run[k]);
        }
        mSize += length;
        mLineStart = false;
        mKeepSpace = false;
    }

    void flushBreaks() {
        for (; mRequired > 0; --mRequired)
            append(u'\n');
    }

    void put(char16_t c, WhiteSpace ws) {
        if (isHtmlSpace(c)) {
            if (ws == WhiteSpace::Preserve) {
                if (c == u'\n')
                    lineBreak();
                else
                    write(c == u'\r' ? u' ' : c);
                return;
            }
            if (ws == WhiteSpace::PreLine && c == u'\n') {
                lineBreak();
                return;
            }
            mPendingSpace = true;
            return;
        }
        if (c == 0xFFFC) // an object replacement character stands for nothing a text can show
            return;
        write(c == 0x00A0 ? u' ' : c);
    }

    void write(char16_t c) {
        flushBreaks();
        if (mPendingSpace) {
            if (!mLineStart || mKeepSpace)
                append(u' ');
            mPendingSpace = false;
        }
        append(c);
        mLineStart = false;
        mKeepSpace = false;
    }

    const std::vector<QStringView> &mStretches;
    QString mOut; // mSize characters written, the rest room for more
    char16_t *mData = nullptr;
    qsizetype mSize = 0;
    int mRequired = 0;
    bool mLineStart = true;
    bool mPendingSpace = false;
    bool mKeepSpace = false;
};

// ---------------------------------------------------------------------------------------------
// What the browser's style sheet and an element's own style attribute make of an element.

enum class Kind {
    Inline,
    Hidden,        // display: none, or never shown (head, script, template, ...)
    Block,         // a block: a line of its own
    Paragraph,     // a block set apart by a blank line
    Row,           // a table row
    Cell,          // a table cell
    LineBreak,     // <br>
    Atomic,        // a box without text (a form field, a picture without alternative text)
    AtomicContent, // a box with text (a button)
    Select,        // a drop-down list: each option on a line
    Picture,       // a picture: its alternative text, or an atomic box without one
    Table,
    Details,
    Vector,  // an SVG picture: its texts on lines of their own
    Formula, // a MathML formula
};

struct StyleAttribute {
    enum Display { DisplayUnset, DisplayNone, DisplayBlock, DisplayInline } display = DisplayUnset;
    enum Visibility { VisibilityUnset, Visible, Invisible } visibility = VisibilityUnset;
    bool hasWhiteSpace = false;
    WhiteSpace whiteSpace = WhiteSpace::Collapse;
};

inline char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool containsNoCase(const QByteArray &haystack, const char *needle) {
    const size_t n = std::strlen(needle);
    if (size_t(haystack.size()) < n)
        return false;
    for (qsizetype i = 0; i + qsizetype(n) <= haystack.size(); ++i) {
        size_t k = 0;
        while (k < n && asciiLower(haystack[i + qsizetype(k)]) == needle[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// The declarations of a style attribute that decide what is shown and how its white space
// goes; a later declaration of the same property wins, as in CSS.
StyleAttribute parseStyle(const QByteArray &style) {
    StyleAttribute result;
    if (!containsNoCase(style, "display") && !containsNoCase(style, "visibility") &&
        !containsNoCase(style, "white-space"))
        return result;
    for (const QByteArray &declaration : style.split(';')) {
        const qsizetype colon = declaration.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = declaration.left(colon).trimmed().toLower();
        QByteArray value = declaration.mid(colon + 1).trimmed().toLower();
        if (const qsizetype bang = value.indexOf('!'); bang >= 0)
            value = value.left(bang).trimmed();
        if (name == "display") {
            if (value == "none")
                result.display = StyleAttribute::DisplayNone;
            else if (value == "block" || value == "flex" || value == "grid" ||
                     value == "list-item" || value == "table" || value == "flow-root")
                result.display = StyleAttribute::DisplayBlock;
            else if (value.startsWith("inline") || value == "contents")
                result.display = StyleAttribute::DisplayInline;
        } else if (name == "visibility") {
            if (value == "hidden" || value == "collapse")
                result.visibility = StyleAttribute::Invisible;
            else if (value == "visible")
                result.visibility = StyleAttribute::Visible;
        } else if (name == "white-space" || name == "white-space-collapse") {
            if (value == "pre" || value == "pre-wrap" || value == "break-spaces" ||
                value == "preserve") {
                result.hasWhiteSpace = true;
                result.whiteSpace = WhiteSpace::Preserve;
            } else if (value == "pre-line" || value == "preserve-breaks") {
                result.hasWhiteSpace = true;
                result.whiteSpace = WhiteSpace::PreLine;
            } else if (value == "normal" || value == "nowrap" || value == "collapse") {
                result.hasWhiteSpace = true;
                result.whiteSpace = WhiteSpace::Collapse;
            }
        }
    }
    return result;
}

const GumboAttribute *attribute(const GumboElement &element, const char *name) {
    return gumbo_get_attribute(&element.attributes, name);
}

// The name of an element gumbo has no tag for (dialog, search, custom elements).
bool unknownTagIs(const GumboElement &element, const char *name) {
    GumboStringPiece piece = element.original_tag;
    if (!piece.data || piece.length == 0)
        return false;
    gumbo_tag_from_original_text(&piece);
    const size_t n = std::strlen(name);
    if (piece.length != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (asciiLower(piece.data[i]) != name[i])
            return false;
    }
    return true;
}

Kind defaultKind(const GumboElement &element) {
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
        if (element.tag == GUMBO_TAG_SVG)
            return Kind::Vector;
        return Kind::Inline;
    }
    if (element.tag_namespace == GUMBO_NAMESPACE_MATHML) {
        // A formula is laid out as a box of its own, each of its tokens on a line of its own.
        switch (element.tag) {
        case GUMBO_TAG_MATH:
            return Kind::Formula;
        case GUMBO_TAG_MI:
        case GUMBO_TAG_MO:
        case GUMBO_TAG_MN:
        case GUMBO_TAG_MS:
        case GUMBO_TAG_MTEXT:
            return Kind::Block;
        default:
            return Kind::Inline;
        }
    }
    switch (element.tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_DATALIST:
    case GUMBO_TAG_RP:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_BGSOUND:
        return Kind::Hidden;
    case GUMBO_TAG_INPUT: {
        const GumboAttribute *type = attribute(element, "type");
        return type && strcasecmp(type->value, "hidden") == 0 ? Kind::Hidden : Kind::Atomic;
    }
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_METER:
    case GUMBO_TAG_PROGRESS:
    case GUMBO_TAG_KEYGEN:
        return Kind::Atomic;
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_IMAGE:
        return Kind::Picture;
    case GUMBO_TAG_BUTTON:
        return Kind::AtomicContent;
    case GUMBO_TAG_SELECT:
        return Kind::Select;
    case GUMBO_TAG_BR:
        return Kind::LineBreak;
    case GUMBO_TAG_P:
        return Kind::Paragraph;
    case GUMBO_TAG_TABLE:
        return Kind::Table;
    case GUMBO_TAG_TR:
        return Kind::Row;
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
        return Kind::Cell;
    case GUMBO_TAG_DETAILS:
        return Kind::Details;
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_BODY:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_OPTGROUP:
    case GUMBO_TAG_OPTION:
        return Kind::Block;
    case GUMBO_TAG_UNKNOWN:
        if (unknownTagIs(element, "dialog"))
            return attribute(element, "open") ? Kind::Block : Kind::Hidden;
        if (unknownTagIs(element, "search"))
            return Kind::Block;
        return Kind::Inline;
    default:
        return Kind::Inline;
    }
}

bool keepsWhiteSpace(GumboTag tag) {
    return tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_LISTING || tag == GUMBO_TAG_XMP ||
           tag == GUMBO_TAG_PLAINTEXT;
}

struct ElementStyle {
    Kind kind = Kind::Inline;
    StyleAttribute style;
};

// An attribute's value with the stand-ins of the parser's input put back (rare: only where a '>'
// inside a quoted value was followed by a long stretch).
QByteArray attributeValue(const GumboAttribute *attribute,
                          const std::vector<QStringView> &stretches) {
    const QByteArray value =
        QByteArray::fromRawData(attribute->value, qsizetype(std::strlen(attribute->value)));
    if (stretches.empty() || !value.contains('\xF3'))
        return value;
    QString expanded;
    const QList<uint> ucs4 = QString::fromUtf8(value).toUcs4();
    for (qsizetype i = 0; i < ucs4.size(); ++i) {
        const char32_t c = ucs4[i];
        if (c >= StandInBase && c < StandInBase + 0x10000 && i + 1 < ucs4.size()) {
            const size_t index =
                (size_t(c - StandInBase) << 16) | size_t(ucs4[i + 1] - StandInBase);
            if (index < stretches.size())
                expanded += stretches[index];
            ++i;
            continue;
        }
        expanded += QString::fromUcs4(&c, 1);
    }
    return expanded.toUtf8();
}

ElementStyle elementStyle(const GumboElement &element, const std::vector<QStringView> &stretches) {
    ElementStyle result;
    result.kind = defaultKind(element);
    if (const GumboAttribute *style = attribute(element, "style"))
        result.style = parseStyle(attributeValue(style, stretches));
    const bool tablePart =
        result.kind == Kind::Row || result.kind == Kind::Cell || result.kind == Kind::Table;
    switch (result.style.display) {
    case StyleAttribute::DisplayNone:
        result.kind = Kind::Hidden;
        break;
    case StyleAttribute::DisplayBlock:
        if (!tablePart && (result.kind == Kind::Inline || result.kind == Kind::Hidden))
            result.kind = Kind::Block;
        break;
    case StyleAttribute::DisplayInline:
        if (!tablePart && result.kind == Kind::Block)
            result.kind = Kind::Inline;
        break;
    case StyleAttribute::DisplayUnset:
        if (attribute(element, "hidden"))
            result.kind = Kind::Hidden;
        break;
    }
    return result;
}

bool isRendered(const GumboNode *node, const std::vector<QStringView> &stretches) {
    return node->type == GUMBO_NODE_ELEMENT &&
           elementStyle(node->v.element, stretches).kind != Kind::Hidden;
}

bool isElement(const GumboNode *node, GumboTag tag) {
    return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag &&
           node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

// The last row shown of a table, through its row groups.
const GumboNode *lastRow(const GumboNode *table, const std::vector<QStringView> &stretches) {
    const GumboNode *last = nullptr;
    const GumboVector &children = table->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (isElement(child, GUMBO_TAG_TR) && isRendered(child, stretches)) {
            last = child;
        } else if ((isElement(child, GUMBO_TAG_TBODY) || isElement(child, GUMBO_TAG_THEAD) ||
                    isElement(child, GUMBO_TAG_TFOOT)) &&
                   isRendered(child, stretches)) {
            const GumboVector &rows = child->v.element.children;
            for (unsigned k = 0; k < rows.length; ++k) {
                const auto *row = static_cast<const GumboNode *>(rows.data[k]);
                if (isElement(row, GUMBO_TAG_TR) && isRendered(row, stretches))
                    last = row;
            }
        }
    }
    return last;
}

const GumboNode *lastCell(const GumboNode *row, const std::vector<QStringView> &stretches) {
    const GumboNode *last = nullptr;
    const GumboVector &children = row->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if ((isElement(child, GUMBO_TAG_TD) || isElement(child, GUMBO_TAG_TH)) &&
            isRendered(child, stretches))
            last = child;
    }
    return last;
}

// The text of an option: its text with white space collapsed and trimmed.
void writeOption(TextWriter &out, const GumboNode *option) {
    std::vector<const GumboNode *> stack{option};
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
            node->type == GUMBO_NODE_CDATA) {
            out.textUtf8(node->v.text.text, WhiteSpace::Collapse);
        } else if (node->type == GUMBO_NODE_ELEMENT && !isElement(node, GUMBO_TAG_SCRIPT)) {
            const GumboVector &children = node->v.element.children;
            for (unsigned i = children.length; i-- > 0;)
                stack.push_back(static_cast<const GumboNode *>(children.data[i]));
        }
    }
}

void writeSelect(TextWriter &out, const GumboNode *select) {
    out.atomicInline();
    const GumboVector &children = select->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        std::vector<const GumboNode *> options;
        if (isElement(child, GUMBO_TAG_OPTION)) {
            options.push_back(child);
        } else if (isElement(child, GUMBO_TAG_OPTGROUP)) {
            const GumboVector &grouped = child->v.element.children;
            for (unsigned k = 0; k < grouped.length; ++k) {
                const auto *option = static_cast<const GumboNode *>(grouped.data[k]);
                if (isElement(option, GUMBO_TAG_OPTION))
                    options.push_back(option);
            }
        }
        for (const GumboNode *option : options) {
            out.requireBreaks(1);
            writeOption(out, option);
            out.requireBreaks(1);
        }
    }
    out.atomicInlineEnd();
}

// A MathML identifier of a single Latin letter is shown in mathematical italic, as the
// browser's style sheet asks.
bool writeMathIdentifier(TextWriter &out, const GumboNode *text) {
    const GumboNode *parent = text->parent;
    if (!parent || parent->type != GUMBO_NODE_ELEMENT || parent->v.element.tag != GUMBO_TAG_MI ||
        parent->v.element.tag_namespace != GUMBO_NAMESPACE_MATHML ||
        parent->v.element.children.length != 1)
        return false;
    const char *t = text->v.text.text;
    if (!t[0] || t[1] || !isAsciiAlpha(char16_t(t[0])))
        return false;
    const char c = t[0];
    const char32_t italic = c == 'h'               ? 0x210E
                            : c >= 'a' && c <= 'z' ? 0x1D44E + char32_t(c - 'a')
                                                   : 0x1D434 + char32_t(c - 'A');
    out.text(QString::fromUcs4(&italic, 1), WhiteSpace::Collapse);
    return true;
}

// What happens when the walk leaves an element.
enum class Exit { Nothing, Breaks, Cell, Row, Table, AtomicEnd };

struct Frame {
    const GumboNode *node;
    unsigned next = 0;
    Exit exit = Exit::Nothing;
    int breaks = 0;       // Exit::Breaks, Exit::Table
    bool notLast = false; // Exit::Cell, Exit::Row
    bool visible = true;  // the element's visibility, which its children inherit
    WhiteSpace whiteSpace = WhiteSpace::Collapse;
    const GumboNode *onlyChild = nullptr; // a closed <details> shows only its summary
    bool vector = false;                  // inside an SVG picture
};

QString treeText(const GumboNode *document, const std::vector<QStringView> &stretches,
                 qsizetype capacity) {
    TextWriter out(stretches, capacity);
    std::vector<const GumboNode *> tables; // the last row of each table being walked
    std::vector<const GumboNode *> rows;   // the last cell of each row being walked
    std::vector<Frame> stack;
    stack.push_back(Frame{document});
    while (!stack.empty()) {
        Frame &top = stack.back();
        const GumboVector *children = top.node->type == GUMBO_NODE_DOCUMENT
                                          ? &top.node->v.document.children
                                          : &top.node->v.element.children;
        if (top.next >= children->length) {
            const Frame done = top;
            stack.pop_back();
            switch (done.exit) {
            case Exit::Nothing:
                break;
            case Exit::Breaks:
                out.requireBreaks(done.breaks);
                break;
            case Exit::Cell:
                if (done.notLast)
                    out.tab();
                else
                    out.requireBreaks(0);
                break;
            case Exit::Row:
                rows.pop_back();
                if (done.notLast)
                    out.lineBreak();
                break;
            case Exit::Table:
                tables.pop_back();
                if (done.breaks > 0)
                    out.requireBreaks(done.breaks);
                break;
            case Exit::AtomicEnd:
                out.atomicInlineEnd();
                break;
            }
            continue;
        }
        const auto *node = static_cast<const GumboNode *>(children->data[top.next++]);
        if (top.onlyChild && node != top.onlyChild)
            continue;
        const bool visible = top.visible;
        const WhiteSpace whiteSpace = top.whiteSpace;
        const bool inVector = top.vector;
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            if (visible && !inVector && !writeMathIdentifier(out, node))
                out.textUtf8(node->v.text.text, whiteSpace);
            continue;
        case GUMBO_NODE_ELEMENT:
            break;
        default: // comments, and the contents of <template>
            continue;
        }
        const GumboElement &element = node->v.element;
        const ElementStyle style = elementStyle(element, stretches);
        if (style.kind == Kind::Hidden)
            continue;
        Frame frame{node};
        frame.visible = style.style.visibility == StyleAttribute::VisibilityUnset
                            ? visible
                            : style.style.visibility == StyleAttribute::Visible;
        frame.whiteSpace =
            style.style.hasWhiteSpace ? style.style.whiteSpace
            : element.tag_namespace == GUMBO_NAMESPACE_HTML && keepsWhiteSpace(element.tag)
                ? WhiteSpace::Preserve
                : whiteSpace;
        frame.vector = inVector;
        const bool shown = frame.visible;
        if (inVector) {
            // Inside an SVG picture only its texts show, each on a line of its own.
            if (element.tag_namespace == GUMBO_NAMESPACE_SVG &&
                (element.tag == GUMBO_TAG_TITLE || element.tag == GUMBO_TAG_DESC ||
                 element.tag == GUMBO_TAG_STYLE || element.tag == GUMBO_TAG_SCRIPT))
                continue;
            GumboStringPiece name = element.original_tag;
            gumbo_tag_from_original_text(&name);
            const bool isText = name.length == 4 && strncasecmp(name.data, "text", 4) == 0;
            if (isText) {
                frame.vector = false;
                if (shown)
                    out.requireBreaks(1);
                frame.exit = Exit::Breaks;
                frame.breaks = 1;
            }
            stack.push_back(frame);
            continue;
        }
        switch (style.kind) {
        case Kind::Hidden:
        case Kind::Inline:
            break;
        case Kind::Block:
        case Kind::Paragraph:
            frame.breaks = style.kind == Kind::Paragraph ? 2 : 1;
            if (shown) {
                out.requireBreaks(frame.breaks);
                frame.exit = Exit::Breaks;
            }
            break;
        case Kind::Table:
            tables.push_back(lastRow(node, stretches));
            frame.exit = Exit::Table;
            frame.breaks = shown ? 1 : 0;
            if (shown)
                out.requireBreaks(1);
            break;
        case Kind::Row:
            rows.push_back(lastCell(node, stretches));
            frame.exit = Exit::Row;
            frame.notLast = shown && !tables.empty() && tables.back() != node;
            break;
        case Kind::Cell:
            frame.exit = Exit::Cell;
            frame.notLast = shown && !rows.empty() && rows.back() != node;
            out.requireBreaks(0);
            break;
        case Kind::LineBreak:
            if (shown)
                out.lineBreak();
            continue;
        case Kind::Atomic:
            if (shown)
                out.atomicInline();
            continue;
        case Kind::Picture: {
            if (!shown)
                continue;
            // Kept on purpose where browsers drop it: a picture's alternative text.
            if (const GumboAttribute *alt = attribute(element, "alt"))
                out.textUtf8(alt->value, WhiteSpace::Collapse);
            else
                out.atomicInline();
            continue;
        }
        case Kind::AtomicContent:
            if (shown) {
                out.atomicInlineStart();
                frame.exit = Exit::AtomicEnd;
            }
            break;
        case Kind::Select:
            if (shown)
                writeSelect(out, node);
            continue;
        case Kind::Details:
            if (shown) {
                out.requireBreaks(1);
                frame.exit = Exit::Breaks;
                frame.breaks = 1;
            }
            if (!attribute(element, "open")) {
                frame.onlyChild = node; // nothing, unless it has a summary
                for (unsigned i = 0; i < element.children.length; ++i) {
                    const auto *child = static_cast<const GumboNode *>(element.children.data[i]);
                    if (isElement(child, GUMBO_TAG_SUMMARY)) {
                        frame.onlyChild = child;
                        break;
                    }
                }
            }
            break;
        case Kind::Vector:
        case Kind::Formula:
            if (shown)
                out.atomicInline();
            frame.vector = style.kind == Kind::Vector;
            frame.exit = Exit::AtomicEnd;
            break;
        }
        stack.push_back(frame);
    }
    return out.take();
}

} // namespace

namespace TivHtmlText {

QString toPlainText(QStringView html) {
    return toPlainText(html, true);
}

namespace {

enum class Parser { Fastest, FastPathOnly, GumboOnly };

std::optional<QString> convert(QStringView html, bool leaveOutInline, Parser parser) {
    if (html.isEmpty())
        return QString();
    bool unsafe = false;
    ParserInput input = prepareInput(html, leaveOutInline, &unsafe);
    if (unsafe)
        input = prepareInput(html, false, &unsafe);
    // The text is hardly ever longer than the HTML: room for that much, reserved once, of which
    // only what is written takes memory.
    const qsizetype capacity = html.size();
    if (parser != Parser::GumboOnly) {
        // Most copies are read by the fast path; where it declines, its memory goes at once.
        Arena arena;
        if (const GumboNode *document = TivHtmlFastPath::parse(
                input.utf8.constData(), size_t(input.utf8.size()), &Arena::allocate, &arena))
            return treeText(document, input.stretches, capacity);
        if (parser == Parser::FastPathOnly)
            return std::nullopt;
    }
    Arena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Arena::allocate;
    options.deallocator = &Arena::deallocate;
    options.userdata = &arena;
    options.max_errors = 0; // the parse errors are not wanted, only the tree
    // The tree lives in the arena, which frees it at once (no gumbo_destroy_output).
    const GumboOutput *output =
        gumbo_parse_with_options(&options, input.utf8.constData(), size_t(input.utf8.size()));
    if (!output)
        return html.toString();
    return treeText(output->document, input.stretches, capacity);
}

} // namespace

QString toPlainText(QStringView html, bool leaveOutInline) {
    return *convert(html, leaveOutInline, Parser::Fastest);
}

std::optional<QString> fastPathText(QStringView html, bool leaveOutInline) {
    return convert(html, leaveOutInline, Parser::FastPathOnly);
}

QString gumboText(QStringView html, bool leaveOutInline) {
    return *convert(html, leaveOutInline, Parser::GumboOnly);
}

} // namespace TivHtmlText
