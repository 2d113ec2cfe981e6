// The ALSA backend against a recording stand-in for the sequencer calls:
// the client, its ports, caps and the announce subscription; the listing
// (System, itself and NO_EXPORT ports left out); own ports and routings;
// direct, scheduled and dropped sends with their queue times; and the reader
// delivering what libasound's real coder made of the bytes, whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/clock.h"
#include "host/midi_client.h"
#include "host/midi_seq_calls.h"

namespace {

constexpr int SELF = 128;

struct STANDIN_PORT {
    int port;
    std::string name;
    unsigned caps;
};
// The client-info call returns the first client whose id is greater than the one in the record, so
// clients must be kept in ascending id order.
struct STANDIN_CLIENT {
    int id;
    std::string name;
    std::vector<STANDIN_PORT> ports;
};

// The sequencer as the backend sees it; every call leaves a line.
struct STANDIN {
    // Guards the calls log and both event queues. The backend's reader thread runs the input
    // lambdas while the test thread runs Arrive and the send calls.
    std::mutex lock;
    std::vector<std::string> calls;
    std::vector<STANDIN_CLIENT> clients;
    // Parallel to outputData: entry i there holds the bytes of output[i] if that event is
    // variable-length, and is empty otherwise. The copy keeps the bytes after the output call
    // returns, whatever ext.ptr pointed at.
    std::vector<snd_seq_event_t> output;
    std::vector<std::vector<u8>> outputData; // variable-length events' bytes
    // When negative, the output call returns this value without recording the event. The tests use
    // -EAGAIN here for a full pool.
    int outputResult = 0;
    // Added to Time_Microseconds when the status call builds the queue's time. With our clock at
    // 10000000 and this default, the queue reads 11234567.
    i64 queueAhead = 1234567; // the queue's clock less ours, µs
    // When negative, the status call fails with this value before it fills the record.
    int queueStatusResult = 0;
    // Port numbers are handed out in creation order. Start takes 0 for the output port and 1 for
    // the input port, so later own ports get 2, 3 and so on.
    int nextPort = 0;
    // Parallel queues that are pushed together and popped together. Each entry has one byte
    // waiting in the pipe.
    std::deque<snd_seq_event_t> input;
    std::deque<std::vector<u8>> inputData;
    // The event handed to the reader. It stays valid only until the next input call overwrites it,
    // and its ext.ptr is repointed at currentData.
    snd_seq_event_t current;
    std::vector<u8> currentData;
    // Non-blocking. One byte is written per queued event and one is read per delivered event, so
    // poll sees the pipe readable while input waits.
    int pipe[2] = {-1, -1}; // readable while input waits
};
STANDIN* s_standin;

// Records one line per call, in call order, under the lock. The tests compare the whole sequence.
void Note(const std::string& line)
{
    std::lock_guard<std::mutex> hold(s_standin->lock);
    s_standin->calls.push_back(line);
}

snd_seq_t* Handle() { return reinterpret_cast<snd_seq_t*>(s_standin); }

// The kernel's queue status record, which libasound's snd_seq_queue_status_t is.
struct QUEUE_STATUS {
    int queue, events;
    unsigned tick;
    snd_seq_real_time_t time;
    int running, flags;
    // Counts toward the size that the status call compares with snd_seq_queue_status_sizeof.
    char reserved[64];
};

// A positional aggregate initializer: each lambda fills the MIDISEQ_CALLS member at its place, so
// the order here must follow that struct's members.
const MIDISEQ_CALLS STANDIN_CALLS = {
    [](snd_seq_t** seq, const char* name, int, int) {
        // The opening test expects the name "default" here.
        Note(std::string("open ") + name);
        *seq = Handle();
        return 0;
    },
    [](snd_seq_t*) {
        Note("close");
        return 0;
    },
    [](snd_seq_t*, const char* name) {
        Note(std::string("client ") + name);
        return 0;
    },
    [](snd_seq_t*) { return SELF; },
    [](snd_seq_t*, const char* name, unsigned caps, unsigned) {
        // The port number does not depend on the name. Caps are logged as a decimal number, so the
        // tests build expected lines with std::to_string of the flags.
        int port = s_standin->nextPort++;
        Note("port " + std::to_string(port) + " " + name + " caps " + std::to_string(caps));
        return port;
    },
    [](snd_seq_t*, int port) {
        Note("delete port " + std::to_string(port));
        return 0;
    },
    [](snd_seq_t*, int mine, int client, int port) {
        // Client 99 is refused with -EPERM, so MidiClient_ConnectFrom can be seen to fail.
        Note("connect " + std::to_string(client) + ":" + std::to_string(port) + " to " + std::to_string(mine));
        return client == 99 ? -EPERM : 0;
    },
    [](snd_seq_t*, int mine, int client, int port) {
        Note("disconnect " + std::to_string(client) + ":" + std::to_string(port) + " from " + std::to_string(mine));
        return 0;
    },
    [](snd_seq_t*, const char* name) {
        Note(std::string("queue ") + name);
        // Every queue gets number 3. Scheduled sends are expected on queue 3, and Stop is expected
        // to log "free queue 3".
        return 3;
    },
    [](snd_seq_t*, int queue) {
        Note("free queue " + std::to_string(queue));
        return 0;
    },
    [](snd_seq_t*, int queue, int type, int, snd_seq_event_t*) {
        // Only a start is told apart from other controls.
        Note("queue " + std::to_string(queue) + (type == SND_SEQ_EVENT_START ? " start" : " control"));
        return 0;
    },
    [](snd_seq_t*, int, snd_seq_queue_status_t* status) {
        // An injected failure returns before anything is written into status.
        if (s_standin->queueStatusResult < 0) return s_standin->queueStatusResult;
        // libasound keeps the record opaque; it is the kernel's own layout.
        QUEUE_STATUS kernel = {};
        // Example: at our clock 10000000 with queueAhead 1234567, t is 11234567. That gives tv_sec
        // 11 and tv_nsec 234567000, because the microsecond remainder is multiplied by 1000.
        i64 t = i64(Time_Microseconds()) + s_standin->queueAhead;
        kernel.time.tv_sec = unsigned(t / 1000000);
        kernel.time.tv_nsec = unsigned(t % 1000000 * 1000);
        // If libasound's record size differs from this layout, the call fails with -EINVAL instead
        // of copying a mismatched record.
        if (snd_seq_queue_status_sizeof() != sizeof kernel) return -EINVAL;
        memcpy(status, &kernel, sizeof kernel);
        return 0;
    },
    [](snd_seq_t*) { return 0; },
    [](snd_seq_t*, snd_seq_event_t* ev) {
        std::lock_guard<std::mutex> hold(s_standin->lock);
        // A failed send leaves output unchanged. The drop-counting tests rely on this.
        if (s_standin->outputResult < 0) return s_standin->outputResult;
        s_standin->output.push_back(*ev);
        s_standin->outputData.push_back(
            snd_seq_ev_is_variable(ev)
                ? std::vector<u8>((const u8*)ev->data.ext.ptr, (const u8*)ev->data.ext.ptr + ev->data.ext.len)
                : std::vector<u8>());
        return 0;
    },
    [](snd_seq_t*, snd_seq_event_t** ev) {
        std::lock_guard<std::mutex> hold(s_standin->lock);
        // Nothing waiting gives -EAGAIN, as non-blocking input does.
        if (s_standin->input.empty()) return -EAGAIN;
        char byte;
        // Each delivered event takes its pipe byte, so poll stops seeing the pipe readable once
        // the queue is drained.
        if (read(s_standin->pipe[0], &byte, 1) != 1) return -EAGAIN;
        s_standin->current = s_standin->input.front();
        s_standin->currentData = s_standin->inputData.front();
        s_standin->input.pop_front();
        s_standin->inputData.pop_front();
        // The pointer that Arrive stored points into the coder's buffer, which snd_midi_event_free
        // released. The bytes copied with the event are used instead.
        if (snd_seq_ev_is_variable(&s_standin->current))
            s_standin->current.data.ext.ptr = s_standin->currentData.data();
        *ev = &s_standin->current;
        // Returns how many events still wait. This is never negative, so it reads as success.
        return int(s_standin->input.size());
    },
    [](snd_seq_t*, short) { return 1; },
    [](snd_seq_t*, pollfd* fds, unsigned, short) {
        // The backend's poll waits on the pipe's read end.
        fds[0] = {s_standin->pipe[0], POLLIN, 0};
        return 1;
    },
    [](snd_seq_t*, snd_seq_client_info_t* info) {
        // The record holds the last client returned. The first client with a greater id is
        // returned, and -ENOENT ends the listing.
        int after = snd_seq_client_info_get_client(info);
        for (const STANDIN_CLIENT& c : s_standin->clients)
            if (c.id > after) {
                snd_seq_client_info_set_client(info, c.id);
                snd_seq_client_info_set_name(info, c.name.c_str());
                return 0;
            }
        return -ENOENT;
    },
    [](snd_seq_t*, snd_seq_port_info_t* info) {
        int client = snd_seq_port_info_get_client(info), after = snd_seq_port_info_get_port(info);
        if (after == 255) after = -1; // the port field is a byte: -1 reads back as 255
        for (const STANDIN_CLIENT& c : s_standin->clients)
            if (c.id == client)
                for (const STANDIN_PORT& p : c.ports)
                    if (p.port > after) {
                        snd_seq_port_info_set_port(info, p.port);
                        snd_seq_port_info_set_name(info, p.name.c_str());
                        snd_seq_port_info_set_capability(info, p.caps);
                        return 0;
                    }
        // -ENOENT ends the listing of this client's ports. A client id not in the list gets
        // -ENOENT at once.
        return -ENOENT;
    },
};

// One message the backend passed to the procs. Address is the sending client:port for input, or
// the own destination for own-port messages; own tells which case it is.
struct DELIVERED {
    std::vector<u8> bytes;
    u32 address;
    bool own;
};
// The procs run on the reader thread, and WaitForDeliveries reads s_delivered under this lock.
std::mutex s_deliveredLock;
std::vector<DELIVERED> s_delivered;
// Counts the change notices the backend raised.
int s_notices;

// Positional like the call table. The first proc counts notices, the second records input with its
// source, the third hands straight back to MidiClient_RefreshTables, and the fourth records
// messages into own destinations.
const MIDICLIENT_PROCS RECORDING_PROCS = {
    [] {
        std::lock_guard<std::mutex> hold(s_deliveredLock);
        s_notices++;
    },
    [](const u8* bytes, int count, u64, u32 source) {
        std::lock_guard<std::mutex> hold(s_deliveredLock);
        s_delivered.push_back({std::vector<u8>(bytes, bytes + count), source, false});
    },
    [] { MidiClient_RefreshTables(); },
    [](u32 destination, const u8* bytes, int count, u64) {
        std::lock_guard<std::mutex> hold(s_deliveredLock);
        s_delivered.push_back({std::vector<u8>(bytes, bytes + count), destination, true});
    },
};

// An event's real time in µs.
i64 QueueTime(const snd_seq_event_t& ev) { return i64(ev.time.time.tv_sec) * 1000000 + ev.time.time.tv_nsec / 1000; }

// The caps a port needs to be listed as a source: readable and subscribable for reading.
constexpr unsigned R = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
// The caps a port needs to be listed as a destination. Synth Port has both R and W, so it appears
// in both lists.
constexpr unsigned W = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

class MidiClientAlsa : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before Start, because Start already calls through the table.
        s_standin = &standin;
        // Non-blocking, so a read with no byte fails at once instead of stalling the reader while
        // it holds the lock.
        ASSERT_EQ(pipe2(standin.pipe, O_NONBLOCK | O_CLOEXEC), 0);
        // Ascending ids, as the iteration calls need. System, the SELF client and the NO_EXPORT
        // port are there so the listing test can check they are left out.
        standin.clients = {{0, "System", {{0, "Timer", R}, {1, "Announce", R}}},
                           {20, "Synth", {{0, "Synth Port", R | W}, {1, "Hidden", R | SND_SEQ_PORT_CAP_NO_EXPORT}}},
                           {24, "Keys", {{0, "Keys", R}}},
                           {SELF, "VondEditor", {{0, "VondEditor OutputPort", R}}}};
        // These globals outlive each test, so they are reset here.
        s_delivered.clear();
        s_notices = 0;
        MidiClient_SetAlsaCalls(&STANDIN_CALLS);
        MidiClient_SetBackend(MidiClient_Alsa());
        MidiClient_SetProcs(&RECORDING_PROCS);
        MidiClient_Start();
        ASSERT_TRUE(MidiClient_IsOpen());
    }

    void TearDown() override
    {
        MidiClient_Stop();
        MidiClient_SetProcs(nullptr);
        MidiClient_SetBackend(nullptr);
        MidiClient_SetAlsaCalls(nullptr);
        close(standin.pipe[0]);
        close(standin.pipe[1]);
        s_standin = nullptr;
    }

    // Events as libasound's coder makes them from the bytes, sent by client:port to port to.
    void Arrive(const std::vector<u8>& bytes, int client, int port, int to)
    {
        // Sized to hold the longest message passed in, so the coder's buffer does not split a
        // SysEx.
        snd_midi_event_t* encoder = nullptr;
        snd_midi_event_new(bytes.size() + 1, &encoder);
        for (size_t at = 0; at < bytes.size();) {
            snd_seq_event_t ev;
            snd_seq_ev_clear(&ev);
            long used = snd_midi_event_encode(encoder, bytes.data() + at, long(bytes.size() - at), &ev);
            // A result of zero or less ends the loop, which would otherwise not advance.
            if (used <= 0) break;
            at += size_t(used);
            // The coder consumed bytes but has no complete event yet, so nothing is queued.
            if (ev.type == SND_SEQ_EVENT_NONE) continue;
            ev.source.client = u8(client);
            ev.source.port = u8(port);
            // The destination port tells the backend which of its own ports received the event: 1
            // is the input port, and any other number is an own destination.
            ev.dest.client = SELF;
            ev.dest.port = u8(to);
            // The lock is held across both pushes and the pipe write, so the reader never finds an
            // event without its bytes or its pipe byte.
            std::lock_guard<std::mutex> hold(standin.lock);
            // The bytes are copied now, because ext.ptr points into the coder's buffer, which is
            // freed below.
            standin.inputData.push_back(
                snd_seq_ev_is_variable(&ev)
                    ? std::vector<u8>((const u8*)ev.data.ext.ptr, (const u8*)ev.data.ext.ptr + ev.data.ext.len)
                    : std::vector<u8>());
            standin.input.push_back(ev);
            if (write(standin.pipe[1], "x", 1) != 1) ADD_FAILURE();
        }
        snd_midi_event_free(encoder);
    }

    // Polls up to 200 times, 5 ms apart, for about one second. If fewer than n messages arrived,
    // it returns what came, so the size assertion reports the shortfall.
    static std::vector<DELIVERED> WaitForDeliveries(size_t n)
    {
        for (int i = 0; i < 200; i++) {
            {
                std::lock_guard<std::mutex> hold(s_deliveredLock);
                if (s_delivered.size() >= n) return s_delivered;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::lock_guard<std::mutex> hold(s_deliveredLock);
        return s_delivered;
    }

    STANDIN standin;
};

TEST_F(MidiClientAlsa, OpensTheClientItsPortsTheAnnounceRoutingAndAQueue)
{
    // Start opens the client, then makes output port 0 and input port 1. It routes System's
    // Announce port (0:1) into the input port and then creates and starts queue 3.
    const std::string read = std::to_string(SND_SEQ_PORT_CAP_READ), write = std::to_string(SND_SEQ_PORT_CAP_WRITE);
    EXPECT_EQ(standin.calls, (std::vector<std::string>{"open default", "client VondEditor",
                                                       "port 0 VondEditor OutputPort caps " + read,
                                                       "port 1 VondEditor InputPort caps " + write, "connect 0:1 to 1",
                                                       "queue VondEditor", "queue 3 start"}));
    standin.calls.clear();
    MidiClient_Stop();
    // Stop undoes these steps in reverse: the queue first, then the ports from newest to oldest.
    EXPECT_EQ(standin.calls, (std::vector<std::string>{"free queue 3", "delete port 1", "delete port 0", "close"}));
    // Reopened so that TearDown's Stop finds an open client.
    MidiClient_Start();
}

TEST_F(MidiClientAlsa, ListsOtherClientsPortsByCapsButNotSystemSelfOrHidden)
{
    std::vector<std::string> names[2];
    for (int d = 0; d < 2; d++)
        for (int i = 0; i < MidiClient_EndpointCount(d); i++) {
            MIDIENDPOINT e;
            ASSERT_TRUE(MidiClient_Endpoint(d, i, &e));
            names[d].push_back(e.client + "/" + e.port + "@" + std::to_string(e.address));
        }
    // Addresses are client << 8 | port, so Synth's port 0 is 20 * 256 = 5120 and Keys is 24 * 256
    // = 6144. System's ports, Hidden and the SELF client's own port are absent.
    EXPECT_EQ(names[MIDI_SOURCES], (std::vector<std::string>{"Synth/Synth Port@5120", "Keys/Keys@6144"}));
    // Only Synth Port has the write caps.
    EXPECT_EQ(names[MIDI_DESTINATIONS], (std::vector<std::string>{"Synth/Synth Port@5120"}));
}

TEST_F(MidiClientAlsa, OwnPortsAndRoutingsAskForTheirCapsAndAddresses)
{
    // Drops the start-up calls so that only this test's calls are compared.
    standin.calls.clear();
    u32 source = 0, destination = 0;
    std::string error;
    ASSERT_TRUE(MidiClient_CreatePort(0, "Daemon Input 0", &source, &error));
    ASSERT_TRUE(MidiClient_CreatePort(1, "Daemon Output 0", &destination, &error));
    // Ports 2 and 3, because Start already took 0 and 1.
    EXPECT_EQ(source, u32(SELF << 8 | 2));
    EXPECT_EQ(destination, u32(SELF << 8 | 3));
    // The routing goes into input port 1, not into the newly created port.
    EXPECT_TRUE(MidiClient_ConnectFrom(20 << 8 | 0));
    EXPECT_FALSE(MidiClient_ConnectFrom(99 << 8 | 0)) << "refused by the sequencer";
    MidiClient_DisconnectFrom(20 << 8 | 0);
    MidiClient_DeletePort(source);
    EXPECT_EQ(standin.calls,
              (std::vector<std::string>{"port 2 Daemon Input 0 caps " + std::to_string(R),
                                        "port 3 Daemon Output 0 caps " + std::to_string(W), "connect 20:0 to 1",
                                        "connect 99:0 to 1", "disconnect 20:0 from 1", "delete port 2"}));
}

TEST_F(MidiClientAlsa, SendsGoDirectOrOnTheQueueAndAFullPoolDrops)
{
    const u8 note[3] = {0x90, 0x3C, 0x64};
    u64 now = Time_Microseconds();
    // A due time of 0 goes out direct.
    ASSERT_TRUE(MidiClient_SendTo(20 << 8, note, 3, 0));
    // Half a second ahead is the only send expected on queue 3.
    ASSERT_TRUE(MidiClient_SendTo(20 << 8, note, 3, now + 500000));
    ASSERT_TRUE(MidiClient_SendTo(20 << 8, note, 3, now + 3000000)); // too far ahead: now
    ASSERT_TRUE(MidiClient_SendTo(20 << 8, note, 3, now - 1000));    // past: now
    // Publishing from own port 5 goes out from that port to its subscribers.
    ASSERT_TRUE(MidiClient_Publish(SELF << 8 | 5, note, 3, 0));
    std::vector<u8> sysex(600, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    ASSERT_TRUE(MidiClient_SendTo(24 << 8, sysex.data(), u32(sysex.size()), 0));
    ASSERT_EQ(standin.output.size(), 6u);
    for (size_t i = 0; i < 4; i++) {
        const snd_seq_event_t& ev = standin.output[i];
        EXPECT_EQ(ev.type, SND_SEQ_EVENT_NOTEON);
        EXPECT_EQ(ev.source.port, 0) << "from the output port";
        EXPECT_EQ(ev.dest.client, 20);
        EXPECT_EQ(ev.queue, i == 1 ? 3 : SND_SEQ_QUEUE_DIRECT) << i;
    }
    // The queue time is the due time plus the offset between the clocks. It is allowed 1 ms
    // because Start measured the offset on the real clock.
    EXPECT_NEAR(QueueTime(standin.output[1]), i64(now) + 500000 + standin.queueAhead, 1000);
    EXPECT_EQ(standin.output[1].flags & SND_SEQ_TIME_MODE_MASK, SND_SEQ_TIME_MODE_ABS);
    EXPECT_EQ(standin.output[4].source.port, 5);
    EXPECT_EQ(standin.output[4].dest.client, SND_SEQ_ADDRESS_SUBSCRIBERS);
    EXPECT_EQ(standin.output[5].type, SND_SEQ_EVENT_SYSEX);
    EXPECT_EQ(standin.outputData[5], sysex) << "coded whole";

    u64 dropped = MidiClient_AlsaDropped();
    // With a full pool, the send fails and the drop counter grows by exactly one.
    standin.outputResult = -EAGAIN;
    EXPECT_FALSE(MidiClient_SendTo(20 << 8, note, 3, 0));
    EXPECT_EQ(MidiClient_AlsaDropped(), dropped + 1);
}

// Due times go to the queue as times on its own clock: a time relative to now
// would be added to the queue's last tick and leave up to a tick early. The
// two clocks are compared again every few seconds, a failed comparison keeps
// the last one, and a client that could never compare them schedules relative
// to now.
TEST_F(MidiClientAlsa, TimedWritesAreDueOnTheQueuesOwnClock)
{
    const u8 note[3] = {0x90, 0x3C, 0x64};
    // A captureless lambda cannot reach a local, so the hook's clock lives in a static.
    static i64 s_now;
    s_now = i64(Time_Microseconds());
    Mac_SetClockHook([] { return s_now; });
    struct CASE {
        const char* what;
        i64 after; // µs on from the first write
        i64 queueAhead;
        int statusResult;
        bool reopen;
        i64 wantAhead; // the queue's clock less ours in the event's time (none: relative)
    };
    // Marks the case where no offset exists and the event time is relative.
    constexpr i64 RELATIVE = INT64_MIN;
    const CASE cases[] = {
        // Opened again on the test's clock: opened on the real one, the reading
        // falls somewhere within the time it took, and the offset is right only
        // to within that time.
        {"measured at the start", 0, 1234567, 0, true, 1234567},
        {"the queue drifted: measured again", 6000000, -2000000, 0, false, -2000000},
        {"not read again within a few seconds", 7000000, 0, 0, false, -2000000},
        {"the queue's time cannot be read: the last offset holds", 12000000, 0, -EINVAL, false, -2000000},
        {"never read since the client opened: relative to now", 13000000, 0, -EINVAL, true, RELATIVE},
    };
    i64 start = s_now;
    for (const CASE& c : cases) {
        s_now = start + c.after;
        standin.queueAhead = c.queueAhead;
        standin.queueStatusResult = c.statusResult;
        // Stop and Start measure the offset again on the test's clock.
        if (c.reopen) {
            MidiClient_Stop();
            MidiClient_Start();
        }
        // Cleared so that output[0] is this case's event.
        standin.output.clear();
        ASSERT_TRUE(MidiClient_SendTo(20 << 8, note, 3, u64(s_now) + 100000)) << c.what;
        ASSERT_EQ(standin.output.size(), 1u) << c.what;
        const snd_seq_event_t& ev = standin.output[0];
        EXPECT_EQ(ev.queue, 3) << c.what;
        bool relative = c.wantAhead == RELATIVE;
        EXPECT_EQ(ev.flags & SND_SEQ_TIME_MODE_MASK, relative ? SND_SEQ_TIME_MODE_REL : SND_SEQ_TIME_MODE_ABS)
            << c.what;
        // Example: in the drifted case, the event time is s_now + 100000 - 2000000. In the
        // relative case it is just the 100000 µs ahead.
        EXPECT_EQ(QueueTime(ev), relative ? 100000 : s_now + 100000 + c.wantAhead) << c.what;
    }
    Mac_SetClockHook(nullptr);
}

// A flood into a full pool: every event is counted, one line is logged at
// once, and the next flood after the client opened again is logged anew.
TEST_F(MidiClientAlsa, AFullPoolIsCountedAndLoggedOnceNotPerEvent)
{
    const u8 note[3] = {0x90, 0x3C, 0x64};
    // The second round runs after a reopen and checks that the log line is printed again.
    for (int open = 0; open < 2; open++) {
        u64 dropped = MidiClient_AlsaDropped();
        standin.outputResult = -EAGAIN;
        testing::internal::CaptureStderr();
        for (int i = 0; i < 1000; i++) MidiClient_SendTo(20 << 8, note, 3, 0);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(MidiClient_AlsaDropped(), dropped + 1000);
        // Exactly one line for 1000 drops.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("pool is full"), std::string::npos) << log;
        standin.outputResult = 0;
        EXPECT_TRUE(MidiClient_SendTo(20 << 8, note, 3, 0)) << "sends again once the pool has room";
        MidiClient_Stop();
        MidiClient_Start();
        ASSERT_TRUE(MidiClient_IsOpen());
    }
}

// A device sends a SysEx longer than a datagram in pieces; each piece is a
// write of its own, and the sequencer gets every byte in order.
TEST_F(MidiClientAlsa, ASysExWrittenInPiecesGoesOutWhole)
{
    std::vector<u8> sysex(4002);
    // i % 128 keeps every data byte below 0x80, so none reads as a status byte.
    for (size_t i = 0; i < sysex.size(); i++) sysex[i] = u8(i % 128);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    // Pieces of 1024, 1024, 1024 and 954 bytes, each written separately.
    for (size_t at = 0; at < sysex.size(); at += 1024)
        MidiClient_Publish(SELF << 8 | 5, sysex.data() + at, u32(std::min<size_t>(1024, sysex.size() - at)), 0);
    const u8 note[3] = {0x90, 0x3C, 0x64};
    ASSERT_TRUE(MidiClient_Publish(SELF << 8 | 5, note, 3, 0));
    std::vector<u8> out;
    // The bytes of every SysEx event are joined in output order.
    for (size_t i = 0; i < standin.output.size(); i++)
        if (standin.output[i].type == SND_SEQ_EVENT_SYSEX)
            out.insert(out.end(), standin.outputData[i].begin(), standin.outputData[i].end());
    EXPECT_EQ(out, sysex);
    ASSERT_FALSE(standin.output.empty());
    EXPECT_EQ(standin.output.back().type, SND_SEQ_EVENT_NOTEON) << "a new status starts afresh";
}

TEST_F(MidiClientAlsa, TheReaderDeliversWholeMessagesWithTheirStatus)
{
    std::vector<u8> sysex(4000, 0x22);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    // Two note-ons in one Arrive. The coder turns the repeated status into two events.
    Arrive({0x90, 0x3C, 0x64, 0x90, 0x3E, 0x64}, 20, 0, 1); // into the input port
    Arrive(sysex, 24, 0, 1);
    Arrive({0xB0, 0x07, 0x40}, 24, 0, 7); // into an own destination
    // A port-start announce from the System client, with no data. It is queued with its empty
    // bytes and a pipe byte, the way Arrive queues events.
    snd_seq_event_t announce;
    snd_seq_ev_clear(&announce);
    announce.type = SND_SEQ_EVENT_PORT_START;
    announce.source.client = SND_SEQ_CLIENT_SYSTEM;
    {
        std::lock_guard<std::mutex> hold(standin.lock);
        standin.input.push_back(announce);
        standin.inputData.emplace_back();
        if (write(standin.pipe[1], "x", 1) != 1) ADD_FAILURE();
    }
    // Four messages: two notes, the SysEx and the controller. The announce shows up only as a
    // notice.
    std::vector<DELIVERED> got = WaitForDeliveries(4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].bytes, (std::vector<u8>{0x90, 0x3C, 0x64}));
    EXPECT_EQ(got[1].bytes, (std::vector<u8>{0x90, 0x3E, 0x64})) << "the repeated status stays";
    // The source is Synth's port 0.
    EXPECT_EQ(got[0].address, 20u << 8);
    EXPECT_EQ(got[2].bytes, sysex);
    EXPECT_FALSE(got[2].own);
    EXPECT_EQ(got[3].bytes, (std::vector<u8>{0xB0, 0x07, 0x40}));
    EXPECT_TRUE(got[3].own);
    EXPECT_EQ(got[3].address, u32(SELF << 8 | 7));
    // The notice may come after the deliveries, so the test waits up to about one second for it.
    for (int i = 0; i < 200 && !s_notices; i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(s_notices, 1);
}

} // namespace
