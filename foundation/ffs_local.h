// Shared between the ffs_*.cpp files only: the mounted volume, the file and
// directory handles and the helpers over the block table and directories.
#pragma once

#include "foundation/ffs.h"
#include "foundation/vfs.h"

// A mounted FFS volume: the instance record followed by the driver's data.
struct FFS_VOLUME {
    FILESYSTEM fs;
    u32 blockSize;
    u32 blockCount;
    u32 slotCount;    // slots per directory block
    u32 lastActivity; // Mac_GetMilliseconds of the last operation
    u32 erasedCount;
    u32 dirtyCount;
    u32 tableBlock;    // 2 or 3: the current table copy
    bool tableChanged; // the table must be saved whole
    char label[12];
    u16 table[FFS_MAX_BLOCKS];    // in memory; entry 0 is the generation
    u16 onMedium[FFS_MAX_BLOCKS]; // the current copy as it stands on the medium
    u16 erased[FFS_MAX_BLOCKS];   // erased blocks; the last is used first
    u16 dirty[FFS_MAX_BLOCKS];    // freed blocks; the last is the most recently freed
};

struct FFS_FILE {
    VFILE file;
    bool writing;
    bool detached; // its entry was deleted while open
    u16 dirBlock;  // directory of the entry (0: the root)
    u32 slot;      // first slot of the entry in the directory's current copy
    u16 firstBlock;
    u16 lastBlock;   // tail of the chain while writing
    u16 cursorBlock; // block of the chain that holds block index cursorIndex
    u32 cursorIndex;
};

struct FFS_DIR {
    VDIR dir;
    u16 dirBlock;
    u32 nextSlot;
    char name[FFS_MAX_NAME + 1];
};

// An entry found in a directory.
struct FFS_FOUND {
    u32 slot;        // its first slot
    u32 slots;       // slots it takes
    FFS_ENTRY entry; // its first slot
};

// A directory's two copies as they stand now.
struct FFS_COPIES {
    u16 current;
    u16 other;
    i16 version; // the current copy's version
};

inline FFS_VOLUME* Ffs_Volume(FILESYSTEM* fs) { return reinterpret_cast<FFS_VOLUME*>(fs); }

// ---- Block table (ffs_table.cpp) ---------------------------------------------------------

bool Ffs_IsDataBlock(const FFS_VOLUME* v, u32 block);
// The block after `block` in its chain, or FFS_NO_BLOCK at the end or on a bad link.
u16 Ffs_NextBlock(const FFS_VOLUME* v, u16 block);
// Blocks in the chain from first (bounded by the block count).
u32 Ffs_ChainLength(const FFS_VOLUME* v, u16 first);
// Sets a table entry, writing it in place when that only clears bits.
void Ffs_SetEntry(FFS_VOLUME* v, u16 block, u16 value);
// Writes the whole table into the other copy under the next generation.
bool Ffs_SaveTable(FFS_VOLUME* v);
// Allocates a block behind tail (FFS_NO_BLOCK: a new chain); "Disk is full".
bool Ffs_AllocBlock(FFS_VOLUME* v, u16 tail, u16* out);
// Marks every block of the chain dirty.
void Ffs_FreeChain(FFS_VOLUME* v, u16 first);
void Ffs_Touch(FFS_VOLUME* v);

// ---- Directories (ffs_dir.cpp) -------------------------------------------------------------

bool Ffs_ReadSlot(FFS_VOLUME* v, u16 block, u32 slot, void* out);
bool Ffs_WriteSlot(FFS_VOLUME* v, u16 block, u32 slot, const void* data, u32 slots);
bool Ffs_IsErasedSlot(const void* slot);
bool Ffs_GetCopies(FFS_VOLUME* v, u16 dirBlock, FFS_COPIES* out);

