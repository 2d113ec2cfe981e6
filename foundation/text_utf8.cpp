// UTF-8 counting over the one-, two- and three-byte forms. A lead byte whose
// continuation bytes are missing makes the whole text malformed; stray
// continuation bytes and four-byte forms are passed over uncounted.
#include <cstring>

#include "foundation/str_local.h"
#include "foundation/text.h"

static bool Utf8_IsContinuation(u8 b) { return b >= 0x80 && b <= 0xBF; }

// Walks the text; stops at character `stop` (when >= 0) and returns its code
// point in *code. Returns the characters counted, or -1 when malformed.
static i32 Utf8_Walk(const char* s, i32 byteCount, i32 stop, u32* code)
{
    if (!s) return 0;
    if (byteCount < 0) byteCount = i32(Str_ClampSize(std::strlen(s)));
    const u8* p = (const u8*)s;
    i32 i = 0, count = 0;
    while (i < byteCount && p[i]) {
        u8 b = p[i];
        u32 c;
        i32 size;
        if (b < 0x80) {
            c = b;
            size = 1;
        } else if (b >= 0xC0 && b <= 0xDF) {
            if (i + 1 >= byteCount || !Utf8_IsContinuation(p[i + 1])) return -1;
            c = u32(b & 0x1F) << 6 | (p[i + 1] & 0x3F);
            size = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (i + 2 >= byteCount || !Utf8_IsContinuation(p[i + 1]) || !Utf8_IsContinuation(p[i + 2])) return -1;
            c = ((u32(b) << 12) & 0xFFFF) | u32(p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F);
            size = 3;
        } else {
            i++;
            continue;
        }
        if (count == stop) {
            *code = c;
            return count + 1;
        }
        count++;
        i += size;
    }
    return count;
}

i32 Utf8_Length(const char* s, i32 byteCount)
{
    i32 n = Utf8_Walk(s, byteCount, -1, nullptr);
    return n < 0 ? 0 : n;
}

u32 Utf8_CharAt(const char* s, i32 index, i32 byteCount)
{
    if (index < 0) return 0;
    u32 code = 0;
    // Found is the one outcome that counts past index; comparing without
    // index + 1 keeps INT_MAX from overflowing.
    i32 n = Utf8_Walk(s, byteCount, index, &code);
    return n > index ? code : 0;
}
