// One run of the OSC readers over an arbitrary packet, shared by the fuzz
// target and by the test that replays the saved corpus. A message is decoded
// argument by argument, written again with the writers and decoded once more:
// both decodings must agree. Bundles are walked element by element.
#pragma once

#include <cstddef>
#include <cstring>

#include "foundation/str.h"
#include "link/osc_codec.h"

namespace osc_fuzz {

// Decodes one message into out (re-encoded); the bytes written, 0 when the
// message ran past its end or out was too small.
inline size_t Message(const u8* p, const u8* end, u8* out, size_t outSize)
{
    u8* w = out;
    u8* wend = out + outSize;
    char address[64];
    cstring<64> tags;
    p = Osc_ReadStringBuf(p, end, address, sizeof address);
    if (!p) return 0;
    w = Osc_WriteString(w, wend, address);
    if (p == end) return w ? size_t(w - out) : 0;
    p = Osc_ReadString(p, end, &tags);
    if (!p || tags.text[0] != ',') return 0;
    w = Osc_WriteString(w, wend, tags.text);
    for (u32 i = 1; i < tags.length && p; i++) {
        switch (tags.text[i]) {
        case 'i':
        case 'f': {
            u32 v = 0;
            p = Osc_ReadInt(p, end, &v);
            w = Osc_WriteInt(w, wend, v);
            break;
        }
        case 'h': {
            u64 v = 0;
            p = Osc_ReadInt64(p, end, &v);
            w = Osc_WriteInt(w, wend, u32(v >> 32));
            w = Osc_WriteInt(w, wend, u32(v));
            break;
        }
        case 's': {
            char text[40];
            p = Osc_ReadStringBuf(p, end, text, sizeof text);
            w = Osc_WriteString(w, wend, text);
            break;
        }
        case 'b': {
            u8 blob[48];
            u32 n = 0;
            if (Osc_ReadInt(p, end, &n)) {
                p = Osc_ReadBlob(p, end, blob, sizeof blob);
                w = Osc_WriteBlob(w, wend, blob, n < sizeof blob ? n : sizeof blob);
            } else {
                p = nullptr;
            }
            break;
        }
        default: break; // no data: T, F, N, I and unknown tags
        }
    }
    return p && w ? size_t(w - out) : 0;
}

// Reads the re-encoded message back and checks it gives the same bytes.
inline void Check(const u8* bytes, size_t size)
{
    u8 again[1024];
    size_t n = Message(bytes, bytes + size, again, sizeof again);
    if (n != size || std::memcmp(again, bytes, size) != 0) __builtin_trap();
}

inline void Packet(const u8* p, const u8* end, int depth)
{
    static const char marker[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0};
    if (end - p >= 16 && std::memcmp(p, marker, 8) == 0) {
        if (depth > 4) return;
        u64 timeTag = 0;
        const u8* q = Osc_ReadInt64(p + 8, end, &timeTag);
        while (q && q < end) {
            u32 size = 0;
            q = Osc_ReadInt(q, end, &size);
            if (!q || size > u64(end - q)) break;
            Packet(q, q + size, depth + 1);
            q += size;
        }
        return;
    }
    u8 out[1024];
    size_t n = Message(p, end, out, sizeof out);
    if (n) Check(out, n);
}

inline void Run(const u8* data, size_t size)
{
    // A copy of exactly the input's size, so reading past it is caught.
    u8* copy = new u8[size ? size : 1];
    if (size) std::memcpy(copy, data, size);
    Packet(copy, copy + size, 0);
    // The bounded appender cuts whatever text it is given at any room.
    if (size) {
        u8 buffer[32];
        OSC_WRITER writer = {buffer, buffer, u32(data[0] % 33)};
        char text[64];
        size_t n = size - 1 < sizeof text - 1 ? size - 1 : sizeof text - 1;
        std::memcpy(text, data + 1, n);
        text[n] = 0;
        Osc_AppendCString(&writer, text);
        if (writer.cursor > buffer + writer.capacity || (writer.cursor - buffer) % 4) __builtin_trap();
    }
    delete[] copy;
}

} // namespace osc_fuzz
