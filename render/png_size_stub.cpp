// Reads only the signature and the IHDR width and height of a PNG; decoding
// comes with the image codec.
#include "render/png_size.h"

static u32 ReadBE32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }

bool Png_GetImageSize(void* decoders, const void* bytes, u32 size, u32 format, i32* width, i32* height)
{
    (void)decoders;
    static const u8 signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (format != 0 || !bytes || size < 24) return false;
    const u8* p = static_cast<const u8*>(bytes);
    for (int i = 0; i < 8; i++)
        if (p[i] != signature[i]) return false;
    if (ReadBE32(p + 8) != 13 || p[12] != 'I' || p[13] != 'H' || p[14] != 'D' || p[15] != 'R') return false;
    u32 w = ReadBE32(p + 16), h = ReadBE32(p + 20);
    // PNG limits each side to 2^31 - 1.
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    if (width) *width = i32(w);
    if (height) *height = i32(h);
    return true;
}
