/*
 * Tests the in-process side of Midi_Ports, with no platform backend set: creating source and
 * destination ports, opening handles on them, and reading, writing, listing and closing through
 * both. RECORDER and QUEUE are contexts for destination callbacks. Record keeps every call's
 * arguments, while Enqueue copies the bytes into a MIDIRING that the test thread drains. The
 * fixture keeps each created port and opened handle and closes them in reverse order, so handles
 * close before their ports; a test that closes one itself calls Forget. Two tests run writes on a
 * second thread, and one feeds output bytes to libasound's MIDI event coder.
 */
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/error.h"
#include "link/midi_ports.h"
#include "tests/support/fake_clock.h"

namespace {

typedef std::vector<u8> BYTES;

// What a kind-1 port's callback saw.
struct CALL {
    // handle is the pointer that was written through, either a handle or the port itself. port is
    // the destination port in both cases.
    void* handle;
    void* context;
    BYTES bytes;
    u64 time;
    void* port;
};

// Passed as a destination's context. The calls are stored in the order the writes happened.
struct RECORDER {
    std::vector<CALL> calls;
};

// The count bytes are copied into the CALL so the test can compare them after the write has
// returned.
void Record(void* handle, void* context, const u8* bytes, u32 count, u64 time, void* port)
{
    static_cast<RECORDER*>(context)->calls.push_back({handle, context, BYTES(bytes, bytes + count), time, port});
}

// Queues what arrives, as the engine does with its "Tavik In" ports.
struct QUEUE {
    // calls is atomic because the callback raises it on the writer thread while the main thread
    // reads it.
    MIDIRING ring;
    std::atomic<int> calls{0};
};

// An assemble flag of 0 makes each write its own ring entry. The handle and port arguments are not
// used.
void Enqueue(void* handle, void* context, const u8* bytes, u32 count, u64 time, void* port)
{
    QUEUE* q = static_cast<QUEUE*>(context);
    MidiRing_Write(&q->ring, bytes, count, time, 0);
    q->calls++;
}

class MidiPortsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Reverse order closes handles, which are opened after their ports, before the ports
        // themselves.
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) Midi_Ports.ClosePort(*it);
        FakeClock_Remove();
    }
    void* Create(u32 kind, const char* name, PORT_CALLBACK callback = nullptr, void* context = nullptr)
    {
        // The last argument is always 0, so every port made here is an in-process one.
        void* port = Midi_Ports.CreatePort(kind, name, callback, context, 0);
        if (port) opened.push_back(port);
        return port;
    }
    void* Open(u32 direction, const char* name)
    {
        void* handle = Midi_Ports.OpenPort(direction, name);
        if (handle) opened.push_back(handle);
        return handle;
    }
    // Removes every copy of p from opened.
    void Forget(void* p) { std::erase(opened, p); }

    std::vector<void*> opened;
};

} // namespace

TEST_F(MidiPortsTest, KindMustBeSourceOrDestination)
{
    // Clearing the error first means a non-null error afterwards proves that CreatePort set it.
    Sys_SetLastError(nullptr);
    EXPECT_EQ(Midi_Ports.CreatePort(2, "Tavik Out 0", nullptr, nullptr, 0), nullptr);
    ASSERT_NE(Sys_GetLastError(), nullptr);
    EXPECT_STREQ(Sys_GetLastError(), "Invalid Argument");
    EXPECT_FALSE(Midi_Ports.HasPort(2, "Tavik Out 0"));
}

