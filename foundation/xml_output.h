// The buffer the writers of large documents append into, and the appends the
// element writers use on any string.
#pragma once

#include <cstddef>
#include <cstring>

#include "foundation/base.h"
#include "foundation/str.h"

// A growing text for writers of large documents: its buffer doubles when it
// is full and never shrinks while it lives, so that appending a text of n
// bytes piece by piece costs O(n) however the pieces are appended.
class XML_OUTPUT : public string {
public:
    explicit XML_OUTPUT(u32 size);
    ~XML_OUTPUT() override;
    XML_OUTPUT(const XML_OUTPUT&) = delete;
    XML_OUTPUT& operator=(const XML_OUTPUT&) = delete;

    bool CanGrow() const override;
    i32 Compact() override;
    i32 Reserve(u32 size, bool keep) override;
};

// Makes room in a growing string for `more` bytes behind its text and the
// zero fill, at least doubling its buffer. Buffers of 32 MB and more are
// asked to be backed by huge pages: the first touch of a fresh buffer costs a
// page fault per 4 KB otherwise, which is most of the time of writing a large
// project. A fixed string is left as it is.
void XmlOut_Grow(string* out, u64 more);

// The append of a piece that does not fit in the buffer as it is.
void XmlOut_AppendSlow(string* out, const char* s, u32 n);

// Appends n bytes to out. While the buffer has room this is a plain copy and
// one word of zero fill; otherwise a growing text grows and a fixed one is
// cut as AppendBytes cuts, so the text is the same either way.
inline void XmlOut_Append(string* out, const char* s, u32 n)
{
    if (out->text && u64(out->length) + n + 4 <= out->capacity) {
        // memmove: the piece may come from out's own buffer.
        std::memmove(out->text + out->length, s, n);
        out->length += n;
        std::memset(out->text + out->length, 0, 4);
    } else {
        XmlOut_AppendSlow(out, s, n);
    }
}

inline void XmlOut_Char(string* out, char c)
{
    if (out->text && u64(out->length) + 5 <= out->capacity) {
        out->text[out->length++] = c;
        std::memset(out->text + out->length, 0, 4);
    } else {
        XmlOut_AppendSlow(out, &c, 1);
    }
}

// A literal: its length is known where it is written.
template <size_t N>
inline void XmlOut_Literal(string* out, const char (&s)[N])
{
    XmlOut_Append(out, s, u32(N - 1));
}

// A C string (null: nothing).
inline void XmlOut_Text(string* out, const char* s)
{
    if (s) XmlOut_Append(out, s, u32(std::strlen(s)));
}

inline void XmlOut_String(string* out, const string* s)
{
    if (s && s->text) XmlOut_Append(out, s->text, s->length);
}

// Appends text with a backslash before each '"' and '\' (null: nothing), as
// out->AppendEscaped(text, "\"\\") does, copying the runs between them whole.
void XmlOut_Escaped(string* out, const char* text);
