// FFS directories: slots, the two copies, lookup, adding (with compaction into
// the other copy), deleting, and walking paths. Open handles follow their
// entries when a compaction moves them and are detached when they go.
#include <cstring>

#include "foundation/ffs_local.h"
#include "foundation/mem.h"
#include "foundation/error.h"
#include "foundation/text.h"

namespace {
// Block number times block size plus slot times 48; with B = 65536, block 2 slot 3 lies at 131072
// + 144 = 131216.
u32 SlotOffset(const FFS_VOLUME* v, u16 block, u32 slot) { return block * v->blockSize + slot * FFS_SLOT_SIZE; }

// Deletion writes two zero bytes over a slot's start, so a first byte of 0 marks it deleted.
bool IsDeletedSlot(const void* slot) { return static_cast<const u8*>(slot)[0] == 0; }

// The flags only a first slot carries. A hidden entry is kept whole like any
// other, whatever else its flags say.
constexpr u8 ENTRY_FLAGS = FFS_FLAG_FILE | FFS_FLAG_DIR | FFS_FLAG_HIDDEN;

// A slot that carries the rest of a name: written, not deleted, and without
// the file or directory flag (an unfinished slot, flags 0xFF, carries both).
bool IsContinuation(const FFS_ENTRY* e)
{
    return !Ffs_IsErasedSlot(e) && !IsDeletedSlot(e) && !(e->flags & ENTRY_FLAGS);
}

// The sum wraps at 256 and uses upper-cased bytes, so names that differ only in case share a
// checksum: "ab" and "AB" both give 65 + 66 = 131.
u8 NameChecksum(const char* name)
{
    u32 sum = 0;
    for (const char* p = name; *p; p++) sum += u32(Str_ToUpper(u8(*p)));
    return u8(sum);
}

// Bytes 42-43 of a header slot hold its version; for the root this is the superblock's sequence
// field. Read as signed, an erased header (0xFFFF) gives -1, which Ffs_GetCopies rejects.
i16 SlotVersion(const u8* slot)
{
    u16 v;
    memcpy(&v, slot + 42, 2);
    return i16(v);
}

// Fills `slots` (FFS_MAX_SLOTS slots) with the entry's slots; their count.
u32 BuildEntry(const char* name, u8 flags, u32 size, u16 firstBlock, u8* slots)
{
    u32 len = u32(strlen(name));
    // An empty name still takes one slot; 40 characters take (40 + 15) / 16 = 3.
    u32 count = len ? (len + FFS_NAME_CHUNK - 1) / FFS_NAME_CHUNK : 1;
    // Every byte not set below stays erased (0xFF).
    memset(slots, 0xFF, count * FFS_SLOT_SIZE);
    for (u32 i = 0; i < count; i++) {
        u8* s = slots + i * FFS_SLOT_SIZE;
        u32 from = i * FFS_NAME_CHUNK;
        // Only the last chunk can be short: for 40 characters, slot 2 starts at 32 and takes 8.
        u32 n = len - from < FFS_NAME_CHUNK ? len - from : FFS_NAME_CHUNK;
        memset(s, 0, FFS_NAME_CHUNK);
        memcpy(s, name + from, n);
        // Continuation slots carry only FFS_FLAG_MORE, or 0 on the last, never an entry flag,
        // which is what IsContinuation relies on.
        s[43] = i + 1 < count ? FFS_FLAG_MORE : 0;
    }
    FFS_ENTRY e;
    memcpy(&e, slots, sizeof e);
    e.size = size;
    e.firstBlock = firstBlock;
    e.checksum = NameChecksum(name);
    // The first slot gets the real entry flags plus FFS_FLAG_MORE when the name spills into
    // further slots.
    e.flags = u8(flags | (count > 1 ? FFS_FLAG_MORE : 0));
    memcpy(slots, &e, sizeof e);
    return count;
}

// Handles in this directory follow their entry to its new slot through map; a handle whose slot
// was not carried over (map all ones) is detached. A listing handle moves to the new index of the
// next carried slot, or to appendedAt, where the new entry went, when none follows. Listing
// handles whose nextSlot is 0 are left alone.
void MoveHandles(FFS_VOLUME* v, u16 dirBlock, const u32* map, u32 appendedAt)
{
    for (VFILE* f = v->fs.files; f; f = f->next) {
        FFS_FILE* h = reinterpret_cast<FFS_FILE*>(f);
        if (h->detached || h->dirBlock != dirBlock) continue;
        if (h->slot < v->slotCount && map[h->slot] != 0xFFFFFFFFu)
            h->slot = map[h->slot];
        else
            h->detached = true;
    }
    for (VDIR* d = v->fs.dirs; d; d = d->next) {
        FFS_DIR* h = reinterpret_cast<FFS_DIR*>(d);
        if (h->dirBlock != dirBlock || h->nextSlot == 0) continue;
        u32 s = h->nextSlot;
        while (s < v->slotCount && map[s] == 0xFFFFFFFFu) s++;
        h->nextSlot = s < v->slotCount ? map[s] : appendedAt;
    }
}

// Copies the live slots of the current copy into the other one behind the
// header, appends the new entry and makes that copy current.
bool Compact(FFS_VOLUME* v, u16 dirBlock, const FFS_COPIES& c, const u8* slots, u32 count, u32* slotOut)
{
    STORAGEMEDIA* m = v->fs.medium;
    // The first copy carries even versions, the second odd ones, all
    // non-negative. Past the largest the count starts again and the old copy
    // is erased so that it cannot win.
    bool second = dirBlock == 0 ? c.other == 1 : c.other != dirBlock;
    // Example: current 6 and writing the odd copy gives 7; current 7 and writing the even copy
    // gives 8; current 0x7FFF and writing the even copy gives 0x8000, which wraps to 0.
    i32 next = c.version + 1;
    if ((next & 1) != (second ? 1 : 0)) next++;
    bool wrap = next > 0x7FFF;
    i16 version = i16(wrap ? (second ? 1 : 0) : next);
    // map holds the new slot of each carried entry's first slot, indexed by its old slot; every
    // other slot keeps all ones.
    u32* map = static_cast<u32*>(Sys_Malloc(v->slotCount * sizeof(u32)));
    // Sys_SetLastError returns 0, so this returns false.
    if (!map) return Sys_SetLastError("Directory is Full");
    memset(map, 0xFF, v->slotCount * sizeof(u32));
    // If the erase fails, ok stays false, nothing is copied and no header is written, so the old
    // copy stays current.
    bool ok = Vfs_MediaErase(m, c.other * v->blockSize, v->blockSize);
    // Slot 0 is the header, so the copied entries start at slot 1.
    u32 to = 1;
    u8 span[FFS_MAX_SLOTS * FFS_SLOT_SIZE];
    FFS_SCAN scan;
    Ffs_ScanStart(&scan, v, c.current);
    for (u32 slot = 1; ok && slot < v->slotCount;) {
        const FFS_ENTRY* e = Ffs_ScanSlot(&scan, slot);
        if (!e) {
            ok = false;
            break;
        }
        u32 n;
        if (!Ffs_EntryAt(&scan, slot, &n)) {
            // Deleted, erased and unfinished slots are left behind.
            slot += n;
            continue;
        }
        for (u32 i = 0; ok && i < n; i++) {
            const FFS_ENTRY* part = Ffs_ScanSlot(&scan, slot + i);
            if (part)
                memcpy(span + i * FFS_SLOT_SIZE, part, FFS_SLOT_SIZE);
            else
                ok = false;
        }
        // An entry's slots are copied as one write, so they stay together.
        ok = ok && Ffs_WriteSlot(v, c.other, to, span, n);
        map[slot] = to;
        to += n;
        slot += n;
    }
    // The new entry is appended after the carried ones only when it still fits in the block.
    ok = ok && to + count <= v->slotCount && Ffs_WriteSlot(v, c.other, to, slots, count);
    // The header goes last: until it is there, the old copy stays current.
    u8 header[FFS_SLOT_SIZE];
    // The header is copied from the current copy, so its other fields (superblock fields,
    // directory mark) carry over and only the version at bytes 42-43 changes.
    ok = ok && Ffs_ReadSlot(v, c.current, 0, header);
    if (ok) {
        u16 raw = u16(version);
        memcpy(header + 42, &raw, 2);
        ok = Ffs_WriteSlot(v, c.other, 0, header, 1);
    }
    if (ok) {
        // Only after a wrap can the old copy's version be higher, so only then is it erased.
        if (wrap) Vfs_MediaErase(m, c.current * v->blockSize, v->blockSize);
        MoveHandles(v, dirBlock, map, to);
        *slotOut = to;
    }
    Sys_Free(map);
    // Every failure, whether of the heap, the medium or space, is reported as "Directory is Full".
    return ok ? true : Sys_SetLastError("Directory is Full");
}

// Copies the next path component, cleaned, into out (FFS_MAX_NAME + 1 bytes);
// the position after it. *tooLong when it does not fit.
const char* NextComponent(const char* p, char* out, bool* tooLong)
{
    while (*p == '/' || *p == '\\') p++;
    const char* start = p;
    while (*p && *p != '/' && *p != '\\') p++;
    const char* end = p;
    while (start < end && (*start == ' ' || *start == '\t')) start++;
    while (end > start && (end[-1] == ' ' || end[-1] == '\t')) end--;
    u32 n = 0;
    for (const char* q = start; q < end; q++) {
        // Tabs inside a name are dropped and inner spaces kept: " a\tb c " becomes "ab c".
        if (*q == '\t') continue;
        // At most FFS_MAX_NAME characters are kept; out's extra byte takes the terminator.
        if (n == FFS_MAX_NAME) {
            *tooLong = true;
            break;
        }
        out[n++] = *q;
    }
    out[n] = 0;
    // A lone "." becomes empty and is skipped like an empty component; ".." stays a name.
    if (n == 1 && out[0] == '.') out[0] = 0;
    // p is left on the separator or the terminator; the next call skips separators first.
    return p;
}
} // namespace

