// Sockets in network namespaces that the tests build and remove themselves, so
// that broadcasts and failing lookups never leave this machine.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>

#include "foundation/socket.h"
#include "foundation/thread.h"
#include "tests/support/netns.h"

namespace {

// Both addresses are IPv4 in host order. The destination comes from IP_PKTINFO and stays 0 when
// that control message is absent.
struct Datagram {
    u32 source, destination;
    std::string bytes;
};

// Everything that reaches fd until it has been quiet for a while.
std::vector<Datagram> Collect(int fd)
{
    std::vector<Datagram> got;
    for (;;) {
        pollfd p = {fd, POLLIN, 0};
        // 300 ms without data, or a poll error, ends the collection.
        if (poll(&p, 1, 300) <= 0) return got;
        char data[256];
        // The control buffer is aligned for cmsghdr so the CMSG macros can read it in place.
        alignas(cmsghdr) char control[256];
        sockaddr_in from = {};
        iovec io = {data, sizeof(data)};
        msghdr m = {};
        m.msg_name = &from;
        m.msg_namelen = sizeof(from);
        m.msg_iov = &io;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof(control);
        ssize_t n = recvmsg(fd, &m, 0);
        if (n < 0) return got;
        // The source is converted to host order so it can be compared with the hexadecimal
        // constants below.
        Datagram d = {ntohl(from.sin_addr.s_addr), 0, std::string(data, (size_t)n)};
        // IP_PKTINFO, enabled on the listener, reports the address the datagram was sent to, here
        // the subnet's broadcast address.
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
                d.destination = ntohl(((in_pktinfo*)CMSG_DATA(c))->ipi_addr.s_addr);
        got.push_back(d);
    }
}

TEST(Broadcast, OneDatagramPerInterfaceBroadcastAddress)
{
    Namespace sender("s"), receiver("r");
    if (!sender.made || !receiver.made) GTEST_SKIP() << "network namespaces cannot be made here";

    // Two links that are up, and one whose sender end is down.
    const char* links[][3] = {
        {"0", "10.201.1.1/24", "10.201.1.2/24"},
        {"1", "10.201.2.1/24", "10.201.2.2/24"},
        {"2", "10.201.3.1/24", "10.201.3.2/24"},
    };
    for (auto& l : links) {
        std::string s = std::string("s") + l[0], r = std::string("r") + l[0];
        if (!sender.Do("link add " + s + " type veth peer name " + r + " netns " + receiver.name))
            GTEST_SKIP() << "virtual links cannot be made here";
        ASSERT_TRUE(sender.Do(std::string("addr add ") + l[1] + " brd + dev " + s));
        ASSERT_TRUE(receiver.Do(std::string("addr add ") + l[2] + " brd + dev " + r));
        ASSERT_TRUE(receiver.Do("link set " + r + " up"));
        if (std::string(l[0]) != "2") {
            ASSERT_TRUE(sender.Do("link set " + s + " up"));
        }
    }
    ASSERT_TRUE(sender.Do("link set lo up"));
    ASSERT_TRUE(receiver.Do("link set lo up"));

    int listener = -1;
    u32 port = 0;
    // The socket is created inside the receiver namespace, bound to any address with port 0 so the
    // kernel picks a port, and getsockname reads that port back.
    ASSERT_TRUE(receiver.Inside([&] {
        listener = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(listener, IPPROTO_IP, IP_PKTINFO, &on, sizeof(on));
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        bind(listener, (sockaddr*)&a, sizeof(a));
        socklen_t len = sizeof(a);
        getsockname(listener, (sockaddr*)&a, &len);
        port = ntohs(a.sin_port);
    }));
    ASSERT_GE(listener, 0);
    ASSERT_NE(port, 0u);

    i32 result = -2;
    ASSERT_TRUE(sender.Inside([&] {
        SOCKET* s = Net_Create(Net_Context, SOCKET_UDP, 16384, 16384);
        // 0xFFFFFFFF is the limited broadcast address. The checks below expect one datagram for
        // each up interface's own broadcast address.
        result = Net_SendTo(Net_Context, s, 0xFFFFFFFFu, port, "hello", 5);
        Net_Close(Net_Context, s);
    }));
    EXPECT_EQ(result, 5); // the OR of two sends of 5 bytes

    std::vector<Datagram> got = Collect(listener);
    close(listener);
    std::set<std::pair<u32, u32>> seen;
    for (const Datagram& d : got) {
        EXPECT_EQ(d.bytes, "hello");
        seen.insert({d.source, d.destination});
    }
    EXPECT_EQ(got.size(), 2u);
    std::set<std::pair<u32, u32>> expected = {{0x0AC90101, 0x0AC901FF}, {0x0AC90201, 0x0AC902FF}};
    EXPECT_EQ(seen, expected);
}

struct LookupResult {
    int calls = 0;
    // Starts at 1 so that a callback reporting 0 is visible.
    u32 ip = 1;
};

TEST(Resolve, FailedLookupsGiveZero)
{
    // A fresh namespace has no way out, so the name server is never reached.
    LookupResult r;
    bool isolated = false;
    u32 blocking = 1;
    std::thread t([&] {
        // unshare moves only this helper thread into a fresh namespace. If it fails, isolated
        // stays false and the test is skipped.
        if (unshare(CLONE_NEWNET) != 0) return;
        isolated = true;
        blocking = Net_Resolve(Net_Context, "no-such-host.invalid");
        HOSTLOOKUP* l = Net_ResolveAsync(
            Net_Context, "no-such-host.invalid",
            [](u32 ip, void* context) {
                ((LookupResult*)context)->calls++;
                ((LookupResult*)context)->ip = ip;
            },
            &r);
        // Polls from the thread that started the lookup, for at most 500 × 10 ms = 5 s. It stops
        // early once the callback has run or when no lookup was returned.
        for (int i = 0; l && i < 500 && r.calls == 0; i++) {
            Net_PollResolves();
            Thread_Sleep(10);
        }
    });
    t.join();
    if (!isolated) GTEST_SKIP() << "network namespaces cannot be made here";
    EXPECT_EQ(blocking, 0u);
    // The callback must run exactly once, even for a failed lookup.
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.ip, 0u);
}

} // namespace
