// alsa_probe: a small ALSA sequencer client for the checks that run where a
// sequencer exists (tests/alsa/run_checks.sh). Ports are named
// "CLIENT:PORT" by name ("VondEditor:Daemon Output 0") or by number ("20:0").
//
//   alsa_probe send PORT HEX,HEX,..  [--ahead MS]
//       sends the bytes as one write, coded whole, to PORT (queued MS ahead).
//   alsa_probe recv PORT SECONDS [--count N] [--quiet] [--queued]
//       prints "data HH HH .. at T" for each event PORT sends (decoded without
//       running status) with the time T the sequencer delivered it, in µs of
//       CLOCK_MONOTONIC (the programs' own clock), until
//       SECONDS pass or N events came; --quiet prints only "events N".
//       --queued also prints "queued HH HH .. at T" for each event that left
//       a sender's queue, T the time it was queued for (on the same clock).
//   alsa_probe client NAME SECONDS
//       a client NAME with a source "NAME Out" and a destination "NAME In",
//       gone after SECONDS.
//   alsa_probe flood PORT N
//       N Note On events to PORT as fast as the sequencer takes them; prints
//       how many it took and how many it refused.
//   alsa_probe stall PORT SECONDS
//       subscribes to PORT and never reads, so that what PORT sends piles up.
//   alsa_probe loop N
//       a note's round trip through a bare ALSA loop (a port to itself) N
//       times; prints p50 and p99 in µs.
//
// Status 2 is a usage error, 1 a failure (the reason on standard error).
#include <alsa/asoundlib.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

snd_seq_t* s_seq;

long long Probe_Micros()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

int Probe_Usage()
{
    fprintf(stderr, "usage: alsa_probe send PORT HEX,.. [--ahead MS] |\n"
                    "       recv PORT SECONDS [--count N] [--quiet] [--queued] |\n"
                    "       client NAME SECONDS | flood PORT N | stall PORT SECONDS | loop N\n");
    return 2;
}

bool Probe_Open(const char* name)
{
    if (snd_seq_open(&s_seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
        fprintf(stderr, "alsa_probe: no ALSA sequencer\n");
        return false;
    }
    snd_seq_set_client_name(s_seq, name);
    return true;
}

// "CLIENT:PORT" by names or numbers; false when no such port exists.
bool Probe_Find(const char* text, snd_seq_addr_t* address)
{
    if (snd_seq_parse_address(s_seq, address, text) == 0) return true;
    const char* colon = strrchr(text, ':');
    if (!colon) return false;
    std::string client(text, size_t(colon - text)), port(colon + 1);
    snd_seq_client_info_t* c;
    snd_seq_port_info_t* p;
    snd_seq_client_info_alloca(&c);
    snd_seq_port_info_alloca(&p);
    snd_seq_client_info_set_client(c, -1);
    while (snd_seq_query_next_client(s_seq, c) >= 0) {
        if (client != snd_seq_client_info_get_name(c)) continue;
        snd_seq_port_info_set_client(p, snd_seq_client_info_get_client(c));
        snd_seq_port_info_set_port(p, -1);
        while (snd_seq_query_next_port(s_seq, p) >= 0)
            if (port == snd_seq_port_info_get_name(p)) {
                *address = *snd_seq_port_info_get_addr(p);
                return true;
            }
    }
    return false;
}

bool Probe_Port(const char* text, snd_seq_addr_t* address)
{
    if (Probe_Find(text, address)) return true;
    fprintf(stderr, "alsa_probe: no port %s\n", text);
    return false;
}

bool Probe_ParseBytes(const char* text, std::vector<unsigned char>* bytes)
{
    for (const char* p = text; *p;) {
        char* end = nullptr;
        unsigned long v = strtoul(p, &end, 16);
        if (end == p || v > 255 || (*end && *end != ',')) return false;
        bytes->push_back((unsigned char)v);
        p = *end ? end + 1 : end;
    }
    return !bytes->empty();
}

const char* Probe_Option(int argc, char** argv, const char* name)
{
    for (int i = 2; i + 1 < argc; i++)
        if (!strcmp(argv[i], name)) return argv[i + 1];
    return nullptr;
}

int Probe_Send(int argc, char** argv)
{
    std::vector<unsigned char> bytes;
    if (argc < 4 || !Probe_ParseBytes(argv[3], &bytes)) return Probe_Usage();
    const char* ahead = Probe_Option(argc, argv, "--ahead");
    snd_seq_addr_t to;
    if (!Probe_Open("alsa_probe") || !Probe_Port(argv[2], &to)) return 1;
    int port = snd_seq_create_simple_port(s_seq, "send", SND_SEQ_PORT_CAP_READ, SND_SEQ_PORT_TYPE_APPLICATION);
    int queue = -1;
    if (ahead) {
        queue = snd_seq_alloc_queue(s_seq);
        snd_seq_start_queue(s_seq, queue, nullptr);
        snd_seq_drain_output(s_seq);
    }
    snd_midi_event_t* coder;
    snd_midi_event_new(bytes.size() + 1, &coder);
    size_t at = 0;
    while (at < bytes.size()) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        long used = snd_midi_event_encode(coder, bytes.data() + at, long(bytes.size() - at), &ev);
        if (used <= 0) break;
        at += size_t(used);
        if (ev.type == SND_SEQ_EVENT_NONE) continue;
        snd_seq_ev_set_source(&ev, port);
        snd_seq_ev_set_dest(&ev, to.client, to.port);
        if (queue >= 0) {
            long ms = atol(ahead);
            snd_seq_real_time_t delay = {unsigned(ms / 1000), unsigned(ms % 1000 * 1000000)};
            snd_seq_ev_schedule_real(&ev, queue, 1, &delay);
        } else {
            snd_seq_ev_set_direct(&ev);
        }
        if (snd_seq_event_output_direct(s_seq, &ev) < 0) {
            fprintf(stderr, "alsa_probe: the sequencer refused the event\n");
            return 1;
        }
    }
    // A queued event leaves only while its queue exists.
    if (queue >= 0) {
        struct timespec wait = {0, (atol(ahead) + 50) * 1000000L};
        while (wait.tv_nsec >= 1000000000L) wait.tv_sec++, wait.tv_nsec -= 1000000000L;
        nanosleep(&wait, nullptr);
    }
    snd_midi_event_free(coder);
    snd_seq_close(s_seq);
    return 0;
}

