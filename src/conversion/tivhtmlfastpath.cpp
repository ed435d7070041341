// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivhtmlfastpath.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

struct NamedReference {
    const char *name; // without its semicolon
    const char *text; // UTF-8
};
#include "tivhtmlentities.inc"

// ---------------------------------------------------------------------------------------------
// Characters.

inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
inline bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool isAlnum(char c) {
    return isAlpha(c) || isDigit(c);
}
inline char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// How a byte of text is copied: as it is, or by a rule of its own.
enum ByteClass : uint8_t { Plain, Ampersand, CarriageReturn, Refused, Multibyte };

constexpr auto ByteClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        if (c >= 0x80)
            classes[c] = Multibyte;
        else if (c == '&')
            classes[c] = Ampersand;
        else if (c == '\r')
            classes[c] = CarriageReturn;
        else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\f') || c == 0x7F)
            classes[c] = Refused; // NUL and the controls gumbo replaces
        else
            classes[c] = Plain;
    }
    return classes;
}();

void appendUtf8(char *&out, uint32_t c) {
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

// Whether gumbo keeps the code point as it is (it replaces controls and noncharacters by
// U+FFFD, in the input and from numeric references alike).
bool keptAsIs(uint32_t c) {
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\f';
    if (c >= 0x7F && c <= 0x9F)
        return false;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    if (c >= 0xFDD0 && c <= 0xFDEF)
        return false;
    return (c & 0xFFFE) != 0xFFFE && c <= 0x10FFFF;
}

// ---------------------------------------------------------------------------------------------
// Tags: what the tree builder does with each, by gumbo's tag numbers.

using TagSet = std::array<bool, GUMBO_TAG_LAST + 1>;

constexpr TagSet tagSet(std::initializer_list<GumboTag> tags) {
    TagSet set{};
    for (GumboTag tag : tags)
        set[tag] = true;
    return set;
}

// Elements that end the search of an "any other" end tag, and of the list item algorithm.
constexpr TagSet Special = tagSet({
    GUMBO_TAG_ADDRESS,    GUMBO_TAG_APPLET,     GUMBO_TAG_AREA,     GUMBO_TAG_ARTICLE,
    GUMBO_TAG_ASIDE,      GUMBO_TAG_BASE,       GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
    GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,       GUMBO_TAG_BR,       GUMBO_TAG_BUTTON,
    GUMBO_TAG_CAPTION,    GUMBO_TAG_CENTER,     GUMBO_TAG_COL,      GUMBO_TAG_COLGROUP,
    GUMBO_TAG_MENUITEM,   GUMBO_TAG_DD,         GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,
    GUMBO_TAG_DIV,        GUMBO_TAG_DL,         GUMBO_TAG_DT,       GUMBO_TAG_EMBED,
    GUMBO_TAG_FIELDSET,   GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,   GUMBO_TAG_FOOTER,
    GUMBO_TAG_FORM,       GUMBO_TAG_FRAME,      GUMBO_TAG_FRAMESET, GUMBO_TAG_H1,
    GUMBO_TAG_H2,         GUMBO_TAG_H3,         GUMBO_TAG_H4,       GUMBO_TAG_H5,
    GUMBO_TAG_H6,         GUMBO_TAG_HEAD,       GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,
    GUMBO_TAG_HR,         GUMBO_TAG_HTML,       GUMBO_TAG_IFRAME,   GUMBO_TAG_IMG,
    GUMBO_TAG_INPUT,      GUMBO_TAG_ISINDEX,    GUMBO_TAG_LI,       GUMBO_TAG_LINK,
    GUMBO_TAG_LISTING,    GUMBO_TAG_MARQUEE,    GUMBO_TAG_MENU,     GUMBO_TAG_META,
    GUMBO_TAG_NAV,        GUMBO_TAG_NOEMBED,    GUMBO_TAG_NOFRAMES, GUMBO_TAG_NOSCRIPT,
    GUMBO_TAG_OBJECT,     GUMBO_TAG_OL,         GUMBO_TAG_P,        GUMBO_TAG_PARAM,
    GUMBO_TAG_PLAINTEXT,  GUMBO_TAG_PRE,        GUMBO_TAG_SCRIPT,   GUMBO_TAG_SECTION,
    GUMBO_TAG_SELECT,     GUMBO_TAG_STYLE,      GUMBO_TAG_SUMMARY,  GUMBO_TAG_TABLE,
    GUMBO_TAG_TBODY,      GUMBO_TAG_TD,         GUMBO_TAG_TEMPLATE, GUMBO_TAG_TEXTAREA,
    GUMBO_TAG_TFOOT,      GUMBO_TAG_TH,         GUMBO_TAG_THEAD,    GUMBO_TAG_TITLE,
    GUMBO_TAG_TR,         GUMBO_TAG_UL,         GUMBO_TAG_WBR,      GUMBO_TAG_XMP,
});

// Formatting elements: the tree builder reopens them after blocks and moves them when their
// end tags are misnested. Here they must nest: one that would be closed by anything but its
// own end tag while it is the current node makes the fast path decline.
constexpr TagSet Formatting = tagSet({
    GUMBO_TAG_A,
    GUMBO_TAG_B,
    GUMBO_TAG_BIG,
    GUMBO_TAG_CODE,
    GUMBO_TAG_EM,
    GUMBO_TAG_FONT,
    GUMBO_TAG_I,
    GUMBO_TAG_NOBR,
    GUMBO_TAG_S,
    GUMBO_TAG_SMALL,
    GUMBO_TAG_STRIKE,
    GUMBO_TAG_STRONG,
    GUMBO_TAG_TT,
    GUMBO_TAG_U,
});

// Start tags that close an open p, then open their element.
constexpr TagSet ClosesP = tagSet({
    GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE,  GUMBO_TAG_ASIDE,      GUMBO_TAG_BLOCKQUOTE,
    GUMBO_TAG_CENTER,  GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,        GUMBO_TAG_DIV,
    GUMBO_TAG_DL,      GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,
    GUMBO_TAG_FOOTER,  GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,     GUMBO_TAG_MENU,
    GUMBO_TAG_MAIN,    GUMBO_TAG_NAV,      GUMBO_TAG_OL,         GUMBO_TAG_P,
    GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY,  GUMBO_TAG_UL,
});

// End tags that close their element, and what it holds, when it is in scope.
constexpr TagSet ClosedInScope = tagSet({
    GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,    GUMBO_TAG_BLOCKQUOTE,
    GUMBO_TAG_BUTTON,  GUMBO_TAG_CENTER,  GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,
    GUMBO_TAG_DIV,     GUMBO_TAG_DL,      GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION,
    GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER,  GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,
    GUMBO_TAG_LISTING, GUMBO_TAG_MAIN,    GUMBO_TAG_MENU,     GUMBO_TAG_NAV,
    GUMBO_TAG_OL,      GUMBO_TAG_PRE,     GUMBO_TAG_SECTION,  GUMBO_TAG_SUMMARY,
    GUMBO_TAG_UL,
});

// Elements whose end tags may be left out: closed by what closes their parent.
constexpr TagSet ImpliedEnd = tagSet({
    GUMBO_TAG_DD,
    GUMBO_TAG_DT,
    GUMBO_TAG_LI,
    GUMBO_TAG_OPTION,
    GUMBO_TAG_OPTGROUP,
    GUMBO_TAG_P,
    GUMBO_TAG_RP,
    GUMBO_TAG_RB,
    GUMBO_TAG_RT,
    GUMBO_TAG_RTC,
});

constexpr TagSet Headings = tagSet({
    GUMBO_TAG_H1,
    GUMBO_TAG_H2,
    GUMBO_TAG_H3,
    GUMBO_TAG_H4,
    GUMBO_TAG_H5,
    GUMBO_TAG_H6,
});

// Start tags the fast path leaves to gumbo wherever they come.
constexpr TagSet Declined = tagSet({
    GUMBO_TAG_HTML,     GUMBO_TAG_BODY,     GUMBO_TAG_FRAMESET, GUMBO_TAG_FRAME,
    GUMBO_TAG_TEMPLATE, GUMBO_TAG_MENUITEM, GUMBO_TAG_NOSCRIPT, GUMBO_TAG_PLAINTEXT,
    GUMBO_TAG_APPLET,   GUMBO_TAG_MARQUEE,  GUMBO_TAG_OBJECT,   GUMBO_TAG_IMAGE,
    GUMBO_TAG_ISINDEX,  GUMBO_TAG_SELECT,   GUMBO_TAG_RB,       GUMBO_TAG_RP,
    GUMBO_TAG_RT,       GUMBO_TAG_RTC,      GUMBO_TAG_MATH,     GUMBO_TAG_SVG,
    GUMBO_TAG_CAPTION,  GUMBO_TAG_COLGROUP, GUMBO_TAG_COL,
});

// Void elements that go where they are and are closed at once.
constexpr TagSet Void = tagSet({
    GUMBO_TAG_AREA,
    GUMBO_TAG_BR,
    GUMBO_TAG_EMBED,
    GUMBO_TAG_IMG,
    GUMBO_TAG_KEYGEN,
    GUMBO_TAG_WBR,
    GUMBO_TAG_INPUT,
    GUMBO_TAG_PARAM,
    GUMBO_TAG_SOURCE,
    GUMBO_TAG_TRACK,
    GUMBO_TAG_BASE,
    GUMBO_TAG_BASEFONT,
    GUMBO_TAG_BGSOUND,
    GUMBO_TAG_LINK,
    GUMBO_TAG_META,
});

// Start tags a document may hold in its head.
constexpr TagSet HeadContent = tagSet({
    GUMBO_TAG_BASE,
    GUMBO_TAG_BASEFONT,
    GUMBO_TAG_BGSOUND,
    GUMBO_TAG_LINK,
    GUMBO_TAG_META,
    GUMBO_TAG_TITLE,
    GUMBO_TAG_NOFRAMES,
    GUMBO_TAG_STYLE,
    GUMBO_TAG_SCRIPT,
});

constexpr TagSet TableSections = tagSet({GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD});

// Start tags that end a cell or a row and are then read again.
constexpr TagSet TableStructure = tagSet({
    GUMBO_TAG_CAPTION,
    GUMBO_TAG_COL,
    GUMBO_TAG_COLGROUP,
    GUMBO_TAG_TBODY,
    GUMBO_TAG_TD,
    GUMBO_TAG_TFOOT,
    GUMBO_TAG_TH,
    GUMBO_TAG_THEAD,
    GUMBO_TAG_TR,
});

// How the text of an element is read up to its end tag.
enum class RawText { No, Rcdata, Rawtext, Script };

// ---------------------------------------------------------------------------------------------

enum class Mode {
    Initial,
    BeforeHtml,
    BeforeHead,
    InHead,
    AfterHead,
    InBody,
    InTable,
    InTableBody,
    InRow,
    InCell
};

enum class Scope { Default, ListItem, Button, Table };

struct AttributeToken {
    const char *name; // lower case, NUL-terminated, in the text buffer
    size_t nameLength;
    const char *value; // NUL-terminated, in the text buffer
};

struct TagToken {
    bool end = false;
    GumboTag tag = GUMBO_TAG_UNKNOWN;
    const char *begin = nullptr; // '<'
    const char *end_ = nullptr;  // after '>'
    std::vector<AttributeToken> attributes;
};

class FastParser {
public:
    FastParser(const char *html, size_t length, GumboAllocatorFunction allocate, void *userdata)
        : mP(html), mEnd(html + length), mAllocate(allocate), mUserdata(userdata) {
        // Everything the tree holds as text (decoded text, attribute names and values) comes from
        // the input, at most a little longer (a few references are longer than their names)
        // plus a NUL each, and each NUL stands for at least one byte of markup.
        mTextCapacity = length * 2 + 64;
        mText = static_cast<char *>(allocate(userdata, mTextCapacity));
        mTextWrite = mText;
        mDocument = newNode(GUMBO_NODE_DOCUMENT);
        mStack.reserve(64);
        mToken.attributes.reserve(8);
    }

    const GumboNode *run();

private:
    // --- memory ---

    // Nodes, attributes and child lists come from blocks of the caller's memory, one after
    // another (nothing is freed before the whole tree).
    void *allocate(size_t size) {
        size = (size + 7) & ~size_t(7);
        if (size > mBlockLeft) {
            static constexpr size_t BlockSize = size_t(1) << 20;
            if (size > BlockSize / 8)
                return mAllocate(mUserdata, size);
            mBlock = static_cast<char *>(mAllocate(mUserdata, BlockSize));
            mBlockLeft = BlockSize;
        }
        void *p = mBlock;
        mBlock += size;
        mBlockLeft -= size;
        return p;
    }

    GumboNode *newNode(GumboNodeType type) {
        auto *node = static_cast<GumboNode *>(allocate(sizeof(GumboNode)));
        std::memset(node, 0, sizeof(GumboNode));
        node->type = type;
        return node;
    }

    static GumboVector &childrenOf(GumboNode *node) {
        return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                 : node->v.element.children;
    }

    void push(GumboVector &vector, void *item) {
        if (vector.length == vector.capacity) {
            const unsigned capacity = vector.capacity ? vector.capacity * 2 : 4;
            auto **data = static_cast<void **>(allocate(capacity * sizeof(void *)));
            if (vector.length)
                std::memcpy(data, vector.data, vector.length * sizeof(void *));
            vector.data = data;
            vector.capacity = capacity;
        }
        vector.data[vector.length++] = item;
    }

    void appendChild(GumboNode *parent, GumboNode *child) {
        GumboVector &children = childrenOf(parent);
        child->parent = parent;
        child->index_within_parent = children.length;
        push(children, child);
    }

    // --- the stack of open elements ---

    GumboNode *current() const { return mStack.back(); }
    GumboTag currentTag() const { return mStack.back()->v.element.tag; }

    GumboNode *insert(GumboTag tag, const TagToken *token) {
        GumboNode *node = newNode(GUMBO_NODE_ELEMENT);
        GumboElement &element = node->v.element;
        element.tag = tag;
        element.tag_namespace = GUMBO_NAMESPACE_HTML;
        if (token) {
            element.original_tag.data = token->begin;
            element.original_tag.length = size_t(token->end_ - token->begin);
            for (const AttributeToken &a : token->attributes) {
                auto *attribute = static_cast<GumboAttribute *>(allocate(sizeof(GumboAttribute)));
                std::memset(attribute, 0, sizeof(GumboAttribute));
                attribute->attr_namespace = GUMBO_ATTR_NAMESPACE_NONE;
                attribute->name = a.name;
                attribute->value = a.value;
                push(element.attributes, attribute);
            }
        }
        appendChild(mStack.empty() ? mDocument : current(), node);
        mStack.push_back(node);
        return node;
    }

    // Closes the current element. A formatting element closed other than by its own end tag
    // would be reopened by the tree builder: that is gumbo's to do.
    void pop() {
        if (Formatting[currentTag()])
            mFailed = true;
        mStack.pop_back();
    }

    void popUntil(GumboTag tag) {
        while (!mFailed && mStack.size() > 1) {
            const GumboTag popped = currentTag();
            pop();
            if (popped == tag)
                return;
        }
    }

    void popUntilHeading() {
        while (!mFailed && mStack.size() > 1) {
            const GumboTag popped = currentTag();
            pop();
            if (Headings[popped])
                return;
        }
    }

    bool inScope(GumboTag tag, Scope scope) const {
        for (size_t i = mStack.size(); i-- > 0;) {
            const GumboTag t = mStack[i]->v.element.tag;
            if (t == tag)
                return true;
            if (isScopeBoundary(t, scope))
                return false;
        }
        return false;
    }

    bool headingInScope() const {
        for (size_t i = mStack.size(); i-- > 0;) {
            const GumboTag t = mStack[i]->v.element.tag;
            if (Headings[t])
                return true;
            if (isScopeBoundary(t, Scope::Default))
                return false;
        }
        return false;
    }

    static bool isScopeBoundary(GumboTag t, Scope scope) {
        switch (scope) {
        case Scope::Table:
            return t == GUMBO_TAG_HTML || t == GUMBO_TAG_TABLE || t == GUMBO_TAG_TEMPLATE;
        case Scope::ListItem:
            if (t == GUMBO_TAG_OL || t == GUMBO_TAG_UL)
                return true;
            break;
        case Scope::Button:
            if (t == GUMBO_TAG_BUTTON)
                return true;
            break;
        case Scope::Default:
            break;
        }
        switch (t) {
        case GUMBO_TAG_APPLET:
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_HTML:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
        case GUMBO_TAG_MARQUEE:
        case GUMBO_TAG_OBJECT:
        case GUMBO_TAG_TEMPLATE:
            return true;
        default:
            return false;
        }
    }

    bool isOpen(GumboTag tag) const {
        return std::any_of(mStack.begin(), mStack.end(),
                           [tag](const GumboNode *n) { return n->v.element.tag == tag; });
    }

    void generateImpliedEndTags(GumboTag except) {
        while (!mFailed && ImpliedEnd[currentTag()] && currentTag() != except)
            pop();
    }

    // Closes the open `tag` and whatever is open inside it.
    void closeElement(GumboTag tag) {
        generateImpliedEndTags(tag);
        popUntil(tag);
    }

    void closePInButtonScope() {
        if (inScope(GUMBO_TAG_P, Scope::Button))
            closeElement(GUMBO_TAG_P);
    }

    void clearStackBackTo(std::initializer_list<GumboTag> context) {
        while (!mFailed && std::find(context.begin(), context.end(), currentTag()) == context.end())
            pop();
    }
    void clearToTableContext() {
        clearStackBackTo({GUMBO_TAG_TABLE, GUMBO_TAG_TEMPLATE, GUMBO_TAG_HTML});
    }
    void clearToTableBodyContext() {
        clearStackBackTo({GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD, GUMBO_TAG_TEMPLATE,
                          GUMBO_TAG_HTML});
    }
    void clearToRowContext() {
        clearStackBackTo({GUMBO_TAG_TR, GUMBO_TAG_TEMPLATE, GUMBO_TAG_HTML});
    }

    void closeCell() {
        generateImpliedEndTags(GUMBO_TAG_LAST);
        while (!mFailed && currentTag() != GUMBO_TAG_TD && currentTag() != GUMBO_TAG_TH)
            pop();
        if (!mFailed)
            pop();
        mMode = Mode::InRow;
    }

    void resetMode() {
        for (size_t i = mStack.size(); i-- > 0;) {
            switch (mStack[i]->v.element.tag) {
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TH:
                if (i == 0)
                    break;
                mMode = Mode::InCell;
                return;
            case GUMBO_TAG_TR:
                mMode = Mode::InRow;
                return;
            case GUMBO_TAG_TBODY:
            case GUMBO_TAG_THEAD:
            case GUMBO_TAG_TFOOT:
                mMode = Mode::InTableBody;
                return;
            case GUMBO_TAG_TABLE:
                mMode = Mode::InTable;
                return;
            case GUMBO_TAG_BODY:
                mMode = Mode::InBody;
                return;
            case GUMBO_TAG_SELECT:
            case GUMBO_TAG_CAPTION:
            case GUMBO_TAG_COLGROUP:
            case GUMBO_TAG_TEMPLATE:
            case GUMBO_TAG_HEAD:
            case GUMBO_TAG_FRAMESET:
            case GUMBO_TAG_HTML:
                mFailed = true;
                return;
            default:
                break;
            }
        }
        mMode = Mode::InBody;
    }

    // --- text ---

    // Decodes input[from, to) into the text buffer at mTextWrite (not yet kept): references
    // (where `references`), line ends, and checks that gumbo would keep every character as it
    // is. Returns the length, or declines.
    size_t decode(const char *from, const char *to, bool references);
    bool decodeReference(const char *&p, const char *to, char *&out);
    // Keeps [data, data + length) of the text buffer (at or after mTextWrite) as a text node of
    // the current element, joined to the text node before it if that is its last child.
    void insertText(const char *data, size_t length);
    void characters(const char *from, const char *to);

    // --- markup ---

    bool readTag(TagToken &token);
    GumboTag tagOf(const char *name, size_t length);
    const char *keepString(const char *from, size_t length, bool lowerCase);
    void startTag(TagToken &token);
    void startTagInHead(TagToken &token);
    void startTagInBody(TagToken &token);
    void endTag(const TagToken &token);
    void endTagInBody(const TagToken &token);
    void readRawText(TagToken &token, RawText kind);
    void endOfFile();

    const char *mP;
    const char *mEnd;
    GumboAllocatorFunction mAllocate;
    void *mUserdata;
    char *mBlock = nullptr;
    size_t mBlockLeft = 0;
    char *mText = nullptr;
    char *mTextWrite = nullptr;
    size_t mTextCapacity = 0;
    GumboNode *mLastText = nullptr; // the text node that ends at mTextWrite - 1

    GumboNode *mDocument = nullptr;
    GumboNode *mHead = nullptr;
    GumboNode *mForm = nullptr;
    std::vector<GumboNode *> mStack;
    Mode mMode = Mode::Initial;
    bool mQuirks = true;
    bool mIgnoreLineFeed = false; // right after <pre>, <listing> or <textarea>
    bool mFailed = false;
    TagToken mToken;
    // Names already looked up (a copy uses few): a name of up to 8 characters, in lower case,
    // as a number, and its tag.
    struct KnownName {
        uint64_t key = 0;
        GumboTag tag = GUMBO_TAG_UNKNOWN;
    };
    std::array<KnownName, 64> mKnownNames{};
};

GumboTag FastParser::tagOf(const char *name, size_t length) {
    if (length == 0 || length > 8)
        return gumbo_tagn_enum(name, unsigned(length));
    uint64_t key = 0;
    for (size_t i = 0; i < length; ++i)
        key |= uint64_t(static_cast<unsigned char>(lower(name[i]))) << (8 * i);
    KnownName &known = mKnownNames[(key * 0x9E3779B97F4A7C15ULL) >> 58];
    if (known.key != key) {
        known.key = key;
        known.tag = gumbo_tagn_enum(name, unsigned(length));
    }
    return known.tag;
}

// ---------------------------------------------------------------------------------------------
// Text and character references.

size_t FastParser::decode(const char *p, const char *to, bool references) {
    char *out = mTextWrite;
    if (size_t(to - p) * 5 / 4 + 8 > mTextCapacity - size_t(mTextWrite - mText)) {
        mFailed = true; // cannot happen by the bound above; kept as a guard
        return 0;
    }
    while (p < to) {
        const auto c = static_cast<unsigned char>(*p);
        switch (ByteClasses[c]) {
        case Plain:
            *out++ = char(c);
            ++p;
            continue;
        case CarriageReturn:
            *out++ = '\n';
            ++p;
            if (p < to && *p == '\n')
                ++p;
            continue;
        case Refused:
            mFailed = true;
            return 0;
        case Ampersand:
            if (!references) {
                *out++ = '&';
                ++p;
                continue;
            }
            if (!decodeReference(p, to, out))
                return 0;
            continue;
        case Multibyte: {
            const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            if (length == 0 || to - p < length) {
                mFailed = true;
                return 0;
            }
            uint32_t code = c & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
            for (int k = 1; k < length; ++k) {
                const auto b = static_cast<unsigned char>(p[k]);
                if ((b & 0xC0) != 0x80) {
                    mFailed = true;
                    return 0;
                }
                code = (code << 6) | (b & 0x3F);
            }
            if (!keptAsIs(code)) {
                mFailed = true;
                return 0;
            }
            std::memcpy(out, p, size_t(length));
            out += length;
            p += length;
            continue;
        }
        }
    }
    return size_t(out - mTextWrite);
}

// At p[0] == '&': writes what the reference stands for, or the '&' itself where it starts none.
// Declines references gumbo reads by rules of their own: without their semicolon, numbers of
// characters it replaces.
bool FastParser::decodeReference(const char *&p, const char *to, char *&out) {
    const char *q = p + 1;
    if (q < to && *q == '#') {
        ++q;
        const bool hex = q < to && (*q == 'x' || *q == 'X');
        if (hex)
            ++q;
        uint32_t code = 0;
        const char *digits = q;
        while (q < to && q - digits < 8) {
            const char d = *q;
            int value;
            if (isDigit(d))
                value = d - '0';
            else if (hex && lower(d) >= 'a' && lower(d) <= 'f')
                value = lower(d) - 'a' + 10;
            else
                break;
            code = code * (hex ? 16 : 10) + uint32_t(value);
            ++q;
        }
        if (q == digits || q >= to || *q != ';' || !keptAsIs(code) || code == 0) {
            mFailed = true;
            return false;
        }
        appendUtf8(out, code);
        p = q + 1;
        return true;
    }
    const char *name = q;
    while (q < to && isAlnum(*q))
        ++q;
    if (q == name) { // "& ", "&;", "&<": no reference
        *out++ = '&';
        ++p;
        return true;
    }
    const std::string_view word(name, size_t(q - name));
    if (q < to && *q == ';') {
        const auto *found = std::lower_bound(std::begin(NamedReferences), std::end(NamedReferences),
                                             word, [](const NamedReference &r, std::string_view w) {
                                                 return std::string_view(r.name) < w;
                                             });
        if (found != std::end(NamedReferences) && std::string_view(found->name) == word) {
            const size_t length = std::strlen(found->text);
            std::memcpy(out, found->text, length);
            out += length;
            p = q + 1;
            return true;
        }
    }
    // Not a whole name: a legacy name at its start would still be read (by rules that differ
    // between text and attributes).
    for (const char *legacy : LegacyNames) {
        if (word.starts_with(legacy)) {
            mFailed = true;
            return false;
        }
    }
    *out++ = '&';
    ++p;
    return true;
}

void FastParser::insertText(const char *data, size_t length) {
    if (length == 0)
        return;
    GumboNode *parent = current();
    const GumboVector &children = parent->v.element.children;
    char *at = mTextWrite;
    GumboNode *node = nullptr;
    if (mLastText && children.length > 0 && children.data[children.length - 1] == mLastText) {
        node = mLastText;
        at = mTextWrite - 1; // over the NUL of the text before
    }
    if (at != data)
        std::memmove(at, data, length);
    at[length] = '\0';
    mTextWrite = at + length + 1;
    if (!node) {
        node = newNode(GUMBO_NODE_TEXT);
        node->v.text.text = at;
        appendChild(parent, node);
        mLastText = node;
    }
}

// A run of character tokens, input[from, to), as the current mode takes it.
void FastParser::characters(const char *from, const char *to) {
    if (mIgnoreLineFeed) {
        mIgnoreLineFeed = false;
        if (*from == '&') {
            mFailed = true; // a reference to a line feed would go too
            return;
        }
        if (*from == '\r')
            from += (from + 1 < to && from[1] == '\n') ? 2 : 1;
        else if (*from == '\n')
            ++from;
    }
    const auto skipSpace = [&] {
        while (from < to && isSpace(*from))
            ++from;
    };
    while (from < to && !mFailed) {
        switch (mMode) {
        case Mode::InBody:
        case Mode::InCell: {
            const size_t length = decode(from, to, true);
            if (!mFailed)
                insertText(mTextWrite, length);
            return;
        }
        case Mode::InTable:
        case Mode::InTableBody:
        case Mode::InRow: {
            // White space stays in the table; other text (and a reference, which may be
            // either) goes before it.
            if (std::any_of(from, to, [](char c) { return !isSpace(c); })) {
                mFailed = true;
                return;
            }
            const size_t length = decode(from, to, false);
            if (!mFailed)
                insertText(mTextWrite, length);
            return;
        }
        case Mode::Initial:
        case Mode::BeforeHtml:
        case Mode::BeforeHead:
            skipSpace(); // ignored
            if (from == to)
                return;
            if (mMode == Mode::Initial) {
                mMode = Mode::BeforeHtml;
            } else if (mMode == Mode::BeforeHtml) {
                insert(GUMBO_TAG_HTML, nullptr);
                mMode = Mode::BeforeHead;
            } else {
                mHead = insert(GUMBO_TAG_HEAD, nullptr);
                mMode = Mode::InHead;
            }
            continue;
        case Mode::InHead:
        case Mode::AfterHead: {
            // White space stays in the head, or between the head and the body.
            const char *space = from;
            skipSpace();
            if (from != space) {
                const size_t length = decode(space, from, false);
                if (mFailed)
                    return;
                insertText(mTextWrite, length);
            }
            if (from == to)
                return;
            if (mMode == Mode::InHead) {
                pop();
                mMode = Mode::AfterHead;
            } else {
                insert(GUMBO_TAG_BODY, nullptr);
                mMode = Mode::InBody;
            }
            continue;
        }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Tags.

// A copy of input[from, from + length) in the text buffer, NUL-terminated.
const char *FastParser::keepString(const char *from, size_t length, bool lowerCase) {
    char *at = mTextWrite;
    for (size_t i = 0; i < length; ++i)
        at[i] = lowerCase ? lower(from[i]) : from[i];
    at[length] = '\0';
    mTextWrite = at + length + 1;
    mLastText = nullptr;
    return at;
}

// Reads the tag at mP (a '<' followed by a letter, or "</" and a letter) into `token` and moves
// past it. Returns false to decline (the input ends inside the tag, or it holds characters
// outside ASCII outside its quoted values).
bool FastParser::readTag(TagToken &token) {
    const char *p = mP;
    token.begin = p;
    token.end = p[1] == '/';
    token.attributes.clear();
    p += token.end ? 2 : 1;
    const char *name = p;
    while (p < mEnd && !isSpace(*p) && *p != '/' && *p != '>') {
        if (static_cast<unsigned char>(*p) >= 0x80 || *p == '\0')
            return false;
        ++p;
    }
    token.tag = tagOf(name, size_t(p - name));
    for (;;) {
        while (p < mEnd && isSpace(*p))
            ++p;
        if (p >= mEnd)
            return false;
        if (*p == '>') {
            token.end_ = p + 1;
            mP = p + 1;
            return true;
        }
        if (*p == '/') {
            // A self-closing flag, of no effect on HTML elements (void ones are closed anyway).
            ++p;
            continue;
        }
        // An attribute's name (a leading '=' belongs to it).
        const char *attrName = p++;
        while (p < mEnd && !isSpace(*p) && *p != '/' && *p != '>' && *p != '=')
            ++p;
        const char *attrNameEnd = p;
        if (std::any_of(attrName, attrNameEnd,
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80 || c == '\0'; }))
            return false;
        while (p < mEnd && isSpace(*p))
            ++p;
        const char *valueFrom = p, *valueTo = p;
        if (p < mEnd && *p == '=') {
            ++p;
            while (p < mEnd && isSpace(*p))
                ++p;
            if (p >= mEnd)
                return false;
            if (*p == '"' || *p == '\'') {
                const char quote = *p++;
                valueFrom = p;
                while (p < mEnd && *p != quote)
                    ++p;
                if (p >= mEnd)
                    return false;
                valueTo = p++;
                // After a quoted value comes white space, '/' or '>'; anything else starts the
                // next attribute at once (as white space would).
            } else {
                valueFrom = p;
                while (p < mEnd && !isSpace(*p) && *p != '>')
                    ++p;
                valueTo = p;
            }
        }
        if (token.end)
            continue; // an end tag's attributes are dropped
        const size_t nameLength = size_t(attrNameEnd - attrName);
        const bool duplicate =
            std::any_of(token.attributes.begin(), token.attributes.end(), [&](const auto &a) {
                if (a.nameLength != nameLength)
                    return false;
                for (size_t k = 0; k < nameLength; ++k)
                    if (a.name[k] != lower(attrName[k]))
                        return false;
                return true;
            });
        if (duplicate)
            continue; // the first one wins
        AttributeToken attribute;
        attribute.name = keepString(attrName, nameLength, true);
        attribute.nameLength = nameLength;
        const size_t length = decode(valueFrom, valueTo, true);
        if (mFailed)
            return false;
        mTextWrite[length] = '\0';
        attribute.value = mTextWrite;
        mTextWrite += length + 1;
        token.attributes.push_back(attribute);
    }
}

// The text of a raw text element up to its end tag, which is then read: the element is the
// current node.
void FastParser::readRawText(TagToken &token, RawText kind) {
    const char *name = token.begin + 1;
    size_t nameLength = 0;
    while (isAlnum(name[nameLength]))
        ++nameLength;
    const char *close = mP;
    for (;;) {
        close = static_cast<const char *>(std::memchr(close, '<', size_t(mEnd - close)));
        if (!close || size_t(mEnd - close) < nameLength + 3) {
            mFailed = true; // no end tag: the text goes on to the end
            return;
        }
        bool same = close[1] == '/';
        for (size_t k = 0; same && k < nameLength; ++k)
            same = lower(close[2 + k]) == lower(name[k]);
        const char after = close[2 + nameLength];
        if (same && (isSpace(after) || after == '/' || after == '>'))
            break;
        ++close;
    }
    if (kind == RawText::Script &&
        std::string_view(mP, size_t(close - mP)).find("<!--") != std::string_view::npos) {
        mFailed = true; // escaped script text: states of its own
        return;
    }
    const char *from = mP;
    if (mIgnoreLineFeed) { // <textarea>
        mIgnoreLineFeed = false;
        if (from < close && *from == '&') {
            mFailed = true;
            return;
        }
        if (from < close && *from == '\r')
            from += (from + 1 < close && from[1] == '\n') ? 2 : 1;
        else if (from < close && *from == '\n')
            ++from;
    }
    const size_t length = decode(from, close, kind == RawText::Rcdata);
    if (mFailed)
        return;
    insertText(mTextWrite, length);
    mP = close;
    TagToken endToken;
    if (!readTag(endToken)) {
        mFailed = true;
        return;
    }
    mStack.pop_back();
}

void FastParser::startTag(TagToken &token) {
    const GumboTag tag = token.tag;
    // <html> and <body> are read here only where they open their elements.
    const bool opens = (tag == GUMBO_TAG_HTML && mMode <= Mode::BeforeHtml) ||
                       (tag == GUMBO_TAG_BODY && mMode < Mode::InBody);
    if (Declined[tag] && !opens) {
        mFailed = true;
        return;
    }
    for (;;) {
        if (mFailed)
            return;
        switch (mMode) {
        case Mode::Initial:
            mMode = Mode::BeforeHtml;
            continue;
        case Mode::BeforeHtml:
            if (tag == GUMBO_TAG_HTML) {
                insert(tag, &token);
                mMode = Mode::BeforeHead;
                return;
            }
            insert(GUMBO_TAG_HTML, nullptr);
            mMode = Mode::BeforeHead;
            continue;
        case Mode::BeforeHead:
            if (tag == GUMBO_TAG_HEAD) {
                mHead = insert(tag, &token);
                mMode = Mode::InHead;
                return;
            }
            mHead = insert(GUMBO_TAG_HEAD, nullptr);
            mMode = Mode::InHead;
            continue;
        case Mode::InHead:
            if (HeadContent[tag]) {
                startTagInHead(token);
                return;
            }
            if (tag == GUMBO_TAG_HEAD)
                return; // ignored
            pop();
            mMode = Mode::AfterHead;
            continue;
        case Mode::AfterHead:
            if (tag == GUMBO_TAG_BODY) {
                insert(tag, &token);
                mMode = Mode::InBody;
                return;
            }
            if (HeadContent[tag]) {
                // Into the head, which is open again for it.
                mStack.push_back(mHead);
                startTagInHead(token);
                if (!mFailed)
                    mStack.pop_back();
                return;
            }
            if (tag == GUMBO_TAG_HEAD)
                return;
            insert(GUMBO_TAG_BODY, nullptr);
            mMode = Mode::InBody;
            continue;
        case Mode::InBody:
            startTagInBody(token);
            return;
        case Mode::InTable:
            if (TableSections[tag]) {
                clearToTableContext();
                insert(tag, &token);
                mMode = Mode::InTableBody;
                return;
            }
            if (tag == GUMBO_TAG_TR || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
                clearToTableContext();
                insert(GUMBO_TAG_TBODY, nullptr);
                mMode = Mode::InTableBody;
                continue;
            }
            if (tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_SCRIPT) {
                startTagInHead(token);
                return;
            }
            mFailed = true; // a nested table, a form, or an element moved before the table
            return;
        case Mode::InTableBody:
            if (tag == GUMBO_TAG_TR) {
                clearToTableBodyContext();
                insert(tag, &token);
                mMode = Mode::InRow;
                return;
            }
            if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
                clearToTableBodyContext();
                insert(GUMBO_TAG_TR, nullptr);
                mMode = Mode::InRow;
                continue;
            }
            if (TableSections[tag]) {
                if (!inScope(GUMBO_TAG_TBODY, Scope::Table) &&
                    !inScope(GUMBO_TAG_THEAD, Scope::Table) &&
                    !inScope(GUMBO_TAG_TFOOT, Scope::Table))
                    return;
                clearToTableBodyContext();
                pop();
                mMode = Mode::InTable;
                continue;
            }
            mMode = Mode::InTable; // as in a table, then back
            startTag(token);
            if (mMode == Mode::InTable)
                mMode = Mode::InTableBody;
            return;
        case Mode::InRow:
            if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
                clearToRowContext();
                insert(tag, &token);
                mMode = Mode::InCell;
                return;
            }
            if (TableSections[tag] || tag == GUMBO_TAG_TR) {
                if (!inScope(GUMBO_TAG_TR, Scope::Table))
                    return;
                clearToRowContext();
                pop();
                mMode = Mode::InTableBody;
                continue;
            }
            mMode = Mode::InTable;
            startTag(token);
            if (mMode == Mode::InTable)
                mMode = Mode::InRow;
            return;
        case Mode::InCell:
            if (TableStructure[tag]) {
                if (!inScope(GUMBO_TAG_TD, Scope::Table) && !inScope(GUMBO_TAG_TH, Scope::Table))
                    return;
                closeCell();
                continue;
            }
            startTagInBody(token);
            return;
        }
    }
}

void FastParser::startTagInHead(TagToken &token) {
    const GumboTag tag = token.tag;
    switch (tag) {
    case GUMBO_TAG_TITLE:
        insert(tag, &token);
        readRawText(token, RawText::Rcdata);
        return;
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_STYLE:
        insert(tag, &token);
        readRawText(token, RawText::Rawtext);
        return;
    case GUMBO_TAG_SCRIPT:
        insert(tag, &token);
        readRawText(token, RawText::Script);
        return;
    default: // base, basefont, bgsound, link, meta
        insert(tag, &token);
        mStack.pop_back();
        return;
    }
}

void FastParser::startTagInBody(TagToken &token) {
    const GumboTag tag = token.tag;
    if (HeadContent[tag]) {
        startTagInHead(token);
        return;
    }
    if (ClosesP[tag]) {
        closePInButtonScope();
        insert(tag, &token);
        return;
    }
    if (Headings[tag]) {
        closePInButtonScope();
        if (!mFailed && Headings[currentTag()])
            pop();
        insert(tag, &token);
        return;
    }
    if (Formatting[tag]) {
        // An <a> inside an <a>, a <nobr> inside a <nobr>, or a fourth like element: gumbo's
        // rules for formatting elements do more than open them.
        const auto same = std::count_if(mStack.begin(), mStack.end(), [tag](const GumboNode *n) {
            return n->v.element.tag == tag;
        });
        if (same >= ((tag == GUMBO_TAG_A || tag == GUMBO_TAG_NOBR) ? 1 : 3)) {
            mFailed = true;
            return;
        }
        insert(tag, &token);
        return;
    }
    if (Void[tag]) {
        insert(tag, &token);
        mStack.pop_back();
        return;
    }
    switch (tag) {
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_LISTING:
        closePInButtonScope();
        insert(tag, &token);
        mIgnoreLineFeed = true;
        return;
    case GUMBO_TAG_FORM:
        if (mForm)
            return; // ignored
        closePInButtonScope();
        mForm = insert(tag, &token);
        return;
    case GUMBO_TAG_LI:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DT:
        // Closes the list item open in the same list, if any.
        for (size_t i = mStack.size(); i-- > 0;) {
            const GumboTag open = mStack[i]->v.element.tag;
            const bool item = tag == GUMBO_TAG_LI ? open == GUMBO_TAG_LI
                                                  : open == GUMBO_TAG_DD || open == GUMBO_TAG_DT;
            if (item) {
                closeElement(open);
                break;
            }
            if (Special[open] && open != GUMBO_TAG_ADDRESS && open != GUMBO_TAG_DIV &&
                open != GUMBO_TAG_P)
                break;
        }
        closePInButtonScope();
        insert(tag, &token);
        return;
    case GUMBO_TAG_BUTTON:
        if (inScope(GUMBO_TAG_BUTTON, Scope::Default)) {
            mFailed = true;
            return;
        }
        insert(tag, &token);
        return;
    case GUMBO_TAG_TABLE:
        if (!mQuirks)
            closePInButtonScope();
        insert(tag, &token);
        mMode = Mode::InTable;
        return;
    case GUMBO_TAG_HR:
        closePInButtonScope();
        insert(tag, &token);
        mStack.pop_back();
        return;
    case GUMBO_TAG_TEXTAREA:
        insert(tag, &token);
        mIgnoreLineFeed = true;
        readRawText(token, RawText::Rcdata);
        return;
    case GUMBO_TAG_XMP:
        closePInButtonScope();
        insert(tag, &token);
        readRawText(token, RawText::Rawtext);
        return;
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
        insert(tag, &token);
        readRawText(token, RawText::Rawtext);
        return;
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_OPTGROUP:
        if (currentTag() == GUMBO_TAG_OPTION)
            pop();
        insert(tag, &token);
        return;
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TR:
        return; // ignored outside tables
    default:
        insert(tag, &token); // an ordinary element, known or not
        return;
    }
}

void FastParser::endTag(const TagToken &token) {
    const GumboTag tag = token.tag;
    const bool headBodyHtmlBr = tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_BODY ||
                                tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BR;
    if (tag == GUMBO_TAG_TEMPLATE) {
        mFailed = true;
        return;
    }
    for (;;) {
        if (mFailed)
            return;
        switch (mMode) {
        case Mode::Initial:
            mMode = Mode::BeforeHtml;
            continue;
        case Mode::BeforeHtml:
            if (!headBodyHtmlBr)
                return; // ignored
            insert(GUMBO_TAG_HTML, nullptr);
            mMode = Mode::BeforeHead;
            continue;
        case Mode::BeforeHead:
            if (!headBodyHtmlBr)
                return;
            mHead = insert(GUMBO_TAG_HEAD, nullptr);
            mMode = Mode::InHead;
            continue;
        case Mode::InHead:
            if (!headBodyHtmlBr)
                return;
            pop();
            mMode = Mode::AfterHead;
            if (tag == GUMBO_TAG_HEAD)
                return;
            continue;
        case Mode::AfterHead:
            if (tag != GUMBO_TAG_BODY && tag != GUMBO_TAG_HTML && tag != GUMBO_TAG_BR)
                return;
            insert(GUMBO_TAG_BODY, nullptr);
            mMode = Mode::InBody;
            continue;
        case Mode::InBody:
            endTagInBody(token);
            return;
        case Mode::InTable:
            if (tag == GUMBO_TAG_TABLE) {
                if (!inScope(GUMBO_TAG_TABLE, Scope::Table))
                    return;
                while (!mFailed && currentTag() != GUMBO_TAG_TABLE)
                    pop();
                if (mFailed)
                    return;
                mStack.pop_back();
                resetMode();
                return;
            }
            if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML || TableStructure[tag])
                return;     // ignored
            mFailed = true; // read as in the body, before the table
            return;
        case Mode::InTableBody:
            if (TableSections[tag]) {
                if (!inScope(tag, Scope::Table))
                    return;
                clearToTableBodyContext();
                pop();
                mMode = Mode::InTable;
                return;
            }
            if (tag == GUMBO_TAG_TABLE) {
                if (!inScope(GUMBO_TAG_TBODY, Scope::Table) &&
                    !inScope(GUMBO_TAG_THEAD, Scope::Table) &&
                    !inScope(GUMBO_TAG_TFOOT, Scope::Table))
                    return;
                clearToTableBodyContext();
                pop();
                mMode = Mode::InTable;
                continue;
            }
            if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML || TableStructure[tag])
                return;
            mFailed = true;
            return;
        case Mode::InRow:
            if (tag == GUMBO_TAG_TR || tag == GUMBO_TAG_TABLE || TableSections[tag]) {
                if (TableSections[tag] && !inScope(tag, Scope::Table))
                    return;
                if (!inScope(GUMBO_TAG_TR, Scope::Table))
                    return;
                clearToRowContext();
                pop();
                mMode = Mode::InTableBody;
                if (tag == GUMBO_TAG_TR)
                    return;
                continue;
            }
            if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML || TableStructure[tag])
                return;
            mFailed = true;
            return;
        case Mode::InCell:
            if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
                if (!inScope(tag, Scope::Table))
                    return;
                generateImpliedEndTags(GUMBO_TAG_LAST);
                popUntil(tag);
                mMode = Mode::InRow;
                return;
            }
            if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_CAPTION ||
                tag == GUMBO_TAG_COL || tag == GUMBO_TAG_COLGROUP)
                return;
            if (tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_TR || TableSections[tag]) {
                if (!inScope(tag, Scope::Table))
                    return;
                closeCell();
                continue;
            }
            endTagInBody(token);
            return;
        }
    }
}

