// The writer: one line per tag, attributes in list order, values as stored.
#include <cstring>

#include "foundation/xml.h"

namespace {
// Appends n bytes; a growing string is grown by Reserve, a fixed one cuts.
inline void Put(string* out, const char* s, u32 n) { out->AppendBytes(s, i32(n)); }

// Ends a direct write of n characters: length and zero fill.
void Commit(string* out, size_t n)
{
    out->length += u32(n);
    for (u32 i = out->length, last = out->length | 3u; i <= last; i++) out->text[i] = 0;
}

// Bytes of the opening line of tag, without its ending.
size_t OpenLength(const XML_TAG* tag)
{
    size_t n = 1 + tag->length;
    for (const XML_ATTRIBUTE* a = tag->attributes.first; a; a = a->next) n += 4 + a->length + a->value.length;
    return n;
}

// Copies the opening line straight into the buffer; the caller made room.
char* WriteOpen(char* d, const XML_TAG* tag)
{
    *d++ = '<';
    std::memcpy(d, tag->text, tag->length);
    d += tag->length;
    for (const XML_ATTRIBUTE* a = tag->attributes.first; a; a = a->next) {
        *d++ = ' ';
        std::memcpy(d, a->text, a->length);
        d += a->length;
        *d++ = '=';
        *d++ = '"';
        std::memcpy(d, a->value.text, a->value.length);
        d += a->value.length;
        *d++ = '"';
    }
    return d;
}
} // namespace

bool Xml_MakeRoom(string* out, size_t n)
{
    size_t need = size_t(out->length) + n;
    if (need >= out->capacity && out->CanGrow()) {
        size_t want = need > size_t(out->length) * 2 ? need : size_t(out->length) * 2;
        out->Reserve(u32(want < 0x7FFFFF00u ? want : 0x7FFFFF00u), true);
    }
    return need < out->capacity;
}

void Xml_WriteTag(const XML_TAG* tag, string* out, u32 flags)
{
    if (!tag || !tag->text || !out || !out->text) return;
    if (flags & XML_WRITE_OPEN) {
        const char* end = (flags & XML_WRITE_CLOSE) ? "/>\n" : ">\n";
        u32 endLength = (flags & XML_WRITE_CLOSE) ? 3 : 2;
        size_t n = OpenLength(tag) + endLength;
        if (Xml_MakeRoom(out, n)) {
            // The whole line fits: one copy, no per-piece bookkeeping.
            char* d = WriteOpen(out->text + out->length, tag);
            std::memcpy(d, end, endLength);
            Commit(out, n);
            return;
        }
        // Does not fit: append piece by piece so the text is cut as any append cuts.
        Put(out, "<", 1);
        Put(out, tag->text, tag->length);
        for (const XML_ATTRIBUTE* a = tag->attributes.first; a; a = a->next) {
            Put(out, " ", 1);
            Put(out, a->text, a->length);
            Put(out, "=\"", 2);
            Put(out, a->value.text, a->value.length);
            Put(out, "\"", 1);
        }
        Put(out, end, endLength);
    } else if (flags & XML_WRITE_CLOSE) {
        size_t n = size_t(tag->length) + 4;
        if (Xml_MakeRoom(out, n)) {
            char* d = out->text + out->length;
            d[0] = '<';
            d[1] = '/';
            std::memcpy(d + 2, tag->text, tag->length);
            d[2 + tag->length] = '>';
            d[3 + tag->length] = '\n';
            Commit(out, n);
            return;
        }
        Put(out, "</", 2);
        Put(out, tag->text, tag->length);
        Put(out, ">\n", 2);
    }
}

void Xml_WriteTree(const XML_TAG* tag, string* out)
{
    if (!tag) return;
    // Walks the subtree without recursion: down through first children,
    // across to the next sibling, up (writing closing lines) when a level ends.
    const XML_TAG* t = tag;
    for (;;) {
        if (t->first) {
            Xml_WriteTag(t, out, XML_WRITE_OPEN);
            t = t->first;
            continue;
        }
        Xml_WriteTag(t, out, XML_WRITE_OPEN | XML_WRITE_CLOSE);
        while (t != tag && !t->next) {
            t = static_cast<const XML_TAG*>(t->owner);
            Xml_WriteTag(t, out, XML_WRITE_CLOSE);
        }
        if (t == tag) return;
        t = t->next;
    }
}

int Xml_Write(const XML_DOCUMENT* document, string* out)
{
    if (!document) return 1;
    for (const XML_TAG* t = document->first; t; t = t->next) Xml_WriteTree(t, out);
    return 1;
}
