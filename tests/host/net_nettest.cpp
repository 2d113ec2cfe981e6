// Interface enumeration inside a network namespace the test builds.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/net.h"
#include "tests/support/netns.h"

// Builds a namespace whose veth end e0 carries two IPv4 addresses, and expects only those two, in
// the order they were added, with loopback left out.
TEST(NetInterfaces, ListNonLoopbackIpv4AddressesInOrder)
{
    // The peer namespace holds the f0 end of the pair, so e0 is the only non-loopback link inside
    // ns.
    Namespace ns("i"), peer("p");
    if (!ns.made || !peer.made) GTEST_SKIP() << "network namespaces cannot be made here";
    if (!ns.Do("link add e0 type veth peer name f0 netns " + peer.name))
        GTEST_SKIP() << "virtual links cannot be made here";
    // Loopback is brought up so the count of 2 shows that it is excluded, not just down.
    ASSERT_TRUE(ns.Do("link set lo up"));
    ASSERT_TRUE(ns.Do("addr add 192.168.1.20/24 dev e0"));
    ASSERT_TRUE(ns.Do("addr add 10.9.8.7/8 dev e0"));
    int count = -1, second = -1, beyond = -1;
    NETSETTINGS first = {}, last = {}, untouched = {};
    // A sentinel that shows calls at index 2 and -1 write nothing.
    untouched.address = 0xDEADBEEF;
    // The lambda runs inside ns, so every interface call sees only that namespace.
    ASSERT_TRUE(ns.Inside([&] {
        count = Mac_CountNetInterfaces();
        Mac_GetNetInterface(0, &first);
        second = Mac_GetNetInterface(1, &last);
        beyond = Mac_GetNetInterface(2, &untouched);
        EXPECT_EQ(Mac_GetNetInterface(-1, &untouched), 0);
    }));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(first.address, 0xC0A80114u); // 192.168.1.20 as a host-order number
    EXPECT_EQ(first.netmask, 0xFFFFFF00u);
    EXPECT_EQ(first.gateway, 0xC0A80101u);
    EXPECT_EQ(first.linkUp, 1u);
    EXPECT_EQ(first.speed, 100u);
    EXPECT_EQ(first.serial, 2039841u);
    EXPECT_EQ(first.port, 4660);
    EXPECT_EQ(first.name.length, 0u);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(last.address, 0x0A090807u);
    EXPECT_EQ(last.gateway, 0x0A090801u);
    // Index 2 is past the count, so the call returns 0.
    EXPECT_EQ(beyond, 0);
    EXPECT_EQ(untouched.address, 0xDEADBEEFu);
}

TEST(NetInterfaces, ConcurrentCallsFillTheirOwnRecords)
{
    Namespace ns("c"), peer("q");
    if (!ns.made || !peer.made) GTEST_SKIP() << "network namespaces cannot be made here";
    if (!ns.Do("link add e0 type veth peer name f0 netns " + peer.name))
        GTEST_SKIP() << "virtual links cannot be made here";
    ASSERT_TRUE(ns.Do("addr add 192.168.1.20/24 dev e0"));
    ASSERT_TRUE(ns.Do("addr add 10.9.8.7/8 dev e0"));
    std::atomic<int> mixed{0};
    ASSERT_TRUE(ns.Inside([&] {
        // Threads made here share the namespace of the thread that makes them.
        std::vector<std::thread> threads;
        // Four threads make 300 calls each; even threads ask for index 0 and odd threads for index
        // 1.
        for (int t = 0; t < 4; t++)
            threads.emplace_back([&mixed, t] {
                u32 want = t % 2 ? 0x0A090807u : 0xC0A80114u;
                for (int i = 0; i < 300; i++) {
                    NETSETTINGS r = {};
                    // Each call fills a local record, so a failed call or another thread's address
                    // counts as a mix-up.
                    if (!Mac_GetNetInterface(t % 2, &r) || r.address != want) mixed++;
                }
            });
        for (auto& th : threads) th.join();
    }));
    EXPECT_EQ(mixed.load(), 0);
}