void FastParser::endTagInBody(const TagToken &token) {
    const GumboTag tag = token.tag;
    if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML) {
        // What follows is read as in the body still: the elements stay open.
        if (!inScope(GUMBO_TAG_BODY, Scope::Default))
            return;
        return;
    }
    if (ClosedInScope[tag]) {
        if (inScope(tag, Scope::Default))
            closeElement(tag);
        return;
    }
    switch (tag) {
    case GUMBO_TAG_FORM: {
        GumboNode *form = mForm;
        mForm = nullptr;
        if (!form)
            return;
        bool inScopeNow = false;
        for (size_t i = mStack.size(); i-- > 0;) {
            if (mStack[i] == form) {
                inScopeNow = true;
                break;
            }
            if (isScopeBoundary(mStack[i]->v.element.tag, Scope::Default))
                break;
        }
        if (!inScopeNow)
            return;
        generateImpliedEndTags(GUMBO_TAG_LAST);
        if (!mFailed && current() != form) {
            mFailed = true; // the form alone leaves the stack: what it holds stays open
            return;
        }
        if (!mFailed)
            mStack.pop_back();
        return;
    }
    case GUMBO_TAG_P:
        if (!inScope(GUMBO_TAG_P, Scope::Button))
            insert(GUMBO_TAG_P, nullptr); // an empty paragraph
        closeElement(GUMBO_TAG_P);
        return;
    case GUMBO_TAG_LI:
        if (inScope(tag, Scope::ListItem))
            closeElement(tag);
        return;
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DT:
        if (inScope(tag, Scope::Default))
            closeElement(tag);
        return;
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
        if (headingInScope()) {
            generateImpliedEndTags(GUMBO_TAG_LAST);
            popUntilHeading();
        }
        return;
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_MARQUEE:
    case GUMBO_TAG_OBJECT:
        return; // never opened here (declined), so never in scope
    case GUMBO_TAG_BR:
        insert(GUMBO_TAG_BR, nullptr);
        mStack.pop_back();
        return;
    default:
        break;
    }
    if (Formatting[tag]) {
        if (currentTag() == tag) {
            mStack.pop_back();
            return;
        }
        if (isOpen(tag))
            mFailed = true; // misnested: the adoption agency's to sort out
        return;             // none open: ignored
    }
    // Any other end tag closes the nearest open element of its name (gumbo compares tag
    // numbers, so all unknown elements share one), unless a special element comes first.
    for (size_t i = mStack.size(); i-- > 0;) {
        const GumboTag open = mStack[i]->v.element.tag;
        if (open == tag) {
            generateImpliedEndTags(tag);
            while (!mFailed && mStack.size() > i)
                pop();
            return;
        }
        if (Special[open])
            return;
    }
}

