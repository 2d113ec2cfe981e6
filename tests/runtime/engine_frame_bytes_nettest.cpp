// The bytes the frame benchmarks' project sends over 200 frames, OSC through a
// loopback socket and MIDI through its in-process port, against the recording
// kept in the test's build folder (made on the first run from the same
// project), so that a change of the frame or the output pass that alters
// what leaves the engine shows here. One line per frame: the OSC datagrams
// and bytes, the MIDI messages and bytes, and a digest of each stream.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bench/engine_frame_world.h"
#include "foundation/clock.h"
#include "foundation/socket.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace engine_frame_world;

constexpr int kFrames = 200;

struct DIGEST {
    u64 hash = 1469598103934665603ull; // FNV-1a
    u64 bytes = 0, pieces = 0;
    void Add(const u8* p, u32 n)
    {
        for (u32 i = 0; i < n; i++) hash = (hash ^ p[i]) * 1099511628211ull;
        bytes += n;
        pieces++;
    }
};

// The receiving end of the OSC target: a plain socket with a receive buffer
// that holds a whole frame (about 70 datagrams).
struct RECEIVER {
    int fd = -1;
    u32 port = 0;
    RECEIVER()
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int size = 8 << 20;
        if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            port = ntohs(a.sin_port);
    }
    ~RECEIVER()
    {
        if (fd >= 0) close(fd);
    }
    void Drain(DIGEST* d)
    {
        u8 buffer[2048];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) d->Add(buffer, u32(n));
    }
};

std::string Record(int changingEvery)
{
    FakeClock_Install(1000000);
    Mac_SetSeconds(0);
    std::ostringstream out;
    {
        WORLD world;
        ENGINE* e = world.engine;
        RECEIVER receiver;
        EXPECT_NE(receiver.port, 0u);
        SOCKET* sender = Net_Create(Net_Context, SOCKET_UDP, 0, 0);
        EXPECT_NE(sender, nullptr);
        e->oscSocket = sender;
        e->oscTargets[0].ip = 0x7F000001;
        e->oscTargets[0].port = receiver.port;
        FRAME_PROJECT made = MakeFrameProject(&world, changingEvery, "Frame Bytes Out");
        EXPECT_TRUE(made.ok);
        void* reader = Midi_Ports.OpenPort(0, "Frame Bytes Out");
        for (int frame = 0; frame < kFrames; frame++) {
            FakeClock_AdvanceMs(16);
            Engine_Tick(e);
            DIGEST osc, midi;
            receiver.Drain(&osc);
            u8 message[64];
            for (u32 n; (n = Midi_Ports.ReadPort(reader, message, sizeof message, nullptr)) > 0;) midi.Add(message, n);
            out << frame << " osc " << osc.pieces << " " << osc.bytes << " " << std::hex << osc.hash << std::dec
                << " midi " << midi.pieces << " " << midi.bytes << " " << std::hex << midi.hash << std::dec << "\n";
        }
        Midi_Ports.ClosePort(reader);
        EndFrameProject(&world, &made);
        e->oscSocket = nullptr;
        Net_Close(Net_Context, sender);
    }
    FakeClock_Remove();
    return out.str();
}

// The first line where two recordings differ, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    std::string p, q;
    while (true) {
        bool more = bool(std::getline(x, p)), more2 = bool(std::getline(y, q));
        if (!more && !more2) return "none";
        if (!more || !more2 || p != q) return "\"" + p + "\" / \"" + q + "\"";
    }
}

TEST(EngineFrameBytes, TwoHundredFramesSendTheRecordedOscAndMidiBytes)
{
    std::string all = Record(1), tenth = Record(10);
    // The recording itself: OSC and MIDI leave in every frame (something
    // moves in each).
    for (const std::string* r : {&all, &tenth}) {
        EXPECT_EQ(r->find(" osc 0 "), std::string::npos) << *r;
        EXPECT_EQ(r->find(" midi 0 "), std::string::npos) << *r;
    }

    const std::string recording = all + "--\n" + tenth;
    const char* path = TAVIK_FRAME_BYTES_FIXTURE;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::ofstream(path, std::ios::binary) << recording;
        GTEST_SKIP() << "recorded " << path;
    }
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_TRUE(recorded.str() == recording) << "the frames send other bytes than the recording in " << path
                                             << ": first difference " << FirstDifference(recorded.str(), recording);
}

} // namespace
