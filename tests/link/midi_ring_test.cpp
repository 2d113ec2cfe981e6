#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "link/midi_ring.h"

namespace {

typedef std::vector<u8> BYTES;

// A ring on the heap (it is 66 KiB), destroyed with the fixture.
class MidiRingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ring.reset(new MIDIRING);
        MidiRing_Init(ring.get());
    }
    void TearDown() override { MidiRing_Destroy(ring.get()); }

    u32 Write(const BYTES& b, u64 time = 1, int assemble = 0)
    {
        return MidiRing_Write(ring.get(), b.data(), u32(b.size()), time, assemble);
    }
    // Every entry left, in order.
    std::vector<BYTES> Drain()
    {
        std::vector<BYTES> out;
        u8 buffer[2048];
        u64 time = 0;
        while (u32 n = MidiRing_Read(ring.get(), buffer, sizeof buffer, &time)) out.emplace_back(buffer, buffer + n);
        return out;
    }

    std::unique_ptr<MIDIRING> ring;
};

} // namespace

TEST_F(MidiRingTest, EntryKeepsBytesAndTime)
{
    u8 out[8];
    u64 time = 0;
    EXPECT_EQ(MidiRing_Read(ring.get(), out, sizeof out, &time), 0u);
    EXPECT_EQ(Write({0x90, 0x3C, 0x40}, 123456789012ull), 3u);
    EXPECT_EQ(MidiRing_Used(ring.get()), 15u);
    EXPECT_EQ(MidiRing_Read(ring.get(), out, sizeof out, &time), 3u);
    EXPECT_EQ(time, 123456789012ull);
    EXPECT_EQ(BYTES(out, out + 3), (BYTES{0x90, 0x3C, 0x40}));
    EXPECT_EQ(MidiRing_Used(ring.get()), 0u);
}

TEST_F(MidiRingTest, ShortReaderGetsPrefixAndNextReadStartsAtNextEntry)
{
    Write({0x90, 0x3C, 0x40});
    Write({0xC1, 0x05});
    u8 out[4] = {};
    u64 time = 0;
    EXPECT_EQ(MidiRing_Read(ring.get(), out, 2, &time), 2u);
    EXPECT_EQ(out[0], 0x90);
    EXPECT_EQ(out[1], 0x3C);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(MidiRing_Read(ring.get(), out, 4, &time), 2u);
    EXPECT_EQ(out[0], 0xC1);
    // A null output drops an entry whole.
    Write({0xF8});
    Write({0xFA});
    EXPECT_EQ(MidiRing_Read(ring.get(), nullptr, 4, nullptr), 0u);
    EXPECT_EQ(Drain(), (std::vector<BYTES>{{0xFA}}));
}

TEST_F(MidiRingTest, FullRingDropsNewest)
{
    struct CASE {
        u32 prefill; // bytes of one entry written first
        u32 next;    // bytes of the following message
        bool stored;
    };
    const CASE cases[] = {
        {65536 - 12 - 12, 1, false}, // 65536 - 12 used: one byte does not fit
        {65536 - 12 - 13, 1, true},  // exactly fills the ring
        {65536 - 12, 1, false},      // the ring is full
        {100, 65536, false},         // larger than the ring
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.prefill);
        BYTES big(c.prefill, 0x11);
        ASSERT_EQ(Write(big), c.prefill);
        BYTES next(c.next, 0x22);
        EXPECT_EQ(Write(next), c.stored ? c.next : 0u);
        std::vector<BYTES> entries = Drain();
        ASSERT_EQ(entries.size(), c.stored ? 2u : 1u);
        EXPECT_EQ(entries[0].size(), std::min<size_t>(c.prefill, 2048));
    }
}

TEST_F(MidiRingTest, RefusesEmptyAndHugeCounts)
{
    u8 one = 0xF8;
    EXPECT_EQ(MidiRing_Write(ring.get(), &one, 0, 1, 0), 0u);
    EXPECT_EQ(MidiRing_Write(ring.get(), nullptr, 3, 1, 0), 0u);
    // A count near 2^32 must not wrap into one that seems to fit (ASan would
    // report the read of the one-byte source).
    EXPECT_EQ(MidiRing_Write(ring.get(), &one, 0xFFFFFFF8u, 1, 0), 0u);
    EXPECT_EQ(MidiRing_Used(ring.get()), 0u);
}

TEST_F(MidiRingTest, EntriesWrapAroundTheEnd)
{
    // 7-byte messages (19 bytes per entry) do not divide the ring: headers and
    // bytes land across the end many times over.
    u32 next = 0, expect = 0;
    for (int round = 0; round < 20000; round++) {
        BYTES m(7);
        for (u8& b : m) b = u8(next++);
        ASSERT_EQ(Write(m, u64(round) << 32 | 7), 7u);
        u8 out[7];
        u64 time = 0;
        ASSERT_EQ(MidiRing_Read(ring.get(), out, 7, &time), 7u);
        ASSERT_EQ(time, u64(round) << 32 | 7);
        for (u8 b : out) ASSERT_EQ(b, u8(expect++));
    }
}