void FastParser::endOfFile() {
    for (;;) {
        switch (mMode) {
        case Mode::Initial:
            mMode = Mode::BeforeHtml;
            continue;
        case Mode::BeforeHtml:
            insert(GUMBO_TAG_HTML, nullptr);
            mMode = Mode::BeforeHead;
            continue;
        case Mode::BeforeHead:
            mHead = insert(GUMBO_TAG_HEAD, nullptr);
            mMode = Mode::InHead;
            continue;
        case Mode::InHead:
            pop();
            mMode = Mode::AfterHead;
            continue;
        case Mode::AfterHead:
            insert(GUMBO_TAG_BODY, nullptr);
            mMode = Mode::InBody;
            continue;
        default:
            return;
        }
    }
}

const GumboNode *FastParser::run() {
    while (mP < mEnd && !mFailed) {
        if (*mP != '<') {
            const auto *next = static_cast<const char *>(std::memchr(mP, '<', size_t(mEnd - mP)));
            const char *to = next ? next : mEnd;
            characters(mP, to);
            mP = to;
            continue;
        }
        const char c = mP + 1 < mEnd ? mP[1] : '\0';
        if (isAlpha(c) || (c == '/' && mP + 2 < mEnd && isAlpha(mP[2]))) {
            if (!readTag(mToken)) {
                mFailed = true;
                break;
            }
            mLastText = nullptr;
            mIgnoreLineFeed = false; // only a line feed right after the start tag goes
            if (mToken.end)
                endTag(mToken);
            else
                startTag(mToken);
            continue;
        }
        if (c == '/' && mP + 2 < mEnd && mP[2] == '>') {
            mP += 3; // "</>": nothing at all
            continue;
        }
        if (c == '!') {
            const std::string_view rest(mP, size_t(mEnd - mP));
            if (rest.starts_with("<!--")) {
                const size_t close = rest.find("-->", 4);
                if (close == std::string_view::npos) {
                    mFailed = true;
                    break;
                }
                const std::string_view body = rest.substr(4, close - 4);
                if (body.starts_with('>') || body.starts_with("->") ||
                    body.find("--!>") != std::string_view::npos) {
                    mFailed = true; // ended early by the tokenizer
                    break;
                }
                mP += close + 3;
                mIgnoreLineFeed = false;
                mLastText = nullptr;
                continue;
            }
            // The plain doctype, before anything else.
            static constexpr std::string_view Doctype = "<!doctype html>";
            bool doctype = mMode == Mode::Initial && rest.size() >= Doctype.size();
            for (size_t k = 0; doctype && k < Doctype.size(); ++k)
                doctype = lower(rest[k]) == Doctype[k];
            if (!doctype) {
                mFailed = true;
                break;
            }
            mQuirks = false;
            mMode = Mode::BeforeHtml;
            mP += Doctype.size();
            continue;
        }
        if (c == '?' || c == '/') {
            mFailed = true; // bogus comments
            break;
        }
        // A '<' that starts nothing: text.
        const auto *next =
            mP + 1 < mEnd
                ? static_cast<const char *>(std::memchr(mP + 1, '<', size_t(mEnd - mP - 1)))
                : nullptr;
        const char *to = next ? next : mEnd;
        characters(mP, to);
        mP = to;
    }
    if (mFailed)
        return nullptr;
    endOfFile();
    return mFailed ? nullptr : mDocument;
}

} // namespace

namespace TivHtmlFastPath {

const GumboNode *parse(const char *html, size_t length, GumboAllocatorFunction allocate,
                       void *userdata) {
    FastParser parser(html, length, allocate, userdata);
    return parser.run();
}

} // namespace TivHtmlFastPath
