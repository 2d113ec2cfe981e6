// The in-memory NOR flash chip.
#include <cstring>

#include "foundation/flash_sim.h"
#include "foundation/mem.h"
#include "foundation/vfs.h"

namespace {
// The medium descriptor with the chip behind it.
struct FLASHSIM_MEDIA {
    // media comes first, so Sim can cast the medium pointer the callbacks receive back to this
    // record and reach sim.
    STORAGEMEDIA media;
    FLASHSIM* sim;
};

FLASHSIM* Sim(STORAGEMEDIA* m) { return reinterpret_cast<FLASHSIM_MEDIA*>(m)->sim; }

// Subtracts instead of adding, so offset + size cannot wrap in u32: with size 4096, offset 4000
// and length 200, 200 <= 96 fails and the access is refused.
bool InChip(const FLASHSIM* s, u32 offset, u32 size) { return offset <= s->size && size <= s->size - offset; }

int Read(STORAGEMEDIA* m, void* buffer, u32 offset, u32 size)
{
    FLASHSIM* s = Sim(m);
    if (!InChip(s, offset, size)) return 0;
    memcpy(buffer, s->data + offset, size);
    return 1;
}

int Write(STORAGEMEDIA* m, const void* buffer, u32 offset, u32 size)
{
    FLASHSIM* s = Sim(m);
    // A forced failure is refused before any byte or counter changes.
    if (s->failWrites || !InChip(s, offset, size)) return 0;
    const u8* in = static_cast<const u8*>(buffer);
    u8* out = s->data + offset;
    bool bad = false;
    for (u32 i = 0; i < size; i++) {
        // Programming only clears bits: stored 0x0F written with 0xF0 fails the test and leaves
        // 0x00; the whole call counts as one violation.
        if ((out[i] & in[i]) != in[i]) bad = true;
        out[i] &= in[i];
    }
    if (bad) s->violations++;
    s->writes++;
    return 1;
}

int Erase(STORAGEMEDIA* m, u32 offset, u32 size)
{
    FLASHSIM* s = Sim(m);
    if (!InChip(s, offset, size)) return 0;
    // A misaligned range is still erased exactly as asked, only counted, e.g. offset 100 with an
    // erase unit of 4096.
    if (offset % s->eraseUnit || size % s->eraseUnit) s->badErases++;
    memset(s->data + offset, 0xFF, size);
    s->erases++;
    return 1;
}

int IsIdle(STORAGEMEDIA* m) { return Sim(m)->busy ? 0 : 1; }
} // namespace

FLASHSIM* FlashSim_Create(u32 size, u32 eraseUnit)
{
    // Calloc zeroes the counters, both flags and medium, so a new chip is idle and unregistered.
    FLASHSIM* s = static_cast<FLASHSIM*>(Sys_Calloc(1, sizeof(FLASHSIM)));
    if (!s) return nullptr;
    // A zero-sized chip still gets one byte, so data is never null.
    s->data = static_cast<u8*>(Sys_Malloc(size ? size : 1));
    if (!s->data) {
        Sys_Free(s);
        return nullptr;
    }
    memset(s->data, 0xFF, size);
    s->size = size;
    // An erase unit of 0 becomes 1, which keeps the modulo in Erase from dividing by zero.
    s->eraseUnit = eraseUnit ? eraseUnit : 1;
    return s;
}

void FlashSim_Destroy(FLASHSIM* s)
{
    if (!s) return;
    // The medium is unregistered before data is freed, so its callbacks never reach freed memory.
    if (s->medium) Vfs_UnregisterMedia(s->medium);
    Sys_Free(s->data);
    Sys_Free(s);
}

STORAGEMEDIA* FlashSim_Register(FLASHSIM* s, const char* name, u32 sectorSize, u32 bufferSize)
{
    // A chip registers once; a second call gives null.
    if (!s || s->medium) return nullptr;
    FLASHSIM_MEDIA d;
    memset(&d, 0, sizeof d);
    d.media.size = sizeof d;
    d.media.name = name;
    d.media.mediaSize = s->size;
    d.media.sectorSize = sectorSize;
    d.media.bufferSize = bufferSize;
    d.media.read = Read;
    d.media.write = Write;
    d.media.erase = Erase;
    d.media.isIdle = IsIdle;
    d.sim = s;
    s->medium = Vfs_RegisterMedia(&d.media);
    return s->medium;
}
