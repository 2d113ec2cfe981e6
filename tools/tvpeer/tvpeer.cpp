// tvpeer: checks the device link by hand and drives it for benchmarks.
//
//   tvpeer hub [--flags 0x3BF6] [--announce MS] [--daemon-ports [--memory-cable]] [--allow-input NAME]
//       opens a hub and prints peers as they come ("added NAME") and
//       go ("removed NAME"); with --announce, queries everybody every MS ms.
//       --daemon-ports shares the daemon's ports: the virtual MIDI ports
//       "Daemon Input 0".."7" (sources others read) and "Daemon Output 0".."7"
//       (destinations others write), and "Mouse and Keyboard"; --memory-cable
//       makes them in memory, each Input joined to the Output of its number.
//       --allow-input lets the peer of that name post keyboard and mouse events.
//   tvpeer query HOST [--port P] [--tavik]
//       sends the bare "/hostname" (or "/tavik") query to HOST:P (8001) and
//       prints every message of the answers for a second, one a line;
//       status 1 when nothing answered.
//   tvpeer device --name NAME [--port P] [--bind PORT [--recv] [--send HEX,.. [--repeat N] [--ahead MS] [--interval MS]] [--move X,Y] [--stamp]] [--lists]
//       answers queries like a device on UDP port P and announces itself to
//       127.0.0.1:8001 and by broadcast every second, with its port lists.
//       NAME is at most 255 bytes (an announcement holds no more).
//       --bind asks the hub for its port PORT ("Mouse and Keyboard" is a
//       keyboard/mouse port) every second until it opens, printing each state;
//       then --send sends the MIDI bytes (in pieces of 1024) and --move the pointer to (X, Y) once.
//       --repeat sends the bytes N times over (each piece holds whole copies);
//       --ahead sends each copy as one timed record due MS ms after sending and
//       prints "due T", T in microseconds of this computer's monotonic clock.
//       --lists asks for the hub's MIDI port lists every second and prints
//       each answer ("/midi/in ,ss.. NAME NAME ..").
//       --recv binds to a port the hub reads and prints the data it forwards
//       ("data HH HH .."; with --stamp each line ends "at T", its arrival in
//       microseconds of the monotonic clock). With --interval MS, --repeat
//       sends each copy in a datagram of its own, MS ms apart, and prints
//       "sent T" (or with --ahead "due T") before each.
//   tvpeer sync HOST [--port P] [--count N]
//       announces itself to HOST:P (8001) and runs N (8) "/sync" exchanges,
//       printing each round trip and the clock offset it gives.
//
// Status 2 is a usage error, 1 a failure (the reason on standard error).
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "foundation/clock.h"
#include "foundation/error.h"
#include "foundation/socket.h"
#include "foundation/str.h"
#include "host/midi_client.h"
#include "link/hub.h"
#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"
#include "link/port_wake.h"
#include "link/usb.h"

