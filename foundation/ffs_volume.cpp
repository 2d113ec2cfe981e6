// FFS volumes: formatting, mounting (with every field of a medium image
// checked before it is used), unmounting, the background eraser and the
// driver's registration.
#include <cstring>

#include "foundation/ffs_local.h"
#include "foundation/clock.h"
#include "foundation/error.h"
#include "foundation/progress.h"

namespace {
// Poll erases nothing until no operation has touched the volume for this many milliseconds.
constexpr u32 IDLE_BEFORE_ERASE_MS = 1000;

// A block is at least one sector and one buffer, and never smaller than FFS_MIN_BLOCK_SIZE.
u32 BlockSizeOf(const STORAGEMEDIA* m)
{
    u32 b = m->sectorSize > m->bufferSize ? m->sectorSize : m->bufferSize;
    return b < FFS_MIN_BLOCK_SIZE ? FFS_MIN_BLOCK_SIZE : b;
}

u32 BlockCountOf(const STORAGEMEDIA* m, u32 blockSize)
{
    // The count is capped at FFS_MAX_BLOCKS because the table, the on-medium copy and both free
    // lists are arrays of that size.
    u32 n = m->mediaSize / blockSize;
    return n > FFS_MAX_BLOCKS ? FFS_MAX_BLOCKS : n;
}

// The generation of table copy `copy` (2 or 3), or -1 when it does not count.
i32 TableGeneration(STORAGEMEDIA* m, u32 copy, u32 blockSize)
{
    u16 g;
    if (!Vfs_MediaRead(m, copy * blockSize, &g, 2)) return -1;
    // Generations have the parity of their block: even in block 2, odd in block 3, so a generation
    // of 5 read from block 2 gives -1.
    if (i16(g) < 0 || (g & 1u) != (copy & 1u)) return -1;
    return g;
}

int Mount(FILESYSTEM* fs)
{
    FFS_VOLUME* v = Ffs_Volume(fs);
    STORAGEMEDIA* m = fs->medium;
    const u32 B = BlockSizeOf(m);
    const u32 maxBlocks = BlockCountOf(m, B);
    // The same limit as format: a smaller medium cannot hold a volume.
    if (maxBlocks < FFS_MIN_BLOCKS) return Sys_SetLastError("Disk too small");
    FFS_SUPERBLOCK sb[2];
    if (!Vfs_MediaRead(m, 0, &sb[0], sizeof sb[0]) || !Vfs_MediaRead(m, B, &sb[1], sizeof sb[1]))
        return Sys_SetLastError("Invalid Parameter");
    i32 s0 = Ffs_CheckSuperblock(&sb[0], 0, B, maxBlocks);
    i32 s1 = Ffs_CheckSuperblock(&sb[1], 1, B, maxBlocks);
    if (s0 < 0 && s1 < 0) return Sys_SetLastError("Invalid Parameter");
    // Both sequences cannot be valid and equal, since their parities differ, so the valid one with
    // the larger sequence wins and a -1 always loses.
    const FFS_SUPERBLOCK& cur = s1 > s0 ? sb[1] : sb[0];
    i32 g2 = TableGeneration(m, 2, B);
    i32 g3 = TableGeneration(m, 3, B);
    if (g2 < 0 && g3 < 0) return Sys_SetLastError("Invalid Parameter");

    v->blockSize = B;
    // Ffs_CheckSuperblock has held this count to at most maxBlocks, so the table read below fits
    // the in-memory arrays.
    v->blockCount = cur.blockCount;
    v->slotCount = B / FFS_SLOT_SIZE;
    v->tableBlock = g3 > g2 ? 3 : 2;
    v->tableChanged = false;
    memcpy(v->label, cur.label, 11);
    v->label[11] = 0;
    if (!Vfs_MediaRead(m, v->tableBlock * B, v->table, v->blockCount * 2u))
        return Sys_SetLastError("Invalid Parameter");
    // The copy of the stored table lets Ffs_SetEntry see which changes only clear bits.
    memcpy(v->onMedium, v->table, v->blockCount * sizeof(u16));
    // What a power cut left half done is put right before the free lists are built.
    Ffs_Repair(v);
    v->erasedCount = v->dirtyCount = 0;
    // Walking down from the last block leaves the lowest block last in each list. Erased blocks 5
    // and 9 become [9, 5], so Ffs_AllocBlock takes 5 first.
    for (u32 b = v->blockCount - 1; b >= 4; b--) {
        if (v->table[b] == FFS_ERASED)
            v->erased[v->erasedCount++] = u16(b);
        else if (v->table[b] == FFS_DIRTY)
            v->dirty[v->dirtyCount++] = u16(b);
    }
    fs->volumeName = v->label;
    fs->totalBytes = v->blockCount * B;
    fs->freeBytes = (v->erasedCount + v->dirtyCount) * B;
    Ffs_Touch(v);
    return 1;
}

int Unmount(FILESYSTEM* fs)
{
    FFS_VOLUME* v = Ffs_Volume(fs);
    // A failed save is not reported; Unmount returns 1 either way.
    if (v->tableChanged) Ffs_SaveTable(v);
    return 1;
}

int Poll(FILESYSTEM* fs)
{
    FFS_VOLUME* v = Ffs_Volume(fs);
    // The unsigned difference stays right when the millisecond counter wraps.
    if (!v->dirtyCount || Mac_GetMilliseconds() - v->lastActivity < IDLE_BEFORE_ERASE_MS) return 0;
    if (!Vfs_MediaIsIdle(fs->medium)) return 0;
    // The most recently freed block is erased first.
    u16 b = v->dirty[v->dirtyCount - 1];
    if (!Vfs_MediaErase(fs->medium, b * v->blockSize, v->blockSize)) return 0;
    v->dirtyCount--;
    v->erased[v->erasedCount++] = b;
    // The change is recorded in memory only and left for the next whole save, so tableChanged is
    // set rather than writing the entry in place.
    v->table[b] = FFS_ERASED;
    v->tableChanged = true;
    return 1;
}

int Format(FILESYSTEM* fs, const char* label)
{
    STORAGEMEDIA* m = fs->medium;
    // Formatting needs a writable, erasable medium.
    if (!m || !m->write || !m->erase) return Sys_SetLastError("Invalid Parameter");
    const u32 B = BlockSizeOf(m);
    const u32 count = BlockCountOf(m, B);
    if (count < FFS_MIN_BLOCKS) return Sys_SetLastError("Disk too small");
    for (u32 b = 0; b < count; b++) {
        Sys_ReportProgress(b * B, count * B);
        if (!Vfs_MediaErase(m, b * B, B)) return Sys_SetLastError("Invalid Parameter");
    }
    FFS_SUPERBLOCK sb;
    memset(&sb, 0, sizeof sb);
    // The magic is stored high byte first, the order Ffs_CheckSuperblock reassembles.
    sb.magic[0] = u8(FFS_MAGIC >> 24);
    sb.magic[1] = u8(FFS_MAGIC >> 16);
    sb.magic[2] = u8(FFS_MAGIC >> 8);
    sb.magic[3] = u8(FFS_MAGIC);
    strncpy(sb.label, label ? label : "", 11);
    sb.totalSize = u64(count) * B;
    sb.blockSize = B;
    sb.blockCount = u16(count);
    // Sequence 0 is even, so this superblock counts only as copy 0 in block 0.
    sb.sequence = 0;
    sb.eight = 8;
    // Generation 0 goes to block 2, which takes even generations.
    const u16 table[4] = {0, FFS_END, 3, FFS_END};
    if (!Vfs_MediaWrite(m, 0, &sb, sizeof sb) || !Vfs_MediaWrite(m, 2 * B, table, sizeof table))
        return Sys_SetLastError("Invalid Parameter");
    return 1;
}
} // namespace

