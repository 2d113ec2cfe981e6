// FFS path operations: delete, rename, make-directory and listing.
#include <cstring>

#include "foundation/ffs_local.h"
#include "foundation/error.h"

int Ffs_Remove(FILESYSTEM* fs, const char* path)
{
    FFS_VOLUME* v = Ffs_Volume(fs);
    Ffs_Touch(v);
    FFS_WALK w;
    if (!Ffs_Walk(v, path, &w, FFS_NO_BLOCK)) return 0;
    FFS_FOUND f;
    if (!Ffs_FindEntry(v, w.dirBlock, w.name, &f) || (f.entry.flags & FFS_FLAG_HIDDEN))
        return Sys_SetLastError("File Not Found");
    // The entries of a deleted directory could never be reached again, and
    // their blocks would stay allocated for good.
    u16 dir = Ffs_DirBlockOf(v, &f.entry);
    if (dir != FFS_NO_BLOCK && !Ffs_DirIsEmpty(v, dir)) return Sys_SetLastError("Invalid Path");
    Ffs_DeleteEntry(v, w.dirBlock, &f, true);
    return 1;
}

int Ffs_Rename(FILESYSTEM* fs, const char* path, const char* newPath)
{
    FFS_VOLUME* v = Ffs_Volume(fs);
    Ffs_Touch(v);
    FFS_WALK from, to;
    FFS_FOUND f, there;
    if (!Ffs_Walk(v, path, &from, FFS_NO_BLOCK) || !Ffs_FindEntry(v, from.dirBlock, from.name, &f) ||
        (f.entry.flags & FFS_FLAG_HIDDEN))
        return Sys_SetLastError("Source Path Not Found");
    u16 moving = Ffs_DirBlockOf(v, &f.entry);
    if (!Ffs_Walk(v, newPath, &to, moving)) return 0;
    if (!to.name[0]) return Sys_SetLastError("Invalid Parameter");
    // A directory moved into itself would be cut off from the root.
    if (moving != FFS_NO_BLOCK && to.passes) return Sys_SetLastError("Invalid Parameter");
    if (Ffs_FindEntry(v, to.dirBlock, to.name, &there)) return Sys_SetLastError("Destination Already Exist");
    u32 slot;
    u8 flags = u8(f.entry.flags & ~FFS_FLAG_MORE);
    if (!Ffs_AddEntry(v, to.dirBlock, to.name, flags, f.entry.size, f.entry.firstBlock, &slot)) return 0;
    // Adding may have compacted the source directory: look the old entry up again.
    if (!Ffs_FindEntry(v, from.dirBlock, from.name, &f)) return 1;
    for (VFILE* file = fs->files; file; file = file->next) {
        FFS_FILE* h = reinterpret_cast<FFS_FILE*>(file);
        if (!h->detached && h->dirBlock == from.dirBlock && h->slot == f.slot) {
            h->dirBlock = to.dirBlock;
            h->slot = slot;
        }
    }
    // Only the old slots go: the blocks now belong to the new entry.
    Ffs_DeleteEntry(v, from.dirBlock, &f, false);
    return 1;
}

