// CRC-32 (reflected, polynomial 0x04C11DB7 as 0xEDB88320 bit-reversed).
#include <array>

#include "foundation/crc32.h"

// Each entry is the byte run through eight shift steps, XORing in 0xEDB88320 whenever the dropped
// low bit was 1; constexpr lets the compiler fill the table.
static constexpr std::array<u32, 256> BuildCrc32Table()
{
    std::array<u32, 256> t{};
    for (u32 i = 0; i < 256; i++) {
        u32 c = i;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

constinit const std::array<u32, 256> Crc32_Table = BuildCrc32Table();

u32 Crc32_Compute(const void* bytes, i32 n)
{
    if (n < 1 || !bytes) return 0;
    const u8* p = static_cast<const u8*>(bytes);
    u32 c = 0xFFFFFFFFu;
    // The byte XORs into the low eight bits of the register to pick a table entry, and the
    // register shifts right by eight.
    for (i32 i = 0; i < n; i++) c = Crc32_Table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}