bool Ffs_ReadSlot(FFS_VOLUME* v, u16 block, u32 slot, void* out)
{
    return Vfs_MediaRead(v->fs.medium, SlotOffset(v, block, slot), out, FFS_SLOT_SIZE);
}

// Writes `slots` consecutive slots in one medium write.
bool Ffs_WriteSlot(FFS_VOLUME* v, u16 block, u32 slot, const void* data, u32 slots)
{
    return Vfs_MediaWrite(v->fs.medium, SlotOffset(v, block, slot), data, slots * FFS_SLOT_SIZE);
}

bool Ffs_IsErasedSlot(const void* slot)
{
    const u8* s = static_cast<const u8*>(slot);
    for (u32 i = 0; i < FFS_SLOT_SIZE; i++)
        if (s[i] != 0xFF) return false;
    return true;
}

bool Ffs_GetCopies(FFS_VOLUME* v, u16 dirBlock, FFS_COPIES* out)
{
    u8 a[FFS_SLOT_SIZE], b[FFS_SLOT_SIZE];
    if (dirBlock == 0) {
        if (!Ffs_ReadSlot(v, 0, 0, a) || !Ffs_ReadSlot(v, 1, 0, b)) return false;
        // A negative result marks a superblock as unusable; the higher result wins, and a tie goes
        // to block 0.
        i32 s0 = Ffs_CheckSuperblock(reinterpret_cast<FFS_SUPERBLOCK*>(a), 0, v->blockSize, v->blockCount);
        i32 s1 = Ffs_CheckSuperblock(reinterpret_cast<FFS_SUPERBLOCK*>(b), 1, v->blockSize, v->blockCount);
        if (s0 < 0 && s1 < 0) return false;
        bool second = s1 > s0;
        *out = {u16(second ? 1 : 0), u16(second ? 0 : 1), i16(second ? s1 : s0)};
        return true;
    }
    u16 next = Ffs_NextBlock(v, dirBlock);
    // A subdirectory's two copies are its first block and the next block in the chain; a chain
    // that ends there or points back to itself is not a directory.
    if (!Ffs_IsDataBlock(v, dirBlock) || next == FFS_NO_BLOCK || next == dirBlock) return false;
    if (!Ffs_ReadSlot(v, dirBlock, 0, a) || !Ffs_ReadSlot(v, next, 0, b)) return false;
    i16 va = SlotVersion(a), vb = SlotVersion(b);
    // The odd copy wins only with a valid odd version above the even copy's: versions 4 and 5 pick
    // the second copy, 6 and 5 the first, and an erased second header (-1) the first.
    if (vb >= 0 && (vb & 1) && vb > va)
        *out = {next, dirBlock, vb};
    else if (va >= 0)
        *out = {dirBlock, next, va};
    else
        return false;
    return true;
}

