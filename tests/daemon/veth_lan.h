// A small LAN of the test's own: two network namespaces joined by a veth
// pair, "host" (10.57.0.1, where the daemon runs, with loopback up) and
// "lan" (10.57.0.2, where other hosts send from), each with its default
// route on the pair so that broadcasts cross it. Programs run in a namespace
// through "ip netns exec"; raw datagrams come from sockets made inside "lan".
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/base.h"
#include "tests/support/netns.h"

constexpr u32 VETH_HOST_IP = 0x0A390001; // 10.57.0.1
constexpr u32 VETH_LAN_IP = 0x0A390002;  // 10.57.0.2

class VethLan {
public:
    VethLan()
    {
        up = host.made && lan.made && host.Do("link add v0 type veth peer name v1 netns " + lan.name) &&
             host.Do("addr add 10.57.0.1/24 dev v0") && host.Do("link set v0 up") && host.Do("link set lo up") &&
             host.Do("route add default dev v0") && lan.Do("addr add 10.57.0.2/24 dev v1") &&
             lan.Do("link set v1 up") && lan.Do("link set lo up") && lan.Do("route add default dev v1");
    }
    // The arguments that run program (with its arguments) in the namespace,
    // its standard output joined to its standard error.
    static std::vector<std::string> In(const Namespace& ns, std::vector<std::string> program)
    {
        std::vector<std::string> args = {"/bin/sh", "-c", "exec ip netns exec " + ns.name + " \"$0\" \"$@\" 1>&2"};
        args.insert(args.end(), program.begin(), program.end());
        return args;
    }

    Namespace host{"host"}, lan{"lan"};
    bool up = false;
};

// A UDP socket of one namespace, bound to a port of its choosing there;
// sends to and receives from the daemon's port 8001.
class RawPeer {
public:
    RawPeer(const Namespace& ns, u32 port)
    {
        ns.Inside([&] {
            fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = {};
            a.sin_family = AF_INET;
            a.sin_port = htons(u16(port));
            if (fd >= 0 && bind(fd, (sockaddr*)&a, sizeof(a)) != 0) {
                close(fd);
                fd = -1;
            }
        });
    }
    ~RawPeer()
    {
        if (fd >= 0) close(fd);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    void Send(u32 ip, const std::string& bytes) const
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(ip);
        a.sin_port = htons(8001);
        sendto(fd, bytes.data(), bytes.size(), 0, (sockaddr*)&a, sizeof(a));
    }
    // Datagrams until one holds the bytes (true) or ms pass; all of them kept in got.
    bool WaitFor(const std::string& bytes, int ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (got.find(bytes) != std::string::npos) return true;
            int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            pollfd p = {fd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) return false;
            char buffer[2048];
            ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n > 0) got.append(buffer, size_t(n));
        }
    }

    int fd = -1;
    std::string got; // everything received so far
};

// OSC pieces for hand-made datagrams.
inline std::string Veth_Pad(std::string s)
{
    s.push_back('\0');
    while (s.size() % 4) s.push_back('\0');
    return s;
}
inline std::string Veth_Int(u32 v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
inline std::string Veth_Announce(const char* name)
{
    return Veth_Pad("/tavik") + Veth_Pad(",siii") + Veth_Pad(name) + Veth_Int(5800) + Veth_Int(0) + Veth_Int(0);
}
inline std::string Veth_Request(const char* address, u32 id, const char* remote, const char* local)
{
    return Veth_Pad(address) + Veth_Pad(",iss") + Veth_Int(id) + Veth_Pad(remote) + Veth_Pad(local);
}
inline std::string Veth_Data(const char* address, u32 id, const std::string& bytes)
{
    std::string blob = bytes;
    while (blob.size() % 4) blob.push_back('\0');
    return Veth_Pad(address) + Veth_Pad(",ib") + Veth_Int(id) + Veth_Int(u32(bytes.size())) + blob;
}
// The answer ",ii" (id, state) at the address, as it appears in a datagram.
inline std::string Veth_Answer(const char* address, u32 id, u32 state)
{
    return Veth_Pad(address) + Veth_Pad(",ii") + Veth_Int(id) + Veth_Int(state);
}
// The id of the first answer ",ii" (id, state) at the address in the bytes; 0 when none.
inline u32 Veth_AnsweredId(const std::string& bytes, const char* address, u32 state)
{
    std::string head = Veth_Pad(address) + Veth_Pad(",ii");
    for (size_t at = bytes.find(head); at != std::string::npos; at = bytes.find(head, at + 1)) {
        if (at + head.size() + 8 > bytes.size()) break;
        const unsigned char* p = (const unsigned char*)bytes.data() + at + head.size();
        u32 id = u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
        if (p[7] == state && p[4] == 0 && p[5] == 0 && p[6] == 0) return id;
    }
    return 0;
}