// Monotonic µs less a queue's real time, from the quickest of a few readings.
long long Probe_QueueOffset(int queue)
{
    snd_seq_queue_status_t* status;
    snd_seq_queue_status_alloca(&status);
    long long best = -1, offset = -1;
    for (int i = 0; i < 5; i++) {
        long long before = Probe_Micros();
        if (snd_seq_get_queue_status(s_seq, queue, status) < 0) return -1;
        long long after = Probe_Micros();
        if (best >= 0 && after - before >= best) continue;
        const snd_seq_real_time_t* t = snd_seq_queue_status_get_real_time(status);
        best = after - before;
        offset = before + best / 2 - ((long long)t->tv_sec * 1000000 + t->tv_nsec / 1000);
    }
    return offset;
}

int Probe_Receive(int argc, char** argv)
{
    if (argc < 4) return Probe_Usage();
    double seconds = atof(argv[3]);
    const char* countText = Probe_Option(argc, argv, "--count");
    long want = countText ? atol(countText) : -1;
    bool quiet = false, queued = false;
    for (int i = 4; i < argc; i++) {
        quiet = quiet || !strcmp(argv[i], "--quiet");
        queued = queued || !strcmp(argv[i], "--queued");
    }
    snd_seq_addr_t from;
    if (!Probe_Open("alsa_probe") || !Probe_Port(argv[2], &from)) return 1;
    int port = snd_seq_create_simple_port(s_seq, "recv", SND_SEQ_PORT_CAP_WRITE, SND_SEQ_PORT_TYPE_APPLICATION);
    // The sequencer stamps each event with the time it delivers it, on a
    // real-time queue of ours whose start is known on CLOCK_MONOTONIC: the
    // stamp says when the event left, however late this program wakes.
    int queue = snd_seq_alloc_queue(s_seq);
    long long offset = -1;
    if (queue >= 0 && snd_seq_start_queue(s_seq, queue, nullptr) >= 0 && snd_seq_drain_output(s_seq) >= 0)
        offset = Probe_QueueOffset(queue);
    // A second port takes the events unstamped: they keep the sender's queue
    // and the time they were queued for. It subscribes first: the sequencer
    // stamps an event in place for each stamped subscriber in turn.
    int queuedPort = -1;
    if (queued) {
        queuedPort = snd_seq_create_simple_port(s_seq, "queued", SND_SEQ_PORT_CAP_WRITE, SND_SEQ_PORT_TYPE_APPLICATION);
        snd_seq_port_subscribe_t* plain;
        snd_seq_port_subscribe_alloca(&plain);
        snd_seq_addr_t to = {(unsigned char)snd_seq_client_id(s_seq), (unsigned char)queuedPort};
        snd_seq_port_subscribe_set_sender(plain, &from);
        snd_seq_port_subscribe_set_dest(plain, &to);
        if (queuedPort < 0 || snd_seq_subscribe_port(s_seq, plain) < 0) {
            fprintf(stderr, "alsa_probe: cannot subscribe to %s\n", argv[2]);
            return 1;
        }
    }
    snd_seq_port_subscribe_t* subscription;
    snd_seq_port_subscribe_alloca(&subscription);
    snd_seq_addr_t self = {(unsigned char)snd_seq_client_id(s_seq), (unsigned char)port};
    snd_seq_port_subscribe_set_sender(subscription, &from);
    snd_seq_port_subscribe_set_dest(subscription, &self);
    if (offset >= 0) {
        snd_seq_port_subscribe_set_queue(subscription, queue);
        snd_seq_port_subscribe_set_time_update(subscription, 1);
        snd_seq_port_subscribe_set_time_real(subscription, 1);
    }
    if (snd_seq_subscribe_port(s_seq, subscription) < 0) {
        fprintf(stderr, "alsa_probe: cannot subscribe to %s\n", argv[2]);
        return 1;
    }
    std::vector<long long> offsets(256, -1); // by the sender's queue
    snd_seq_nonblock(s_seq, 1);
    snd_midi_event_t* coder;
    snd_midi_event_new(16, &coder);
    snd_midi_event_no_status(coder, 1);
    printf("ready\n");
    fflush(stdout);
    long long start = Probe_Micros(), end = start + (long long)(seconds * 1e6);
    long count = 0, queuedCount = 0;
    std::vector<unsigned char> bytes;
    int n = snd_seq_poll_descriptors_count(s_seq, POLLIN);
    std::vector<pollfd> fds(static_cast<size_t>(n));
    snd_seq_poll_descriptors(s_seq, fds.data(), unsigned(n), POLLIN);
    // With --queued, until the queued copies of the counted events came too.
    auto more = [&] { return count != want || (queued && queuedCount < count); };
    while (Probe_Micros() < end && more()) {
        poll(fds.data(), fds.size(), 20);
        snd_seq_event_t* ev = nullptr;
        while (more() && snd_seq_event_input(s_seq, &ev) >= 0 && ev) {
            long long now = Probe_Micros();
            bool real = (ev->flags & SND_SEQ_TIME_STAMP_MASK) == SND_SEQ_TIME_STAMP_REAL;
            long long time = (long long)ev->time.time.tv_sec * 1000000 + ev->time.time.tv_nsec / 1000;
            const char* what = "data";
            if (ev->dest.port == queuedPort) {
                // Only what left a queue, at the time it was queued for.
                if (!real || ev->queue == SND_SEQ_QUEUE_DIRECT || ev->queue == queue) continue;
                if (offsets[ev->queue] < 0) offsets[ev->queue] = Probe_QueueOffset(ev->queue);
                if (offsets[ev->queue] < 0) continue;
                now = offsets[ev->queue] + time;
                what = "queued";
            } else if (offset >= 0 && real) {
                now = offset + time;
            }
            size_t size = snd_seq_ev_is_variable(ev) ? ev->data.ext.len + 16 : 16;
            bytes.resize(size);
            snd_midi_event_resize_buffer(coder, size);
            snd_midi_event_reset_decode(coder);
            long got = snd_midi_event_decode(coder, bytes.data(), long(size), ev);
            if (got <= 0) continue;
            (ev->dest.port == queuedPort ? queuedCount : count)++;
            if (quiet) continue;
            printf("%s", what);
            for (long i = 0; i < got; i++) printf(" %02X", bytes[size_t(i)]);
            printf(" at %lld\n", now);
            fflush(stdout);
        }
    }
    if (quiet) printf("events %ld\n", count);
    snd_midi_event_free(coder);
    snd_seq_close(s_seq);
    return 0;
}

