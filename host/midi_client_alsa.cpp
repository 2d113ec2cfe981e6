// The MIDI client on ALSA's sequencer. The output port is for sending to
// destinations the program connects, the input port receives what it
// connects to, and both stay out of other programs' lists (no SUBS caps).
// The input port also follows System:Announce, whose notices mean the set of
// endpoints changed. Own ports are seen by others: sources READ|SUBS_READ,
// destinations WRITE|SUBS_WRITE.
#include <alsa/asoundlib.h>
#include <poll.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/clock.h"
#include "foundation/log.h"
#include "host/midi_client.h"
#include "host/midi_seq_calls.h"
#include "host/midi_seq_decode.h"

namespace {

const MIDISEQ_CALLS LIBASOUND = {
    snd_seq_open,
    snd_seq_close,
    snd_seq_set_client_name,
    snd_seq_client_id,
    snd_seq_create_simple_port,
    snd_seq_delete_simple_port,
    snd_seq_connect_from,
    snd_seq_disconnect_from,
    snd_seq_alloc_named_queue,
    snd_seq_free_queue,
    snd_seq_control_queue,
    snd_seq_get_queue_status,
    snd_seq_drain_output,
    snd_seq_event_output_direct,
    snd_seq_event_input,
    snd_seq_poll_descriptors_count,
    snd_seq_poll_descriptors,
    snd_seq_query_next_client,
    snd_seq_query_next_port,
};
const MIDISEQ_CALLS* s_calls = &LIBASOUND;
const MIDISEQ_CALLS* S() { return s_calls; }

snd_seq_t* s_seq;
int s_outPort = -1, s_inPort = -1, s_queue = -1;
std::thread s_reader;
std::atomic<bool> s_stop;
std::atomic<u64> s_dropped;
// When the last line about dropped events was written (ms; 0: none since open).
std::atomic<u64> s_dropLogged;
constexpr u64 DROP_LOG_MS = 60000;
// One encoder per port written to (a destination, or an own source for its
// subscribers), each under its own lock: writers to different ports never
// wait for each other and never share a coder's state.
struct CODER {
    std::mutex lock;
    snd_midi_event_t* encoder = nullptr;
    size_t size = 0;      // grows to the longest write, so that a SysEx is coded whole
    bool inSysEx = false; // the last write left a SysEx open
};

// Whether a SysEx is still open after these bytes (a status byte other than
// a real-time one ends it).
bool SysExOpen(bool open, const u8* bytes, u32 count)
{
    for (u32 i = 0; i < count; i++)
        if (bytes[i] == 0xF0)
            open = true;
        else if (bytes[i] >= 0x80 && bytes[i] < 0xF8)
            open = false;
    return open;
}
std::mutex s_codersLock;
std::map<u64, std::unique_ptr<CODER>> s_coders; // by subscribers << 32 | address

CODER* Coder(bool subscribers, u32 address)
{
    std::lock_guard<std::mutex> hold(s_codersLock);
    std::unique_ptr<CODER>& coder = s_coders[u64(subscribers) << 32 | address];
    if (!coder) {
        coder = std::make_unique<CODER>();
        coder->size = 256;
        if (snd_midi_event_new(coder->size, &coder->encoder) < 0) coder->encoder = nullptr;
    }
    return coder.get();
}

// A full pool drops the event. The first drop since the client opened is
// logged at once, later ones at most once a minute with the count: a flood
// must not flood the log as well.
void Dropped()
{
    u64 total = ++s_dropped;
    u64 now = Time_Milliseconds();
    u64 last = s_dropLogged.load();
    if (last != 0 && now - last < DROP_LOG_MS) return;
    if (!s_dropLogged.compare_exchange_strong(last, now ? now : 1)) return;
    Mac_Log("MIDI: the ALSA sequencer's pool is full: events are dropped (%llu so far).\n", (unsigned long long)total);
}

constexpr u64 MAX_AHEAD = 1000000; // µs; later times go out now so that the queue cannot fill

// Timed events are scheduled at their time on the queue's own clock. A time
// relative to now would be added to the queue's last tick, which lags by up to
// a tick (more when the machine is busy), and the event would leave that much
// early. The queue's clock is our clock less an offset, measured at the start
// and again every few seconds in case the two drift apart.
constexpr u64 OFFSET_EVERY = 5000000; // µs
std::atomic<i64> s_queueOffset;       // our clock minus the queue's, µs
std::atomic<u64> s_offsetMeasured;    // when, on our clock (0: not yet)

// Of three readings, the one that took least time: a reading interrupted
// between the clock and the sequencer is the least accurate.
bool MeasureQueueOffset()
{
    snd_seq_queue_status_t* status;
    snd_seq_queue_status_alloca(&status);
    u64 best = ~u64(0), at = 0;
    i64 offset = 0;
    for (int i = 0; i < 3; i++) {
        u64 before = Time_Microseconds();
        if (S()->getQueueStatus(s_seq, s_queue, status) < 0) return false;
        u64 after = Time_Microseconds();
        if (after - before >= best) continue;
        const snd_seq_real_time_t* t = snd_seq_queue_status_get_real_time(status);
        best = after - before;
        at = after;
        offset = i64(before + best / 2) - (i64(t->tv_sec) * 1000000 + t->tv_nsec / 1000);
    }
    s_queueOffset = offset;
    s_offsetMeasured = at ? at : 1;
    return true;
}

u32 Address(int client, int port) { return u32(client) << 8 | u32(port & 0xFF); }

void Reader()
{
    snd_midi_event_t* decoder = nullptr;
    snd_midi_event_new(16, &decoder);
    int n = S()->pollDescriptorsCount(s_seq, POLLIN);
    std::vector<pollfd> fds(size_t(n > 0 ? n : 1));
    S()->pollDescriptors(s_seq, fds.data(), unsigned(fds.size()), POLLIN);
    std::vector<u8> bytes;
    while (!s_stop) {
        if (poll(fds.data(), fds.size(), 100) <= 0) continue;
        snd_seq_event_t* ev = nullptr;
        while (S()->eventInput(s_seq, &ev) >= 0 && ev) {
            if (ev->source.client == SND_SEQ_CLIENT_SYSTEM) {
                MidiClient_Notify();
                continue;
            }
            u64 now = Time_Microseconds();
            if (!MidiSeq_DecodeEvent(decoder, ev, &bytes)) continue;
            if (ev->dest.port == s_inPort)
                MidiClient_Deliver(bytes.data(), int(bytes.size()), now, Address(ev->source.client, ev->source.port));
            else
                MidiClient_DeliverOwn(Address(S()->clientId(s_seq), ev->dest.port), bytes.data(), int(bytes.size()),
                                      now);
        }
    }
    if (decoder) snd_midi_event_free(decoder);
}

void Quiet(const char*, int, const char*, int, const char*, ...) {}

bool Open(const char* client, const char* output, const char* input)
{
    // ALSA's own messages are replaced by one line of ours.
    snd_lib_error_set_handler(Quiet);
    int err = S()->open(&s_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    snd_lib_error_set_handler(nullptr);
    if (err < 0) {
        s_seq = nullptr;
        Mac_Log("MIDI: no ALSA sequencer (%s); running without MIDI ports.\n", snd_strerror(err));
        return false;
    }
    S()->setClientName(s_seq, client);
    s_outPort = S()->createSimplePort(s_seq, output, SND_SEQ_PORT_CAP_READ,
                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    s_inPort = S()->createSimplePort(s_seq, input, SND_SEQ_PORT_CAP_WRITE,
                                     SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (s_inPort >= 0) S()->connectFrom(s_seq, s_inPort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    // Timed writes are scheduled on a real-time queue of the client's own.
    s_queue = S()->allocNamedQueue(s_seq, client);
    if (s_queue >= 0) S()->controlQueue(s_seq, s_queue, SND_SEQ_EVENT_START, 0, nullptr), S()->drainOutput(s_seq);
    s_offsetMeasured = 0;
    if (s_queue >= 0) MeasureQueueOffset();
    s_stop = false;
    s_reader = std::thread(Reader);
    return true;
}

void Close()
{
    if (!s_seq) return;
    s_stop = true;
    if (s_reader.joinable()) s_reader.join();
    if (s_queue >= 0) S()->freeQueue(s_seq, s_queue);
    if (s_inPort >= 0) S()->deleteSimplePort(s_seq, s_inPort);
    if (s_outPort >= 0) S()->deleteSimplePort(s_seq, s_outPort);
    S()->close(s_seq);
    {
        std::lock_guard<std::mutex> hold(s_codersLock);
        for (auto& c : s_coders)
            if (c.second->encoder) snd_midi_event_free(c.second->encoder);
        s_coders.clear();
    }
    s_seq = nullptr;
    s_inPort = s_outPort = s_queue = -1;
    s_dropLogged = 0;
}

void List(int direction, std::vector<MIDIENDPOINT>* endpoints)
{
    endpoints->clear();
    if (!s_seq) return;
    unsigned want = direction == MIDI_SOURCES ? SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ
                                              : SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    int self = S()->clientId(s_seq);
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (S()->queryNextClient(s_seq, client) >= 0) {
        int id = snd_seq_client_info_get_client(client);
        if (id == SND_SEQ_CLIENT_SYSTEM || id == self) continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (S()->queryNextPort(s_seq, port) >= 0) {
            unsigned caps = snd_seq_port_info_get_capability(port);
            if ((caps & want) != want || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
            endpoints->push_back(MIDIENDPOINT(Address(id, snd_seq_port_info_get_port(port)),
                                              snd_seq_client_info_get_name(client), snd_seq_port_info_get_name(port)));
        }
    }
}

bool CreatePort(u32 kind, const char* name, u32* address, std::string* error)
{
    unsigned caps = kind == 0 ? SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ
                              : SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    int port = S()->createSimplePort(s_seq, name, caps, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0) {
        *error = snd_strerror(port);
        return false;
    }
    *address = Address(S()->clientId(s_seq), port);
    return true;
}

void DeletePort(u32 address) { S()->deleteSimplePort(s_seq, int(address & 0xFF)); }

bool ConnectFrom(u32 source) { return S()->connectFrom(s_seq, s_inPort, int(source >> 8), int(source & 0xFF)) >= 0; }

void DisconnectFrom(u32 source) { S()->disconnectFrom(s_seq, s_inPort, int(source >> 8), int(source & 0xFF)); }

// Codes the whole write into events from one port and sends each, either to
// the subscribers or to one address; timed on the queue when due within 1 s.
bool Send(int fromPort, bool subscribers, u32 destination, const u8* bytes, u32 count, u64 time)
{
    if (!s_seq || count == 0) return false;
    CODER* coder = Coder(subscribers, subscribers ? u32(fromPort) : destination);
    std::lock_guard<std::mutex> lock(coder->lock);
    if (!coder->encoder) return false;
    // A long SysEx comes in several writes (a device sends it in pieces):
    // the coder keeps what it holds of it, and sends it on in chunks.
    if (!coder->inSysEx || bytes[0] >= 0x80) {
        if (count + 1 > coder->size) {
            if (snd_midi_event_resize_buffer(coder->encoder, count + 1) < 0) return false;
            coder->size = count + 1;
        }
        snd_midi_event_reset_encode(coder->encoder);
    }
    coder->inSysEx = SysExOpen(coder->inSysEx, bytes, count);
    u64 now = Time_Microseconds();
    if (time > now && s_queue >= 0 && now - s_offsetMeasured >= OFFSET_EVERY) MeasureQueueOffset();
    bool all = true;
    for (u32 at = 0; at < count;) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        long used = snd_midi_event_encode(coder->encoder, bytes + at, long(count - at), &ev);
        if (used <= 0) break;
        at += u32(used);
        if (ev.type == SND_SEQ_EVENT_NONE) continue;
        snd_seq_ev_set_source(&ev, fromPort);
        if (subscribers)
            snd_seq_ev_set_subs(&ev);
        else
            snd_seq_ev_set_dest(&ev, int(destination >> 8), int(destination & 0xFF));
        if (time > now && time - now <= MAX_AHEAD && s_queue >= 0) {
            // On the queue's clock when it is known, else relative to now.
            i64 queueTime = i64(time) - s_queueOffset;
            bool absolute = s_offsetMeasured && queueTime > 0;
            u64 when = absolute ? u64(queueTime) : time - now;
            snd_seq_real_time_t due;
            due.tv_sec = unsigned(when / 1000000);
            due.tv_nsec = unsigned(when % 1000000 * 1000);
            snd_seq_ev_schedule_real(&ev, s_queue, absolute ? 0 : 1, &due);
        } else {
            snd_seq_ev_set_direct(&ev);
        }
        // Non-blocking: a full pool drops the event.
        if (S()->eventOutputDirect(s_seq, &ev) < 0) {
            Dropped();
            all = false;
        }
    }
    return all;
}

bool SendTo(u32 destination, const u8* bytes, u32 count, u64 time)
{
    return Send(s_outPort, false, destination, bytes, count, time);
}

bool Publish(u32 ownSource, const u8* bytes, u32 count, u64 time)
{
    return Send(int(ownSource & 0xFF), true, 0, bytes, count, time);
}

} // namespace

const MIDICLIENT_BACKEND* MidiClient_Alsa()
{
    static const MIDICLIENT_BACKEND alsa = {Open,        Close,          List,   CreatePort, DeletePort,
                                            ConnectFrom, DisconnectFrom, SendTo, Publish};
    return &alsa;
}

u64 MidiClient_AlsaDropped() { return s_dropped; }

void MidiClient_SetAlsaCalls(const MIDISEQ_CALLS* calls) { s_calls = calls ? calls : &LIBASOUND; }
