// The growing text of the writers: doubles when full, never shrinks.
#include "foundation/xml_output.h"

#include <cstdlib>
#include <cstring>

XML_OUTPUT::XML_OUTPUT(u32 size)
{
    u32 n = size < 16 ? 16 : (size > 0x7FFFFF00u ? 0x7FFFFF00u : (size + 3u) & ~3u);
    text = static_cast<char*>(std::malloc(n));
    capacity = text ? n : 0;
    length = 0;
    if (text) std::memset(text, 0, 4);
}

XML_OUTPUT::~XML_OUTPUT()
{
    std::free(text);
    text = nullptr;
}

bool XML_OUTPUT::CanGrow() const { return true; }

// The room stays: the next pieces will need it.
i32 XML_OUTPUT::Compact() { return i32(length); }

i32 XML_OUTPUT::Reserve(u32 size, bool keep)
{
    if (!text) return i32(length);
    if (size > 0x7FFFFF00u) size = 0x7FFFFF00u;
    u32 need = (size & ~3u) + 4;
    if (need <= capacity) {
        if (!keep) Clear();
        return i32(length);
    }
    u64 doubled = u64(capacity) * 2;
    u64 want = need > doubled ? need : doubled;
    u32 cap = u32(want < 0x7FFFFFF0u ? want : 0x7FFFFFF0u) & ~3u;
    // realloc: a large buffer is remapped in place rather than copied.
    char* b = static_cast<char*>(std::realloc(text, cap));
    if (!b) return i32(length);
    text = b;
    capacity = cap;
    if (!keep) length = 0;
    ZeroFill();
    return i32(length);
}
