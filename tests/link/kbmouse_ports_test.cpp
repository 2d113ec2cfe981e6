/*
 * Exercises the keyboard/mouse port table: ports are made by kind and name, and bytes written to a
 * port come out of its ring unchanged and in order. A write that does not fit is refused whole
 * rather than cut. Lookups go by both kind and name, and a locked listing reports the ports of one
 * kind. The fixture keeps every port it creates and deletes them in TearDown, so each test's names
 * are free for the next one. The last test runs one writer thread and one reader thread on a
 * single port.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/error.h"
#include "link/kbmouse_ports.h"

namespace {

typedef std::vector<u8> BYTES;

// Event records as big-endian int32 words.
BYTES Words(std::initializer_list<i32> words)
{
    BYTES b;
    for (i32 w : words) {
        u32 v = u32(w);
        b.insert(b.end(), {u8(v >> 24), u8(v >> 16), u8(v >> 8), u8(v)});
    }
    return b;
}

class KbMousePortsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Ports a test deletes itself must be removed from created first, or they would be deleted
        // twice.
        for (void* p : created) KbMouse_Ports.DeletePort(p);
    }
    void* Create(u32 kind, const char* name)
    {
        void* p = KbMouse_Ports.CreatePort(kind, name, nullptr, nullptr, 0);
        // Only ports that were made are recorded, so TearDown never passes null.
        if (p) created.push_back(p);
        return p;
    }
    int Write(void* port, const BYTES& b) { return KbMouse_Ports.WritePort(port, b.data(), u32(b.size()), 0); }
    BYTES Read(void* port, u32 maximum)
    {
        BYTES b(maximum);
        // The buffer is sized to the maximum, then cut to the count ReadPort returns.
        b.resize(KbMouse_Ports.ReadPort(port, b.data(), maximum, nullptr));
        return b;
    }

    std::vector<void*> created;
};

} // namespace

TEST_F(KbMousePortsTest, RecordsPassThroughUnchanged)
{
    void* port = Create(0, "KbMouse 0");
    ASSERT_NE(port, nullptr);
    // A left click at the current position, a key, a move and a pause.
    BYTES records =
        Words({KBMOUSE_BUTTON, 0, 1, KBMOUSE_BUTTON, 0, 0, KBMOUSE_KEY, 265, 1, KBMOUSE_MOVE_BY, -5, 7, KBMOUSE_PAUSE});
    // One write takes all thirteen words, and the port returns 1 for an accepted write.
    EXPECT_EQ(Write(port, records), 1);
    u64 time = 99;
    BYTES first(10);
    // Ten bytes end halfway through the third word, so reads are not aligned to records. The time
    // output is overwritten with 0.
    EXPECT_EQ(KbMouse_Ports.ReadPort(port, first.data(), 10, &time), 10u);
    EXPECT_EQ(time, 0u);
    BYTES rest = Read(port, 1000);
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_EQ(first, records);
    // Once everything has been read, the ring is empty.
    EXPECT_TRUE(Read(port, 10).empty());
}

TEST_F(KbMousePortsTest, RingRefusesWritesThatDoNotFit)
{
    void* port = Create(0, "KbMouse 1");
    // Capacity minus one bytes fill the ring, since one more is refused.
    BYTES fill(KBMOUSE_RING_CAPACITY - 1, 0x5A);
    EXPECT_EQ(Write(port, fill), 1);
    EXPECT_EQ(Write(port, {0x01}), 0); // 16383 held: one more is refused
    EXPECT_EQ(Read(port, 100).size(), 100u);
    // With 100 bytes free, 101 are refused and none of them are written.
    EXPECT_EQ(Write(port, BYTES(101, 1)), 0); // refused whole
    EXPECT_EQ(Write(port, BYTES(100, 2)), 1); // after reading 100, 100 fit again
    // Reading everything back shows FIFO order: the oldest 0x5A bytes come first and the last
    // bytes written, 2, come last.
    BYTES all = Read(port, KBMOUSE_RING_CAPACITY);
    ASSERT_EQ(all.size(), KBMOUSE_RING_CAPACITY - 1);
    EXPECT_EQ(all.back(), 2);
    EXPECT_EQ(all.front(), 0x5A);
    u8 one = 0;
    EXPECT_EQ(KbMouse_Ports.WritePort(port, &one, 0xFFFFFFFFu, 0), 0); // no wrap of the count
    // A null port writes and reads nothing.
    EXPECT_EQ(KbMouse_Ports.WritePort(nullptr, &one, 1, 0), 0);
    EXPECT_EQ(KbMouse_Ports.ReadPort(nullptr, &one, 1, nullptr), 0u);
}

TEST_F(KbMousePortsTest, NamesKindsAndHandles)
{
    Sys_SetLastError(nullptr);
    // Kind 2 is rejected and sets the last error.
    EXPECT_EQ(KbMouse_Ports.CreatePort(2, "KbMouse 9", nullptr, nullptr, 0), nullptr);
    EXPECT_STREQ(Sys_GetLastError(), "Invalid Argument");
    EXPECT_EQ(KbMouse_Ports.CreatePort(1, "Mouse and Keyboard", nullptr, nullptr, 1), nullptr);

    void* a = Create(0, "KbMouse 2");
    void* b = Create(0, "KbMouse 3");
    // The same name under another kind is a separate port.
    void* c = Create(1, "KbMouse 2");
    EXPECT_EQ(KbMouse_Ports.OpenPort(0, "KbMouse 2"), a);
    EXPECT_EQ(KbMouse_Ports.OpenPort(0, "KbMouse 3"), b);
    EXPECT_EQ(KbMouse_Ports.OpenPort(1, "KbMouse 2"), c);
    EXPECT_EQ(KbMouse_Ports.OpenPort(1, "KbMouse 3"), nullptr);
    EXPECT_EQ(KbMouse_Ports.OpenPort(0, ""), nullptr);
    EXPECT_EQ(KbMouse_Ports.OpenPort(2, "KbMouse 2"), nullptr);
    EXPECT_FALSE(KbMouse_Ports.HasPort(0, "KbMouse 2"));
    // Closing a port leaves it in the table, since the listing below still counts two kind-0
    // ports.
    EXPECT_EQ(KbMouse_Ports.ClosePort(a), 1);

    u32 count = 0;
    ASSERT_TRUE(KbMouse_Ports.LockPorts(0, &count));
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(KbMouse_Ports.GetPortName(0, 0), "KbMouse 2");
    EXPECT_STREQ(KbMouse_Ports.GetPortName(0, 1), "KbMouse 3");
    EXPECT_EQ(KbMouse_Ports.GetPortName(0, 2), nullptr);
    KbMouse_Ports.UnlockPorts(0);
    // Listing an unknown kind fails.
    EXPECT_FALSE(KbMouse_Ports.LockPorts(2, &count));

    KbMouse_Ports.DeletePort(a);
    std::erase(created, a);
    // After DeletePort, the name no longer opens.
    EXPECT_EQ(KbMouse_Ports.OpenPort(0, "KbMouse 2"), nullptr);
}

// One writer thread and one reader thread share a plain port without a lock.
TEST_F(KbMousePortsTest, WriterAndReaderOnTwoThreads)
{
    void* port = Create(0, "KbMouse 4");
    const u32 total = 1000000;
    std::thread writer([&] {
        u32 sent = 0;
        while (sent < total) {
            u8 chunk[37];
            // Chunks of 37 bytes, so 1000000 = 37 × 27027 + 1 leaves a final chunk of one byte.
            u32 n = total - sent < 37 ? total - sent : 37;
            // Byte k carries (k × 7) mod 256, so the reader can check the order from its running
            // count alone.
            for (u32 i = 0; i < n; i++) chunk[i] = u8((sent + i) * 7);
            // A write that does not fit is refused whole, and the writer yields and retries the
            // same chunk.
            if (KbMouse_Ports.WritePort(port, chunk, n, 0))
                sent += n;
            else
                std::this_thread::yield();
        }
    });
    u32 received = 0;
    bool ordered = true;
    while (received < total) {
        u8 buffer[500];
        u32 n = KbMouse_Ports.ReadPort(port, buffer, sizeof buffer, nullptr);
        // Checks every byte against its position in the whole stream, across reads of any size.
        for (u32 i = 0; i < n; i++) ordered &= buffer[i] == u8((received + i) * 7);
        received += n;
        if (!n) std::this_thread::yield();
    }
    writer.join();
    EXPECT_TRUE(ordered);
}
