// A NOR flash chip in memory, registered as a storage medium. Erasing sets
// bytes to 0xFF; programming can only clear bits, so a write that would turn a
// 0 bit into a 1 is counted as a violation (the chip keeps old AND new, as
// real flash does). Erases that do not cover whole erase units are counted
// too. The image tool and the tests use it.
#pragma once

#include "foundation/base.h"

struct STORAGEMEDIA;

struct FLASHSIM {
    u8* data;
    u32 size;
    u32 eraseUnit;
    u32 violations; // writes that tried to set a bit
    u32 badErases;  // erases not aligned to whole erase units
    u32 writes;
    u32 erases;
    bool busy;            // answer of the idle query (false: idle)
    bool failWrites;      // every write fails (tests of error paths)
    STORAGEMEDIA* medium; // the registered medium, null when not registered
};

// A chip of size bytes, all erased. Null when out of memory.
FLASHSIM* FlashSim_Create(u32 size, u32 eraseUnit);
// Unregisters its medium (if any) and frees it.
void FlashSim_Destroy(FLASHSIM* sim);
// Registers the chip as a medium named name; the registered medium or null.
STORAGEMEDIA* FlashSim_Register(FLASHSIM* sim, const char* name, u32 sectorSize, u32 bufferSize);