TEST_F(MidiPortsTest, SourceStoresWritesForReadingHandles)
{
    // The fake clock fixes "now" at 5000000, so the write with time 0 is stored with that time.
    FakeClock_Install(5000000);
    MIDIPORT* out = static_cast<MIDIPORT*>(Create(0, "Tavik Out 0"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->type, u32(MIDIPORT_IN_PROCESS));
    const u8 note[3] = {0x90, 0x3C, 0x40};
    // Writes made before any handle is open are still stored for a later reader.
    EXPECT_EQ(Midi_Ports.WritePort(out, note, 3, 0), 1); // time 0 = now
    EXPECT_EQ(Midi_Ports.WritePort(out, note, 2, 777), 1);

    MIDIPORT* handle = static_cast<MIDIPORT*>(Open(0, "Tavik Out 0"));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->type, u32(MIDIPORT_HANDLE_IN_SOURCE));
    EXPECT_EQ(out->open, 1);
    u8 bytes[8];
    u64 time = 0;
    // Each read returns one entry and its time: 3 bytes at 5000000, then 2 bytes at 777, then 0
    // once the ring is empty.
    EXPECT_EQ(Midi_Ports.ReadPort(handle, bytes, sizeof bytes, &time), 3u);
    EXPECT_EQ(time, 5000000u);
    EXPECT_EQ(Midi_Ports.ReadPort(handle, bytes, sizeof bytes, &time), 2u);
    EXPECT_EQ(time, 777u);
    EXPECT_EQ(Midi_Ports.ReadPort(handle, bytes, sizeof bytes, &time), 0u);
    // The port itself and writing handles read nothing; a reading handle writes nothing.
    Midi_Ports.WritePort(out, note, 3, 1);
    EXPECT_EQ(Midi_Ports.ReadPort(out, bytes, sizeof bytes, &time), 0u);
    EXPECT_EQ(Midi_Ports.WritePort(handle, note, 3, 1), 0);
    // A null handle reads and writes nothing.
    EXPECT_EQ(Midi_Ports.ReadPort(nullptr, bytes, sizeof bytes, &time), 0u);
    EXPECT_EQ(Midi_Ports.WritePort(nullptr, note, 3, 1), 0);

    Midi_Ports.ClosePort(handle);
    Forget(handle);
    EXPECT_EQ(out->open, 0);
}

TEST_F(MidiPortsTest, SourceWithoutReaderFillsUpThenRefuses)
{
    void* out = Create(0, "Tavik Out 1");
    const u8 note[3] = {0x90, 0x3C, 0x40};
    u32 stored = 0;
    while (Midi_Ports.WritePort(out, note, 3, 1) == 1) stored++;
    // Each 3-byte note takes 15 bytes of ring, a 12-byte entry header plus the message. The stored
    // count is therefore the ring capacity divided by 15, rounded down.
    EXPECT_EQ(stored, MIDIRING_CAPACITY / 15);
    EXPECT_EQ(Midi_Ports.WritePort(out, note, 3, 1), 0);
}

TEST_F(MidiPortsTest, DestinationHandsWritesToItsCallback)
{
    RECORDER seen;
    void* in = Create(1, "Tavik In 0", Record, &seen);
    void* handle = Open(1, "Tavik In 0");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(static_cast<MIDIPORT*>(handle)->type, u32(MIDIPORT_HANDLE_IN_DEST));
    const u8 cc[3] = {0xB2, 0x07, 0x64};
    EXPECT_EQ(Midi_Ports.WritePort(handle, cc, 3, 42), 1);
    // Writing the port itself also reaches the callback, with the port passed as the handle.
    EXPECT_EQ(Midi_Ports.WritePort(in, cc, 1, 0), 1);
    ASSERT_EQ(seen.calls.size(), 2u);
    EXPECT_EQ(seen.calls[0].handle, handle);
    EXPECT_EQ(seen.calls[0].context, &seen);
    EXPECT_EQ(seen.calls[0].bytes, (BYTES{0xB2, 0x07, 0x64}));
    EXPECT_EQ(seen.calls[0].time, 42u);
    EXPECT_EQ(seen.calls[0].port, in);
    EXPECT_EQ(seen.calls[1].handle, in);
    // Time 0 reaches the callback unchanged, so it is left to the callback to read 0 as "now".
    EXPECT_EQ(seen.calls[1].time, 0u); // the callback converts 0 itself
    EXPECT_EQ(seen.calls[1].port, in);
    // Reading a destination gives nothing.
    u8 bytes[4];
    EXPECT_EQ(Midi_Ports.ReadPort(handle, bytes, 4, nullptr), 0u);
}

