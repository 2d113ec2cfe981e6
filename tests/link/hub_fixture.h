// What the hub tests share: a hub that records its slot calls, a device on a
// loopback UDP socket, and liblo to write and read the bytes. The tests run
// in a network namespace of their own (hub_isolation.cpp), so the hub's
// broadcasts never leave the process.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "link/hub.h"

// A hub whose slots write what happened into a log.
struct RecordingHub : DAEMON {
    std::vector<std::string> log;
    void PeerAdded(PEER* p) override { log.push_back(std::string("added ") + p->name.text); }
    void PeerUpdated(PEER* p) override { log.push_back(std::string("updated ") + p->name.text); }
    void PeerRemoved(PEER* p) override { log.push_back(std::string("removed ") + p->name.text); }
    void RemotePortListBegin(PEER* p, u32 kind, u32 d) override
    {
        log.push_back("list " + std::to_string(kind) + std::to_string(d));
    }
    void RemotePortListed(PEER* p, const char* name, u32 kind, u32 d) override
    {
        log.push_back(std::string("port ") + name);
    }
    void RemotePortListEnd(PEER* p, u32 kind, u32 d) override { log.push_back("end"); }
};

inline std::string Link_HostName()
{
    cstring<256> n;
    Net_GetHostName(Net_Context, &n);
    return n.text;
}

// One message as "address tags arg arg ..." (liblo reads it).
inline std::string Osc_Describe(const u8* data, size_t size)
{
    int result = 0;
    lo_message m = lo_message_deserialise((void*)data, size, &result);
    if (!m) return "bad " + std::to_string(result);
    std::string out = (const char*)data;
    const char* types = lo_message_get_types(m);
    out += std::string(" ,") + types;
    lo_arg** argv = lo_message_get_argv(m);
    for (int i = 0; types[i]; i++) {
        out += ' ';
        switch (types[i]) {
        // liblo's arguments are only 4-byte aligned: copy them out.
        case 'i': {
            int32_t v;
            memcpy(&v, argv[i], sizeof(v));
            out += std::to_string(v);
            break;
        }
        case 'h': {
            int64_t v;
            memcpy(&v, argv[i], sizeof(v));
            out += std::to_string(v);
            break;
        }
        case 's': out += (const char*)argv[i]; break;
        default: out += '?';
        }
    }
    lo_message_free(m);
    return out;
}

inline u32 Osc_Size(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }

// Every message of a packet, bundle elements one by one ("bundle" first for a bundle).
inline std::vector<std::string> Osc_Messages(const std::string& packet)
{
    std::vector<std::string> out;
    const u8* p = (const u8*)packet.data();
    if (packet.size() >= 16 && packet.compare(0, 8, std::string("#bundle\0", 8)) == 0) {
        out.push_back("bundle");
        for (size_t at = 16; at + 4 <= packet.size();) {
            u32 n = Osc_Size(p + at);
            if (at + 4 + n > packet.size()) break;
            out.push_back(Osc_Describe(p + at + 4, n));
            at += 4 + n;
        }
    } else if (!packet.empty())
        out.push_back(packet.size() % 4 == 0 && memchr(p, 0, packet.size()) == p + strlen((const char*)p) &&
                              packet.size() <= ((strlen((const char*)p) + 4) & ~3u)
                          ? std::string((const char*)p) // a bare address
                          : Osc_Describe(p, packet.size()));
    return out;
}

// A liblo message's bytes.
inline std::string Osc_Bytes(const char* path, lo_message m)
{
    size_t size = 0;
    void* data = lo_message_serialise(m, path, nullptr, &size);
    std::string bytes((const char*)data, size);
    free(data);
    lo_message_free(m);
    return bytes;
}

