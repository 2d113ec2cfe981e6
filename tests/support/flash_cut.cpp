// The power-cut medium over a NOR flash chip.
#include "tests/support/flash_cut.h"

#include <cstring>

#include "foundation/flash_sim.h"
#include "foundation/mem.h"
#include "foundation/vfs.h"

namespace {
// The registered medium followed by its cut. Cut casts a STORAGEMEDIA pointer back to this struct,
// which relies on media being the first member, and Register sets media.size to cover both fields.
struct FLASHCUT_MEDIA {
    STORAGEMEDIA media;
    FLASHCUT* cut;
};

FLASHCUT* Cut(STORAGEMEDIA* m) { return reinterpret_cast<FLASHCUT_MEDIA*>(m)->cut; }

// True when the range lies on the chip. Comparing size with s->size - offset, rather than offset +
// size with s->size, keeps the test from wrapping in u32.
bool InChip(const FLASHSIM* s, u32 offset, u32 size) { return offset <= s->size && size <= s->size - offset; }

// Takes one write or erase from the allowance; false once the power is gone.
bool Take(FLASHCUT* c)
{
    // With left at -1 nothing is refused or counted down. After FlashCut_Arm(c, 2), the first two
    // calls take left to 1 and then 0 with done at 1 and 2, and the third is refused and sets cut.
    if (c->left == 0) {
        c->cut = true;
        return false;
    }
    if (c->left > 0) c->left--;
    c->done++;
    return true;
}

int Read(STORAGEMEDIA* m, void* buffer, u32 offset, u32 size)
{
    FLASHSIM* s = Cut(m)->sim;
    if (!InChip(s, offset, size)) return 0;
    memcpy(buffer, s->data + offset, size);
    return 1;
}

// Programs sector by sector: bits only go from 1 to 0, as on the chip.
int Write(STORAGEMEDIA* m, const void* buffer, u32 offset, u32 size)
{
    FLASHCUT* c = Cut(m);
    FLASHSIM* s = c->sim;
    if (!InChip(s, offset, size)) return 0;
    const u8* in = static_cast<const u8*>(buffer);
    while (size) {
        // Bytes left in the current sector. With sectorSize 4096, offset 4000 and size 200, the
        // write goes as 96 then 104 bytes, which is two takes. A cut between them leaves the first
        // sector programmed while 0 is returned.
        u32 n = c->sectorSize - offset % c->sectorSize;
        if (n > size) n = size;
        if (!Take(c)) return 0;
        u8* out = s->data + offset;
        bool bad = false;
        u32 i = 0;
        // Eight bytes at a time: the tests write many sectors.
        for (; i + 8 <= n; i += 8) {
            u64 o, w;
            memcpy(&o, out + i, 8);
            memcpy(&w, in + i, 8);
            // A bit that the data wants at 1 but is already 0 cannot be programmed. The AND is
            // stored anyway, and the sector counts once in violations.
            if ((o & w) != w) bad = true;
            o &= w;
            memcpy(out + i, &o, 8);
        }
        for (; i < n; i++) {
            if ((out[i] & in[i]) != in[i]) bad = true;
            out[i] &= in[i];
        }
        if (bad) s->violations++;
        s->writes++;
        in += n, offset += n, size -= n;
    }
    return 1;
}

int Erase(STORAGEMEDIA* m, u32 offset, u32 size)
{
    FLASHCUT* c = Cut(m);
    FLASHSIM* s = c->sim;
    if (!InChip(s, offset, size) || !Take(c)) return 0;
    // A misaligned erase is counted in badErases but still sets exactly the bytes asked for to
    // 0xFF.
    if (offset % s->eraseUnit || size % s->eraseUnit) s->badErases++;
    memset(s->data + offset, 0xFF, size);
    s->erases++;
    return 1;
}

int IsIdle(STORAGEMEDIA*) { return 1; }
} // namespace

FLASHCUT* FlashCut_Create(FLASHSIM* sim)
{
    if (!sim) return nullptr;
    FLASHCUT* c = static_cast<FLASHCUT*>(Sys_Calloc(1, sizeof(FLASHCUT)));
    if (!c) return nullptr;
    c->sim = sim;
    // Calloc leaves done, cut and medium at zero.
    c->left = -1;
    return c;
}

void FlashCut_Destroy(FLASHCUT* c)
{
    if (!c) return;
    if (c->medium) Vfs_UnregisterMedia(c->medium);
    Sys_Free(c);
}

STORAGEMEDIA* FlashCut_Register(FLASHCUT* c, const char* name, u32 sectorSize, u32 bufferSize)
{
    // A second registration gives null, and so does a zero sectorSize, which Write divides by.
    if (!c || c->medium || !sectorSize) return nullptr;
    FLASHCUT_MEDIA d;
    memset(&d, 0, sizeof d);
    d.media.size = sizeof d;
    d.media.name = name;
    d.media.mediaSize = c->sim->size;
    d.media.sectorSize = sectorSize;
    d.media.bufferSize = bufferSize;
    d.media.read = Read;
    d.media.write = Write;
    d.media.erase = Erase;
    d.media.isIdle = IsIdle;
    d.cut = c;
    c->sectorSize = sectorSize;
    c->medium = Vfs_RegisterMedia(&d.media);
    return c->medium;
}

void FlashCut_Arm(FLASHCUT* c, u32 count)
{
    c->left = count;
    c->done = 0;
    c->cut = false;
}

void FlashCut_Restore(FLASHCUT* c)
{
    c->left = -1;
    c->done = 0;
    c->cut = false;
    if (c->medium) c->medium->cachedSector = VFS_NO_SECTOR;
}