void Ffs_ScanStart(FFS_SCAN* scan, FFS_VOLUME* v, u16 block)
{
    scan->volume = v;
    scan->block = block;
    scan->first = 0;
    scan->count = 0;
}

const FFS_ENTRY* Ffs_ScanSlot(FFS_SCAN* scan, u32 slot)
{
    FFS_VOLUME* v = scan->volume;
    if (slot >= v->slotCount) return nullptr;
    // Slots outside the cached window trigger a fresh read starting at that slot, capped by the
    // window size and the end of the block. count is reset first, so a failed read leaves no stale
    // window behind.
    if (slot < scan->first || slot >= scan->first + scan->count) {
        u32 n = v->slotCount - slot;
        if (n > sizeof scan->window / FFS_SLOT_SIZE) n = sizeof scan->window / FFS_SLOT_SIZE;
        scan->count = 0;
        if (!Vfs_MediaRead(v->fs.medium, SlotOffset(v, scan->block, slot), scan->window, n * FFS_SLOT_SIZE))
            return nullptr;
        scan->first = slot;
        scan->count = n;
    }
    return reinterpret_cast<const FFS_ENTRY*>(scan->window + (slot - scan->first) * FFS_SLOT_SIZE);
}

bool Ffs_IsEntryStart(const FFS_ENTRY* e)
{
    // Flags of 0xFF have every entry flag set but mark a slot that was cut while being written, so
    // they are excluded.
    return !Ffs_IsErasedSlot(e) && !IsDeletedSlot(e) && e->flags != 0xFF && (e->flags & ENTRY_FLAGS);
}

