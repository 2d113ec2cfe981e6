// Creating and deleting tags and attributes. Each is one block of its
// document's arena that holds the record followed by its texts, each text with a capacity of its
// length rounded down to a multiple of 4, plus 4.
#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/xml.h"
#include "foundation/xml_local.h"

namespace {
// Bytes an inline text of n characters takes: room for the zero fill.
inline size_t InlineSize(u32 n) { return size_t(n & ~3u) + 4; }

// Copies n characters to an inline area of InlineSize(n) bytes and zero-fills it.
inline char* CopyInline(char* area, const char* s, u32 n)
{
    size_t size = InlineSize(n);
    std::memset(area + size - 4, 0, 4);
    if (n) std::memcpy(area, s, n);
    area[n] = 0;
    return area;
}

inline u32 LengthOf(const string* s) { return s && s->text ? s->length : 0; }
} // namespace

XML_TAG* XML_TAG::Parent() const
{
    XML_TAG_LIST* o = owner;
    if (!o || o == static_cast<XML_TAG_LIST*>(document)) return nullptr;
    return static_cast<XML_TAG*>(o);
}

XML_TAG::~XML_TAG()
{
    // Children go depth first, each deleted only once it has no children of
    // its own, so a deep tree costs no recursion.
    XML_TAG* n = this;
    for (;;) {
        while (n->first) n = n->first;
        if (n == this) break;
        XML_TAG* up = static_cast<XML_TAG*>(n->owner);
        delete n;
        n = up;
    }
    // The whole list goes: drop the tree first so that each removal is a plain
    // unlink instead of a rebalance.
    attributes.root = nullptr;
    while (XML_ATTRIBUTE* a = attributes.first) {
        a->parent = a->left = a->right = nullptr;
        a->leftCount = a->rightCount = 0;
        delete a;
    }
    List_Unlink<XML_TAG_LIST, XML_TAG>(this);
}

void XML_TAG::operator delete(void* p) { XmlArena_Free(p); }

void XML_ATTRIBUTE::operator delete(void* p) { XmlArena_Free(p); }

XML_DOCUMENT::~XML_DOCUMENT()
{
    while (XML_TAG* t = first) delete t;
    XmlArena_Release(this);
}

XML_TAG* Xml_NewTag(XML_DOCUMENT* document, const string* name, XML_TAG* parent)
{
    u32 n = LengthOf(name);
    return n ? Xml_NewTagN(document, name->text, n, parent) : nullptr;
}

XML_TAG* Xml_NewTagN(XML_DOCUMENT* document, const char* name, u32 n, XML_TAG* parent)
{
    if (!n) return nullptr;
    size_t size = sizeof(XML_TAG) + InlineSize(n);
    if (size > size_t(INT32_MAX)) return nullptr;
    void* block = XmlArena_Alloc(document, size);
    if (!block) return nullptr;
    XML_TAG* tag = new (block) XML_TAG;
    char* area = reinterpret_cast<char*>(tag + 1);
    tag->AttachText(CopyInline(area, name, n), i32(n));
    tag->document = document;
    if (parent)
        List_Append<XML_TAG_LIST, XML_TAG>(parent, tag);
    else if (document)
        List_Append<XML_TAG_LIST, XML_TAG>(document, tag);
    return tag;
}

XML_ATTRIBUTE* Xml_NewAttributeN(XML_DOCUMENT* document, const char* name, u32 n, const char* value, u32 v)
{
    size_t size = sizeof(XML_ATTRIBUTE) + InlineSize(n) + InlineSize(v);
    if (size > size_t(INT32_MAX)) return nullptr;
    void* block = XmlArena_Alloc(document, size);
    if (!block) return nullptr;
    XML_ATTRIBUTE* a = new (block) XML_ATTRIBUTE;
    char* area = reinterpret_cast<char*>(a + 1);
    a->AttachText(CopyInline(area, name, n), i32(n));
    area += InlineSize(n);
    a->value.AttachText(CopyInline(area, value, v), i32(v));
    return a;
}
