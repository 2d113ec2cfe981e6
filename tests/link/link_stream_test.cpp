// Link stream framing over a connected socket pair: frames cut anywhere,
// bursts, keep-alives, oversize frames and peers that close mid-frame.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/mem.h"
#include "link/link_stream.h"
#include "tests/link/stream_pair.h"
#include "tests/support/fake_clock.h"

namespace {

TEST(LinkStreamFraming, ThreeFramesCutAtEveryPositionArriveWholeAndOnce)
{
    // The frames are a "/tavik" address, a short "/hostname" message and forty bytes of x.
    const std::vector<std::string> frames = {"/tavik\0\0", std::string("/hostname\0\0\0,s\0\0Pad\0", 20),
                                             std::string(40, 'x')};
    std::string bytes;
    for (const std::string& f : frames) bytes += Frame(f);
    // Splits the whole byte stream at every point, including before the first byte and after the
    // last. Each frame must still come out exactly once.
    for (size_t cut = 0; cut <= bytes.size(); cut++) {
        SCOPED_TRACE(cut);
        StreamPair pair;
        std::vector<std::string> got;
        if (cut) pair.Write(bytes.substr(0, cut));
        for (const std::string& f : pair.ReadAll()) got.push_back(f);
        if (cut < bytes.size()) pair.Write(bytes.substr(cut));
        for (const std::string& f : pair.ReadAll()) got.push_back(f);
        EXPECT_EQ(got, frames);
        // Partial frames never close the stream.
        EXPECT_NE(pair.stream->socket, nullptr);
    }
}

TEST(LinkStreamFraming, HeadersOfEveryKind)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> frames;
    };
    std::string big(0x80000, 'b');
    std::string inner = Frame(std::string("/disconnect\0", 12));
    // Pads to exactly 0x90000 bytes, the size the header announces, with an ordinary frame at its
    // start.
    std::string oversize = inner + std::string(0x90000 - inner.size(), 'z');
    const Case cases[] = {
        {"two frames in one burst", Frame("abcd") + Frame("efgh"), {"abcd", "efgh"}},
        {"keep-alive skipped", Header(0) + Frame("abcd") + Header(0), {"abcd"}},
        {"largest frame whole", Frame(big), {big}},
        // The frame inside an oversize one is payload, not a frame.
        {"0x90000 read and dropped", Header(0x90000) + oversize + Frame("next"), {"next"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamPair pair;
        std::vector<std::string> got;
        // Written from a thread: more than a socket buffer holds.
        std::thread writer([&] { pair.Write(c.bytes); });
        // The spin limit stops the test from hanging if a frame never arrives.
        for (int spins = 0; got.size() < c.frames.size() && spins < 200000; spins++)
            for (const std::string& f : pair.ReadAll()) got.push_back(f);
        writer.join();
        // A last read after the writer finishes collects any bytes that were still in flight.
        for (const std::string& f : pair.ReadAll()) got.push_back(f);
        EXPECT_EQ(got, c.frames);
        EXPECT_NE(pair.stream->socket, nullptr);
    }
}

TEST(LinkStreamFraming, HeaderFFFFFFFFKeepsTheStreamFramedWhileItsBytesArrive)
{
    StreamPair pair;
    // This header is far above any accepted size, so its payload is counted and dropped as it
    // arrives.
    pair.Write(Header(0xFFFFFFFF) + std::string(1000, 'q'));
    EXPECT_TRUE(pair.ReadAll().empty());
    EXPECT_TRUE(pair.stream->dropping);
    // All 1000 payload bytes are counted toward the oversize frame, and none of them are read as
    // headers.
    EXPECT_EQ(pair.stream->payloadCount, 1000u);
    EXPECT_NE(pair.stream->socket, nullptr);
}

TEST(LinkStreamFraming, PeerClosingMidFrameClosesTheRecord)
{
    // Two partial inputs are tried: half a header, and a header announcing 8 bytes with only 3
    // sent.
    for (const std::string& part : {std::string("\0\0", 2), Header(8) + "abc"}) {
        StreamPair pair;
        // The generation is taken before the close so it can be compared after the record resets.
        u32 generation = pair.stream->generation;
        pair.Write(part);
        EXPECT_TRUE(pair.ReadAll().empty());
        EXPECT_NE(pair.stream->socket, nullptr);
        EXPECT_TRUE(LinkStream_IsOpen(pair.stream.get(), generation));
        // Closing the far end mid-frame makes the next read reset the record. The socket and
        // address are cleared, the header count returns to 0, and the generation changes.
        close(pair.far);
        pair.far = -1;
        EXPECT_TRUE(pair.ReadAll().empty());
        EXPECT_EQ(pair.stream->socket, nullptr);
        EXPECT_STREQ(pair.stream->address.text, "");
        EXPECT_EQ(pair.stream->headerCount, 0u);
        EXPECT_NE(pair.stream->generation, generation);
        EXPECT_FALSE(LinkStream_IsOpen(pair.stream.get(), generation));
        // The record written to under its old generation sends nothing.
        EXPECT_FALSE(LinkStream_WriteFrame(pair.stream.get(), "abcd", 4, generation));
    }
}

TEST(LinkStreamFraming, FrameDrippedPastTenSecondsClosesTheStream)
{
    FakeClock_Install(1000000);
    StreamPair pair;
    // The frame begins at this write; its ten seconds run from here.
    pair.Write(Header(8) + "ab");
    EXPECT_TRUE(pair.ReadAll().empty());
    FakeClock_AdvanceMs(9999);
    // A byte 9999 ms after the frame began keeps the stream open.
    pair.Write("c");
    EXPECT_TRUE(pair.ReadAll().empty());
    EXPECT_NE(pair.stream->socket, nullptr);
    FakeClock_AdvanceMs(1);
    // This byte arrives, but the frame began 10000 ms ago, so the stream closes. Late bytes do not
    // extend the time.
    pair.Write("d");
    EXPECT_TRUE(pair.ReadAll().empty());
    EXPECT_EQ(pair.stream->socket, nullptr);
    FakeClock_Remove();
}

TEST(LinkStreamWrite, OneSendPerFrameAndBrokenAfterAFailure)
{
    StreamPair pair;
    ASSERT_TRUE(LinkStream_WriteFrame(pair.stream.get(), "/tavik\0\0", 8));
    char got[64];
    // One write gives 12 bytes: the 4-byte length header and the 8-byte payload.
    ASSERT_EQ(read(pair.far, got, sizeof(got)), 12);
    EXPECT_EQ(std::string(got, 12), Frame(std::string("/tavik\0\0", 8)));
    close(pair.far);
    pair.far = -1;
    // Writing after the far end has closed fails and marks the stream broken.
    EXPECT_FALSE(LinkStream_WriteFrame(pair.stream.get(), "/tavik\0\0", 8));
    EXPECT_TRUE(pair.stream->broken);
    EXPECT_NE(pair.stream->socket, nullptr); // only the reader closes
    pair.ReadAll();
    EXPECT_EQ(pair.stream->socket, nullptr);
}

TEST(LinkStreamWrite, ConcurrentWritersNeverInterleaveFrames)
{
    StreamPair pair;
    // Two threads each write 2000 frames of 100 bytes at the same time.
    const int per = 2000;
    std::string a(100, 'a'), b(100, 'b');
    std::thread ta([&] {
        for (int i = 0; i < per; i++) LinkStream_WriteFrame(pair.stream.get(), a.data(), 100);
    });
    std::thread tb([&] {
        for (int i = 0; i < per; i++) LinkStream_WriteFrame(pair.stream.get(), b.data(), 100);
    });
    // The far side reads frames back with the same framing.
    StreamPair reader;
    close(reader.far);
    reader.far = -1;
    Net_Close(Net_Context, reader.stream->socket);
    SOCKET* s = (SOCKET*)Sys_Calloc(1, sizeof(SOCKET));
    s->kind = SOCKET_TCP;
    // Wraps pair.far in a new TCP socket record, in place of the reader's own socket, which was
    // closed above.
    s->fd = pair.far;
    // Non-blocking, so ReadAll returns when no bytes are waiting instead of stalling the loop.
    fcntl(pair.far, F_SETFL, O_NONBLOCK);
    reader.stream->socket = s;
    // The descriptor now belongs to reader.stream, so pair gives it up.
    pair.far = -1;
    int frames = 0;
    while (frames < 2 * per) {
        for (const std::string& f : reader.ReadAll()) {
            // Every frame must be all 'a' or all 'b'; a mixed frame would mean two writes
            // interleaved.
            ASSERT_TRUE(f == a || f == b);
            frames++;
        }
    }
    ta.join();
    tb.join();
    // Neither writer saw a failed send.
    EXPECT_FALSE(pair.stream->broken);
}

} // namespace
