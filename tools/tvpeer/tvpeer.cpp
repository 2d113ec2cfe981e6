// tvpeer: checks the device link by hand and drives it for benchmarks.
//
//   tvpeer hub [--flags 0x3BF6] [--announce MS]
//       opens a hub and prints peers as they come ("added NAME") and
//       go ("removed NAME"); with --announce, queries everybody every MS ms.
//   tvpeer query HOST [--port P] [--tavik]
//       sends the bare "/hostname" (or "/tavik") query to HOST:P (8001) and
//       prints every message of the answers for a second, one a line.
//   tvpeer device --name NAME --port P
//       answers queries like a device on UDP port P and announces itself to
//       127.0.0.1:8001 and by broadcast every second.
//   tvpeer sync HOST [--port P] [--count N]
//       announces itself to HOST:P (8001) and runs N (8) "/sync" exchanges,
//       printing each round trip and the clock offset it gives.
//
// Status 2 is a usage error, 1 a failure (the reason on standard error).
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "foundation/clock.h"
#include "foundation/error.h"
#include "foundation/socket.h"
#include "foundation/str.h"
#include "link/hub.h"
#include "link/usb.h"

namespace {

volatile sig_atomic_t s_stop = 0;

void Tool_Stop(int) { s_stop = 1; }

int Tool_Usage()
{
    fprintf(stderr, "usage: tvpeer hub [--flags FLAGS] [--announce MS]\n"
                    "       tvpeer query HOST [--port P] [--tavik]\n"
                    "       tvpeer device --name NAME --port P\n"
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
    char tags[64] = {};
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

int Tool_Hub(int argc, char** argv)
{
    const char* flagsText = Tool_Option(argc, argv, "--flags");
    const char* announceText = Tool_Option(argc, argv, "--announce");
    u32 flags = flagsText ? u32(strtoul(flagsText, nullptr, 0)) : DAEMON_DAEMON_FLAGS;
    u64 announce = announceText ? strtoull(announceText, nullptr, 10) : 0;
    PRINTINGHUB* hub = new PRINTINGHUB;
    if (!Daemon_Open(hub, flags)) {
        fprintf(stderr, "tvpeer: %s\n", Sys_GetLastError() ? Sys_GetLastError() : "the hub cannot open");
        delete hub;
        return 1;
    }
    u64 lastCheck = Time_Milliseconds(), lastAnnounce = 0;
    bool announced = false;
    while (!s_stop) {
        Daemon_Poll(hub, DAEMON_POLL_DATAGRAMS | DAEMON_POLL_STREAMS);
        u64 now = Time_Milliseconds();
        if (now - lastCheck >= 500) {
            lastCheck = now;
            Daemon_CheckPeers(hub);
        }
        if (announce && (!announced || now - lastAnnounce >= announce)) {
            announced = true;
            lastAnnounce = now;
            Daemon_Announce(hub);
        }
        if (!(flags & DAEMON_BLOCKING_UDP)) Thread_Sleep(5);
    }
    delete hub;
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
    while (Time_Milliseconds() < end && !s_stop) {
        if (!Net_Select(Net_Context, s, true, false, 50)) continue;
        i32 n = Net_RecvFrom(Net_Context, s, nullptr, nullptr, buffer, i32(sizeof(buffer)));
        if (n > 0) Tool_PrintPacket(buffer, u32(n));
    }
    Net_Close(Net_Context, s);
    return 0;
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

int Tool_Device(int argc, char** argv)
{
    const char* name = Tool_Option(argc, argv, "--name");
    const char* portText = Tool_Option(argc, argv, "--port");
    if (!name || !portText) return Tool_Usage();
    SOCKET* s = Tool_Udp(u32(atoi(portText)));
    if (!s) return 1;
    u8 tavik[300], hostname[300], buffer[LINK_DATAGRAM_MAX + 1];
    u32 tavikSize = Tool_Announcement(tavik, sizeof(tavik), "/tavik", name);
    u32 hostnameSize = Tool_Announcement(hostname, sizeof(hostname), "/hostname", name);
    u64 last = 0;
    bool announced = false;
    while (!s_stop) {
        u64 now = Time_Milliseconds();
        if (!announced || now - last >= 1000) {
            announced = true;
            last = now;
            Net_SendTo(Net_Context, s, LINK_LOOPBACK, LINK_UDP_PORT, tavik, i32(tavikSize));
            Net_SendTo(Net_Context, s, LINK_BROADCAST, LINK_UDP_PORT, tavik, i32(tavikSize));
        }
        if (!Net_Select(Net_Context, s, true, false, 50)) continue;
        u32 ip = 0, port = 0;
        i32 n = Net_RecvFrom(Net_Context, s, &ip, &port, buffer, i32(sizeof(buffer)));
        if (n == 8 && !memcmp(buffer, "/tavik\0\0", 8)) Net_SendTo(Net_Context, s, ip, port, tavik, i32(tavikSize));
        if (n == 12 && !memcmp(buffer, "/hostname\0\0\0", 12))
            Net_SendTo(Net_Context, s, ip, port, hostname, i32(hostnameSize));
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