// A message of ints, strings, an int64 of 1234 and a blob, in the order of the type tags.
inline std::string Osc_Message(const char* path, const char* types, std::vector<std::string> strings,
                               std::vector<int> ints, std::vector<u8> blob = {})
{
    lo_message m = lo_message_new();
    size_t si = 0, ii = 0;
    for (const char* t = types; *t; t++) {
        if (*t == 's') lo_message_add_string(m, strings[si++].c_str());
        if (*t == 'i') lo_message_add_int32(m, ints[ii++]);
        if (*t == 'h') lo_message_add_int64(m, 1234);
        if (*t == 'b') {
            lo_blob b = lo_blob_new(i32(blob.size()), blob.data());
            lo_message_add_blob(m, b);
            lo_blob_free(b);
        }
    }
    return Osc_Bytes(path, m);
}

// The bare message: the address alone.
inline std::string Osc_Bare(const char* path)
{
    std::string s = path;
    s.append(4 - s.size() % 4, '\0');
    return s;
}

inline std::string Osc_Announce(const char* path, const char* name, int n1, int n2, int sync)
{
    lo_message m = lo_message_new();
    lo_message_add_string(m, name);
    lo_message_add_int32(m, n1);
    lo_message_add_int32(m, n2);
    lo_message_add_int32(m, sync);
    return Osc_Bytes(path, m);
}

inline std::string Osc_Bundle(const std::vector<std::string>& messages)
{
    std::string b("#bundle\0\0\0\0\0\0\0\0\0", 16);
    for (const std::string& m : messages) {
        u32 n = u32(m.size());
        b += std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + m;
    }
    return b;
}

// A UDP socket on 127.0.0.1 standing for a device or host.
struct UdpDevice {
    int fd = -1;
    u32 port = 0;
    UdpDevice()
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(0x7F000001);
        EXPECT_EQ(bind(fd, (sockaddr*)&a, sizeof(a)), 0);
        socklen_t len = sizeof(a);
        getsockname(fd, (sockaddr*)&a, &len);
        port = ntohs(a.sin_port);
    }
    ~UdpDevice() { close(fd); }
    void SendTo(u32 toPort, const std::string& bytes) const
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(0x7F000001);
        a.sin_port = htons(u16(toPort));
        sendto(fd, bytes.data(), bytes.size(), 0, (sockaddr*)&a, sizeof(a));
    }
    // Every datagram that arrives within the wait.
    std::vector<std::string> Receive(int waitMs = 100) const
    {
        std::vector<std::string> got;
        for (;;) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, got.empty() ? waitMs : 20) <= 0) return got;
            char buffer[2048];
            ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n < 0) return got;
            got.emplace_back(buffer, size_t(n));
        }
    }
};

// A datagram sender record for a device.
inline LINKSENDER Link_From(u32 port, u32 ip = 0x7F000001)
{
    LINKSENDER s;
    s.transport = 1;
    s.ip = ip;
    s.port = port;
    return s;
}

inline void Link_Handle(DAEMON* hub, const std::string& bytes, u32 port, u64 arrival = 0, u32 ip = 0x7F000001)
{
    LINKSENDER s = Link_From(port, ip);
    Daemon_HandlePacket(hub, (const u8*)bytes.data(), u32(bytes.size()), &s, arrival);
}

inline int Link_CountPeers(DAEMON* hub) { return int(hub->peers.count); }

inline PEER* Link_PeerNamed(DAEMON* hub, const char* name)
{
    for (PEER* p = hub->peers.first; p; p = p->next)
        if (p->name.Compare(name) == 0) return p;
    return nullptr;
}

// Every message of the packets, joined by "|".
inline std::string Osc_Join(const std::vector<std::string>& packets)
{
    std::string out;
    for (const std::string& p : packets)
        for (const std::string& m : Osc_Messages(p)) out += (out.empty() ? "" : "|") + m;
    return out;
}

// A recording hub opened with the flags (no USB service), closed at the end.
struct OpenHub {
    std::unique_ptr<RecordingHub> hub = std::make_unique<RecordingHub>();
    explicit OpenHub(u32 flags)
    {
        setenv("USBMUXD_SOCKET_ADDRESS", "UNIX:/nonexistent/tavik-usbmuxd", 1);
        EXPECT_EQ(Daemon_Open(hub.get(), flags), 1) << (Sys_GetLastError() ? Sys_GetLastError() : "");
    }
    ~OpenHub() { Daemon_DisconnectAll(hub.get()); }
};