TEST_F(MidiPortsTest, NamesAndKinds)
{
    Create(0, "Tavik Out 2");
    Create(1, "Tavik In 2");
    Create(0, "Tavik Out 3");
    struct CASE {
        u32 direction;
        const char* name;
        bool found;
    };
    const CASE cases[] = {
        {0, "Tavik Out 2", true}, {1, "Tavik In 2", true},  {1, "Tavik Out 2", false}, {0, "Tavik In 2", false},
        {0, "", false},           {0, nullptr, false},      {2, "Tavik Out 2", false}, {0, "tavik out 2", false},
        {0, "Tavik Out", false},  {0, "Tavik Out 3", true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        void* handle = Open(c.direction, c.name);
        EXPECT_EQ(handle != nullptr, c.found);
        if (c.name) EXPECT_EQ(Midi_Ports.HasPort(c.direction, c.name), c.found);
    }

    u32 count = 0;
    ASSERT_TRUE(Midi_Ports.LockPorts(0, &count));
    std::vector<std::string> names;
    // The listing holds only kind-0 ports, in the order they were created.
    for (u32 i = 0; i < count; i++) names.push_back(Midi_Ports.GetPortName(0, i));
    EXPECT_EQ(Midi_Ports.GetPortName(0, count), nullptr);
    Midi_Ports.UnlockPorts(0);
    EXPECT_EQ(names, (std::vector<std::string>{"Tavik Out 2", "Tavik Out 3"}));
    EXPECT_FALSE(Midi_Ports.LockPorts(2, &count));
}

TEST_F(MidiPortsTest, VirtualPortsWaitForThePlatformBackend)
{
    // Without a platform backend, a virtual port cannot be created and is not listed.
    EXPECT_EQ(Midi_Ports.CreatePort(1, "Daemon Output 0", nullptr, nullptr, 1), nullptr);
    EXPECT_FALSE(Midi_Ports.HasPort(1, "Daemon Output 0"));
}

TEST_F(MidiPortsTest, ClosingAPortDetachesItsHandles)
{
    RECORDER seen;
    void* in = Create(1, "Tavik In 4", Record, &seen);
    void* out = Create(0, "Tavik Out 4");
    void* writer = Open(1, "Tavik In 4");
    void* reader = Open(0, "Tavik Out 4");
    const u8 note[3] = {0x90, 0x3C, 0x40};
    Midi_Ports.WritePort(out, note, 3, 1);
    // ClosePort returns 1 for a port and 0 for null.
    EXPECT_EQ(Midi_Ports.ClosePort(in), 1);
    EXPECT_EQ(Midi_Ports.ClosePort(out), 1);
    Forget(in);
    Forget(out);
    EXPECT_FALSE(Midi_Ports.HasPort(1, "Tavik In 4"));
    // The handles stay valid and reach nothing (ASan checks no freed port is touched).
    EXPECT_EQ(Midi_Ports.WritePort(writer, note, 3, 1), 0);
    u8 bytes[4];
    EXPECT_EQ(Midi_Ports.ReadPort(reader, bytes, 4, nullptr), 0u);
    EXPECT_TRUE(seen.calls.empty());
    EXPECT_EQ(Midi_Ports.ClosePort(nullptr), 0);
}

TEST_F(MidiPortsTest, SecondHandleKeepsPortOpen)
{
    MIDIPORT* out = static_cast<MIDIPORT*>(Create(0, "Tavik Out 5"));
    void* a = Open(0, "Tavik Out 5");
    void* b = Open(0, "Tavik Out 5");
    Midi_Ports.ClosePort(a);
    Forget(a);
    // The port stays open until the last of its handles is closed.
    EXPECT_EQ(out->open, 1);
    Midi_Ports.ClosePort(b);
    Forget(b);
    EXPECT_EQ(out->open, 0);
}

// A writer thread feeds a "Tavik In" port through a writing handle; the main
// thread drains the queue its callback fills, as the engine's frame does.
TEST_F(MidiPortsTest, WriterOnAnotherThread)
{
    std::unique_ptr<QUEUE> queue(new QUEUE);
    MidiRing_Init(&queue->ring);
    Create(1, "Tavik In 6", Enqueue, queue.get());
    void* handle = Open(1, "Tavik In 6");
    const int total = 20000;
    std::thread writer([&] {
        for (int i = 0; i < total; i++) {
            // The message encodes i: the low 4 bits go in the channel, bits 4 to 10 in the first
            // data byte and bits 11 to 17 in the second. The time is i + 1, so the reader can
            // check each entry comes in order with nothing lost.
            const u8 msg[3] = {u8(0x90 | (i & 0x0F)), u8((i >> 4) & 0x7F), u8((i >> 11) & 0x7F)};
            while (MidiRing_Used(&queue->ring) > 60000) std::this_thread::yield();
            Midi_Ports.WritePort(handle, msg, 3, u64(i) + 1);
        }
    });
    int next = 0;
    while (next < total) {
        u8 msg[3];
        u64 time = 0;
        if (MidiRing_Read(&queue->ring, msg, 3, &time) == 0) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(time, u64(next) + 1);
        ASSERT_EQ(msg[0], u8(0x90 | (next & 0x0F)));
        ASSERT_EQ(msg[1], u8((next >> 4) & 0x7F));
        ASSERT_EQ(msg[2], u8((next >> 11) & 0x7F));
        next++;
    }
    writer.join();
    MidiRing_Destroy(&queue->ring);
}

// Once ClosePort returns, no write from another thread reaches the callback.
TEST_F(MidiPortsTest, CloseWaitsForCallbacksUnderWay)
{
    std::unique_ptr<QUEUE> queue(new QUEUE);
    MidiRing_Init(&queue->ring);
    void* in = Create(1, "Tavik In 7", Enqueue, queue.get());
    void* handle = Open(1, "Tavik In 7");
    std::atomic<bool> stop{false};
    std::atomic<int> attempts{0};
    std::thread writer([&] {
        const u8 tick = 0xF8;
        while (!stop) {
            Midi_Ports.WritePort(handle, &tick, 1, 1);
            attempts++;
            u8 out;
            // Each round drains one entry, so the ring never fills and stops the callbacks.
            MidiRing_Read(&queue->ring, &out, 1, nullptr); // keep room
        }
    });
    while (queue->calls < 1000) std::this_thread::yield();
    Midi_Ports.ClosePort(in);
    Forget(in);
    int after = queue->calls;
    int attemptsAtClose = attempts;
    while (attempts < attemptsAtClose + 1000) std::this_thread::yield();
    EXPECT_EQ(queue->calls.load(), after) << "a callback ran after ClosePort returned";
    stop = true;
    writer.join();
    MidiRing_Destroy(&queue->ring);
}

// What reaches a reader of "Tavik Out" is plain MIDI: libasound's coder reads
// it back as the messages that were written.
TEST_F(MidiPortsTest, OutputBytesDecodeAsMidi)
{
    void* out = Create(0, "Tavik Out 8");
    void* handle = Open(0, "Tavik Out 8");
    // The messages are a note on, a pitch bend at its maximum, a controller, a two-byte program
    // change and a one-byte clock.
    const BYTES messages[] = {{0x91, 0x25, 0x7F}, {0xE0, 0x7F, 0x7F}, {0xB3, 0x07, 0x40}, {0xC4, 0x05}, {0xF8}};
    for (const BYTES& m : messages) ASSERT_EQ(Midi_Ports.WritePort(out, m.data(), u32(m.size()), 0), 1);

    snd_midi_event_t* coder = nullptr;
    // snd_midi_event_encode_byte returns 1 when a byte completes an event. Feeding the bytes one
    // at a time makes entry boundaries irrelevant.
    ASSERT_EQ(snd_midi_event_new(64, &coder), 0);
    std::vector<snd_seq_event_t> events;
    u8 bytes[16];
    // Reading stops when ReadPort returns 0, once every entry has been read.
    while (u32 n = Midi_Ports.ReadPort(handle, bytes, sizeof bytes, nullptr)) {
        for (u32 i = 0; i < n; i++) {
            snd_seq_event_t ev;
            snd_seq_ev_clear(&ev);
            if (snd_midi_event_encode_byte(coder, bytes[i], &ev) == 1) events.push_back(ev);
        }
    }
    snd_midi_event_free(coder);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, SND_SEQ_EVENT_NOTEON);
    EXPECT_EQ(events[0].data.note.channel, 1);
    EXPECT_EQ(events[0].data.note.note, 37);
    EXPECT_EQ(events[0].data.note.velocity, 127);
    EXPECT_EQ(events[1].type, SND_SEQ_EVENT_PITCHBEND);
    // The data bytes 0x7F 0x7F form 16383, and ALSA centres pitch bend at 8192, so 16383 − 8192 =
    // 8191.
    EXPECT_EQ(events[1].data.control.value, 8191);
    EXPECT_EQ(events[2].type, SND_SEQ_EVENT_CONTROLLER);
    EXPECT_EQ(events[2].data.control.channel, 3);
    EXPECT_EQ(events[2].data.control.param, 7u);
    EXPECT_EQ(events[2].data.control.value, 64);
    EXPECT_EQ(events[3].type, SND_SEQ_EVENT_PGMCHANGE);
    EXPECT_EQ(events[3].data.control.value, 5);
    EXPECT_EQ(events[4].type, SND_SEQ_EVENT_CLOCK);
}
