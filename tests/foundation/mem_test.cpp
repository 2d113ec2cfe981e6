/*
 * Tests the tracked allocator, the byte fill and the C library wrappers. Mem_Alloc and
 * Mem_AllocDebug place a MEMBLOCK header directly before the pointer they return and link it into
 * a block list. Live block and byte counts are read through Mem_GetStats. Each test compares those
 * counts with a snapshot taken at its start, so blocks held elsewhere in the process do not
 * matter. Frees and queries with a wrong tag, a freed pointer, a foreign pointer or null must be
 * refused and must leave the counts alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "foundation/mem.h"

namespace {

// Two distinct tags. Mem_Free, Mem_GetSize and Mem_IsTagged must be given the tag the block was
// allocated with.
const u32 WND = FOURCC("_WND");
const u32 CUR = FOURCC("_CUR");

// Returns a copy, so a snapshot taken before allocating stays fixed while the live counters move.
MEMSTATS Stats()
{
    MEMSTATS s;
    Mem_GetStats(&s);
    return s;
}

TEST(TrackedAlloc, CountsLiveBlocksAndTheirBytes)
{
    MEMSTATS before = Stats();
    void* a = Mem_Alloc(10, 0);
    void* b = Mem_Alloc(20, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Stats().blocks, before.blocks + 2);
    EXPECT_EQ(Stats().bytes, before.bytes + 30);
    Mem_Free(a, 0);
    EXPECT_EQ(Stats().blocks, before.blocks + 1);
    EXPECT_EQ(Stats().bytes, before.bytes + 20);
    // With a null argument Mem_GetStats returns a pointer to the live counters instead of filling
    // a copy.
    EXPECT_EQ(Mem_GetStats(nullptr)->blocks, before.blocks + 1); // the live record
    Mem_Free(b, 0);
    EXPECT_EQ(Stats().blocks, before.blocks);
    EXPECT_EQ(Stats().bytes, before.bytes);
}

TEST(TrackedAlloc, HeaderRecordsSizeTagSourceAndListOrder)
{
    void* a = Mem_AllocDebug(7, WND, "window.cpp", 42);
    void* b = Mem_Alloc(0, CUR);
    ASSERT_TRUE(a && b);
    // The header sits immediately before the user pointer, so stepping back one MEMBLOCK reaches
    // it.
    const MEMBLOCK* ha = static_cast<const MEMBLOCK*>(a) - 1;
    const MEMBLOCK* hb = static_cast<const MEMBLOCK*>(b) - 1;
    EXPECT_EQ(ha->size, 7u);
    EXPECT_EQ(ha->tag, WND);
    EXPECT_STREQ(ha->file, "window.cpp");
    EXPECT_EQ(ha->line, 42u);
    EXPECT_EQ(ha->guard, MEM_GUARD);
    // Mem_Alloc records no source: the file is null and the line is 0.
    EXPECT_EQ(hb->file, nullptr);
    EXPECT_EQ(hb->line, 0u);
    EXPECT_EQ(ha->next, hb); // appended at the end of the block list
    EXPECT_EQ(hb->prev, ha);
    EXPECT_EQ(hb->owner, ha->owner);
    // The payload keeps max_align_t alignment even though the header precedes it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(std::max_align_t), 0u);
    // A zero-byte request still yields a non-null tracked block whose size is 0.
    EXPECT_EQ(Mem_GetSize(b, CUR), 0u);
    EXPECT_TRUE(Mem_IsTagged(b, CUR));
    Mem_Free(a, WND);
    Mem_Free(b, CUR);
}

TEST(TrackedAlloc, RefusesWrongTagsAndDoubleFrees)
{
    MEMSTATS before = Stats();
    void* w = Mem_Alloc(16, WND);
    ASSERT_NE(w, nullptr);
    Mem_Free(w, CUR); // wrong tag: refused, still live and counted
    EXPECT_TRUE(Mem_IsTagged(w, WND));
    EXPECT_FALSE(Mem_IsTagged(w, CUR));
    EXPECT_EQ(Mem_GetSize(w, WND), 16u);
    // A wrong tag gives 0, the same answer as for a pointer the allocator does not know.
    EXPECT_EQ(Mem_GetSize(w, CUR), 0u);
    EXPECT_EQ(Stats().blocks, before.blocks + 1);
    EXPECT_EQ(Stats().bytes, before.bytes + 16);

    // Allocated before the free below, so that it cannot take w's address.
    void* other = Mem_Alloc(8, WND);
    ASSERT_NE(other, nullptr);
    Mem_Free(w, WND);
    // The block is gone: every query is refused without reading it (the
    // address sanitizer would report a read of the freed header).
    EXPECT_FALSE(Mem_IsTagged(w, WND));
    EXPECT_EQ(Mem_GetSize(w, WND), 0u);
    EXPECT_EQ(Stats().blocks, before.blocks + 1);
    // A second free is refused: it uncounts nothing more and leaves the other
    // block live.
    Mem_Free(w, WND);
    EXPECT_EQ(Stats().blocks, before.blocks + 1);
    EXPECT_EQ(Stats().bytes, before.bytes + 8);
    EXPECT_TRUE(Mem_IsTagged(other, WND));
    Mem_Free(other, WND);
    EXPECT_EQ(Stats().blocks, before.blocks);
    EXPECT_EQ(Stats().bytes, before.bytes);

    EXPECT_FALSE(Mem_IsTagged(nullptr, 0));
    EXPECT_EQ(Mem_GetSize(nullptr, 0), 0u);
    Mem_Free(nullptr, 0);
    EXPECT_EQ(Stats().blocks, before.blocks);
    EXPECT_EQ(Stats().bytes, before.bytes);
}

TEST(TrackedAlloc, RefusesForeignMemoryThatLooksLikeALiveBlock)
{
    // What a freed block's address holds once the heap has handed it out again
    // and the new owner happened to write a valid-looking header there.
    alignas(16) unsigned char fake[sizeof(MEMBLOCK) + 32] = {};
    // Guard, tag and size all match, so the checks below pass only if the allocator rejects
    // pointers it did not hand out by more than reading the header.
    MEMBLOCK* h = reinterpret_cast<MEMBLOCK*>(fake);
    h->size = 32;
    h->tag = WND;
    h->guard = MEM_GUARD;
    void* p = fake + sizeof(MEMBLOCK);
    MEMSTATS before = Stats();
    EXPECT_FALSE(Mem_IsTagged(p, WND));
    EXPECT_EQ(Mem_GetSize(p, WND), 0u);
    Mem_Free(p, WND); // must not hand stack memory to free()
    // The guard is unchanged, so Mem_Free wrote nothing into the fake header.
    EXPECT_EQ(h->guard, MEM_GUARD);
    EXPECT_EQ(Stats().blocks, before.blocks);

    // Plain heap blocks and pointers into a tracked block are foreign too.
    void* plain = Sys_Malloc(64);
    EXPECT_FALSE(Mem_IsTagged(static_cast<char*>(plain) + sizeof(MEMBLOCK), 0));
    Sys_Free(plain);
    char* t = static_cast<char*>(Mem_Alloc(64, 0));
    // An interior pointer (16 bytes into the payload) is refused, and freeing it leaves the real
    // block live.
    EXPECT_FALSE(Mem_IsTagged(t + 16, 0));
    Mem_Free(t + 16, 0);
    EXPECT_TRUE(Mem_IsTagged(t, 0));
    Mem_Free(t, 0);
    // Address 8 must be refused without being read, since reading it would fault.
    EXPECT_FALSE(Mem_IsTagged(reinterpret_cast<void*>(uintptr_t(8)), 0));
}

TEST(TrackedAlloc, RefusesNegativeSizesWithoutCounting)
{
    MEMSTATS before = Stats();
    // Negative sizes, including INT32_MIN, return null and count nothing.
    EXPECT_EQ(Mem_Alloc(-1, 0), nullptr);
    EXPECT_EQ(Mem_AllocDebug(INT32_MIN, WND, "x", 1), nullptr);
    EXPECT_EQ(Stats().blocks, before.blocks);
    EXPECT_EQ(Stats().bytes, before.bytes);
}

TEST(TrackedAlloc, WorkerThreadsMayAllocateAtTheSameTime)
{
    MEMSTATS before = Stats();
    std::vector<std::thread> threads;
    // Four threads use tags 1 to 4 and sizes 0 to 63. Every third allocation is freed at once: 667
    // of 2000 per thread. The remaining 1333 are freed at the end, so the totals return to the
    // snapshot.
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([t] {
            std::vector<void*> mine;
            for (int i = 0; i < 2000; i++) {
                mine.push_back(Mem_Alloc(i % 64, u32(t + 1)));
                if (i % 3 == 0) {
                    Mem_Free(mine.back(), u32(t + 1));
                    mine.pop_back();
                }
            }
            for (void* p : mine) {
                EXPECT_TRUE(Mem_IsTagged(p, u32(t + 1)));
                Mem_Free(p, u32(t + 1));
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(Stats().blocks, before.blocks);
    EXPECT_EQ(Stats().bytes, before.bytes);
}

TEST(MemSet, WritesExactlyNBytesAtEveryAlignment)
{
    // The sizes straddle 4, 16 and 64 bytes, and offsets 0 to 3 shift the start from an 8-byte
    // boundary. For example, n 17 at offset 3 must turn exactly bytes 11 to 27 into 0x5C, with
    // 0xAA everywhere else.
    for (u32 n : {1u, 2u, 3u, 4u, 5u, 15u, 16u, 17u, 63u, 64u, 65u, 100u}) {
        for (u32 offset = 0; offset < 4; offset++) {
            alignas(16) u8 buf[160];
            std::memset(buf, 0xAA, sizeof buf);
            Mem_Set(buf + 8 + offset, 0x5C, n);
            for (u32 i = 0; i < sizeof buf; i++) {
                bool inside = i >= 8 + offset && i < 8 + offset + n;
                ASSERT_EQ(buf[i], inside ? 0x5C : 0xAA) << "n " << n << " offset " << offset << " byte " << i;
            }
        }
    }
    // A zero length and a null destination must both write nothing.
    u8 one = 1;
    Mem_Set(&one, 0, 0);
    Mem_Set(nullptr, 0, 10);
    EXPECT_EQ(one, 1);
}

TEST(SysMem, WrappersBehaveLikeTheCLibrary)
{
    // Four elements of 8 bytes give 32 zeroed bytes.
    u8* z = static_cast<u8*>(Sys_Calloc(4, 8));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 32; i++) EXPECT_EQ(z[i], 0);
    EXPECT_EQ(Sys_Memset(z, 7, 32), z);
    u8 copy[32];
    EXPECT_EQ(Sys_Memcpy(copy, z, 32), copy);
    EXPECT_EQ(copy[31], 7);
    // A zero-byte copy with null pointers returns the null destination.
    EXPECT_EQ(Sys_Memcpy(nullptr, nullptr, 0), nullptr);
    Sys_Free(z);
    Sys_Free(nullptr);
}

} // namespace
