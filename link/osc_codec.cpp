// The OSC codec.
#include "link/osc_codec.h"

#include <cstring>

#include "foundation/str.h"
#include "foundation/text.h"

// Whether n bytes from p lie before end.
static bool Osc_Fits(const u8* p, const u8* end, u64 n) { return p && p <= end && u64(end - p) >= n; }

static u32 Osc_Get32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]); }

static void Osc_Put32(u8* p, u32 v)
{
    p[0] = u8(v >> 24);
    p[1] = u8(v >> 16);
    p[2] = u8(v >> 8);
    p[3] = u8(v);
}

// Bytes of a string item with a text of n characters: text, NUL and padding.
static u64 Osc_StringSize(u64 n) { return (n + 4) & ~u64(3); }

// Bytes of a blob item holding n bytes.
static u64 Osc_BlobSize(u64 n) { return 4 + 4 * ((n + 3) / 4); }

const u8* Osc_ReadInt(const u8* p, const u8* end, u32* out)
{
    if (!Osc_Fits(p, end, 4)) return nullptr;
    if (out) *out = Osc_Get32(p);
    return p + 4;
}

const u8* Osc_ReadInt(const u8* p, const u8* end, i32* out)
{
    u32 v = 0;
    const u8* q = Osc_ReadInt(p, end, &v);
    if (q && out) *out = i32(v);
    return q;
}

const u8* Osc_ReadInt64(const u8* p, const u8* end, u64* out)
{
    if (!Osc_Fits(p, end, 8)) return nullptr;
    if (out) *out = Sys_ReadBE64(p);
    return p + 8;
}

const u8* Osc_SkipString(const u8* p, const u8* end)
{
    while (Osc_Fits(p, end, 4)) {
        if (p[3] == 0) return p + 4;
        p += 4;
    }
    return nullptr;
}

const u8* Osc_ReadStringBuf(const u8* p, const u8* end, char* buffer, u32 size)
{
    const u8* q = Osc_SkipString(p, end);
    if (buffer && size >= 1) {
        u32 n = 0;
        // The word that ends the string ends in a NUL, so this stops before q.
        if (q)
            while (n < size - 1 && p[n]) n++;
        if (n) std::memcpy(buffer, p, n);
        buffer[n] = 0;
    }
    return q;
}

const u8* Osc_ReadString(const u8* p, const u8* end, string* out)
{
    const u8* q = Osc_SkipString(p, end);
    if (out) {
        if (q)
            out->AssignN(reinterpret_cast<const char*>(p), i32(strnlen(reinterpret_cast<const char*>(p), q - p)));
        else
            out->Clear();
    }
    return q;
}

const u8* Osc_ReadBlob(const u8* p, const u8* end, u8* buffer, u32 size)
{
    if (!Osc_Fits(p, end, 4)) return nullptr;
    u32 n = Osc_Get32(p);
    if (!Osc_Fits(p + 4, end, n)) return nullptr;
    if (buffer) std::memcpy(buffer, p + 4, n < size ? n : size);
    // Every byte is there: a sender that left out the padding of its last
    // item loses nothing, and nothing can follow it.
    u64 total = Osc_BlobSize(n);
    return Osc_Fits(p, end, total) ? p + total : end;
}

u8* Osc_WriteInt(u8* p, const u8* end, u32 value)
{
    if (!Osc_Fits(p, end, 4)) return nullptr;
    Osc_Put32(p, value);
    return p + 4;
}

u8* Osc_WriteFloat(u8* p, const u8* end, float value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return Osc_WriteInt(p, end, bits);
}

u8* Osc_WriteString(u8* p, const u8* end, const char* text)
{
    if (!text) text = "";
    size_t n = std::strlen(text);
    u64 total = Osc_StringSize(n);
    if (!Osc_Fits(p, end, total)) return nullptr;
    std::memcpy(p, text, n);
    std::memset(p + n, 0, size_t(total - n));
    return p + total;
}

u8* Osc_WriteBlob(u8* p, const u8* end, const void* bytes, u32 n)
{
    u64 total = Osc_BlobSize(n);
    if (!Osc_Fits(p, end, total) || (n && !bytes)) return nullptr;
    Osc_Put32(p, n);
    if (n && bytes != p + 4) std::memcpy(p + 4, bytes, n);
    std::memset(p + 4 + n, 0, size_t(total - 4 - n));
    return p + total;
}

// Bytes left before the writer's end; 0 when the cursor is outside the buffer.
static u64 Osc_Room(const OSC_WRITER* w)
{
    if (!w || !w->base || w->cursor < w->base || w->cursor > w->base + w->capacity) return 0;
    return u64(w->base + w->capacity - w->cursor);
}

int Osc_AppendString(OSC_WRITER* writer, const string* s)
{
    if (!s || !s->text) return Osc_AppendCString(writer, "");
    u64 total = Osc_StringSize(s->length);
    if (total > Osc_Room(writer)) return 0;
    // The string's zero fill makes these whole words the padded item.
    std::memcpy(writer->cursor, s->text, size_t(total));
    writer->cursor += total;
    return 1;
}

int Osc_AppendCString(OSC_WRITER* writer, const char* text)
{
    u64 room = Osc_Room(writer) & ~u64(3);
    if (room < 4) return 0;
    if (!text) text = "";
    size_t n = strnlen(text, size_t(room - 1));
    u64 total = Osc_StringSize(n);
    std::memcpy(writer->cursor, text, n);
    std::memset(writer->cursor + n, 0, size_t(total - n));
    writer->cursor += total;
    return 1;
}

int Osc_AppendInt64(OSC_WRITER* writer, u64 value)
{
    if (Osc_Room(writer) < 8) return 0;
    Osc_Put32(writer->cursor, u32(value >> 32));
    Osc_Put32(writer->cursor + 4, u32(value));
    writer->cursor += 8;
    return 1;
}