i32 Ffs_CheckSuperblock(const FFS_SUPERBLOCK* sb, u32 copy, u32 blockSize, u32 maxBlocks)
{
    u32 magic = u32(sb->magic[0]) << 24 | u32(sb->magic[1]) << 16 | u32(sb->magic[2]) << 8 | sb->magic[3];
    if (magic != FFS_MAGIC || sb->blockSize != blockSize) return -1;
    if (sb->blockCount < FFS_MIN_BLOCKS || sb->blockCount > maxBlocks) return -1;
    // For example, 64 blocks of 4096 bytes need a totalSize of exactly 262144.
    if (sb->totalSize != u64(sb->blockCount) * blockSize) return -1;
    i16 seq = i16(sb->sequence);
    // Even sequences belong to copy 0 and odd ones to copy 1. A negative value as i16 is rejected.
    if (seq < 0 || u32(seq & 1) != copy) return -1;
    return seq;
}

// ---- Registration ------------------------------------------------------------------------

FILESYSTEM* Ffs_Register()
{
    FILESYSTEM d;
    // Zeroing the template leaves every member not set here at zero.
    memset(&d, 0, sizeof d);
    d.instanceSize = sizeof(FFS_VOLUME);
    d.name = "FFS";
    d.fileHandleSize = sizeof(FFS_FILE);
    d.dirHandleSize = sizeof(FFS_DIR);
    d.mount = Mount;
    d.unmount = Unmount;
    d.poll = Poll;
    d.format = Format;
    d.open = Ffs_Open;
    d.close = Ffs_Close;
    d.read = Ffs_Read;
    d.write = Ffs_Write;
    d.seek = Ffs_Seek;
    d.remove = Ffs_Remove;
    d.rename = Ffs_Rename;
    d.makeDir = Ffs_MakeDir;
    d.openDir = Ffs_OpenDir;
    d.readDir = Ffs_ReadDir;
    return Vfs_RegisterFileSystem(&d);
}

void Ffs_Unregister() { Vfs_UnregisterFileSystem(Vfs_FindFileSystem("FFS")); }