// Reads the slots of one directory block a window at a time, so a scan costs
// one medium read per window. Nothing may write that block during the scan.
struct FFS_SCAN {
    FFS_VOLUME* volume;
    u16 block;
    u32 first; // first slot in the window
    u32 count; // slots in the window, 0 when empty
    u8 window[32 * FFS_SLOT_SIZE];
};
void Ffs_ScanStart(FFS_SCAN* scan, FFS_VOLUME* v, u16 block);
// The 48 bytes of the slot, or null when the medium cannot be read.
const FFS_ENTRY* Ffs_ScanSlot(FFS_SCAN* scan, u32 slot);
// True when the slot starts an entry: written, not deleted, finished (flags
// not 0xFF) and carrying the file, directory or hidden flag.
bool Ffs_IsEntryStart(const FFS_ENTRY* e);
// True when a finished entry starts at `slot`: it starts an entry and every
// continuation its flags promise is there. *span: the slots it takes (1..8),
// or the slots to pass over when it is no finished entry (at least 1).
bool Ffs_EntryAt(FFS_SCAN* scan, u32 slot, u32* span);
// The entry's joined name into name (FFS_MAX_NAME + 1 bytes).
void Ffs_JoinName(FFS_SCAN* scan, u32 slot, u32 slots, char* name);
// Looks a cleaned name up in the directory; false when absent.
bool Ffs_FindEntry(FFS_VOLUME* v, u16 dirBlock, const char* name, FFS_FOUND* out);
// Adds an entry ("Directory is Full"); its first slot in the current copy.
bool Ffs_AddEntry(FFS_VOLUME* v, u16 dirBlock, const char* name, u8 flags, u32 size, u16 firstBlock, u32* slotOut);
// Zeroes the first byte pair of each slot; frees the chain when asked. Open
// handles on the entry are detached.
void Ffs_DeleteEntry(FFS_VOLUME* v, u16 dirBlock, const FFS_FOUND* found, bool freeChain);
// True when the directory holds no entries besides its header.
bool Ffs_DirIsEmpty(FFS_VOLUME* v, u16 dirBlock);

// The result of walking a path: the directory that holds its last component.
struct FFS_WALK {
    u16 dirBlock;
    char name[FFS_MAX_NAME + 1]; // the last component, cleaned; may be empty
    bool passes;                 // the walk went through the directory `avoid`
};
// Splits path into components ('/' or '\\'), cleans each (blanks and tabs
// around dropped, tabs inside dropped, "." skipped) and follows every one but
// the last, which must be directories. "Path Not Found" or "Invalid Path".
bool Ffs_Walk(FFS_VOLUME* v, const char* path, FFS_WALK* out, u16 avoid);
// The first block of a directory entry, or FFS_NO_BLOCK when the entry is no
// usable directory.
u16 Ffs_DirBlockOf(const FFS_VOLUME* v, const FFS_ENTRY* e);

// ---- Volume (ffs_volume.cpp) ------------------------------------------------------------------

// The sequence of a superblock read from root copy `copy` (0 or 1), or -1
// when that copy does not count: wrong magic, geometry other than block size
// B with at most maxBlocks blocks (at least FFS_MIN_BLOCKS), or a sequence of
// the wrong parity or sign.
i32 Ffs_CheckSuperblock(const FFS_SUPERBLOCK* sb, u32 copy, u32 blockSize, u32 maxBlocks);

// ---- Repair (ffs_repair.cpp) ------------------------------------------------------------------

// Run at mount, with the table loaded and before the free lists are built:
// frees every data block that no entry's chain holds, keeps one of two
// entries on one chain (the newer) and takes a first block that the table
// counts as free off the free lists. Changes the table and directories on the
// medium the usual way (bits cleared in place, the table saved whole when
// that cannot be done).
void Ffs_Repair(FFS_VOLUME* v);

// ---- Driver operations (ffs_file.cpp, ffs_ops.cpp) ------------------------------------------

int Ffs_Open(VFILE* file, const char* path, int write);
int Ffs_Close(VFILE* file);
u32 Ffs_Read(VFILE* file, void* buffer, u32 bytes);
u32 Ffs_Write(VFILE* file, const void* buffer, u32 bytes);
u32 Ffs_Seek(VFILE* file, u32 position);
int Ffs_Remove(FILESYSTEM* fs, const char* path);
int Ffs_Rename(FILESYSTEM* fs, const char* path, const char* newPath);
int Ffs_MakeDir(FILESYSTEM* fs, const char* path);
int Ffs_OpenDir(VDIR* dir, const char* path);
VDIR* Ffs_ReadDir(VDIR* dir);
