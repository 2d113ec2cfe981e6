// The FFS block table: chains, allocation, freeing and saving. The table is
// kept in memory together with a copy of what the current table block holds,
// so an entry is written in place only when that clears bits; any other change
// (a block the eraser made writable again) waits for the next whole save.
#include <cstring>

#include "foundation/ffs_local.h"
#include "foundation/clock.h"
#include "foundation/error.h"

bool Ffs_IsDataBlock(const FFS_VOLUME* v, u32 block) { return block >= 4 && block < v->blockCount; }

u16 Ffs_NextBlock(const FFS_VOLUME* v, u16 block)
{
    if (!Ffs_IsDataBlock(v, block)) return FFS_NO_BLOCK;
    u16 next = v->table[block];
    return Ffs_IsDataBlock(v, next) ? next : FFS_NO_BLOCK;
}

u32 Ffs_ChainLength(const FFS_VOLUME* v, u16 first)
{
    u32 n = 0;
    // A damaged table may hold a loop: never count more blocks than exist.
    for (u16 b = first; Ffs_IsDataBlock(v, b) && n < v->blockCount; b = Ffs_NextBlock(v, b)) n++;
    return n;
}

void Ffs_SetEntry(FFS_VOLUME* v, u16 block, u16 value)
{
    v->table[block] = value;
    u16 stored = v->onMedium[block];
    if (stored == value) return;
    if ((stored & value) == value &&
        Vfs_MediaWrite(v->fs.medium, v->tableBlock * v->blockSize + block * 2u, &value, 2)) {
        v->onMedium[block] = value;
        return;
    }
    v->tableChanged = true;
}

bool Ffs_SaveTable(FFS_VOLUME* v)
{
    STORAGEMEDIA* m = v->fs.medium;
    const u32 B = v->blockSize;
    u16 generation = u16(v->table[0] + 1);
    // Generations stay non-negative; after the largest one the count starts
    // again at 0 in block 2 and block 3 is erased, so the older copy can
    // never win at mount.
    bool wrap = generation > 0x7FFF;
    if (wrap) generation = 0;
    u32 target = 2u + (generation & 1u);
    u32 old = v->tableBlock;
    if (!Vfs_MediaErase(m, target * B, B)) return false;
    // Entry 0 goes last: a table cut short by a power loss never counts.
    if (v->blockCount > 1 && !Vfs_MediaWrite(m, target * B + 2, &v->table[1], (v->blockCount - 1) * 2u)) return false;
    if (!Vfs_MediaWrite(m, target * B, &generation, 2)) return false;
    v->table[0] = generation;
    v->tableBlock = target;
    memcpy(v->onMedium, v->table, v->blockCount * sizeof(u16));
    v->tableChanged = false;
    if (wrap && old != target) Vfs_MediaErase(m, old * B, B);
    return true;
}

bool Ffs_AllocBlock(FFS_VOLUME* v, u16 tail, u16* out)
{
    u16 b;
    if (v->erasedCount) {
        b = v->erased[--v->erasedCount];
    } else if (v->dirtyCount) {
        b = v->dirty[--v->dirtyCount];
        if (!Vfs_MediaErase(v->fs.medium, b * v->blockSize, v->blockSize)) {
            v->dirtyCount++;
            return Sys_SetLastError("Disk is full");
        }
        v->table[b] = FFS_ERASED;
    } else {
        return Sys_SetLastError("Disk is full");
    }
    Ffs_SetEntry(v, b, FFS_END);
    if (Ffs_IsDataBlock(v, tail)) Ffs_SetEntry(v, tail, b);
    v->fs.freeBytes -= v->blockSize;
    *out = b;
    return true;
}

void Ffs_FreeChain(FFS_VOLUME* v, u16 first)
{
    u16 b = first;
    for (u32 n = 0; Ffs_IsDataBlock(v, b) && n < v->blockCount; n++) {
        u16 next = v->table[b];
        // Already free: a damaged chain; freeing twice would list it twice.
        if (next == FFS_DIRTY || next == FFS_ERASED) break;
        Ffs_SetEntry(v, b, FFS_DIRTY);
        v->dirty[v->dirtyCount++] = b;
        v->fs.freeBytes += v->blockSize;
        b = next;
    }
}

void Ffs_Touch(FFS_VOLUME* v) { v->lastActivity = Mac_GetMilliseconds(); }