TEST_F(MidiRingTest, SysExAssembly)
{
    struct CASE {
        const char* name;
        std::vector<BYTES> pieces;
        std::vector<BYTES> entries;
    };
    BYTES long1(600, 0x01), long2(424, 0x02), long3(425, 0x03);
    long1[0] = 0xF0;
    long2.back() = 0xF7;
    long3.back() = 0xF7;
    BYTES whole1024 = long1;
    whole1024.insert(whole1024.end(), long2.begin(), long2.end());
    const CASE cases[] = {
        {"three pieces",
         {{0xF0, 0x43, 0x10}, {0x4C, 0x00}, {0x00, 0x7E, 0xF7}},
         {{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0xF7}}},
        {"whole in one piece", {{0xF0, 0x7E, 0xF7}}, {{0xF0, 0x7E, 0xF7}}},
        {"other messages pass", {{0x90, 0x3C, 0x40}, {0xF8}}, {{0x90, 0x3C, 0x40}, {0xF8}}},
        {"exactly 1024 bytes", {long1, long2}, {whole1024}},
        {"1025 bytes dropped, next stored", {long1, long3, {0x90, 0x3C, 0x40}}, {{0x90, 0x3C, 0x40}}},
        {"unfinished is held", {{0xF0, 0x01}, {0x02}}, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        MidiRing_Destroy(ring.get());
        MidiRing_Init(ring.get());
        for (const BYTES& piece : c.pieces) Write(piece, 5, 1);
        EXPECT_EQ(Drain(), c.entries);
    }
}

TEST_F(MidiRingTest, TooLongSysExIsLogged)
{
    BYTES start(1000, 0x01), end(25, 0x02);
    start[0] = 0xF0;
    end.back() = 0xF7;
    EXPECT_EQ(Write(start, 1, 1), 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Write(end, 1, 1), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Incomplete SysEx too long, dropping\n");
    EXPECT_EQ(ring->sysexLength, 0u);
    // Without assembly the same pieces are stored as they are.
    EXPECT_EQ(Write(start, 1, 0), 1000u);
}

// Packed entries go in as single writes would, in order: time 0 becomes now,
// an entry that does not fit is dropped and the next ones still tried, an
// empty entry is skipped and a truncated tail ends the walk.
TEST_F(MidiRingTest, PackedEntriesGoInAsSingleWritesWould)
{
    auto entry = [](BYTES* out, u64 time, const BYTES& bytes, u32 count) {
        size_t at = out->size();
        out->resize(at + 12);
        std::memcpy(out->data() + at, &time, 8);
        std::memcpy(out->data() + at + 8, &count, 4);
        out->insert(out->end(), bytes.begin(), bytes.end());
    };
    // Leaves room for 20 bytes of entries: 8 bytes of message or less.
    ASSERT_EQ(Write(BYTES(65536 - 12 - 20, 0x11)), 65536u - 32);
    BYTES packed;
    entry(&packed, 0, {0x90, 60, 100}, 3); // stored at "now": 15 bytes
    entry(&packed, 7, {0xB0, 1, 2}, 3);    // 15 more do not fit: dropped
    entry(&packed, 5, {}, 0);              // nothing to store
    entry(&packed, 9, {0xF8}, 1);          // 13 bytes would not fit either
    EXPECT_EQ(MidiRing_WriteEntries(ring.get(), packed.data(), u32(packed.size()), 42), 1u);
    u8 out[70000];
    u64 time = 0;
    ASSERT_GT(MidiRing_Read(ring.get(), out, sizeof out, &time), 0u);
    ASSERT_EQ(MidiRing_Read(ring.get(), out, sizeof out, &time), 3u);
    EXPECT_EQ(time, 42u);
    EXPECT_EQ(MidiRing_Read(ring.get(), out, sizeof out, &time), 0u);

    // With room, every entry in order with its own time; a cut-off last entry is not read.
    packed.clear();
    entry(&packed, 0, {0x90, 60, 100}, 3);
    entry(&packed, 7, {0xB0, 1, 2}, 3);
    entry(&packed, 9, {0xF8}, 1);
    entry(&packed, 3, {0xC0}, 2); // claims two bytes, has one
    EXPECT_EQ(MidiRing_WriteEntries(ring.get(), packed.data(), u32(packed.size()), 42), 3u);
    std::vector<std::pair<u64, BYTES>> got;
    for (u32 n; (n = MidiRing_Read(ring.get(), out, sizeof out, &time)) > 0;)
        got.push_back({time, BYTES(out, out + n)});
    EXPECT_EQ(got, (std::vector<std::pair<u64, BYTES>>{{42, {0x90, 60, 100}}, {7, {0xB0, 1, 2}}, {9, {0xF8}}}));
}
