// The reader: one pass over the text that builds the tag tree and reports each
// tag to the callback as it opens and closes.
#include <array>
#include <cstdint>
#include <cstring>

#include "foundation/error.h"
#include "foundation/xml.h"
#include "foundation/xml_local.h"

namespace {
// Character classes of the scanner.
enum : u8 {
    XC_NAME = 1,     // ends a tag name or an unquoted attribute value
    XC_ATTR = 2,     // ends an attribute name
    XC_CONTENT = 4,  // ends a tag's content
    XC_SPACE = 8,    // separates attributes
    XC_DQUOTE = 16,  // ends a run inside double quotes (with escapes)
    XC_SQUOTE = 32,  // ends a run inside single quotes (with escapes)
    XC_DQUOTE0 = 64, // ends a run inside double quotes (without escapes)
    XC_SQUOTE0 = 128 // ends a run inside single quotes (without escapes)
};

constexpr std::array<u8, 256> MakeClasses()
{
    std::array<u8, 256> t{};
    for (u8 c : {u8(0), u8(' '), u8('\t'), u8('\n'), u8('\r'), u8('/'), u8('>')}) t[c] |= XC_NAME | XC_ATTR;
    t[u8('=')] |= XC_ATTR;
    t[0] |= XC_CONTENT | XC_DQUOTE | XC_SQUOTE | XC_DQUOTE0 | XC_SQUOTE0;
    t[u8('<')] |= XC_CONTENT;
    for (u8 c : {u8(' '), u8('\t'), u8('\n'), u8('\r')}) t[c] |= XC_SPACE;
    t[u8('"')] |= XC_DQUOTE | XC_DQUOTE0;
    t[u8('\'')] |= XC_SQUOTE | XC_SQUOTE0;
    t[u8('\\')] |= XC_DQUOTE | XC_SQUOTE;
    return t;
}
constexpr std::array<u8, 256> Xml_Classes = MakeClasses();

inline u8 ClassOf(char c) { return Xml_Classes[u8(c)]; }

inline const char* SkipSpace(const char* p)
{
    while (ClassOf(*p) & XC_SPACE) p++;
    return p;
}

// The parser's shared buffers, one set for the process: names and contents
// keep at most 255 characters, values grow as needed. Made at start-up and
// freed at exit by Base_InitGlobals, or on first use; main thread only, like
// the parser.
struct XML_BUFFERS {
    cstring<256> tagName;
    cstring<256> content;
    cstring<256> attrName;
    dstring attrValue{16384};
};

XML_BUFFERS* g_buffers;

XML_BUFFERS& Buffers()
{
    if (!g_buffers) g_buffers = new XML_BUFFERS;
    return *g_buffers;
}

// Writes the terminator and zeroes the rest of its 4-byte word.
inline void ZeroFill(string* s)
{
    for (u32 i = s->length, end = s->length | 3u; i <= end; i++) s->text[i] = 0;
}

// Makes room for n characters in a growing buffer and returns how many fit.
inline u32 Room(string* s, size_t n)
{
    if (n >= s->capacity && s->CanGrow()) s->Reserve(n > 0x7FFFFF00u ? 0x7FFFFF00u : u32(n), false);
    u32 room = s->capacity - 1;
    return n < room ? u32(n) : room;
}

void Store(string* s, const char* from, size_t n)
{
    u32 keep = Room(s, n);
    std::memcpy(s->text, from, keep);
    s->length = keep;
    ZeroFill(s);
}

// Stores the characters of [from, end) with each backslash dropped and the
// character after it taken literally.
void StoreUnescaped(string* s, const char* from, const char* end)
{
    u32 keep = Room(s, size_t(end - from));
    u32 n = 0;
    for (const char* p = from; p < end && n < keep; p++) {
        if (*p == '\\' && ++p == end) break;
        s->text[n++] = *p;
    }
    s->length = n;
    ZeroFill(s);
}

// Where a token lies in the text: its characters are [from, from + n), with
// backslashes still in when escaped is set.
struct SPAN {
    const char* from;
    size_t n;
    bool escaped;
};

// Finds one token the way string::ReadToken reads one: a token that starts
// with a double or single quote runs to the matching quote (which is
// consumed; with escapes a backslash makes the next character literal), any
// other token runs to the first character of the class stop. Blanks and tabs
// after the token are skipped. Never reads past the terminator.
inline const char* Scan(SPAN* t, const char* p, const char* last, u8 stop, bool escapes)
{
    char quote = *p;
    t->escaped = false;
    if (quote == '"' || quote == '\'') {
        const char* from = ++p;
        u8 end = escapes ? (quote == '"' ? XC_DQUOTE : XC_SQUOTE) : (quote == '"' ? XC_DQUOTE0 : XC_SQUOTE0);
        // Short values byte by byte; a long one (a picture's data) is searched
        // with memchr for its closing quote and the first backslash before it.
        for (int k = 0; k < 16 && !(ClassOf(*p) & end); k++) p++;
        if (!(ClassOf(*p) & end)) {
            const char* q = static_cast<const char*>(std::memchr(p, quote, size_t(last - p)));
            if (!q) q = last;
            const char* b = escapes ? static_cast<const char*>(std::memchr(p, '\\', size_t(q - p))) : nullptr;
            p = b ? b : q;
        }
        if (escapes) {
            for (;;) {
                while (!(ClassOf(*p) & end)) p++;
                if (*p != '\\') break;
                t->escaped = true;
                if (!*++p) break;
                p++;
            }
        } else {
            while (!(ClassOf(*p) & end)) p++;
        }
        t->from = from;
        t->n = size_t(p - from);
        if (*p) p++; // the closing quote
    } else {
        const char* from = p;
        while (!(ClassOf(*p) & stop)) p++;
        t->from = from;
        t->n = size_t(p - from);
    }
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

// The token of t as stored into s: fixed buffers keep what fits, the value
// buffer grows.
void StoreSpan(string* s, const SPAN& t)
{
    if (t.escaped)
        StoreUnescaped(s, t.from, t.from + t.n);
    else
        Store(s, t.from, t.n);
    s->Compact();
}

// Reads one token into s (see Scan).
const char* ReadToken(string* s, const char* p, const char* last, u8 stop, bool escapes)
{
    SPAN t;
    p = Scan(&t, p, last, stop, escapes);
    StoreSpan(s, t);
    return p;
}

// A name token (tag or attribute) as the characters to keep: straight from the
// text when it has no escapes, else unescaped into buffer; at most 255
// characters either way, as the name buffers keep.
inline void NameOf(const SPAN& t, string* buffer, const char** name, u32* n)
{
    if (t.escaped) {
        StoreUnescaped(buffer, t.from, t.from + t.n);
        *name = buffer->text;
        *n = buffer->length;
    } else {
        *name = t.from;
        *n = t.n < 255 ? u32(t.n) : 255u;
    }
}

// Values longer than this go through the value buffer, which decides how much
// of such a text is kept.
constexpr size_t DIRECT_VALUE = 0x10000000;

inline void Notify(XML_CALLBACK callback, XML_TAG* tag, void* context, i32 event)
{
    if (callback) callback(tag, context, event);
}

int InvalidTag() { return Sys_SetLastError("XML Parse Error : Invalid TAG"); }
int DuplicateAttribute() { return Sys_SetLastError("XML Parse Error : Duplicate ATTRIBUTE"); }

// The attributes of the start tag being read. Inserting each into the tag's
// keyed list would rebalance the whole tree every time (quadratic in the
// count, a stall on a hostile tag), so they wait here and go into the list in
// one step when the start tag ends. Until then they are in no list: each is
// chained to the next through its right link and holds its position in the
// text in leftCount.
struct PENDING {
    XML_ATTRIBUTE* first = nullptr;
    XML_ATTRIBUTE** tail = &first;
    u32 count = 0;
    bool emptyName = false; // an attribute with an empty name is among them
};

void AddPending(PENDING* pending, XML_ATTRIBUTE* a)
{
    a->right = nullptr;
    a->leftCount = pending->count++;
    *pending->tail = a;
    pending->tail = &a->right;
}

// Merges two chains of right links sorted by name, then by position. Equal
// names are a repeat: the later position of the two lowers *cut.
XML_ATTRIBUTE* Merge(XML_ATTRIBUTE* a, XML_ATTRIBUTE* b, u32* cut)
{
    XML_ATTRIBUTE* head = nullptr;
    XML_ATTRIBUTE** tail = &head;
    while (a && b) {
        int c = a->CompareKey(b);
        if (c == 0) {
            u32 later = a->leftCount > b->leftCount ? a->leftCount : b->leftCount;
            if (later < *cut) *cut = later;
            c = a->leftCount < b->leftCount ? -1 : 1;
        }
        if (c > 0) {
            *tail = b;
            b = b->right;
        } else {
            *tail = a;
            a = a->right;
        }
        tail = &(*tail)->right;
    }
    *tail = a ? a : b;
    return head;
}

// Sorts a chain of right links by name, then by position: a merge sort in
// O(n log n) without memory or recursion. Bin i holds a sorted run of 2^i
// elements; each element merges into the small bins while they are still in
// the cache, so only the last few merges walk runs larger than the cache.
//
// Two attributes next to each other in the sorted order have been compared
// with each other, so *cut ends as the position of the first attribute in the
// text whose name an earlier one has (UINT32_MAX when no name repeats).
XML_ATTRIBUTE* SortChain(XML_ATTRIBUTE* chain, u32* cut)
{
    XML_ATTRIBUTE* bins[33] = {};
    while (chain) {
        XML_ATTRIBUTE* run = chain;
        chain = chain->right;
        run->right = nullptr;
        int i = 0;
        for (; bins[i]; i++) {
            run = Merge(bins[i], run, cut);
            bins[i] = nullptr;
        }
        bins[i] = run;
    }
    XML_ATTRIBUTE* sorted = nullptr;
    for (XML_ATTRIBUTE* bin : bins)
        if (bin) sorted = Merge(bin, sorted, cut);
    return sorted;
}

// Links the pending attributes into the tag's list with the outcome of
// inserting them one by one in text order with duplicates refused: every
// attribute before the first repeated name is in the list in name order,
// under a balanced tree; the repeat and all after it are deleted. False when
// a name repeats.
// strcmp of two stored names, the first bytes compared in line.
inline int CompareNames(const XML_ATTRIBUTE* a, const XML_ATTRIBUTE* b)
{
    const u8* x = reinterpret_cast<const u8*>(a->text);
    const u8* y = reinterpret_cast<const u8*>(b->text);
    if (x[0] != y[0] || !x[0]) return int(x[0]) - int(y[0]);
    return std::strcmp(a->text + 1, b->text + 1);
}

// The sort of SortChain for the few attributes of a usual tag: an insertion
// sort in text order that stops at the first repeated name.
constexpr u32 FEW = 24;

// Puts the attributes of chain in name order into sorted, stopping at the
// first repeated name (its position goes to *cut); returns how many it put.
u32 SortFew(XML_ATTRIBUTE* chain, XML_ATTRIBUTE** sorted, u32* cut)
{
    u32 n = 0;
    for (XML_ATTRIBUTE* a = chain; a; a = a->right) {
        u32 i = n;
        int c = 1;
        while (i > 0 && (c = CompareNames(sorted[i - 1], a)) > 0) i--;
        if (c == 0 && i > 0) {
            *cut = a->leftCount;
            break;
        }
        for (u32 j = n; j > i; j--) sorted[j] = sorted[j - 1];
        sorted[i] = a;
        n++;
    }
    return n;
}

// The balanced tree over n attributes in strictly ascending name order, split
// at the middle as BsTree_BuildSorted splits (no comparisons needed).
XML_ATTRIBUTE* BuildTree(XML_ATTRIBUTE** sorted, u32 n, XML_ATTRIBUTE* parent)
{
    if (!n) return nullptr;
    u32 lc = (n - 1) / 2, rc = n - 1 - lc;
    XML_ATTRIBUTE* node = sorted[lc];
    node->parent = parent;
    node->left = BuildTree(sorted, lc, node);
    node->leftCount = lc;
    node->right = BuildTree(sorted + lc + 1, rc, node);
    node->rightCount = rc;
    return node;
}

void ResetPending(PENDING* pending)
{
    pending->first = nullptr;
    pending->tail = &pending->first;
    pending->count = 0;
    pending->emptyName = false;
}

bool LinkPending(XML_TAG* tag, PENDING* pending)
{
    u32 cut = UINT32_MAX;
    XML_ATTRIBUTE_LIST* list = &tag->attributes;
    if (pending->count <= FEW && !list->root) {
        XML_ATTRIBUTE* sorted[FEW];
        XML_ATTRIBUTE* chain = pending->first;
        u32 n = SortFew(chain, sorted, &cut);
        ResetPending(pending);
        // The repeat and all after it in the text go.
        while (chain) {
            XML_ATTRIBUTE* next = chain->right;
            if (chain->leftCount >= cut) {
                chain->right = nullptr;
                chain->leftCount = 0;
                delete chain;
            }
            chain = next;
        }
        for (u32 i = 0; i < n; i++) List_Append<XML_ATTRIBUTE_LIST, XML_ATTRIBUTE>(list, sorted[i]);
        list->root = BuildTree(sorted, n, nullptr);
        return cut == UINT32_MAX;
    }
    XML_ATTRIBUTE* sorted = SortChain(pending->first, &cut);
    ResetPending(pending);
    for (XML_ATTRIBUTE* a = sorted; a;) {
        XML_ATTRIBUTE* next = a->right;
        bool keep = a->leftCount < cut;
        a->right = nullptr;
        a->leftCount = 0;
        if (keep)
            List_Append<XML_ATTRIBUTE_LIST, XML_ATTRIBUTE>(list, a);
        else
            delete a;
        a = next;
    }
    BsTree_BuildSorted<XML_ATTRIBUTE_LIST, XML_ATTRIBUTE>(list);
    return cut == UINT32_MAX;
}
} // namespace

void Xml_InitBuffers(int create)
{
    if (create) {
        Buffers();
    } else {
        delete g_buffers;
        g_buffers = nullptr;
    }
}

void Xml_SetEscapes(XML_DOCUMENT* document, int flag)
{
    if (document) document->escapes = flag ? 1 : 0;
}

int Xml_Parse(XML_DOCUMENT* document, const char* text, XML_CALLBACK callback, void* context)
{
    if (!text || !document) return 0;
    document->escapes = 1;
    XML_BUFFERS& b = Buffers();
    XML_TAG* current = nullptr;
    const char* p = text;
    // Measured once, so that the searches below are bounded memchr calls.
    const char* end = text + std::strlen(text);
    for (;;) {
        // Only the text right after an opening tag is content; anything else
        // between tags is passed over.
        p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
        if (!p) return 1;
        p++;

        SPAN t;
        const char* name;
        u32 n;
        if (*p == '/') {
            p = Scan(&t, p + 1, end, XC_NAME, document->escapes);
            NameOf(t, &b.tagName, &name, &n);
            if (!n || !current || current->length != n || std::memcmp(current->text, name, n) != 0) return InvalidTag();
            // Taken first: the callback may delete the tag it closes.
            XML_TAG* parent = current->Parent();
            Notify(callback, current, context, XML_EVENT_CLOSE);
            current = parent;
            p = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
            if (!p) return 1;
            p++;
            continue;
        }

        p = Scan(&t, p, end, XC_NAME, document->escapes);
        NameOf(t, &b.tagName, &name, &n);
        if (!n) return InvalidTag();
        XML_TAG* tag = Xml_NewTagN(document, name, n, current);
        if (!tag) return 0;
        PENDING pending;
        for (;;) {
            // Blanks, tabs, line ends and carriage returns all separate
            // attributes, so hand-edited and CRLF texts read as written.
            p = SkipSpace(p);
            if (p[0] == '/' && p[1] == '>') {
                if (!LinkPending(tag, &pending)) return DuplicateAttribute();
                Notify(callback, tag, context, XML_EVENT_EMPTY);
                p += 2;
                break;
            }
            if (!*p) return LinkPending(tag, &pending) ? 1 : DuplicateAttribute();
            if (*p == '>') {
                if (!LinkPending(tag, &pending)) return DuplicateAttribute();
                p = ReadToken(&b.content, p + 1, end, XC_CONTENT, document->escapes);
                tag->content = b.content.text;
                Notify(callback, tag, context, XML_EVENT_OPEN);
                current = tag;
                break;
            }
            // An attribute. A stray '/' or '=' gives an empty name, so a
            // second one is a duplicate.
            p = Scan(&t, p, end, XC_ATTR, document->escapes);
            NameOf(t, &b.attrName, &name, &n);
            p = SkipSpace(p);
            // The value straight from the text unless it needs unescaping or
            // is huge; a name in the name buffer is not touched by that.
            const char* value = "";
            u32 v = 0;
            if (*p == '=') {
                p = SkipSpace(p + 1);
                SPAN tv;
                p = Scan(&tv, p, end, XC_NAME, document->escapes);
                if (tv.escaped || tv.n >= DIRECT_VALUE) {
                    StoreSpan(&b.attrValue, tv);
                    value = b.attrValue.text;
                    v = b.attrValue.length;
                } else {
                    value = tv.from;
                    v = u32(tv.n);
                }
            }
            XML_ATTRIBUTE* a = Xml_NewAttributeN(document, name, n, value, v);
            if (!a) return LinkPending(tag, &pending) ? 0 : DuplicateAttribute();
            AddPending(&pending, a);
            // The only attribute that can leave the position where it was has
            // an empty name, so a second empty name ends the tag here rather
            // than reading the same one forever.
            if (!n) {
                if (pending.emptyName) {
                    LinkPending(tag, &pending);
                    return DuplicateAttribute();
                }
                pending.emptyName = true;
            }
        }
    }
}