int Ffs_MakeDir(FILESYSTEM* fs, const char* path)
{
    FFS_VOLUME* v = Ffs_Volume(fs);
    Ffs_Touch(v);
    FFS_WALK w;
    if (!Ffs_Walk(v, path, &w, FFS_NO_BLOCK)) return 0;
    if (!w.name[0]) return Sys_SetLastError("Invalid Parameter");
    FFS_FOUND f;
    if (Ffs_FindEntry(v, w.dirBlock, w.name, &f))
        return (f.entry.flags & FFS_FLAG_DIR) ? 1 : Sys_SetLastError("Failed to make directory");
    if (v->erasedCount + v->dirtyCount < 2) return Sys_SetLastError("Disk is full");
    u16 first, second;
    if (!Ffs_AllocBlock(v, FFS_NO_BLOCK, &first)) return 0;
    if (!Ffs_AllocBlock(v, first, &second)) {
        Ffs_FreeChain(v, first);
        return 0;
    }
    u8 header[FFS_SLOT_SIZE];
    memset(header, 0xFF, sizeof header);
    memset(header, 0, 24);
    header[0] = header[1] = '.';
    const u64 zero64 = 0;
    const u16 version = 0, parent = w.dirBlock, mark = FFS_DIR_MARK;
    memcpy(header + 24, &zero64, 8);
    memcpy(header + 42, &version, 2);
    memcpy(header + 44, &parent, 2);
    memcpy(header + 46, &mark, 2);
    u32 slot;
    int ok = Ffs_WriteSlot(v, first, 0, header, 1) ? 1 : Sys_SetLastError("Disk is full");
    // Blocks that the eraser made writable are still free in the stored
    // table: it is saved before the entry names them, so that a cut leaves
    // blocks nobody owns (taken back at mount) rather than a listed
    // directory that cannot be opened.
    if (ok && v->tableChanged && !Ffs_SaveTable(v)) ok = Sys_SetLastError("Disk is full");
    ok = ok && Ffs_AddEntry(v, w.dirBlock, w.name, FFS_FLAG_DIR, 0, first, &slot);
    if (!ok) Ffs_FreeChain(v, first);
    if (v->tableChanged) Ffs_SaveTable(v);
    return ok;
}

int Ffs_OpenDir(VDIR* dir, const char* path)
{
    FFS_VOLUME* v = Ffs_Volume(dir->fileSystem);
    FFS_DIR* h = reinterpret_cast<FFS_DIR*>(dir);
    Ffs_Touch(v);
    FFS_WALK w;
    if (!Ffs_Walk(v, path, &w, FFS_NO_BLOCK)) return 0;
    u16 block = w.dirBlock;
    if (w.name[0]) {
        FFS_FOUND f;
        block = Ffs_FindEntry(v, w.dirBlock, w.name, &f) ? Ffs_DirBlockOf(v, &f.entry) : FFS_NO_BLOCK;
    }
    FFS_COPIES c;
    if (block == FFS_NO_BLOCK || !Ffs_GetCopies(v, block, &c)) return Sys_SetLastError("Path Not Found");
    h->dirBlock = block;
    h->nextSlot = 0;
    return 1;
}

VDIR* Ffs_ReadDir(VDIR* dir)
{
    FFS_VOLUME* v = Ffs_Volume(dir->fileSystem);
    FFS_DIR* h = reinterpret_cast<FFS_DIR*>(dir);
    Ffs_Touch(v);
    FFS_COPIES c;
    if (h->nextSlot >= v->slotCount || !Ffs_GetCopies(v, h->dirBlock, &c)) return nullptr;
    FFS_SCAN scan;
    Ffs_ScanStart(&scan, v, c.current);
    while (h->nextSlot < v->slotCount) {
        u32 slot = h->nextSlot;
        const FFS_ENTRY* p = Ffs_ScanSlot(&scan, slot);
        if (!p) return nullptr;
        FFS_ENTRY e = *p;
        if (slot == 0) {
            // The header lists as an entry of its own ("FFS" in the root, ".." below).
            memcpy(h->name, e.name, FFS_NAME_CHUNK);
            h->name[FFS_NAME_CHUNK] = 0;
        } else {
            // Only finished entries list: deleted and erased slots, the
            // remains of cut writes and stray name continuations do not.
            u32 n;
            bool live = Ffs_EntryAt(&scan, slot, &n);
            h->nextSlot += n;
            if (!live || (e.flags & FFS_FLAG_HIDDEN)) continue;
            Ffs_JoinName(&scan, slot, n, h->name);
        }
        if (slot == 0) h->nextSlot = 1;
        dir->entryName = h->name;
        dir->entrySize = e.size;
        dir->entryFlags = e.flags;
        return dir;
    }
    return nullptr;
}
