// Construction, attaching and the growth operations of the fixed kinds.
#include <cstring>

#include "foundation/str.h"
#include "foundation/str_local.h"

string::string() : text(nullptr), capacity(0), length(0) {}

string::~string() {}

bool string::CanGrow() const { return false; }

i32 string::Compact() { return i32(length); }

i32 string::Reserve(u32, bool) { return i32(length); }

// Zeroes the terminator and the rest of its 4-byte word.
void string::ZeroFill() { Str_ZeroFill(this); }

i32 string::AttachText(char* buffer, i32 n)
{
    if (n < 0) n = 0;
    text = buffer;
    length = u32(n);
    capacity = (u32(n) & ~3u) + 4;
    return n;
}

i32 string::AttachBuffer(char* buffer, i32 cap, i32 n)
{
    text = buffer;
    capacity = cap > 0 ? u32(cap) & ~3u : 0;
    length = n > 0 ? u32(n) : 0;
    if (!text || capacity < 4) return i32(length);
    if (length > capacity - 1) length = capacity - 1;
    ZeroFill();
    return i32(length);
}

mstring::mstring() {}

// A buffer of fewer than 4 bytes cannot hold the zero fill: it is kept as an
// empty text that no write touches.
mstring::mstring(char* buffer, i32 size)
{
    text = buffer;
    length = 0;
    if (size >= 4) {
        capacity = u32(size) & ~3u;
        if (buffer) std::memset(buffer, 0, 4);
    } else {
        capacity = buffer ? 0 : 4;
        if (buffer && size > 0) std::memset(buffer, 0, size_t(size));
    }
}

bool mstring::CanGrow() const { return false; }

i32 mstring::Compact() { return i32(length); }

i32 mstring::Reserve(u32, bool) { return i32(length); }

i32 mstring::Attach(char* buffer, i32 size, i32 n)
{
    text = buffer;
    capacity = size > 0 ? u32(size) & ~3u : 0;
    length = n > 0 ? u32(n) : 0;
    // A length past the buffer would make every later write overrun it.
    if (capacity >= 4 && length > capacity - 1) length = capacity - 1;
    return i32(length);
}
