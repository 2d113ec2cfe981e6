// The MIDI client on ALSA's sequencer. The output port is for sending to
// destinations the program connects, the input port receives what it
// connects to, and both stay out of other programs' lists (no SUBS caps).
// The input port also follows System:Announce, whose notices mean the set of
// endpoints changed.
#include <alsa/asoundlib.h>
#include <poll.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "foundation/clock.h"
#include "foundation/log.h"
#include "host/midi_client.h"

namespace {

snd_seq_t* s_seq;
int s_outPort = -1, s_inPort = -1;
std::thread s_reader;
std::atomic<bool> s_stop;

void Reader()
{
    snd_midi_event_t* decoder = nullptr;
    snd_midi_event_new(256, &decoder);
    int n = snd_seq_poll_descriptors_count(s_seq, POLLIN);
    std::vector<pollfd> fds(size_t(n > 0 ? n : 1));
    snd_seq_poll_descriptors(s_seq, fds.data(), unsigned(fds.size()), POLLIN);
    while (!s_stop) {
        if (poll(fds.data(), fds.size(), 100) <= 0) continue;
        snd_seq_event_t* ev = nullptr;
        while (snd_seq_event_input(s_seq, &ev) >= 0 && ev) {
            if (ev->source.client == SND_SEQ_CLIENT_SYSTEM) {
                MidiClient_Notify();
                continue;
            }
            if (!decoder) continue;
            u8 bytes[256];
            long count = snd_midi_event_decode(decoder, bytes, sizeof bytes, ev);
            if (count > 0) MidiClient_Deliver(bytes, int(count), Time_Milliseconds(), ev->source.client);
        }
    }
    if (decoder) snd_midi_event_free(decoder);
}

void Quiet(const char*, int, const char*, int, const char*, ...) {}

bool Open(const char* client, const char* output, const char* input)
{
    // ALSA's own messages are replaced by one line of ours.
    snd_lib_error_set_handler(Quiet);
    int err = snd_seq_open(&s_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    snd_lib_error_set_handler(nullptr);
    if (err < 0) {
        s_seq = nullptr;
        Mac_Log("MIDI: no ALSA sequencer (%s); running without MIDI ports.\n", snd_strerror(err));
        return false;
    }
    snd_seq_set_client_name(s_seq, client);
    s_outPort = snd_seq_create_simple_port(s_seq, output, SND_SEQ_PORT_CAP_READ,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    s_inPort = snd_seq_create_simple_port(s_seq, input, SND_SEQ_PORT_CAP_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (s_inPort >= 0) snd_seq_connect_from(s_seq, s_inPort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    s_stop = false;
    s_reader = std::thread(Reader);
    return true;
}

void Close()
{
    if (!s_seq) return;
    s_stop = true;
    if (s_reader.joinable()) s_reader.join();
    if (s_inPort >= 0) snd_seq_delete_simple_port(s_seq, s_inPort);
    if (s_outPort >= 0) snd_seq_delete_simple_port(s_seq, s_outPort);
    snd_seq_close(s_seq);
    s_seq = nullptr;
    s_inPort = s_outPort = -1;
}

void List(int direction, std::vector<std::string>* names)
{
    names->clear();
    if (!s_seq) return;
    unsigned want = direction == MIDI_SOURCES ? SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ
                                              : SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    int self = snd_seq_client_id(s_seq);
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(s_seq, client) >= 0) {
        int id = snd_seq_client_info_get_client(client);
        if (id == SND_SEQ_CLIENT_SYSTEM || id == self) continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(s_seq, port) >= 0) {
            if ((snd_seq_port_info_get_capability(port) & want) != want) continue;
            if (!(snd_seq_port_info_get_type(port) & SND_SEQ_PORT_TYPE_MIDI_GENERIC)) continue;
            names->push_back(snd_seq_port_info_get_name(port));
        }
    }
}

} // namespace

const MIDICLIENT_BACKEND* MidiClient_Alsa()
{
    static const MIDICLIENT_BACKEND alsa = {Open, Close, List};
    return &alsa;
}