bool Ffs_EntryAt(FFS_SCAN* scan, u32 slot, u32* span)
{
    *span = 1;
    const FFS_ENTRY* e = Ffs_ScanSlot(scan, slot);
    // On false, *span tells the caller how many slots to skip: 1 for a slot that starts no entry,
    // or the slots read so far of a name that was cut off.
    if (!e || !Ffs_IsEntryStart(e)) return false;
    // Slots are written first to last: a name that stops short of the slot
    // its flag promises belongs to a write that was cut off.
    u32 n = 1;
    // A name stops at FFS_MAX_SLOTS slots even if the last slot still carries FFS_FLAG_MORE.
    while ((e->flags & FFS_FLAG_MORE) && n < FFS_MAX_SLOTS) {
        e = Ffs_ScanSlot(scan, slot + n);
        if (!e || !IsContinuation(e)) {
            *span = n;
            return false;
        }
        n++;
    }
    *span = n;
    return true;
}

void Ffs_JoinName(FFS_SCAN* scan, u32 slot, u32 slots, char* name)
{
    u32 len = 0;
    for (u32 i = 0; i < slots; i++) {
        const FFS_ENTRY* e = Ffs_ScanSlot(scan, slot + i);
        if (!e) break;
        u32 n = 0;
        while (n < FFS_NAME_CHUNK && e->name[n]) n++;
        memcpy(name + len, e->name, n);
        len += n;
        // A chunk shorter than 16 characters (zero-padded) ends the name; name needs FFS_MAX_NAME
        // + 1 bytes.
        if (n < FFS_NAME_CHUNK) break;
    }
    name[len] = 0;
}

bool Ffs_FindEntry(FFS_VOLUME* v, u16 dirBlock, const char* name, FFS_FOUND* out)
{
    FFS_COPIES c;
    if (!name[0] || !Ffs_GetCopies(v, dirBlock, &c)) return false;
    u8 sum = NameChecksum(name);
    char joined[FFS_MAX_NAME + 1];
    FFS_SCAN scan;
    Ffs_ScanStart(&scan, v, c.current);
    for (u32 slot = 1; slot < v->slotCount;) {
        const FFS_ENTRY* e = Ffs_ScanSlot(&scan, slot);
        if (!e) return false;
        // The slot is copied because the calls below may refill the scan window that e points
        // into.
        FFS_ENTRY first = *e;
        u32 n;
        if (!Ffs_EntryAt(&scan, slot, &n)) {
            slot += n;
            continue;
        }
        // The checksum is a cheap filter; a match is then confirmed by comparing the joined name
        // without regard to case.
        if (first.checksum == sum) {
            Ffs_JoinName(&scan, slot, n, joined);
            if (Str_CompareNoCase(joined, name) == 0) {
                *out = {slot, n, first};
                return true;
            }
        }
        slot += n;
    }
    return false;
}

bool Ffs_AddEntry(FFS_VOLUME* v, u16 dirBlock, const char* name, u8 flags, u32 size, u16 firstBlock, u32* slotOut)
{
    u8 slots[FFS_MAX_SLOTS * FFS_SLOT_SIZE];
    u32 count = BuildEntry(name, flags, size, firstBlock, slots);
    FFS_COPIES c;
    if (!Ffs_GetCopies(v, dirBlock, &c)) return Sys_SetLastError("Path Not Found");
    // Slots that no finished entry holds (deleted ones, the remains of cut
    // writes) come back when the directory is compacted.
    u32 run = 0, reclaimable = 0;
    FFS_SCAN scan;
    Ffs_ScanStart(&scan, v, c.current);
    // First fit: the entry goes into the first run of count erased slots, and any written slot
    // resets the run. With count 2 and slots 5 and 6 erased, the loop ends with slot = 7 and
    // writes at 5.
    for (u32 slot = 1; slot < v->slotCount;) {
        const FFS_ENTRY* s = Ffs_ScanSlot(&scan, slot);
        if (!s) return Sys_SetLastError("Directory is Full");
        if (!Ffs_IsErasedSlot(s)) {
            run = 0;
            u32 n;
            if (!Ffs_EntryAt(&scan, slot, &n)) reclaimable += n;
            slot += n;
            continue;
        }
        slot++;
        if (++run < count) continue;
        u32 at = slot - count;
        if (!Ffs_WriteSlot(v, c.current, at, slots, count)) return Sys_SetLastError("Directory is Full");
        *slotOut = at;
        return true;
    }
    // Compaction runs only when the slots it would free are enough for the new entry.
    if (reclaimable < count) return Sys_SetLastError("Directory is Full");
    return Compact(v, dirBlock, c, slots, count, slotOut);
}

