// FFS files: opening, appending, reading along the chain and closing. A file
// opened for writing is a new entry whose size and first block stay erased
// until close writes them, so an unfinished file never shows a wrong size.
#include <cstddef>
#include <cstring>

#include "foundation/ffs_local.h"
#include "foundation/error.h"

namespace {
constexpr u32 NO_SIZE = 0xFFFFFFFFu;

FFS_FILE* Handle(VFILE* f) { return reinterpret_cast<FFS_FILE*>(f); }

// The block that holds block index `index` of the file's chain.
u16 BlockAt(const FFS_VOLUME* v, FFS_FILE* h, u32 index)
{
    if (h->cursorBlock == FFS_NO_BLOCK || h->cursorIndex > index) {
        h->cursorBlock = Ffs_IsDataBlock(v, h->firstBlock) ? h->firstBlock : FFS_NO_BLOCK;
        h->cursorIndex = 0;
    }
    while (h->cursorIndex < index && h->cursorBlock != FFS_NO_BLOCK) {
        h->cursorBlock = Ffs_NextBlock(v, h->cursorBlock);
        h->cursorIndex++;
    }
    return h->cursorBlock;
}
} // namespace

int Ffs_Open(VFILE* file, const char* path, int write)
{
    FFS_VOLUME* v = Ffs_Volume(file->fileSystem);
    FFS_FILE* h = Handle(file);
    Ffs_Touch(v);
    FFS_WALK w;
    if (!Ffs_Walk(v, path, &w, FFS_NO_BLOCK)) return 0;
    FFS_FOUND f;
    bool exists = Ffs_FindEntry(v, w.dirBlock, w.name, &f);
    h->dirBlock = w.dirBlock;
    h->cursorBlock = FFS_NO_BLOCK;
    if (!write) {
        if (!exists || !(f.entry.flags & FFS_FLAG_FILE)) return Sys_SetLastError("File Not Found");
        h->slot = f.slot;
        h->firstBlock = f.entry.firstBlock;
        // An unfinished file (still being written) reads as empty; a size
        // beyond the chain is damage and is cut to what the chain holds.
        u32 size = f.entry.size == NO_SIZE ? 0 : f.entry.size;
        u64 held = u64(Ffs_ChainLength(v, h->firstBlock)) * v->blockSize;
        if (size > held) size = u32(held);
        file->size = size;
        return 1;
    }
    if (!w.name[0]) return Sys_SetLastError("Invalid Path");
    if (exists) {
        if (!(f.entry.flags & FFS_FLAG_FILE) || (f.entry.flags & (FFS_FLAG_DIR | FFS_FLAG_HIDDEN)))
            return Sys_SetLastError("Invalid Path");
        Ffs_DeleteEntry(v, w.dirBlock, &f, true);
    }
    if (!Ffs_AddEntry(v, w.dirBlock, w.name, FFS_FLAG_FILE, NO_SIZE, FFS_NO_BLOCK, &h->slot)) return 0;
    h->writing = true;
    h->firstBlock = h->lastBlock = FFS_NO_BLOCK;
    file->size = 0;
    return 1;
}

int Ffs_Close(VFILE* file)
{
    FFS_VOLUME* v = Ffs_Volume(file->fileSystem);
    FFS_FILE* h = Handle(file);
    Ffs_Touch(v);
    if (!h->writing) return 1;
    int ok = 1;
    FFS_COPIES c;
    FFS_ENTRY e;
    if (!h->detached && Ffs_GetCopies(v, h->dirBlock, &c) && Ffs_ReadSlot(v, c.current, h->slot, &e) && e.name[0] &&
        e.size == NO_SIZE && e.firstBlock == FFS_NO_BLOCK) {
        // The chain is on the medium before the entry names it: a cut in
        // between leaves blocks that no entry owns (the next mount takes them
        // back), never an entry on blocks the stored table counts as free.
        if (v->tableChanged && !Ffs_SaveTable(v)) return Sys_SetLastError("Invalid Parameter");
        u32 at = c.current * v->blockSize + h->slot * FFS_SLOT_SIZE;
        u32 size = file->size;
        // The first block before the size: a cut in between leaves a file
        // that is still unfinished, never a size its chain does not hold.
        if (h->firstBlock != FFS_NO_BLOCK)
            ok = Vfs_MediaWrite(v->fs.medium, at + offsetof(FFS_ENTRY, firstBlock), &h->firstBlock, 2);
        ok = ok && Vfs_MediaWrite(v->fs.medium, at + offsetof(FFS_ENTRY, size), &size, 4);
        if (!ok) Sys_SetLastError("Invalid Parameter");
    } else {
        // The entry went away while the file was open: its blocks would
        // otherwise stay allocated for good.
        Ffs_FreeChain(v, h->firstBlock);
        ok = Sys_SetLastError("File Not Found");
    }
    if (v->tableChanged) Ffs_SaveTable(v);
    return ok;
}

u32 Ffs_Read(VFILE* file, void* buffer, u32 bytes)
{
    FFS_VOLUME* v = Ffs_Volume(file->fileSystem);
    FFS_FILE* h = Handle(file);
    Ffs_Touch(v);
    // A deleted file's blocks may already hold someone else's data.
    if (h->detached && !h->writing) return 0;
    u32 pos = file->position;
    if (pos >= file->size) return 0;
    if (bytes > file->size - pos) bytes = file->size - pos;
    const u32 B = v->blockSize;
    u8* out = static_cast<u8*>(buffer);
    u32 done = 0;
    while (done < bytes) {
        u16 block = BlockAt(v, h, pos / B);
        if (block == FFS_NO_BLOCK) break;
        u32 off = pos % B;
        u32 n = B - off < bytes - done ? B - off : bytes - done;
        if (!Vfs_MediaRead(v->fs.medium, block * B + off, out + done, n)) break;
        done += n;
        pos += n;
    }
    file->position = pos;
    return done;
}

u32 Ffs_Write(VFILE* file, const void* buffer, u32 bytes)
{
    FFS_VOLUME* v = Ffs_Volume(file->fileSystem);
    FFS_FILE* h = Handle(file);
    Ffs_Touch(v);
    if (!h->writing || h->detached) return Sys_SetLastError("Invalid Parameter");
    const u32 B = v->blockSize;
    u32 size = file->size;
    // Written bytes cannot be changed: the part of the request that falls
    // before the end is left out and not counted as written.
    u32 skip = file->position < size ? size - file->position : 0;
    if (skip > bytes) skip = bytes;
    const u8* in = static_cast<const u8*>(buffer) + skip;
    u32 left = bytes - skip;
    u32 written = 0;
    while (left) {
        if (h->firstBlock == FFS_NO_BLOCK || (size % B == 0 && size > 0)) {
            u16 b;
            if (!Ffs_AllocBlock(v, h->lastBlock, &b)) break;
            if (h->firstBlock == FFS_NO_BLOCK) h->firstBlock = b;
            h->lastBlock = b;
        }
        u32 off = size % B;
        u32 n = B - off < left ? B - off : left;
        if (n > NO_SIZE - 1 - size) n = NO_SIZE - 1 - size;
        if (n == 0) {
            Sys_SetLastError("Disk is full");
            break;
        }
        if (!Vfs_MediaWrite(v->fs.medium, h->lastBlock * B + off, in, n)) {
            Sys_SetLastError("Invalid Parameter");
            break;
        }
        size += n;
        in += n;
        left -= n;
        written += n;
    }
    file->size = size;
    file->position += skip + written;
    return written;
}

u32 Ffs_Seek(VFILE* file, u32 position)
{
    file->position = position;
    return position;
}
