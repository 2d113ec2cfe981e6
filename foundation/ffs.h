// FFS: a flash file system for media with large erase blocks. It only ever
// clears bits between erases: entries go into erased directory slots, sizes
// into still-erased fields, block-table links over erased or end-of-chain
// entries; freed blocks are erased in the background once the volume has
// been idle for a second (Vfs_PollAll).
//
// On the medium (multi-byte fields in the processor's byte order, except the
// magic), with block size B = max(sector size, buffer size, 65536):
//   block 0, 1   two copies of the root directory; slot 0 is the superblock
//   block 2, 3   two copies of the block table, one u16 per block; entry 0 is
//                the table's generation and selects the copy (2 + generation & 1)
//   block 4...   data and subdirectories (each directory has two chained blocks,
//                one per copy)
// A directory block is B / 48 slots of 48 bytes: all 0xFF = erased, first byte
// 0 = deleted; an entry takes one slot per 16 name characters (at most 8).
// Only finished entries count: a first slot with the file, directory or hidden flag
// (flags 0xFF: cut while being written) and every continuation slot its flags
// promise, none of which carries any of these flags.
//
// A power cut affects only the call it hits. Every write goes to the medium
// before anything names it (chain, then table, then entry; first block, then
// size), and a mount frees the blocks no entry holds and, of two entries on
// one chain (a rename cut half way), keeps the newer. A file whose size is
// still erased at mount (cut while being written or closed) is removed and its
// blocks freed: the medium cannot tell how much of its last block it wrote,
// and a reader must never get bytes that were not written to that file. Until
// a mount, such a file (one still being written) reads as empty.
#pragma once

#include "foundation/base.h"

struct FILESYSTEM;

constexpr u32 FFS_MAGIC = 0x46465300u; // "FFS\0", stored big-endian
constexpr u32 FFS_MIN_BLOCK_SIZE = 65536;
constexpr u32 FFS_MIN_BLOCKS = 5;
// 0x7FFF ends a chain, so the highest block number must stay below it.
constexpr u32 FFS_MAX_BLOCKS = 0x7FFF;
constexpr u32 FFS_SLOT_SIZE = 48;
constexpr u32 FFS_NAME_CHUNK = 16;
constexpr u32 FFS_MAX_SLOTS = 8;
constexpr u32 FFS_MAX_NAME = FFS_NAME_CHUNK * FFS_MAX_SLOTS;

// Block-table entry values.
constexpr u16 FFS_ERASED = 0xFFFF; // free and writable
constexpr u16 FFS_DIRTY = 0x0000;  // freed, erased before reuse
constexpr u16 FFS_END = 0x7FFF;    // last block of a chain
constexpr u16 FFS_NO_BLOCK = 0xFFFF;

// Entry flags (byte 43 of an entry's first slot).
constexpr u8 FFS_FLAG_FILE = 0x01;
constexpr u8 FFS_FLAG_DIR = 0x02;
constexpr u8 FFS_FLAG_HIDDEN = 0x08; // never listed nor deleted
constexpr u8 FFS_FLAG_MORE = 0x80;   // the name continues in the next slot

constexpr u16 FFS_DIR_MARK = 604; // last u16 of a subdirectory's header slot

// Slot 0 of blocks 0 and 1.
struct FFS_SUPERBLOCK {
    u8 magic[4]; // big-endian FFS_MAGIC
    u8 zero1[4];
    char label[12]; // at most 11 characters
    u8 zero2[4];
    u64 totalSize; // block count * block size
    u64 blockSize;
    u16 blockCount;
    u16 sequence; // even in block 0, odd in block 1; the higher valid one is current
    u8 zero3[3];
    u8 eight; // 8
};
static_assert(sizeof(FFS_SUPERBLOCK) == FFS_SLOT_SIZE, "superblock is one slot");

// One directory slot as the first slot of an entry.
struct FFS_ENTRY {
    char name[16]; // this slot's chunk of the name, zero-padded
    u32 size;      // 0xFFFFFFFF until a written file is closed
    u8 unused1[20];
    u16 firstBlock; // FFS_NO_BLOCK for none
    u8 checksum;    // sum of the whole name's upper-cased characters, mod 256
    u8 flags;
    u8 unused2[4];
};
static_assert(sizeof(FFS_ENTRY) == FFS_SLOT_SIZE, "entry is one slot");

// Registers the driver under the name "FFS" (start-up does this); the
// registered copy or null.
FILESYSTEM* Ffs_Register();
// Unmounts every FFS volume and removes the driver.
void Ffs_Unregister();