void Ffs_DeleteEntry(FFS_VOLUME* v, u16 dirBlock, const FFS_FOUND* found, bool freeChain)
{
    FFS_COPIES c;
    if (Ffs_GetCopies(v, dirBlock, &c)) {
        const u16 zero = 0;
        // Two zero bytes only clear bits, so the mark can be written in place without an erase.
        for (u32 i = 0; i < found->slots; i++)
            Vfs_MediaWrite(v->fs.medium, SlotOffset(v, c.current, found->slot + i), &zero, 2);
    }
    for (VFILE* f = v->fs.files; f; f = f->next) {
        FFS_FILE* h = reinterpret_cast<FFS_FILE*>(f);
        // Only a handle on the entry's first slot matches, and that is where open handles sit.
        if (h->dirBlock == dirBlock && h->slot == found->slot) h->detached = true;
    }
    if (!freeChain) return;
    u16 gone = Ffs_DirBlockOf(v, &found->entry);
    if (gone != FFS_NO_BLOCK)
        for (VDIR* d = v->fs.dirs; d; d = d->next) {
            FFS_DIR* h = reinterpret_cast<FFS_DIR*>(d);
            // Open listings of a deleted directory are moved to its end so that they return
            // nothing more.
            if (h->dirBlock == gone) h->nextSlot = v->slotCount;
        }
    Ffs_FreeChain(v, found->entry.firstBlock);
}

bool Ffs_DirIsEmpty(FFS_VOLUME* v, u16 dirBlock)
{
    FFS_COPIES c;
    if (!Ffs_GetCopies(v, dirBlock, &c)) return false;
    FFS_SCAN scan;
    Ffs_ScanStart(&scan, v, c.current);
    for (u32 slot = 1; slot < v->slotCount;) {
        if (!Ffs_ScanSlot(&scan, slot)) return false;
        u32 n;
        // Any finished entry, hidden ones included, makes the directory non-empty; a failed read
        // also counts as not empty.
        if (Ffs_EntryAt(&scan, slot, &n)) return false;
        slot += n;
    }
    return true;
}

u16 Ffs_DirBlockOf(const FFS_VOLUME* v, const FFS_ENTRY* e)
{
    if (!(e->flags & FFS_FLAG_DIR)) return FFS_NO_BLOCK;
    u16 next = Ffs_NextBlock(v, e->firstBlock);
    // The first block must chain on to a different block, the second copy, or the entry yields no
    // directory.
    return next != FFS_NO_BLOCK && next != e->firstBlock ? e->firstBlock : FFS_NO_BLOCK;
}

bool Ffs_Walk(FFS_VOLUME* v, const char* path, FFS_WALK* out, u16 avoid)
{
    out->dirBlock = 0;
    out->name[0] = 0;
    // passes is set when the walk enters avoid, and it is true from the start when avoid is the
    // root (0).
    out->passes = avoid == 0;
    bool tooLong = false;
    char next[FFS_MAX_NAME + 1];
    const char* p = path ? path : "";
    // out->name holds the component in hand; it is a directory to enter once
    // another component follows it.
    while (*p) {
        p = NextComponent(p, next, &tooLong);
        if (tooLong) return Sys_SetLastError("Invalid Path");
        if (!next[0]) continue;
        // The last component is never resolved: "a/b/c" enters a and then b and leaves "c" in name
        // with b as dirBlock, and "a/" leaves "a" in the root.
        if (out->name[0]) {
            FFS_FOUND f;
            u16 dir = FFS_NO_BLOCK;
            if (Ffs_FindEntry(v, out->dirBlock, out->name, &f)) dir = Ffs_DirBlockOf(v, &f.entry);
            if (dir == FFS_NO_BLOCK) return Sys_SetLastError("Path Not Found");
            out->dirBlock = dir;
            if (dir == avoid) out->passes = true;
        }
        // The whole buffer is copied, terminator included.
        memcpy(out->name, next, sizeof next);
    }
    return true;
}
