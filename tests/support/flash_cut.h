// A power cut for tests of the flash file system: a NOR flash chip (a
// FLASHSIM) behind a medium that stops accepting writes and erases after a
// set number of them, as if the power went at that moment. A write that
// covers several sectors counts once per sector, in order, so a cut can fall
// between two sectors of one write. Reads keep working: what the chip holds
// is what a mount after the cut finds.
#pragma once

#include "foundation/base.h"

struct FLASHSIM;
struct STORAGEMEDIA;

struct FLASHCUT {
    FLASHSIM* sim;
    u32 sectorSize;
    i64 left;             // sector writes and erases still accepted; -1: no cut set
    u32 done;             // sector writes and erases accepted since the counter was set
    bool cut;             // a write or erase was refused
    STORAGEMEDIA* medium; // the registered medium, null when not registered
};

// A cut medium over sim (which stays the caller's). Null when out of memory.
FLASHCUT* FlashCut_Create(FLASHSIM* sim);
// Unregisters its medium (if any) and frees it; the chip stays.
void FlashCut_Destroy(FLASHCUT* cut);
// Registers the medium as name; the registered medium or null.
STORAGEMEDIA* FlashCut_Register(FLASHCUT* cut, const char* name, u32 sectorSize, u32 bufferSize);
// Accepts `count` more sector writes and erases, then refuses every one.
void FlashCut_Arm(FLASHCUT* cut, u32 count);
// Accepts every write again and counts from 0; the power is back. The
// medium's sector cache, which a real cut would have lost, is dropped.
void FlashCut_Restore(FLASHCUT* cut);