namespace {

volatile sig_atomic_t s_stop = 0;

// The longest name in bytes that a device's announcement carries.
constexpr u32 TOOL_NAME_MAX = 255;

void Tool_Stop(int) { s_stop = 1; }

int Tool_Usage()
{
    fprintf(
        stderr,
        "usage: tvpeer hub [--flags FLAGS] [--announce MS] [--daemon-ports [--memory-cable]] "
        "[--allow-input NAME]\n"
        "       tvpeer query HOST [--port P] [--tavik]\n"
        "       tvpeer device --name NAME [--port P] [--bind PORT [--recv] [--send HEX,.. [--repeat N] [--ahead MS] "
        "[--interval MS]] [--move X,Y] [--stamp]] [--lists]\n"
        "       tvpeer sync HOST [--port P] [--count N]\n");
    return 2;
}

// The value after an option, or null.
const char* Tool_Option(int argc, char** argv, const char* name)
{
    for (int i = 2; i + 1 < argc; i++)
        if (!strcmp(argv[i], name)) return argv[i + 1];
    return nullptr;
}

bool Tool_Flag(int argc, char** argv, const char* name)
{
    for (int i = 2; i < argc; i++)
        if (!strcmp(argv[i], name)) return true;
    return false;
}

u32 Tool_Resolve(const char* host)
{
    u32 ip = Net_Resolve(Net_Context, host);
    if (!ip) fprintf(stderr, "tvpeer: unknown host %s\n", host);
    return ip;
}

// One message as "address tags arguments".
std::string Tool_Describe(const u8* p, const u8* end)
{
    char text[256];
    const u8* q = Osc_ReadStringBuf(p, end, text, sizeof(text));
    if (!q) return "(cut message)";
    std::string out = text;
    char tags[260] = {}; // a port list answer holds up to 254 names
    if (q == end || !(q = Osc_ReadStringBuf(q, end, tags, sizeof(tags)))) return out;
    out += std::string(" ") + tags;
    for (const char* t = tags + 1; *t && q; t++) {
        out += ' ';
        if (*t == 'i') {
            i32 v = 0;
            if ((q = Osc_ReadInt(q, end, &v))) out += std::to_string(v);
        } else if (*t == 'h') {
            u64 v = 0;
            if ((q = Osc_ReadInt64(q, end, &v))) out += std::to_string(i64(v));
        } else if (*t == 's') {
            if ((q = Osc_ReadStringBuf(q, end, text, sizeof(text)))) out += text;
        } else if (*t == 'b') {
            u32 n = 0;
            Osc_ReadInt(q, end, &n);
            if ((q = Osc_ReadBlob(q, end, nullptr, 0))) out += "(" + std::to_string(n) + " bytes)";
        } else
            out += "?";
    }
    return out;
}

void Tool_PrintPacket(const u8* p, u32 n)
{
    const u8* end = p + n;
    if (n >= 16 && !memcmp(p, "#bundle", 8)) {
        for (u64 at = 16; at + 4 <= n;) {
            u32 size = 0;
            Osc_ReadInt(p + at, end, &size);
            if (u64(size) + at + 4 > n) break;
            printf("%s\n", Tool_Describe(p + at + 4, p + at + 4 + size).c_str());
            at += 4 + ((u64(size) + 3) & ~u64(3));
        }
    } else
        printf("%s\n", Tool_Describe(p, end).c_str());
    fflush(stdout);
}

struct PRINTINGHUB : DAEMON {
    void PeerAdded(PEER* p) override
    {
        printf("added %s\n", p->name.text);
        fflush(stdout);
    }
    void PeerRemoved(PEER* p) override
    {
        printf("removed %s\n", p->name.text);
        fflush(stdout);
    }
};

const char* s_allowInput; // the peer that may post keyboard and mouse events

bool Tool_AllowInput(void*, const PEER* peer, const char*)
{
    return s_allowInput && peer->name.Compare(s_allowInput) == 0;
}

// The daemon's ports: 8 virtual sources, 8 virtual destinations (joined in
// memory with --memory-cable) and the keyboard/mouse poster.
void Tool_CreateDaemonPorts(bool cable, std::vector<void*>* midi, void** keyboard)
{
    MidiClient_SetBackend(cable ? MidiClient_MemoryBackend() : MidiClient_Alsa());
    Midi_Install();
    MidiClient_Start();
    for (int i = 0; i < 8; i++) {
        void* ports[2] = {};
        for (u32 kind = 0; kind < 2; kind++) {
            std::string name = (kind ? "Daemon Output " : "Daemon Input ") + std::to_string(i);
            ports[kind] = Midi_Ports.CreatePort(kind, name.c_str(), nullptr, nullptr, 1);
            if (!ports[kind])
                fprintf(stderr, "tvpeer: %s: %s\n", name.c_str(), Sys_GetLastError() ? Sys_GetLastError() : "refused");
            else
                midi->push_back(ports[kind]);
        }
        if (cable && ports[0] && ports[1])
            MidiClient_Memory().cables.push_back(
                {static_cast<MIDIPORT*>(ports[0])->endpoint, static_cast<MIDIPORT*>(ports[1])->endpoint});
    }
    *keyboard = KbMouse_Ports.CreatePort(1, "Mouse and Keyboard", nullptr, nullptr, 1);
    if (!*keyboard)
        fprintf(stderr, "tvpeer: Mouse and Keyboard: %s\n", Sys_GetLastError() ? Sys_GetLastError() : "refused");
    fflush(stderr);
}

// The input thread: forwards what the local inputs read as soon as it arrives.
void Tool_Pump(DAEMON* hub)
{
    while (!s_stop) {
        PortWake_Wait(10);
        Daemon_PumpInputs(hub, 0);
        Daemon_PumpInputs(hub, 1);
    }
}

int Tool_Hub(int argc, char** argv)
{
    const char* flagsText = Tool_Option(argc, argv, "--flags");
    const char* announceText = Tool_Option(argc, argv, "--announce");
    bool daemonPorts = Tool_Flag(argc, argv, "--daemon-ports");
    bool cable = Tool_Flag(argc, argv, "--memory-cable");
    s_allowInput = Tool_Option(argc, argv, "--allow-input");
    u32 flags = flagsText ? u32(strtoul(flagsText, nullptr, 0)) : DAEMON_DAEMON_FLAGS;
    u64 announce = announceText ? strtoull(announceText, nullptr, 10) : 0;
    std::vector<void*> midi;
    void* keyboard = nullptr;
    if (daemonPorts) Tool_CreateDaemonPorts(cable, &midi, &keyboard);
    PRINTINGHUB* hub = new PRINTINGHUB;
    hub->inputPolicy = Tool_AllowInput;
    if (!Daemon_Open(hub, flags)) {
        fprintf(stderr, "tvpeer: %s\n", Sys_GetLastError() ? Sys_GetLastError() : "the hub cannot open");
        delete hub;
        return 1;
    }
    Daemon_RefreshMidiPorts(hub);
    Daemon_RefreshKbMousePorts(hub);
    std::thread pump(Tool_Pump, hub);
    u64 lastCheck = Time_Milliseconds(), lastRefresh = lastCheck, lastAnnounce = 0;
    bool announced = false;
    while (!s_stop) {
        Daemon_Poll(hub, DAEMON_POLL_DATAGRAMS | DAEMON_POLL_STREAMS);
        u64 now = Time_Milliseconds();
        if (now - lastCheck >= 500) {
            lastCheck = now;
            Daemon_CheckPeers(hub);
        }
        if (now - lastRefresh >= 1000) {
            lastRefresh = now;
            Daemon_RefreshMidiPorts(hub);
        }
        if (announce && (!announced || now - lastAnnounce >= announce)) {
            announced = true;
            lastAnnounce = now;
            Daemon_Announce(hub);
        }
        if (!(flags & DAEMON_BLOCKING_UDP)) Thread_Sleep(1);
    }
    pump.join();
    delete hub;
    for (void* port : midi) Midi_Ports.ClosePort(port);
    if (keyboard) KbMouse_Ports.DeletePort(keyboard);
    if (daemonPorts) MidiClient_Stop();
    return 0;
}

SOCKET* Tool_Udp(u32 port)
{
    SOCKET* s = Net_Create(Net_Context, SOCKET_UDP, 16384, 16384);
    if (!s || (port && !Net_Bind(Net_Context, s, port))) {
        fprintf(stderr, "tvpeer: cannot use UDP port %u\n", port);
        Net_Close(Net_Context, s);
        return nullptr;
    }
    return s;
}

int Tool_Query(int argc, char** argv)
{
    if (argc < 3) return Tool_Usage();
    u32 ip = Tool_Resolve(argv[2]);
    if (!ip) return 1;
    const char* portText = Tool_Option(argc, argv, "--port");
    u32 port = portText ? u32(atoi(portText)) : LINK_UDP_PORT;
    bool tavik = Tool_Flag(argc, argv, "--tavik");
    SOCKET* s = Tool_Udp(0);
    if (!s) return 1;
    const char* query = tavik ? "/tavik\0\0" : "/hostname\0\0\0";
    Net_SendTo(Net_Context, s, ip, port, query, tavik ? 8 : 12);
    u64 end = Time_Milliseconds() + 1000;
    u8 buffer[LINK_DATAGRAM_MAX + 1];
    int answers = 0;
    while (Time_Milliseconds() < end && !s_stop) {
        if (!Net_Select(Net_Context, s, true, false, 50)) continue;
        i32 n = Net_RecvFrom(Net_Context, s, nullptr, nullptr, buffer, i32(sizeof(buffer)));
        if (n > 0) {
            Tool_PrintPacket(buffer, u32(n));
            answers++;
        }
    }
    Net_Close(Net_Context, s);
    if (answers == 0) fprintf(stderr, "tvpeer: no answer from %s:%u within a second\n", argv[2], port);
    return answers > 0 ? 0 : 1;
}

// "/tavik ,siii NAME 1000 0 -1": a device that measures its clock on this port.
u32 Tool_Announcement(u8* out, u32 size, const char* address, const char* name)
{
    const u8* end = out + size;
    u8* p = Osc_WriteString(out, end, address);
    p = Osc_WriteString(p, end, ",siii");
    p = Osc_WriteString(p, end, name);
    p = Osc_WriteInt(p, end, 1000);
    p = Osc_WriteInt(p, end, 0);
    p = Osc_WriteInt(p, end, 0xFFFFFFFFu);
    return p ? u32(p - out) : 0;
}

constexpr size_t TOOL_PIECE = 1024; // data bytes per datagram

// Comma-separated hexadecimal bytes ("90,3C,64"); false on anything else.
bool Tool_ParseBytes(const char* text, std::vector<u8>* bytes)
{
    for (const char* p = text; *p;) {
        char* end = nullptr;
        unsigned long v = strtoul(p, &end, 16);
        if (end == p || v > 255 || (*end && *end != ',')) return false;
        bytes->push_back(u8(v));
        p = *end ? end + 1 : end;
    }
    return !bytes->empty();
}

// One message of ints, strings and a blob as the type tags say.
struct TOOLMESSAGE {
    u8 bytes[LINK_DATAGRAM_MAX];
    u32 size = 0;
    TOOLMESSAGE(const char* address, const char* tags, std::vector<u32> ints, std::vector<const char*> strings,
                const std::vector<u8>& blob = {})
    {
        const u8* end = bytes + sizeof(bytes);
        u8* p = Osc_WriteString(bytes, end, address);
        p = Osc_WriteString(p, end, tags);
        size_t i = 0, s = 0;
        for (const char* t = tags + 1; *t; t++) {
            if (*t == 'i') p = Osc_WriteInt(p, end, ints[i++]);
            // A 64-bit integer takes two of the ints, high word first.
            if (*t == 'h') p = Osc_WriteInt(Osc_WriteInt(p, end, ints[i]), end, ints[i + 1]), i += 2;
            if (*t == 's') p = Osc_WriteString(p, end, strings[s++]);
            if (*t == 'b') p = Osc_WriteBlob(p, end, blob.data(), u32(blob.size()));
        }
        size = p ? u32(p - bytes) : 0;
    }
};

void Tool_PutWord(std::vector<u8>* out, u32 v)
{
    for (int s = 24; s >= 0; s -= 8) out->push_back(u8(v >> s));
}

// Prints the data of a ",ib" or ",ihb" message in hexadecimal, with its
// arrival time unless that is 0.
void Tool_PrintData(const u8* p, const u8* end, u64 arrival)
{
    char tags[8] = {};
    const u8* q = Osc_ReadStringBuf(Osc_SkipString(p, end), end, tags, sizeof(tags));
    u32 id = 0, n = 0;
    u64 sent = 0;
    q = Osc_ReadInt(q, end, &id);
    if (!strcmp(tags, ",ihb")) q = Osc_ReadInt64(q, end, &sent);
    q = Osc_ReadInt(q, end, &n);
    if (!q || u64(n) > u64(end - q)) return;
    std::string text = "data";
    char hex[4];
    auto add = [&](const u8* bytes, u32 count) {
        for (u32 i = 0; i < count; i++) {
            snprintf(hex, sizeof(hex), " %02X", bytes[i]);
            text += hex;
        }
    };
    if (strcmp(tags, ",ihb"))
        add(q, n);
    else
        // Timed records: time (8 bytes), length, the message.
        for (u64 at = 0; n - at > 12;) {
            u64 length = u64(q[at + 8]) << 24 | u64(q[at + 9]) << 16 | u64(q[at + 10]) << 8 | q[at + 11];
            if (12 + length > n - at) break;
            add(q + at + 12, u32(length));
            at += 12 + length;
        }
    if (arrival) text += " at " + std::to_string(arrival);
    printf("%s\n", text.c_str());
    fflush(stdout);
}

int Tool_Device(int argc, char** argv)
{
    const char* name = Tool_Option(argc, argv, "--name");
    const char* portText = Tool_Option(argc, argv, "--port");
    const char* bindName = Tool_Option(argc, argv, "--bind");
    const char* sendText = Tool_Option(argc, argv, "--send");
    const char* moveText = Tool_Option(argc, argv, "--move");
    const char* repeatText = Tool_Option(argc, argv, "--repeat");
    const char* aheadText = Tool_Option(argc, argv, "--ahead");
    const char* intervalText = Tool_Option(argc, argv, "--interval");
    bool receive = Tool_Flag(argc, argv, "--recv");
    bool stamp = Tool_Flag(argc, argv, "--stamp");
    bool askLists = Tool_Flag(argc, argv, "--lists");
    std::vector<u8> send, move;
    int x = 0, y = 0;
    long repeat = repeatText ? atol(repeatText) : 1;
    long ahead = aheadText ? atol(aheadText) : -1;
    long interval = intervalText ? atol(intervalText) : -1;
    if ((intervalText && (interval < 0 || !sendText)) || !name || (sendText && !Tool_ParseBytes(sendText, &send)) ||
        repeat < 1 || repeat > 1000000 || (aheadText && (ahead < 0 || !sendText)) ||
        ((repeatText || aheadText) && !sendText) || (moveText && sscanf(moveText, "%d,%d", &x, &y) != 2) ||
        ((sendText || moveText || receive) && !bindName))
        return Tool_Usage();
    // The hub reads at most this much of a name; a longer one would not be the name it lists.
    if (strlen(name) > TOOL_NAME_MAX) {
        fprintf(stderr, "tvpeer: the name is %zu bytes long; an announcement holds at most %u\n", strlen(name),
                TOOL_NAME_MAX);
        return 2;
    }
    if (moveText) {
        Tool_PutWord(&move, 0);
        Tool_PutWord(&move, u32(x));
        Tool_PutWord(&move, u32(y));
    }
    SOCKET* s = Tool_Udp(portText ? u32(atoi(portText)) : 0);
    if (!s) return 1;
    u8 tavik[300], hostname[300], buffer[LINK_DATAGRAM_MAX + 1];
    u32 tavikSize = Tool_Announcement(tavik, sizeof(tavik), "/tavik", name);
    u32 hostnameSize = Tool_Announcement(hostname, sizeof(hostname), "/hostname", name);
    // The device's own port: it sends (the hub's output) or, with --recv, receives.
    std::string own = std::string(name) + " Port";
    u32 kind = (bindName && !strcmp(bindName, "Mouse and Keyboard")) || moveText ? 1 : 0;
    const char* addresses[4] = {"/midi/in", "/midi/out", "/kbms/in", "/kbms/out"};
    const char* requestAddress = addresses[kind * 2 + (receive ? 1 : 0)];
    // The request's id; the hub answers with the id of its choosing, which
    // the data and the release then carry.
    const u32 id = 1;
    u32 boundId = id;
    TOOLMESSAGE request(requestAddress, ",iss", {id}, {own.c_str(), bindName ? bindName : ""});
    TOOLMESSAGE lists[2] = {TOOLMESSAGE("/midi/in", ",s", {}, {own.c_str()}),
                            TOOLMESSAGE("/midi/out", ",s", {}, {own.c_str()})};
    u64 last = 0;
    bool announced = false, open = false, sent = false;
    long copies = 0;
    u64 nextCopy = 0; // µs, with --interval
    while (!s_stop) {
        u64 now = Time_Milliseconds();
        if (!announced || now - last >= 1000) {
            announced = true;
            last = now;
            Net_SendTo(Net_Context, s, LINK_LOOPBACK, LINK_UDP_PORT, tavik, i32(tavikSize));
            Net_SendTo(Net_Context, s, LINK_BROADCAST, LINK_UDP_PORT, tavik, i32(tavikSize));
            for (const TOOLMESSAGE& m : lists)
                Net_SendTo(Net_Context, s, LINK_LOOPBACK, LINK_UDP_PORT, m.bytes, i32(m.size));
            // A bare address asks for the hub's list of that direction.
            if (askLists)
                for (const char* query : {"/midi/in\0\0\0\0", "/midi/out\0\0\0"})
                    Net_SendTo(Net_Context, s, LINK_LOOPBACK, LINK_UDP_PORT, query, 12);
            if (bindName && !open)
                Net_SendTo(Net_Context, s, LINK_LOOPBACK, LINK_UDP_PORT, request.bytes, i32(request.size));
        }
        // One copy in a datagram of its own: untimed ("sent T"), or as one
        // timed record due ahead ms after sending ("due T").
        auto sendCopy = [&](const std::vector<u8>& bytes, u64 at) {
            if (ahead < 0) {
                printf("sent %llu\n", (unsigned long long)at);
                fflush(stdout);
                TOOLMESSAGE data(addresses[kind * 2 + 1], ",ib", {boundId}, {}, bytes);
                Net_SendTo(Net_Context, s, LINK_LOOPBACK, LINK_UDP_PORT, data.bytes, i32(data.size));
                return;
            }
            // The record: time (8 bytes), length, the message.
            u64 due = at + u64(ahead) * 1000;
            std::vector<u8> record;
            Tool_PutWord(&record, u32(due >> 32));
            Tool_PutWord(&record, u32(due));
            Tool_PutWord(&record, u32(bytes.size()));
            record.insert(record.end(), bytes.begin(), bytes.end());
            TOOLMESSAGE data(addresses[kind * 2 + 1], ",ihb", {boundId, u32(at >> 32), u32(at)}, {}, record);
            printf("due %llu\n", (unsigned long long)due);
            fflush(stdout);
            Net_SendTo(Net_Context, s, LINK_LOOPBACK, LINK_UDP_PORT, data.bytes, i32(data.size));
        };
        if (open && !sent && interval >= 0) {
            // One copy a datagram, interval ms apart.
            u64 at = Time_Microseconds();
            if (at >= nextCopy) {
                sendCopy(send, at);
                nextCopy = at + u64(interval) * 1000;
                sent = ++copies >= repeat;
            }
        } else if (open && !sent && (!send.empty() || !move.empty())) {
            sent = true;
            // A long SysEx goes in pieces, as a device sends it: one datagram holds at most 1472 bytes.
            const std::vector<u8>& bytes = kind ? move : send;
            if (ahead >= 0)
                for (long r = 0; r < repeat; r++) sendCopy(bytes, Time_Microseconds());
            // Repeated bytes go whole copies to a piece, so that no message is cut.
            size_t pieceSize = repeat > 1 ? std::max<size_t>(1, TOOL_PIECE / bytes.size()) * bytes.size() : TOOL_PIECE;
            std::vector<u8> all;
            for (long r = 0; r < (ahead >= 0 ? 0 : repeat); r++) all.insert(all.end(), bytes.begin(), bytes.end());
            for (size_t at = 0; at < all.size(); at += pieceSize) {
                std::vector<u8> piece(all.begin() + long(at), all.begin() + long(std::min(all.size(), at + pieceSize)));
                TOOLMESSAGE data(addresses[kind * 2 + 1], ",ib", {boundId}, {}, piece);
                Net_SendTo(Net_Context, s, LINK_LOOPBACK, LINK_UDP_PORT, data.bytes, i32(data.size));
            }
        }
        int wait = 50;
        if (open && !sent && interval >= 0) {
            u64 at = Time_Microseconds();
            // Net_Select waits for ever on 0.
            wait = nextCopy > at ? int(std::clamp<u64>((nextCopy - at) / 1000, 1, 50)) : 1;
        }
        if (!Net_Select(Net_Context, s, true, false, wait)) continue;
        u32 ip = 0, port = 0;
        i32 n = Net_RecvFrom(Net_Context, s, &ip, &port, buffer, i32(sizeof(buffer)));
        u64 arrival = Time_Microseconds();
        if (n <= 0) continue;
        if (n == 8 && !memcmp(buffer, "/tavik\0\0", 8)) Net_SendTo(Net_Context, s, ip, port, tavik, i32(tavikSize));
        if (n == 12 && !memcmp(buffer, "/hostname\0\0\0", 12))
            Net_SendTo(Net_Context, s, ip, port, hostname, i32(hostnameSize));
        // The hub's answers and data, bundled or not.
        const u8* p = buffer;
        const u8* end = buffer + n;
        std::vector<std::pair<const u8*, const u8*>> messages;
        if (n >= 16 && !memcmp(buffer, "#bundle", 8)) {
            for (u64 at = 16; at + 4 <= u64(n);) {
                u32 size = 0;
                Osc_ReadInt(p + at, end, &size);
                if (u64(size) + at + 4 > u64(n)) break;
                messages.push_back({p + at + 4, p + at + 4 + size});
                at += 4 + ((u64(size) + 3) & ~u64(3));
            }
        } else
            messages.push_back({p, end});
        for (auto& m : messages) {
            std::string text = Tool_Describe(m.first, m.second);
            if (text.find(" ,ib ") != std::string::npos || text.find(" ,ihb ") != std::string::npos) {
                if (receive) Tool_PrintData(m.first, m.second, stamp ? arrival : 0);
                continue;
            }
            if (text.rfind("/midi/", 0) != 0 && text.rfind("/kbms/", 0) != 0) continue;
            printf("%s\n", text.c_str());
            fflush(stdout);
            unsigned answered = 0, answeredState = 0;
            std::string answer = std::string(requestAddress) + " ,ii ";
            if (!open && text.rfind(answer, 0) == 0 &&
                sscanf(text.c_str() + answer.size(), "%u %u", &answered, &answeredState) == 2 && answeredState == 2) {
                open = true;
                boundId = answered;
            }
            if (text == std::string(requestAddress) + " ,i " + std::to_string(boundId)) {
                TOOLMESSAGE state(requestAddress, ",ii", {boundId, 2}, {});
                Net_SendTo(Net_Context, s, ip, port, state.bytes, i32(state.size));
            }
        }
    }
    if (bindName) {
        TOOLMESSAGE release(requestAddress, ",iss", {boundId}, {"", bindName});
        Net_SendTo(Net_Context, s, LINK_LOOPBACK, LINK_UDP_PORT, release.bytes, i32(release.size));
    }
    Net_SendTo(Net_Context, s, LINK_LOOPBACK, LINK_UDP_PORT, "/disconnect\0", 12);
    Net_Close(Net_Context, s);
    return 0;
}

u32 Tool_SyncMessage(u8* out, const u64* stamps, u32 n)
{
    const u8* end = out + 64;
    char tags[6] = ",";
    for (u32 i = 0; i < n; i++) tags[1 + i] = 'h';
    u8* p = Osc_WriteString(out, end, "/sync");
    p = Osc_WriteString(p, end, tags);
    for (u32 i = 0; i < n; i++) {
        p = Osc_WriteInt(p, end, u32(stamps[i] >> 32));
        p = Osc_WriteInt(p, end, u32(stamps[i]));
    }
    return u32(p - out);
}

int Tool_Sync(int argc, char** argv)
{
    if (argc < 3) return Tool_Usage();
    u32 ip = Tool_Resolve(argv[2]);
    if (!ip) return 1;
    const char* portText = Tool_Option(argc, argv, "--port");
    const char* countText = Tool_Option(argc, argv, "--count");
    u32 port = portText ? u32(atoi(portText)) : LINK_UDP_PORT;
    int count = countText ? atoi(countText) : 8;
    SOCKET* s = Tool_Udp(0);
    if (!s) return 1;
    u8 message[300], buffer[LINK_DATAGRAM_MAX + 1];
    u32 size = Tool_Announcement(message, sizeof(message), "/tavik", "tvpeer-sync");
    Net_SendTo(Net_Context, s, ip, port, message, i32(size));
    Thread_Sleep(100);
    int failures = 0;
    for (int i = 0; i < count && !s_stop; i++) {
        u64 t1 = Time_Microseconds();
        u32 n = Tool_SyncMessage(message, &t1, 1);
        Net_SendTo(Net_Context, s, ip, port, message, i32(n));
        u64 t4 = 0;
        i32 got = 0;
        if (Net_Select(Net_Context, s, true, false, 1000))
            got = Net_RecvFromTimed(Net_Context, s, nullptr, nullptr, buffer, i32(sizeof(buffer)), &t4);
        u64 stamps[4] = {0, 0, 0, 0};
        const u8* end = buffer + (got > 0 ? got : 0);
        const u8* p = got == 40 && !memcmp(buffer, "/sync\0\0\0,hhh", 12) ? buffer + 16 : nullptr;
        for (int k = 0; k < 3 && p; k++) p = Osc_ReadInt64(p, end, &stamps[k]);
        if (!p || stamps[0] != t1) {
            printf("exchange %d: no answer\n", i + 1);
            failures++;
            continue;
        }
        stamps[3] = t4;
        n = Tool_SyncMessage(message, stamps, 4);
        Net_SendTo(Net_Context, s, ip, port, message, i32(n));
        i64 rtt = i64(t4 - t1) - i64(stamps[2] - stamps[1]);
        i64 offset = (i64(stamps[1] - t1) + i64(stamps[2] - t4)) / 2;
        printf("exchange %d: round trip %lld us, offset %lld us\n", i + 1, (long long)rtt, (long long)offset);
        fflush(stdout);
        Thread_Sleep(100);
    }
    Net_SendTo(Net_Context, s, ip, port, "/disconnect\0", 12);
    Net_Close(Net_Context, s);
    return failures == count ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Tool_Usage();
    signal(SIGINT, Tool_Stop);
    signal(SIGTERM, Tool_Stop);
    Usb_Install();
    if (!strcmp(argv[1], "hub")) return Tool_Hub(argc, argv);
    if (!strcmp(argv[1], "query")) return Tool_Query(argc, argv);
    if (!strcmp(argv[1], "device")) return Tool_Device(argc, argv);
    if (!strcmp(argv[1], "sync")) return Tool_Sync(argc, argv);
    return Tool_Usage();
}