// Sleeps for a number of seconds given as text ("1.5").
static void Probe_Sleep(const char* seconds)
{
    long long ms = (long long)(atof(seconds) * 1000);
    struct timespec wait = {time_t(ms / 1000), long(ms % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
}

int Probe_Client(int argc, char** argv)
{
    if (argc < 4) return Probe_Usage();
    if (!Probe_Open(argv[2])) return 1;
    std::string name = argv[2];
    snd_seq_create_simple_port(s_seq, (name + " Out").c_str(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    snd_seq_create_simple_port(s_seq, (name + " In").c_str(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    printf("client %d\n", snd_seq_client_id(s_seq));
    fflush(stdout);
    Probe_Sleep(argv[3]);
    snd_seq_close(s_seq);
    return 0;
}

int Probe_Flood(int argc, char** argv)
{
    if (argc < 4) return Probe_Usage();
    long n = atol(argv[3]);
    snd_seq_addr_t to;
    if (!Probe_Open("alsa_probe") || !Probe_Port(argv[2], &to)) return 1;
    snd_seq_nonblock(s_seq, 1);
    int port = snd_seq_create_simple_port(s_seq, "flood", SND_SEQ_PORT_CAP_READ, SND_SEQ_PORT_TYPE_APPLICATION);
    long taken = 0, refused = 0;
    for (long i = 0; i < n; i++) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_noteon(&ev, 0, 60 + int(i % 12), 100);
        snd_seq_ev_set_source(&ev, port);
        snd_seq_ev_set_dest(&ev, to.client, to.port);
        snd_seq_ev_set_direct(&ev);
        if (snd_seq_event_output_direct(s_seq, &ev) < 0)
            refused++;
        else
            taken++;
    }
    printf("taken %ld refused %ld\n", taken, refused);
    snd_seq_close(s_seq);
    return 0;
}

int Probe_Stall(int argc, char** argv)
{
    if (argc < 4) return Probe_Usage();
    snd_seq_addr_t from;
    if (!Probe_Open("alsa_probe stall") || !Probe_Port(argv[2], &from)) return 1;
    int port = snd_seq_create_simple_port(s_seq, "stall", SND_SEQ_PORT_CAP_WRITE, SND_SEQ_PORT_TYPE_APPLICATION);
    if (snd_seq_connect_from(s_seq, port, from.client, from.port) < 0) return 1;
    printf("ready\n");
    fflush(stdout);
    Probe_Sleep(argv[3]);
    snd_seq_close(s_seq);
    return 0;
}

int Probe_Loop(int argc, char** argv)
{
    if (argc < 3) return Probe_Usage();
    long n = atol(argv[2]);
    if (n <= 0) return Probe_Usage();
    if (!Probe_Open("alsa_probe loop")) return 1;
    int out = snd_seq_create_simple_port(s_seq, "out", SND_SEQ_PORT_CAP_READ, SND_SEQ_PORT_TYPE_APPLICATION);
    int in = snd_seq_create_simple_port(s_seq, "in", SND_SEQ_PORT_CAP_WRITE, SND_SEQ_PORT_TYPE_APPLICATION);
    int self = snd_seq_client_id(s_seq);
    int count = snd_seq_poll_descriptors_count(s_seq, POLLIN);
    std::vector<pollfd> fds(static_cast<size_t>(count));
    snd_seq_poll_descriptors(s_seq, fds.data(), unsigned(count), POLLIN);
    std::vector<double> us;
    for (long i = 0; i < n; i++) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_noteon(&ev, 0, 60, 100);
        snd_seq_ev_set_source(&ev, out);
        snd_seq_ev_set_dest(&ev, self, in);
        snd_seq_ev_set_direct(&ev);
        long long start = Probe_Micros();
        snd_seq_event_output_direct(s_seq, &ev);
        snd_seq_event_t* back = nullptr;
        if (poll(fds.data(), fds.size(), 1000) <= 0 || snd_seq_event_input(s_seq, &back) < 0) {
            fprintf(stderr, "alsa_probe: the loop lost a note\n");
            return 1;
        }
        us.push_back(double(Probe_Micros() - start));
    }
    std::sort(us.begin(), us.end());
    printf("bare ALSA loop: p50 %.1f us, p99 %.1f us (%ld notes)\n", us[us.size() / 2],
           us[std::min(us.size() - 1, us.size() * 99 / 100)], n);
    snd_seq_close(s_seq);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Probe_Usage();
    std::string command = argv[1];
    if (command == "send") return Probe_Send(argc, argv);
    if (command == "recv") return Probe_Receive(argc, argv);
    if (command == "client") return Probe_Client(argc, argv);
    if (command == "flood") return Probe_Flood(argc, argv);
    if (command == "stall") return Probe_Stall(argc, argv);
    if (command == "loop") return Probe_Loop(argc, argv);
    return Probe_Usage();
}
