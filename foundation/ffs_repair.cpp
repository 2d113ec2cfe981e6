// FFS mount-time repair: what a power cut in the middle of an operation can
// leave behind is put right before the free lists are built. A file that was
// never closed (its size still erased) is removed; blocks that no entry owns
// (such a file's, a delete or make-directory cut short) go back to the free
// lists, and two entries on one chain (a
// rename cut between adding the new name and deleting the old one) become
// one again, so that deleting either name can never free the other's blocks.
// Nothing of the on-medium format changes: entries are deleted and table
// entries freed the way every other operation does it.
#include <cstring>

#include "foundation/ffs_local.h"
#include "foundation/mem.h"

namespace {
// The entry that owns a chain, by the chain's first block.
struct OWNER {
    u16 dirBlock;
    u8 present;
    u8 lastInDir; // the last finished entry of its directory
    u32 slot;
    u32 slots;
    FFS_ENTRY entry;
};

struct REPAIR {
    FFS_VOLUME* v;
    OWNER* owners;     // by first block
    FFS_FOUND* losers; // entries to delete (the chain stays)
    u16* losersDir;
    u32 loserCount;
    u32 loserCapacity;
    u16* pending; // directories still to walk
    u32 pendingCount;
    u8* seen; // directories walked or queued, by block
};

// Of two entries on one chain the newer stays: a rename writes the new name
// after every entry of its directory, so the later slot of one directory, or
// the entry that is last in its directory, is the rename's target. Across two
// directories where both are last the medium cannot tell; either name is a
// state an unfinished rename may leave.
bool Newer(const OWNER& a, const OWNER& b)
{
    if (a.dirBlock == b.dirBlock) return a.slot > b.slot;
    if (a.lastInDir != b.lastInDir) return a.lastInDir;
    return true;
}

// A file whose size was never written: the power went while it was being
// written or closed, so how much of its chain holds its data is unknown.
bool Unfinished(const FFS_ENTRY& e)
{
    return (e.flags & FFS_FLAG_FILE) && !(e.flags & (FFS_FLAG_DIR | FFS_FLAG_HIDDEN)) && e.size == 0xFFFFFFFFu;
}

void Lose(REPAIR* r, const OWNER& o)
{
    r->losers[r->loserCount] = {o.slot, o.slots, o.entry};
    r->losersDir[r->loserCount++] = o.dirBlock;
}

void WalkDirectory(REPAIR* r, u16 dirBlock)
{
    FFS_VOLUME* v = r->v;
    FFS_COPIES c;
    if (!Ffs_GetCopies(v, dirBlock, &c)) return;
    FFS_SCAN scan;
    Ffs_ScanStart(&scan, v, c.current);
    u32 last = 0;
    for (u32 slot = 1, n; slot < v->slotCount && Ffs_ScanSlot(&scan, slot); slot += n)
        if (Ffs_EntryAt(&scan, slot, &n)) last = slot;
    for (u32 slot = 1, n; slot < v->slotCount; slot += n) {
        const FFS_ENTRY* e = Ffs_ScanSlot(&scan, slot);
        if (!e) return;
        FFS_ENTRY entry = *e;
        if (!Ffs_EntryAt(&scan, slot, &n)) continue;
        if (Unfinished(entry)) {
            // Its blocks stay unowned and go back to the free lists below.
            if (r->loserCount < r->loserCapacity) Lose(r, {dirBlock, 1, 0, slot, n, entry});
            continue;
        }
        if (!Ffs_IsDataBlock(v, entry.firstBlock)) continue;
        OWNER mine = {dirBlock, 1, u8(slot == last), slot, n, entry};
        OWNER& owner = r->owners[entry.firstBlock];
        if (!owner.present) {
            owner = mine;
        } else if (r->loserCount < r->loserCapacity) {
            if (Newer(mine, owner)) {
                Lose(r, owner);
                owner = mine;
            } else {
                Lose(r, mine);
            }
        }
        u16 sub = Ffs_DirBlockOf(v, &entry);
        if (sub != FFS_NO_BLOCK && !r->seen[sub]) {
            r->seen[sub] = 1;
            r->pending[r->pendingCount++] = sub;
        }
    }
}

// Marks the chain from first as owned. A first block that the table counts
// as free (damage from an older write order) is taken off the free lists.
void Own(FFS_VOLUME* v, u8* owned, u16 first)
{
    if (v->table[first] == FFS_ERASED || v->table[first] == FFS_DIRTY) Ffs_SetEntry(v, first, FFS_END);
    u16 b = first;
    for (u32 n = 0; Ffs_IsDataBlock(v, b) && !owned[b] && n < v->blockCount; n++) {
        owned[b] = 1;
        b = Ffs_NextBlock(v, b);
    }
}
} // namespace

void Ffs_Repair(FFS_VOLUME* v)
{
    const u32 count = v->blockCount;
    REPAIR r = {};
    r.v = v;
    r.owners = static_cast<OWNER*>(Sys_Calloc(count, sizeof(OWNER)));
    // Room for a second name on every chain and an unfinished file in every slot of a few directories.
    r.loserCapacity = 2 * count + 4 * v->slotCount;
    r.losers = static_cast<FFS_FOUND*>(Sys_Malloc(r.loserCapacity * sizeof(FFS_FOUND)));
    r.losersDir = static_cast<u16*>(Sys_Malloc(r.loserCapacity * sizeof(u16)));
    r.pending = static_cast<u16*>(Sys_Malloc((count + 1) * sizeof(u16)));
    r.seen = static_cast<u8*>(Sys_Calloc(count, 1));
    u8* owned = static_cast<u8*>(Sys_Calloc(count, 1));
    if (r.owners && r.losers && r.losersDir && r.pending && r.seen && owned) {
        r.pending[r.pendingCount++] = 0;
        while (r.pendingCount) WalkDirectory(&r, r.pending[--r.pendingCount]);
        // Only the name goes: the chain stays with the entry that was kept.
        for (u32 i = 0; i < r.loserCount; i++) Ffs_DeleteEntry(v, r.losersDir[i], &r.losers[i], false);
        for (u32 b = 4; b < count; b++)
            if (r.owners[b].present) Own(v, owned, u16(b));
        for (u32 b = 4; b < count; b++)
            if (!owned[b] && v->table[b] != FFS_ERASED && v->table[b] != FFS_DIRTY) Ffs_SetEntry(v, u16(b), FFS_DIRTY);
        if (v->tableChanged) Ffs_SaveTable(v);
    }
    Sys_Free(owned);
    Sys_Free(r.seen);
    Sys_Free(r.pending);
    Sys_Free(r.losersDir);
    Sys_Free(r.losers);
    Sys_Free(r.owners);
}
