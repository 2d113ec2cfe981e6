// CRC-32.
#pragma once

#include <array>
#include "foundation/base.h"

// Reflected CRC-32, polynomial 0x04C11DB7 (the one of zlib and PNG). The table is
// built at compile time, so it is ready before start-up runs.
extern const std::array<u32, 256> Crc32_Table;
// CRC-32 over n bytes (initial value 0xFFFFFFFF, final complement); 0 when n < 1.
u32 Crc32_Compute(const void* bytes, i32 n);
