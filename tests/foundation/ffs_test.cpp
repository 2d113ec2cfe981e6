/*
 * Tests for the FFS flash file system, driven through the Vfs calls on simulated flash chips with
 * blocks of B bytes. The fixture fixes the clock, so the background eraser runs only when a test
 * advances time and calls Vfs_PollAll. On teardown it checks every chip for writes that tried to
 * set bits and for bad erases. Helpers write, read, list and walk the tree into a path-to-content
 * map. TreeAfterPowerLoss mounts a byte copy of the chip, and TableEntry and RootCopy read the
 * layout directly: root copies sit in blocks 0 and 1, table copies in blocks 2 and 3.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/ffs.h"
#include "foundation/flash_sim.h"
#include "foundation/clock.h"
#include "foundation/error.h"
#include "foundation/progress.h"
#include "foundation/vfs.h"

namespace {

constexpr u32 B = FFS_MIN_BLOCK_SIZE;
// Number of directory slots of FFS_SLOT_SIZE bytes that one block holds.
constexpr u32 SLOTS = B / FFS_SLOT_SIZE;

// Fake time in microseconds; AdvanceMs steps it in milliseconds so the eraser's idle wait can be
// crossed exactly.
i64 clockNow = 0;
i64 FixedClock() { return clockNow; }
void AdvanceMs(u32 ms) { clockNow += i64(ms) * 1000; }

std::string LastError()
{
    const char* e = Sys_GetLastError();
    return e ? e : "";
}

// Reads a 16-bit field in host byte order through memcpy, so the address need not be aligned.
u16 ReadU16(const u8* p)
{
    u16 v;
    memcpy(&v, p, 2);
    return v;
}

void WriteU16(u8* p, u16 v) { memcpy(p, &v, 2); }

// Sums the upper-cased name bytes modulo 256; the listing test searches for a name whose sum comes
// out at 255.
u8 Checksum(const std::string& name)
{
    u32 sum = 0;
    for (char c : name) sum += u32(toupper(u8(c)));
    return u8(sum);
}

// A flash chip with an FFS volume on it, the driver registered and the clock fixed.
class Ffs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed start time: none of the eraser's idle wait passes until a test advances the
        // clock.
        clockNow = 1000000000;
        Mac_SetClockHook(FixedClock);
        ASSERT_NE(Ffs_Register(), nullptr);
    }

    void TearDown() override
    {
        for (FLASHSIM* s : sims) {
            EXPECT_EQ(s->violations, 0u) << "a write tried to set bits";
            EXPECT_EQ(s->badErases, 0u);
            FlashSim_Destroy(s);
        }
        Ffs_Unregister();
        Mac_SetClockHook(nullptr);
    }

    // The chip is kept in sims so that teardown can check and destroy it; it is registered with
    // 512-byte sectors.
    FLASHSIM* NewFlash(const char* name, u32 blocks)
    {
        FLASHSIM* s = FlashSim_Create(blocks * B, B);
        sims.push_back(s);
        EXPECT_NE(FlashSim_Register(s, name, 512, 0), nullptr);
        return s;
    }

    // Formats and mounts `blocks` blocks as "flash" labelled "Vol".
    void Make(u32 blocks = 16)
    {
        flash = NewFlash("flash", blocks);
        ASSERT_EQ(Vfs_Format("flash", "Vol", "FFS"), 1) << LastError();
        ASSERT_EQ(Vfs_Mount("flash"), 1) << LastError();
    }

    // The mounted file system of "flash"; its freeBytes moves in whole blocks of B.
    FILESYSTEM* Volume() { return Vfs_FindMedia("flash")->fileSystem; }

    // After the unmount, the new mount sees only what reached the chip.
    void Remount()
    {
        ASSERT_EQ(Vfs_Unmount("flash"), 1);
        ASSERT_EQ(Vfs_Mount("flash"), 1) << LastError();
    }

    static bool Put(const std::string& path, const std::string& data)
    {
        VFILE* f = Vfs_Open(path.c_str(), "w");
        if (!f) return false;
        // A short write counts as failure, but the file is closed either way.
        bool ok = Vfs_Write(data.data(), 1, u32(data.size()), f) == data.size();
        return Vfs_Close(f) && ok;
    }

    // The file's content, or "<error text>" when it cannot be opened.
    static std::string Get(const std::string& path)
    {
        VFILE* f = Vfs_Open(path.c_str(), "r");
        if (!f) return "<" + LastError() + ">";
        // The string is sized from the file's length, then trimmed to what the read actually
        // returned.
        std::string s(Vfs_GetSize(f), '\0');
        u32 n = Vfs_Read(s.data(), 1, u32(s.size()), f);
        s.resize(n);
        Vfs_Close(f);
        return s;
    }

    // Entry names of a directory, without its header.
    static std::vector<std::string> Names(const std::string& path)
    {
        std::vector<std::string> out;
        VDIR* d = Vfs_OpenDir(path.c_str());
        if (!d) return {"<" + LastError() + ">"};
        // A listing returns the header first (".." in a subdirectory, the volume's mark "FFS" in
        // the root), so that first item is skipped.
        bool header = true;
        while (VDIR* e = Vfs_ReadDir(d)) {
            if (!header) out.push_back(e->entryName);
            header = false;
        }
        Vfs_CloseDir(d);
        return out;
    }

    // Every file and directory below path: its content, "<dir>" for a directory.
    static void Tree(const std::string& path, std::map<std::string, std::string>* out)
    {
        VDIR* d = Vfs_OpenDir(path.c_str());
        if (!d) {
            (*out)[path] = "<" + LastError() + ">";
            return;
        }
        std::vector<std::pair<std::string, u8>> entries;
        bool header = true;
        while (VDIR* e = Vfs_ReadDir(d)) {
            if (!header) entries.push_back({e->entryName, e->entryFlags});
            header = false;
        }
        Vfs_CloseDir(d);
        for (auto& [name, flags] : entries) {
            std::string full = path.empty() ? name : path + "/" + name;
            // Directory entries recurse; every other entry is read in full.
            if (flags & FFS_FLAG_DIR) {
                (*out)[full] = "<dir>";
                Tree(full, out);
            } else {
                (*out)[full] = Get(full);
            }
        }
    }

    static std::map<std::string, std::string> Tree()
    {
        std::map<std::string, std::string> t;
        Tree("", &t);
        return t;
    }

    // The tree as a fresh mount of a copy of the chip sees it, as after a
    // power loss right now (nothing unmounted, nothing flushed).
    std::map<std::string, std::string> TreeAfterPowerLoss()
    {
        // The copy has the same block size and every byte of the live chip, including writes that
        // the live mount has not yet followed with a flush.
        FLASHSIM* copy = FlashSim_Create(flash->size, B);
        memcpy(copy->data, flash->data, flash->size);
        EXPECT_NE(FlashSim_Register(copy, "copy", 512, 0), nullptr);
        std::map<std::string, std::string> t;
        // The copy bears the same label; as the newest medium it comes first
        // in media order, so plain paths reach it.
        if (Vfs_Mount("copy"))
            Tree("", &t);
        else
            t["<mount>"] = LastError();
        EXPECT_EQ(copy->violations, 0u);
        FlashSim_Destroy(copy);
        return t;
    }

    u16 TableEntry(u16 block) const
    {
        // Each table copy starts with a 16-bit generation. The copy in block 3 wins only if its
        // generation is non-negative and block 2's is negative or smaller. For example,
        // generations 0 and 1 pick block 3, while an erased 0xFFFF in block 3 reads as negative
        // and leaves block 2.
        u16 generation2 = ReadU16(flash->data + 2 * B), generation3 = ReadU16(flash->data + 3 * B);
        bool third = i16(generation3) >= 0 && (i16(generation2) < 0 || generation3 > generation2);
        // Entries run two bytes per block from the start of the copy, so the generation occupies
        // block 0's entry.
        return ReadU16(flash->data + (third ? 3 : 2) * B + block * 2);
    }

    // Copy 0 is block 0, with the superblock at its start; copy 1 is block 1.
    u8* RootCopy(u32 copy) { return flash->data + copy * B; }

    // Fills every free slot of the directory with new empty files: names of
    // eight slots while they fit, then of one. Calls between(n) before the
    // n-th file. Their names.
    std::vector<std::string> FillDirectory(const std::string& prefix, std::function<void(int)> between = nullptr)
    {
        std::vector<std::string> names;
        // Eight-slot names use up the space in large steps, then one-slot names fill the
        // remainder, so no slot stays free at the end.
        for (int slots : {8, 1})
            for (int n = int(names.size());; n++) {
                if (between) between(n);
                std::string name = "F" + std::to_string(n);
                // Padding to FFS_MAX_NAME characters makes the name span eight slots, as the
                // long-names test shows on the chip.
                if (slots == 8) name += std::string(FFS_MAX_NAME - name.size(), 'x');
                if (!Put(prefix + name, "")) break;
                names.push_back(name);
            }
        // The loop stops only when a put fails; this error shows that the failure came from
        // running out of slots, not out of space or path.
        EXPECT_EQ(LastError(), "Directory is Full");
        return names;
    }

    void DeleteAll(const std::string& prefix, const std::vector<std::string>& names)
    {
        for (auto& name : names) ASSERT_EQ(Vfs_Delete((prefix + name).c_str()), 1) << name;
    }

    // Every chip a test created, freed in TearDown; flash is the chip that Make formatted.
    std::vector<FLASHSIM*> sims;
    FLASHSIM* flash = nullptr;
};

// ---- Format and mount ---------------------------------------------------------------------

TEST_F(Ffs, FormatAndMountNeedFiveBlocks)
{
    struct Case {
        u32 blocks;
        bool ok;
    } cases[] = {{4, false}, {5, true}, {6, true}};
    // Four blocks are reserved (the two root copies and the two table copies), so five is the
    // smallest volume with one data block.
    for (const Case& c : cases) {
        std::string name = "m" + std::to_string(c.blocks);
        FLASHSIM* s = NewFlash(name.c_str(), c.blocks);
        EXPECT_EQ(Vfs_Format(name.c_str(), "Vol", "FFS"), c.ok ? 1 : 0) << c.blocks;
        if (!c.ok) {
            EXPECT_EQ(LastError(), "Disk too small");
            // Even a valid-looking image is refused on a medium that format
            // would refuse.
            FLASHSIM* good = NewFlash("good", 5);
            ASSERT_EQ(Vfs_Format("good", "Vol", "FFS"), 1);
            // Only s->size bytes are copied, so the 4-block chip gets the first four blocks of a
            // valid 5-block image.
            memcpy(s->data, good->data, s->size);
            EXPECT_EQ(Vfs_Mount(name.c_str()), 0);
            EXPECT_EQ(LastError(), "Disk too small");
            continue;
        }
        ASSERT_EQ(Vfs_Mount(name.c_str()), 1) << LastError();
        const char* media = nullptr;
        const char* driver = nullptr;
        u32 total = 0, free = 0;
        // The volume is reached through its label "Vol" in upper case followed by a colon; label
        // matching ignores case.
        ASSERT_EQ(Vfs_GetVolumeInfo("VOL:", &media, &driver, &total, &free), 1);
        EXPECT_STREQ(media, name.c_str());
        EXPECT_STREQ(driver, "FFS");
        EXPECT_EQ(total, c.blocks * B);
        // Free space leaves out the four reserved blocks: 6 blocks give 2*B free.
        EXPECT_EQ(free, (c.blocks - 4) * B);
        ASSERT_EQ(Vfs_Unmount(name.c_str()), 1);
    }
}

TEST_F(Ffs, FormatWritesTheSuperblockAndTableStart)
{
    // Format reports progress once per block, with done going 0, B, … 5B out of a total of 6B.
    std::vector<std::pair<u32, u32>> progress;
    Sys_SetProgressCallback(
        [](void* ctx, u32 done, u32 total) {
            static_cast<std::vector<std::pair<u32, u32>>*>(ctx)->push_back({done, total});
        },
        &progress);
    flash = NewFlash("flash", 6);
    // Filling the chip with 0x12 first checks that format erases the blocks itself instead of
    // relying on an erased chip.
    memset(flash->data, 0x12, flash->size);
    ASSERT_EQ(Vfs_Format("flash", "ALabelTooLongForIt", "FFS"), 1);
    Sys_SetProgressCallback(nullptr, nullptr);
    ASSERT_EQ(progress.size(), 6u);
    for (u32 i = 0; i < 6; i++) EXPECT_EQ(progress[i], std::make_pair(i * B, 6 * B));

    FFS_SUPERBLOCK sb;
    memcpy(&sb, flash->data, sizeof sb);
    EXPECT_EQ(memcmp(sb.magic, "FFS\0", 4), 0);
    // The label is cut to fit its field, keeping the eleven characters "ALabelTooLo".
    EXPECT_STREQ(sb.label, "ALabelTooLo");
    EXPECT_EQ(sb.totalSize, 6u * B);
    EXPECT_EQ(sb.blockSize, B);
    EXPECT_EQ(sb.blockCount, 6);
    // Block 0's copy starts at sequence 0; mount refuses an odd sequence there, as the
    // damaged-superblock cases show.
    EXPECT_EQ(sb.sequence, 0);
    EXPECT_EQ(sb.eight, 8);
    // Generation 0 fills block 0's entry, block 1's entry is FFS_END, block 2 links to 3 and block
    // 3 ends the chain; every data block's entry stays FFS_ERASED.
    const u16 table[4] = {0, FFS_END, 3, FFS_END};
    EXPECT_EQ(memcmp(flash->data + 2 * B, table, sizeof table), 0);
    for (u32 i = 4; i < 6; i++) EXPECT_EQ(ReadU16(flash->data + 2 * B + i * 2), FFS_ERASED);
    EXPECT_EQ(flash->data[B], 0xFF);         // block 1: the second root copy stays erased
    EXPECT_EQ(flash->data[5 * B + 7], 0xFF); // data blocks erased
}

TEST_F(Ffs, BlockCountStopsBeforeTheChainEndMarker)
{
    // A 2 GiB medium holds 32768 blocks of 64 KiB; block 32767 could never be
    // linked (0x7FFF ends a chain), so only 32767 are used. The medium keeps
    // only the sectors written to, to spare the memory.
    struct SPARSE {
        // STORAGEMEDIA comes first so that the callbacks can cast the media pointer back to SPARSE
        // and reach the sector map.
        STORAGEMEDIA media;
        std::map<u32, std::vector<u8>>* sectors;
    };
    std::map<u32, std::vector<u8>> sectors;
    SPARSE d = {};
    d.media.size = sizeof d;
    d.media.name = "big";
    d.media.mediaSize = 0x80000000u;
    d.media.sectorSize = 4096;
    d.sectors = &sectors;
    d.media.read = [](STORAGEMEDIA* m, void* buf, u32 off, u32 size) {
        auto* s = reinterpret_cast<SPARSE*>(m)->sectors;
        u8* out = static_cast<u8*>(buf);
        for (u32 i = 0; i < size; i++) {
            auto it = s->find((off + i) / 4096);
            // Sectors never written read as erased 0xFF.
            out[i] = it == s->end() ? 0xFF : it->second[(off + i) % 4096];
        }
        return 1;
    };
    d.media.write = [](STORAGEMEDIA* m, const void* buf, u32 off, u32 size) {
        auto* s = reinterpret_cast<SPARSE*>(m)->sectors;
        const u8* in = static_cast<const u8*>(buf);
        for (u32 i = 0; i < size; i++) {
            auto& sec = (*s)[(off + i) / 4096];
            if (sec.empty()) sec.assign(4096, 0xFF);
            // AND-ing the bytes copies flash behaviour: a write can only clear bits.
            sec[(off + i) % 4096] &= in[i];
        }
        return 1;
    };
    d.media.erase = [](STORAGEMEDIA* m, u32 off, u32 size) {
        auto* s = reinterpret_cast<SPARSE*>(m)->sectors;
        // Dropping the sectors in the range makes them read back as erased.
        s->erase(s->lower_bound(off / 4096), s->lower_bound(u32((u64(off) + size) / 4096)));
        return 1;
    };
    ASSERT_NE(Vfs_RegisterMedia(&d.media), nullptr);
    ASSERT_EQ(Vfs_Format("big", "Big", "FFS"), 1) << LastError();
    u8 raw[FFS_SLOT_SIZE];
    ASSERT_EQ(Vfs_MediaRead(Vfs_FindMedia("big"), 0, raw, sizeof raw), 1);
    FFS_SUPERBLOCK sb;
    memcpy(&sb, raw, sizeof sb);
    EXPECT_EQ(sb.blockCount, 32767);
    ASSERT_EQ(Vfs_Mount("big"), 1) << LastError();
    u32 total = 0, free = 0;
    ASSERT_EQ(Vfs_GetVolumeInfo("Big:", nullptr, nullptr, &total, &free), 1);
    EXPECT_EQ(total, 32767u * B);
    EXPECT_EQ(free, (32767u - 4) * B);
    // B+1 bytes need a second block, so a chain link is stored in the large table and followed on
    // the read.
    ASSERT_TRUE(Put("Big:f", std::string(B + 1, 'q')));
    EXPECT_EQ(Get("Big:f"), std::string(B + 1, 'q'));
    Vfs_UnregisterMedia(Vfs_FindMedia("big"));
}

TEST_F(Ffs, MountRefusesDamagedSuperblocksAndTables)
{
    Make(6);
    ASSERT_TRUE(Put("keep", "data"));
    ASSERT_EQ(Vfs_Unmount("flash"), 1);
    // The good image is restored before each case, so one case's damage does not carry into the
    // next.
    std::vector<u8> good(flash->data, flash->data + flash->size);
    auto sb = [&](u8* image) { return reinterpret_cast<FFS_SUPERBLOCK*>(image); };
    struct Case {
        const char* what;
        std::function<void(u8*)> damage;
        bool mounts;
    } cases[] = {
        {"intact", [](u8*) {}, true},
        {"magic", [&](u8* i) { sb(i)->magic[2] = 'X'; }, false},
        {"block size", [&](u8* i) { sb(i)->blockSize = 2 * B; }, false},
        {"total size", [&](u8* i) { sb(i)->totalSize += 1; }, false},
        {"more blocks than the medium", [&](u8* i) { sb(i)->blockCount = 7, sb(i)->totalSize = 7u * B; }, false},
        {"too few blocks", [&](u8* i) { sb(i)->blockCount = 4, sb(i)->totalSize = 4u * B; }, false},
        {"odd sequence in block 0", [&](u8* i) { sb(i)->sequence = 1; }, false},
        {"negative sequence", [&](u8* i) { sb(i)->sequence = 0x8000; }, false},
        {"no table", [](u8* i) { memset(i + 2 * B, 0xFF, 2); }, false},
        {"odd generation in block 2", [](u8* i) { WriteU16(i + 2 * B, 1); }, false},
        {"valid copy in block 1 wins",
         [&](u8* i) {
             // A copy of block 0 goes into block 1 with sequence 1, and block 0's magic is broken,
             // so mount must fall back to block 1 and still find "keep".
             memcpy(i + B, i, B);
             sb(i + B)->sequence = 1;
             sb(i)->magic[0] = 0;
         },
         true},
    };
    for (const Case& c : cases) {
        memcpy(flash->data, good.data(), good.size());
        c.damage(flash->data);
        // A refused mount leaves nothing to unmount; only the cases that mount read "keep" and
        // unmount.
        EXPECT_EQ(Vfs_Mount("flash"), c.mounts ? 1 : 0) << c.what;
        if (c.mounts) {
            EXPECT_EQ(Get("keep"), "data") << c.what;
            Vfs_Unmount("flash");
        }
    }
}

TEST_F(Ffs, DamagedImagesGiveErrorsNotCrashes)
{
    // Random damage to the root, the table and a directory: whatever mounts
    // must list, read, write and delete within bounds (the sanitizers watch).
    Make(20);
    ASSERT_EQ(Vfs_MakeDir("d"), 1);
    // Each file of about 70000 bytes spans two blocks, so the table holds real chains for the
    // damage to hit.
    for (int i = 0; i < 6; i++) ASSERT_TRUE(Put("d/file" + std::to_string(i), std::string(70000 + i, char('a' + i))));
    ASSERT_TRUE(Put(std::string(100, 'n'), "long name"));
    ASSERT_EQ(Vfs_Unmount("flash"), 1);
    std::vector<u8> good(flash->data, flash->data + flash->size);
    std::mt19937 rng(7);
    int mounted = 0;
    for (int round = 0; round < 60; round++) {
        memcpy(flash->data, good.data(), good.size());
        for (int k = 0; k < 12; k++) {
            u32 block = std::uniform_int_distribution<u32>(0, 5)(rng);
            // Damage lands in blocks 0 to 5: in block 2 only within its first 41 bytes (the
            // generation and the first table entries), elsewhere within the first 577 bytes of the
            // block.
            u32 at = block * B + std::uniform_int_distribution<u32>(0, block == 2 ? 40 : 48 * 12)(rng);
            flash->data[at] = u8(rng());
        }
        // The count is reset before each mount so that an earlier round's writes cannot reach the
        // teardown check.
        flash->violations = 0;
        if (!Vfs_Mount("flash")) continue;
        mounted++;
        auto tree = Tree();
        Put("d/new", std::string(1000, 'z'));
        Vfs_Delete("d/file1");
        Vfs_Rename("d/file2", "moved");
        Vfs_MakeDir("another");
        (void)tree;
        Vfs_Unmount("flash");
        // Writes over damage may try to set bits: that is the damage's doing.
        flash->violations = 0;
    }
    // At least half of the 60 damaged images must still mount, so the operations above actually
    // run.
    EXPECT_GT(mounted, 30);
}

TEST_F(Ffs, VolumesAreFoundByLabel)
{
    NewFlash("one", 5);
    NewFlash("two", 5);
    ASSERT_EQ(Vfs_Format("one", "First", "FFS"), 1);
    // A null driver name formats too, and the volume then mounts and takes files like the FFS one.
    ASSERT_EQ(Vfs_Format("two", "Second", nullptr), 1);
    // A name with no registered medium cannot be formatted.
    EXPECT_EQ(Vfs_Format("none", "x", "FFS"), 0);
    ASSERT_EQ(Vfs_Mount("one"), 1);
    ASSERT_EQ(Vfs_Mount("two"), 1);
    ASSERT_TRUE(Put("first:a", "1"));
    // Labels match whatever their case: "SECOND:" reaches "Second".
    ASSERT_TRUE(Put("SECOND:b", "2"));
    EXPECT_EQ(Names("first:"), std::vector<std::string>{"a"});
    EXPECT_EQ(Names("second:"), std::vector<std::string>{"b"});
    // A mounted medium cannot be formatted.
    EXPECT_EQ(Vfs_Format("one", "x", "FFS"), 0);
    EXPECT_EQ(LastError(), "Storage Media 'one' is still Mounted.");
}

// ---- Files ------------------------------------------------------------------------------

TEST_F(Ffs, AppendsAddUpAndRewritingReplaces)
{
    Make();
    // The "Vol:" prefix picks the volume, and f->path keeps the path as it was given.
    VFILE* f = Vfs_Open("Vol:notes.txt", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->path, "Vol:notes.txt");
    EXPECT_EQ(Vfs_Write("hello ", 1, 6, f), 6u);
    // Item size 5 and count 1: the return counts whole items, so it is 1.
    EXPECT_EQ(Vfs_Write("world", 5, 1, f), 1u);
    EXPECT_EQ(Vfs_GetSize(f), 11u);
    EXPECT_EQ(Vfs_Close(f), 1);
    EXPECT_EQ(Get("notes.txt"), "hello world");
    u32 freeBefore = Volume()->freeBytes;
    ASSERT_TRUE(Put("NOTES.TXT", "x"));
    EXPECT_EQ(Get("notes.txt"), "x");
    EXPECT_EQ(Volume()->freeBytes, freeBefore); // the old block was freed, a new one taken
    Remount();
    EXPECT_EQ(Get("notes.txt"), "x");
    // The stored name takes the case of the last writer, "NOTES.TXT".
    EXPECT_EQ(Names(""), std::vector<std::string>{"NOTES.TXT"});
}

TEST_F(Ffs, WritesBeforeTheEndAreNotCountedAsWritten)
{
    Make();
    VFILE* f = Vfs_Open("f", "w");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Vfs_Write("0123456789", 1, 10, f), 10u);
    // whence 0 counts from the start, 1 from the current position, and 2 backward from the end:
    // offset 2 from the end of 10 bytes is 8.
    EXPECT_EQ(Vfs_Seek(f, 0, 0), 0u);
    // Bytes before the end are never rewritten, and nothing is counted, yet the position still
    // moves on to 5.
    EXPECT_EQ(Vfs_Write("abcde", 1, 5, f), 0u);
    EXPECT_EQ(Vfs_Tell(f), 5u);
    EXPECT_EQ(Vfs_Seek(f, 2, 2), 8u);
    EXPECT_EQ(Vfs_Write("WXYZ", 1, 4, f), 2u); // only "YZ" lands, behind the end
    EXPECT_EQ(Vfs_GetSize(f), 12u);
    EXPECT_EQ(Vfs_Tell(f), 12u);
    ASSERT_EQ(Vfs_Close(f), 1);
    EXPECT_EQ(Get("f"), "0123456789YZ");
}

TEST_F(Ffs, ReadsFollowTheChainAcrossBlocks)
{
    Make();
    std::string data(3 * B + 123, '\0');
    // The i/251 term breaks the period of i*7, so a block read from the wrong place shows up as a
    // mismatch.
    for (size_t i = 0; i < data.size(); i++) data[i] = char(i * 7 + i / 251);
    VFILE* f = Vfs_Open("big.bin", "w");
    ASSERT_NE(f, nullptr);
    for (size_t at = 0; at < data.size();) {
        // 9973-byte writes cross block boundaries at uneven points.
        u32 n = u32(std::min<size_t>(data.size() - at, 9973));
        ASSERT_EQ(Vfs_Write(data.data() + at, 1, n, f), n);
        at += n;
    }
    ASSERT_EQ(Vfs_Close(f), 1);
    Remount();
    f = Vfs_Open("big.bin", "r");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Vfs_GetSize(f), data.size());
    struct Step {
        i32 offset;
        int whence;
        u32 expect;
    } steps[] = {{B - 3, 0, B - 3},
                 {10, 1, B + 27},
                 {5, 2, u32(data.size() - 5)},
                 {-100, 0, 0},
                 {i32(data.size()) + 9, 0, u32(data.size())},
                 {2 * i32(B), 0, 2 * B},
                 {7, 0, 7}};
    // Seeks land on both sides of block boundaries. A negative offset clamps to 0, and one past
    // the size clamps to the end, where the read returns nothing (want is 0).
    for (const Step& s : steps) {
        ASSERT_EQ(Vfs_Seek(f, s.offset, s.whence), s.expect);
        char buf[20] = {};
        u32 want = std::min<u32>(20, u32(data.size()) - s.expect);
        ASSERT_EQ(Vfs_Read(buf, 1, 20, f), want);
        EXPECT_EQ(std::string(buf, want), data.substr(s.expect, want)) << s.expect;
    }
    // Whole items only, as stdio counts them.
    Vfs_Seek(f, 4, 2);
    char buf[8];
    // Four bytes are left and items are three bytes: one whole item is read, and the partial
    // second one is not counted.
    EXPECT_EQ(Vfs_Read(buf, 3, 2, f), 1u);
    Vfs_Close(f);
    EXPECT_EQ(Get("big.bin"), data);
}

TEST_F(Ffs, OpenReportsMissingAndWrongEntries)
{
    Make();
    ASSERT_EQ(Vfs_MakeDir("dir"), 1);
    ASSERT_TRUE(Put("dir/file", "x"));
    struct Case {
        const char* path;
        const char* mode;
        const char* error;
    } cases[] = {
        {"missing", "r", "File Not Found"},
        {"dir", "r", "File Not Found"},
        {"", "r", "File Not Found"},
        {"dir", "w", "Invalid Path"},
        {"", "w", "Invalid Path"},
        {"nodir/file", "r", "Path Not Found"},
        {"nodir/file", "w", "Path Not Found"},
        {"dir/file/deeper", "r", "Path Not Found"},
    };
    // Reading a directory or an empty path gives File Not Found, and opening either one for
    // writing gives Invalid Path. A missing component, or a file used as a directory, gives Path
    // Not Found.
    for (const Case& c : cases) {
        EXPECT_EQ(Vfs_Open(c.path, c.mode), nullptr) << c.path;
        EXPECT_EQ(LastError(), c.error) << c.path << " " << c.mode;
    }
    std::string tooLong(FFS_MAX_NAME + 1, 'a');
    // One character over FFS_MAX_NAME is refused as an invalid path.
    EXPECT_EQ(Vfs_Open(tooLong.c_str(), "w"), nullptr);
    EXPECT_EQ(LastError(), "Invalid Path");
    // Blanks and tabs around components are ignored, tabs inside dropped,
    // "." skipped, either slash separates and case does not matter.
    for (const char* same : {"dir/file", " DIR \\ fi\tle\t", "./dir/./FILE", "/dir//file", "VOL:dir/file"})
        EXPECT_EQ(Get(same), "x") << same;
}

TEST_F(Ffs, LongNamesSpanSlots)
{
    Make();
    std::vector<std::string> names = {std::string(16, 'a'), std::string(17, 'b'), std::string(FFS_MAX_NAME, 'c'),
                                      "short"};
    for (auto& n : names) ASSERT_TRUE(Put(n, n + "!")) << n;
    // A listing returns entries in creation order.
    EXPECT_EQ(Names(""), names);
    Remount();
    for (auto& n : names) EXPECT_EQ(Get(n), n + "!");
    // Header, then 1 + 2 + 8 + 1 slots: the next entry would start at slot 13.
    EXPECT_EQ(RootCopy(0)[12 * FFS_SLOT_SIZE], 's');
    EXPECT_TRUE(std::all_of(RootCopy(0) + 13 * FFS_SLOT_SIZE, RootCopy(0) + 14 * FFS_SLOT_SIZE,
                            [](u8 b) { return b == 0xFF; }));
    // Byte 43 of a slot holds the flags. The long name's first slot (4) has FILE and MORE, its
    // following slots up to 10 have only MORE, and its last slot (11) has none.
    EXPECT_EQ(RootCopy(0)[4 * FFS_SLOT_SIZE + 43], FFS_FLAG_FILE | FFS_FLAG_MORE);
    EXPECT_EQ(RootCopy(0)[10 * FFS_SLOT_SIZE + 43], FFS_FLAG_MORE);
    EXPECT_EQ(RootCopy(0)[11 * FFS_SLOT_SIZE + 43], 0);
}

TEST_F(Ffs, ListingShowsNamesWhoseChecksumIs255)
{
    Make();
    std::string odd;
    // Tries name0, name1, … until one has a checksum of 255.
    for (int i = 0; odd.empty(); i++) {
        std::string n = "name" + std::to_string(i);
        if (Checksum(n) == 255) odd = n;
    }
    ASSERT_TRUE(Put(odd, "x"));
    ASSERT_TRUE(Put("plain", "y"));
    EXPECT_EQ(Names(""), (std::vector<std::string>{odd, "plain"}));
    EXPECT_EQ(Get(odd), "x");
    // The header lists first, as the volume's mark.
    VDIR* d = Vfs_OpenDir("");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(Vfs_ReadDir(d), nullptr);
    EXPECT_STREQ(d->entryName, "FFS");
    ASSERT_NE(Vfs_ReadDir(d), nullptr);
    EXPECT_EQ(d->entryName, odd);
    // entrySize is the file's length in bytes: 1 for "x".
    EXPECT_EQ(d->entrySize, 1u);
    EXPECT_EQ(d->entryFlags, FFS_FLAG_FILE);
    Vfs_CloseDir(d);
}

TEST_F(Ffs, HiddenEntriesAreNeitherListedNorDeleted)
{
    Make();
    ASSERT_TRUE(Put("secret", "s"));
    // Nothing in the system writes the flag: set it on the chip directly.
    RootCopy(0)[FFS_SLOT_SIZE + 43] |= FFS_FLAG_HIDDEN;
    EXPECT_EQ(Names(""), std::vector<std::string>{});
    // A hidden entry cannot be deleted by name, yet it can still be opened and read.
    EXPECT_EQ(Vfs_Delete("secret"), 0);
    EXPECT_EQ(LastError(), "File Not Found");
    EXPECT_EQ(Get("secret"), "s");
}

TEST_F(Ffs, DiskFullStopsAWriteShort)
{
    Make(6);
    VFILE* f = Vfs_Open("fill", "w");
    ASSERT_NE(f, nullptr);
    // A 6-block volume has two data blocks, 2*B bytes. Chunks of B/2+1 bytes fill three without
    // trouble; the fourth lands only partly and the fifth not at all.
    std::string chunk(B / 2 + 1, 'f');
    u32 total = 0;
    for (int i = 0; i < 5; i++) total += Vfs_Write(chunk.data(), 1, u32(chunk.size()), f);
    EXPECT_EQ(total, 2 * B);
    EXPECT_EQ(LastError(), "Disk is full");
    // Close still succeeds after a short write, and the 2*B bytes are kept.
    EXPECT_EQ(Vfs_Close(f), 1);
    EXPECT_EQ(Get("fill").size(), 2 * B);
    // A directory needs two blocks, and none are left.
    EXPECT_EQ(Vfs_MakeDir("d"), 0);
    EXPECT_EQ(LastError(), "Disk is full");
}

TEST_F(Ffs, OpenHandlesFollowRenamesAndDeletes)
{
    Make();
    ASSERT_TRUE(Put("old", "content"));
    VFILE* reader = Vfs_Open("old", "r");
    VFILE* writer = Vfs_Open("pending", "w");
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(Vfs_Write("abc", 1, 3, writer), 3u);
    // Renaming a file that is open for writing: the writer keeps appending into the renamed entry.
    ASSERT_EQ(Vfs_Rename("pending", "renamed"), 1);
    ASSERT_EQ(Vfs_Write("def", 1, 3, writer), 3u);
    EXPECT_EQ(Vfs_Close(writer), 1);
    EXPECT_EQ(Get("renamed"), "abcdef");

    // A deleted file reads as empty; a writer whose entry went frees its blocks.
    u32 freeBefore = Volume()->freeBytes;
    ASSERT_EQ(Vfs_Delete("old"), 1);
    char buf[8];
    // The reader of a deleted file gets nothing, and closing it still succeeds.
    EXPECT_EQ(Vfs_Read(buf, 1, 8, reader), 0u);
    EXPECT_EQ(Vfs_Close(reader), 1);
    writer = Vfs_Open("gone", "w");
    ASSERT_EQ(Vfs_Write("x", 1, 1, writer), 1u);
    ASSERT_EQ(Vfs_Delete("gone"), 1);
    EXPECT_EQ(Vfs_Write("y", 1, 1, writer), 0u);
    EXPECT_EQ(Vfs_Close(writer), 0);
    EXPECT_EQ(LastError(), "File Not Found");
    // The net change is one block: "old" freed its block, while "gone" took one and gave it back
    // when its writer closed.
    EXPECT_EQ(Volume()->freeBytes, freeBefore + B);
    // Unmounting closes what is still open.
    ASSERT_NE(Vfs_Open("renamed", "r"), nullptr);
    ASSERT_NE(Vfs_OpenDir(""), nullptr);
    // The remount must succeed with a reader and a listing still open.
    Remount();
    EXPECT_EQ(Names(""), std::vector<std::string>{"renamed"});
}

// ---- Directories -------------------------------------------------------------------------

TEST_F(Ffs, MakeDirBuildsTwoChainedBlocksWithAHeader)
{
    Make(10);
    u32 freeBefore = Volume()->freeBytes;
    // Each directory takes two blocks, so two cost 4*B; making one that already exists succeeds
    // and takes nothing.
    ASSERT_EQ(Vfs_MakeDir("a"), 1);
    ASSERT_EQ(Vfs_MakeDir("a\\b"), 1);
    EXPECT_EQ(Vfs_MakeDir("a/b"), 1); // already there
    EXPECT_EQ(Volume()->freeBytes, freeBefore - 4 * B);
    ASSERT_TRUE(Put("a/b/f", "deep"));

    FFS_ENTRY e;
    memcpy(&e, RootCopy(0) + FFS_SLOT_SIZE, sizeof e);
    ASSERT_EQ(e.flags, FFS_FLAG_DIR);
    u16 first = e.firstBlock;
    // The second block is found through the table: the first block links to it, and it ends the
    // chain.
    u16 second = TableEntry(first);
    EXPECT_TRUE(first >= 4 && second >= 4 && second != first);
    EXPECT_EQ(TableEntry(second), FFS_END);
    // A directory block's header slot starts with the name ".."; offset 44 holds the parent's
    // first block (0 for the root) and offset 46 holds FFS_DIR_MARK.
    const u8* header = flash->data + first * B;
    EXPECT_STREQ(reinterpret_cast<const char*>(header), "..");
    EXPECT_EQ(ReadU16(header + 40), 0xFFFF);
    EXPECT_EQ(ReadU16(header + 44), 0); // parent: the root
    EXPECT_EQ(ReadU16(header + 46), FFS_DIR_MARK);

    VDIR* d = Vfs_OpenDir("a");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(Vfs_ReadDir(d), nullptr);
    EXPECT_STREQ(d->entryName, "..");
    ASSERT_NE(Vfs_ReadDir(d), nullptr);
    EXPECT_STREQ(d->entryName, "b");
    EXPECT_EQ(d->entryFlags, FFS_FLAG_DIR);
    EXPECT_EQ(Vfs_ReadDir(d), nullptr);
    Vfs_CloseDir(d);

    struct Case {
        const char* path;
        const char* error;
    } cases[] = {{"a/b/f", "Failed to make directory"},
                 {"x/y", "Path Not Found"},
                 {"", "Invalid Parameter"},
                 {"./", "Invalid Parameter"}};
    // A file in the way gives a plain failure, and an empty or "./" path has no name to make.
    for (const Case& c : cases) {
        EXPECT_EQ(Vfs_MakeDir(c.path), 0) << c.path;
        EXPECT_EQ(LastError(), c.error) << c.path;
    }
    EXPECT_EQ(Vfs_OpenDir("a/b/f"), nullptr);
    EXPECT_EQ(LastError(), "Path Not Found");
    EXPECT_EQ(Vfs_RemoveDir("a/b"), 0); // not provided
    Remount();
    EXPECT_EQ(Get("a/b/f"), "deep");
}

TEST_F(Ffs, DeleteFreesFilesAndOnlyEmptyDirectories)
{
    Make();
    ASSERT_EQ(Vfs_MakeDir("d"), 1);
    ASSERT_TRUE(Put("d/f", std::string(B + 1, 'x')));
    u32 freeBefore = Volume()->freeBytes;
    EXPECT_EQ(Vfs_Delete("d"), 0);
    EXPECT_EQ(LastError(), "Invalid Path");
    EXPECT_EQ(Vfs_Delete("d/missing"), 0);
    EXPECT_EQ(LastError(), "File Not Found");
    ASSERT_EQ(Vfs_Delete("d/f"), 1);
    // B+1 bytes held two blocks, and both come back.
    EXPECT_EQ(Volume()->freeBytes, freeBefore + 2 * B);
    ASSERT_EQ(Vfs_Delete("d"), 1);
    // The emptied directory returns its two blocks.
    EXPECT_EQ(Volume()->freeBytes, freeBefore + 4 * B);
    EXPECT_EQ(Names(""), std::vector<std::string>{});
    // Deleting only clears the first byte pair of each slot.
    EXPECT_EQ(ReadU16(RootCopy(0) + FFS_SLOT_SIZE), 0);
    // The flag byte keeps its value.
    EXPECT_EQ(RootCopy(0)[FFS_SLOT_SIZE + 43], FFS_FLAG_DIR);
}

TEST_F(Ffs, RenameMovesTheEntryAndKeepsTheBlocks)
{
    Make();
    std::string data(B + 10, 'r');
    ASSERT_TRUE(Put("file", data));
    ASSERT_EQ(Vfs_MakeDir("dir"), 1);
    ASSERT_EQ(Vfs_MakeDir("dir/sub"), 1);
    u32 freeBefore = Volume()->freeBytes;
    ASSERT_EQ(Vfs_Rename("file", "dir/renamed"), 1);
    // A rename moves only the entry: no block is taken or freed.
    EXPECT_EQ(Volume()->freeBytes, freeBefore);
    // Let the eraser run as long as it wants: nothing of the file is dirty.
    for (int i = 0; i < 5; i++) {
        AdvanceMs(2000);
        Vfs_PollAll();
    }
    // Three new blocks would reuse any block the eraser had taken from the renamed file, so its
    // content is checked after them.
    ASSERT_TRUE(Put("other", std::string(3 * B, 'o')));
    EXPECT_EQ(Get("dir/renamed"), data);
    EXPECT_EQ(Get("file"), "<File Not Found>");

    struct Case {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {"missing", "x", "Source Path Not Found"},
        {"nodir/x", "x", "Source Path Not Found"},
        {"other", "dir/renamed", "Destination Already Exist"},
        {"other", "DIR", "Destination Already Exist"},
        {"other", "", "Invalid Parameter"},
        {"other", "dir/", "Destination Already Exist"},
        {"dir", "dir/sub/inside", "Invalid Parameter"},
        {"dir", "dir/inside", "Invalid Parameter"},
        {"other", "nodir/x", "Path Not Found"},
    };
    // Renaming onto an existing name fails even when only the case differs, and moving a directory
    // into itself or below it is refused.
    for (const Case& c : cases) {
        EXPECT_EQ(Vfs_Rename(c.from, c.to), 0) << c.from << " -> " << c.to;
        EXPECT_EQ(LastError(), c.error) << c.from << " -> " << c.to;
    }
    ASSERT_EQ(Vfs_Rename("dir", "moved"), 1);
    Remount();
    EXPECT_EQ(Get("moved/renamed"), data);
    // Entries keep their slot order: "sub" was made before "renamed" arrived.
    EXPECT_EQ(Names("moved"), (std::vector<std::string>{"sub", "renamed"}));
}

// Runs once on the root ("") and once on the subdirectory "sub".
class FfsCompaction : public Ffs, public ::testing::WithParamInterface<const char*> {};

TEST_P(FfsCompaction, FullDirectoryCompactsIntoItsOtherCopy)
{
    Make();
    std::string dir = GetParam();
    if (!dir.empty()) {
        ASSERT_EQ(Vfs_MakeDir(dir.c_str()), 1);
    }
    std::string prefix = dir.empty() ? "" : dir + "/";
    ASSERT_TRUE(Put(prefix + "keep", "kept"));
    // A file being written, whose entry the compaction moves from slot 26 to 2.
    VFILE* writer = nullptr;
    // The writer opens before the fourth filler, so its entry sits among the fillers. All fillers
    // are then deleted, leaving "keep" and "writing" as the only live entries.
    auto names = FillDirectory(prefix, [&](int n) {
        if (n == 3) writer = Vfs_Open((prefix + "writing").c_str(), "w");
    });
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(names.size(), 170u + 2u);
    DeleteAll(prefix, names);

    // A listing in progress keeps its place across the compaction.
    VDIR* listing = Vfs_OpenDir(dir.c_str());
    ASSERT_NE(Vfs_ReadDir(listing), nullptr); // header
    ASSERT_NE(Vfs_ReadDir(listing), nullptr);
    EXPECT_STREQ(listing->entryName, "keep");

    // No free slot is left, so this put compacts the directory into its other copy; the open
    // listing and the writer must follow their moved entries.
    ASSERT_TRUE(Put(prefix + "new", "fresh"));
    ASSERT_NE(Vfs_ReadDir(listing), nullptr);
    EXPECT_STREQ(listing->entryName, "writing");
    ASSERT_NE(Vfs_ReadDir(listing), nullptr);
    EXPECT_STREQ(listing->entryName, "new");
    EXPECT_EQ(Vfs_ReadDir(listing), nullptr);
    Vfs_CloseDir(listing);

    // Writes after the compaction land in the moved entry.
    ASSERT_EQ(Vfs_Write("late", 1, 4, writer), 4u);
    ASSERT_EQ(Vfs_Close(writer), 1);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"keep", "writing", "new"}));

    // The second copy now holds the directory with version 1.
    u8* firstCopy = RootCopy(0);
    u8* second = RootCopy(1);
    if (!dir.empty()) {
        FFS_ENTRY e;
        memcpy(&e, RootCopy(0) + FFS_SLOT_SIZE, sizeof e);
        firstCopy = flash->data + e.firstBlock * B;
        second = flash->data + TableEntry(e.firstBlock) * B;
        EXPECT_STREQ(reinterpret_cast<char*>(second), "..");
    } else {
        EXPECT_STREQ(reinterpret_cast<FFS_SUPERBLOCK*>(second)->label, "Vol");
    }
    // Offset 42 of the header slot holds the copy's version; the compacted copy has version 1.
    EXPECT_EQ(ReadU16(second + 42), 1);
    // After compaction the live entries are packed: "keep", "writing" and "new" sit in slots 1 to
    // 3, and slot 4 is erased.
    EXPECT_STREQ(reinterpret_cast<char*>(second + 3 * FFS_SLOT_SIZE), "new");
    EXPECT_TRUE(std::all_of(second + 4 * FFS_SLOT_SIZE, second + 5 * FFS_SLOT_SIZE, [](u8 b) { return b == 0xFF; }));
    Remount();
    EXPECT_EQ(Get(prefix + "writing"), "late");
    EXPECT_EQ(Get(prefix + "keep"), "kept");
    EXPECT_EQ(Get(prefix + "new"), "fresh");
    // A second round compacts back into the first copy, version 2.
    DeleteAll(prefix, FillDirectory(prefix));
    // A FFS_MAX_NAME name needs eight free slots, and none are left after the fill, so this put
    // triggers the second compaction.
    ASSERT_TRUE(Put(prefix + std::string(FFS_MAX_NAME, 'z'), "z"));
    EXPECT_EQ(ReadU16(firstCopy + 42), 2);
    Remount();
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"keep", "writing", "new", std::string(FFS_MAX_NAME, 'z')}));
}

INSTANTIATE_TEST_SUITE_P(RootAndSub, FfsCompaction, ::testing::Values("", "sub"));

// ---- Background eraser and the table ---------------------------------------------------------

TEST_F(Ffs, EraserWaitsForASecondOfIdleAndAnIdleMedium)
{
    // 9 blocks give five data blocks; "a" takes two and then frees them.
    Make(9);
    ASSERT_TRUE(Put("a", std::string(2 * B, 'a')));
    ASSERT_EQ(Vfs_Delete("a"), 1);
    u32 erases = flash->erases;
    // 999 ms of idle is not enough; the eraser waits a full second.
    AdvanceMs(999);
    Vfs_PollAll();
    EXPECT_EQ(flash->erases, erases);
    AdvanceMs(1);
    // A busy medium also holds the eraser back, even after the second has passed.
    flash->busy = true;
    Vfs_PollAll();
    EXPECT_EQ(flash->erases, erases);
    flash->busy = false;
    Vfs_PollAll();
    // One erase per poll: the two blocks of "a" take two polls.
    EXPECT_EQ(flash->erases, erases + 1);
    Vfs_PollAll();
    Vfs_PollAll();
    EXPECT_EQ(flash->erases, erases + 2); // nothing left to erase
    // Reusing erased blocks cannot be written into the stored table in place;
    // the table is saved whole, and everything survives a power loss.
    ASSERT_TRUE(Put("b", std::string(B + 5, 'b')));
    ASSERT_EQ(Vfs_MakeDir("dir"), 1);
    ASSERT_TRUE(Put("dir/c", "c"));
    std::map<std::string, std::string> expect = {{"b", std::string(B + 5, 'b')}, {"dir", "<dir>"}, {"dir/c", "c"}};
    EXPECT_EQ(Tree(), expect);
    EXPECT_EQ(TreeAfterPowerLoss(), expect);
    EXPECT_GE(ReadU16(flash->data + 3 * B), 1); // the table moved to its other copy
}

TEST_F(Ffs, MakeDirOnErasedBlocksSurvivesAPowerLoss)
{
    Make(7);
    // Each poll after a second of idle erases one block, so three polls erase all of a's blocks.
    ASSERT_TRUE(Put("a", std::string(3 * B, 'a')));
    ASSERT_EQ(Vfs_Delete("a"), 1);
    for (int i = 0; i < 3; i++) {
        AdvanceMs(1000);
        Vfs_PollAll();
    }
    // The directory's two blocks come from erased blocks; the power-loss copy must still show it.
    ASSERT_EQ(Vfs_MakeDir("dir"), 1);
    std::map<std::string, std::string> expect = {{"dir", "<dir>"}};
    EXPECT_EQ(TreeAfterPowerLoss(), expect);
}

TEST_F(Ffs, CountersWrapWithoutLettingAnOldCopyWin)
{
    Make(10);
    ASSERT_TRUE(Put("old", "o"));
    ASSERT_EQ(Vfs_Unmount("flash"), 1);
    // Table at its last generation in block 3; the root at its last sequence
    // in block 1.
    memcpy(flash->data + 3 * B, flash->data + 2 * B, B);
    // Block 3, now a copy of block 2, gets generation 0x7FFF, and block 2 is erased, so the only
    // valid table sits at the largest non-negative generation.
    WriteU16(flash->data + 3 * B, 0x7FFF);
    memset(flash->data + 2 * B, 0xFF, B);
    memcpy(flash->data + B, flash->data, B);
    // The same for the root: block 1 holds sequence 0x7FFF, and block 0 is erased.
    reinterpret_cast<FFS_SUPERBLOCK*>(flash->data + B)->sequence = 0x7FFF;
    memset(flash->data, 0xFF, B);
    ASSERT_EQ(Vfs_Mount("flash"), 1) << LastError();
    EXPECT_EQ(Get("old"), "o");
    // Fill the root with deleted slots so that the next entry compacts it.
    DeleteAll("", FillDirectory(""));
    ASSERT_TRUE(Put("compacted", "c"));
    // Compaction writes the next root copy into block 0 with sequence 0, wrapping from 0x7FFF, and
    // block 1 is erased so that the older copy cannot win.
    EXPECT_EQ(reinterpret_cast<FFS_SUPERBLOCK*>(flash->data)->sequence, 0);
    EXPECT_EQ(flash->data[B], 0xFF);
    // A table save: reuse a block the eraser freed.
    ASSERT_TRUE(Put("x", std::string(5, 'x')));
    ASSERT_EQ(Vfs_Delete("x"), 1);
    AdvanceMs(1000);
    Vfs_PollAll();
    ASSERT_TRUE(Put("new", std::string(4 * B, 'n')));
    // The next table save wraps to generation 0 in block 2, and block 3 is erased (its 0xFFFF
    // reads as negative).
    EXPECT_EQ(ReadU16(flash->data + 2 * B), 0);
    EXPECT_EQ(ReadU16(flash->data + 3 * B), 0xFFFF);
    std::map<std::string, std::string> expect = {{"old", "o"}, {"compacted", "c"}, {"new", std::string(4 * B, 'n')}};
    EXPECT_EQ(TreeAfterPowerLoss(), expect);
    Remount();
    EXPECT_EQ(Tree(), expect);
}

TEST_F(Ffs, RemountAfterEveryOperationShowsTheSameTree)
{
    Make(24);
    // model maps each path to its content or "<dir>". Every random step is applied to both the
    // model and the volume, then checked on a power-loss copy and again after a remount.
    std::map<std::string, std::string> model;
    std::mt19937 rng(1234);
    std::vector<std::string> dirs = {""};
    auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
    auto files = [&] {
        std::vector<std::string> f;
        for (auto& [k, v] : model)
            if (v != "<dir>") f.push_back(k);
        return f;
    };
    for (int step = 0; step < 150; step++) {
        // op 0 to 3 writes and 4 makes a directory while there are fewer than five (otherwise it
        // deletes). 5 and 6 delete, 7 renames, and 8 and 9 let the eraser run.
        int op = int(rng() % 10);
        std::string dir = pick(dirs);
        std::string name = (dir.empty() ? "" : dir + "/") + "n" + std::to_string(rng() % 40);
        if (op < 4) {
            // Up to two thirds of a block per write, so the 24 blocks fill only after many writes.
            std::string data(rng() % (2 * B / 3), char('a' + step % 26));
            if (model.count(name) && model[name] == "<dir>") continue;
            if (Put(name, data)) {
                model[name] = data;
            } else {
                // Full: what was written before the space ran out is kept.
                EXPECT_EQ(LastError(), "Disk is full");
                std::string kept = Get(name);
                EXPECT_EQ(data.compare(0, kept.size(), kept), 0);
                model[name] = kept;
            }
        } else if (op < 5 && dirs.size() < 5) {
            if (model.count(name)) continue;
            if (!Vfs_MakeDir(name.c_str())) {
                EXPECT_EQ(LastError(), "Disk is full");
                continue;
            }
            model[name] = "<dir>";
            dirs.push_back(name);
        } else if (op < 7) {
            auto f = files();
            if (f.empty()) continue;
            std::string victim = pick(f);
            ASSERT_EQ(Vfs_Delete(victim.c_str()), 1);
            model.erase(victim);
        } else if (op < 8) {
            auto f = files();
            if (f.empty() || model.count(name)) continue;
            std::string from = pick(f);
            ASSERT_EQ(Vfs_Rename(from.c_str(), name.c_str()), 1) << LastError();
            model[name] = model[from];
            model.erase(from);
        } else {
            // Waits of 0 to 1200 ms: some fall short of the eraser's one-second wait.
            AdvanceMs(400 * u32(rng() % 4));
            Vfs_PollAll();
        }
        // Checked before the remount, so that an unmount has flushed nothing yet.
        ASSERT_EQ(TreeAfterPowerLoss(), model) << "step " << step;
        Remount();
        ASSERT_EQ(Tree(), model) << "step " << step;
    }
}

// ---- The image tool ------------------------------------------------------------------------

#ifdef TAVIK_FFS_TOOL
// Runs the tool with standard output (and standard error too, when err is
// given) read into out.
int RunTool(const std::vector<std::string>& args, std::string* out, bool err = false)
{
    // The child's stdout, and its stderr when err is set, go into the pipe; the parent reads until
    // EOF. Exit 127 marks a failed exec, and a child killed by a signal returns -1.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        if (err) dup2(fds[1], 2);
        close(fds[0]);
        // argv[0] is the tool's own path.
        std::vector<char*> argv = {const_cast<char*>(TAVIK_FFS_TOOL)};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TAVIK_FFS_TOOL, argv.data());
        _exit(127);
    }
    // Closing the parent's write end lets read see EOF once the child exits.
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    out->clear();
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FfsTool, FormatsPutsListsAndGets)
{
    namespace fs = std::filesystem;
    char tmp[] = "/tmp/tavik-ffs-XXXXXX";
    ASSERT_NE(mkdtemp(tmp), nullptr);
    fs::path dir = tmp;
    std::string image = (dir / "flash.img").string();
    std::string host = (dir / "hello.txt").string();
    std::string back = (dir / "back.txt").string();
    std::string payload(100000, 'p');
    std::ofstream(host, std::ios::binary) << payload;
    std::string out;
    // format takes the label and the block count, and the image is exactly count*B bytes.
    ASSERT_EQ(RunTool({image, "format", "Tools", "10"}, &out), 0);
    EXPECT_EQ(fs::file_size(image), 10u * B);
    ASSERT_EQ(RunTool({image, "mkdir", "docs"}, &out), 0);
    ASSERT_EQ(RunTool({image, "put", host}, &out), 0);
    ASSERT_EQ(RunTool({image, "put", host, "docs/copy.txt"}, &out), 0);
    ASSERT_EQ(RunTool({image, "ls"}, &out), 0);
    // ls prints the header first, then each entry's type, its right-aligned size for files, and
    // its name.
    EXPECT_EQ(out, "-               FFS\n"
                   "dir             docs\n"
                   "file     100000 hello.txt\n");
    ASSERT_EQ(RunTool({image, "ls", "docs"}, &out), 0);
    EXPECT_NE(out.find("file     100000 copy.txt\n"), std::string::npos);
    ASSERT_EQ(RunTool({image, "get", "docs/copy.txt", back}, &out), 0);
    std::ifstream in(back, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), payload);
    // A missing file exits with 1, and an unknown command, below, exits with 2.
    EXPECT_EQ(RunTool({image, "get", "missing", back}, &out), 1);
    EXPECT_EQ(RunTool({image, "rm", "hello.txt"}, &out), 0);
    ASSERT_EQ(RunTool({image, "ls"}, &out), 0);
    EXPECT_EQ(out.find("hello.txt"), std::string::npos);
    // The image is the medium byte for byte: the superblock starts it.
    std::ifstream img(image, std::ios::binary);
    char magic[4];
    img.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), std::string("FFS\0", 4));
    EXPECT_EQ(RunTool({image, "bogus"}, &out), 2);
    fs::remove_all(dir);
}

// A block count the file system cannot take is refused with the range, and no
// image is written: never clamped to the largest size, never reported as a
// disk that is too small.
TEST(FfsTool, FormatRefusesBadBlockCounts)
{
    namespace fs = std::filesystem;
    char tmp[] = "/tmp/tavik-ffs-XXXXXX";
    ASSERT_NE(mkdtemp(tmp), nullptr);
    fs::path dir = tmp;
    std::string image = (dir / "flash.img").string();
    std::string out;
    // Counts that are out of range, non-numeric, signed, padded or followed by other characters
    // all exit with 2, print the range and leave no image behind.
    for (const char* count : {"100000", "32768", "4294967301", "abc", "-5", "4", "0", "", "12x", " 8", "+8"}) {
        EXPECT_EQ(RunTool({image, "format", "L", count}, &out, true), 2) << count;
        EXPECT_NE(out.find("from 5 to 32767"), std::string::npos) << count << ": " << out;
        EXPECT_FALSE(fs::exists(image)) << count;
    }
    // The smallest count is taken as given.
    ASSERT_EQ(RunTool({image, "format", "L", "5"}, &out, true), 0) << out;
    EXPECT_EQ(fs::file_size(image), 5u * B);
    fs::remove_all(dir);
}
#endif

} // namespace
