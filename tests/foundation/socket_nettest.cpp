// UDP and TCP sockets on the loopback interface (ephemeral ports only) and
// host-name lookups.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/os.h"
#include "foundation/socket.h"
#include "foundation/socket_local.h"
#include "link/usb.h"
#include "foundation/str.h"
#include "foundation/clock.h"
#include "foundation/error.h"
#include "foundation/thread.h"
#include "syscall_fault.h"

namespace {

const u32 LOOPBACK = 0x7F000001;

struct Sock {
    SOCKET* s;
    explicit Sock(i32 kind) : s(Net_Create(Net_Context, kind, 65536, 65536)) {}
    ~Sock() { Net_Close(Net_Context, s); }
    operator SOCKET*() const { return s; }
};

// A bound UDP or listening TCP socket on a free port.
u32 BindAny(SOCKET* s)
{
    EXPECT_EQ(Net_Bind(Net_Context, s, 0), 1);
    u32 port = Net_GetLocalPort(Net_Context, s);
    EXPECT_NE(port, 0u);
    return port;
}

TEST(Socket, CreateGivesNonBlockingSocketsOfTheKind)
{
    for (i32 kind : {SOCKET_UDP, SOCKET_TCP}) {
        Sys_SetLastError(nullptr);
        Sock s(kind);
        ASSERT_NE(s.s, nullptr);
        EXPECT_EQ(s.s->kind, kind);
        EXPECT_GE(s.s->fd, 0);
        EXPECT_EQ(s.s->flags, 0u);
        EXPECT_EQ(s.s->usb, 0);
        EXPECT_STREQ(s.s->deviceName, "");
        EXPECT_TRUE(fcntl(s.s->fd, F_GETFL) & O_NONBLOCK);
        EXPECT_EQ(Sys_GetLastError(), nullptr);
    }
    EXPECT_EQ(Net_Create(Net_Context, 3, 0, 0), nullptr);
    EXPECT_EQ(Net_Create(Net_Context, -1, 0, 0), nullptr);
}

TEST(Socket, OptionFailuresLeaveTheirTextAndDoNotStopCreation)
{
    struct {
        i32 kind;
        int option;
        const char* text; // null: the failure is ignored
    } cases[] = {
        {SOCKET_UDP, SO_BROADCAST, "Unable to use Broadcast socket"},
        {SOCKET_UDP, SO_REUSEADDR, "Unable to configure socket"},
        {SOCKET_UDP, SO_TIMESTAMPNS, nullptr},
        {SOCKET_TCP, SO_REUSEADDR, "Unable to set reaadr on socket"},
        {SOCKET_TCP, SO_LINGER, "Unable to set linger on socket"},
        {SOCKET_TCP, SO_SNDTIMEO, "Unable to set timeout on socket"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.option);
        bool filtered = false, created = false, nonBlocking = false;
        std::string error = "(none)";
        std::thread([&] {
            // Only Net_Create runs here, and it sets socket-level options only.
            if (!(filtered = Test_FailSyscallOnThisThread(__NR_setsockopt, 2, ~0u, (u32)c.option, EPERM))) return;
            Sys_SetLastError(nullptr);
            SOCKET* s = Net_Create(Net_Context, c.kind, 16384, 16384);
            created = s && s->fd >= 0 && s->kind == c.kind;
            nonBlocking = s && (fcntl(s->fd, F_GETFL) & O_NONBLOCK);
            if (const char* e = Sys_GetLastError()) error = e;
            Net_Close(Net_Context, s);
        }).join();
        if (!filtered) GTEST_SKIP() << "system-call filters cannot be installed here";
        EXPECT_TRUE(created);
        EXPECT_TRUE(nonBlocking);
        EXPECT_EQ(error, c.text ? c.text : "(none)");
    }
    Sys_SetLastError(nullptr);
}

TEST(Socket, BlockingOptionOnly)
{
    Sock s(SOCKET_TCP);
    EXPECT_EQ(Net_SetOption(Net_Context, s, NET_OPTION_BLOCKING, 1), 1);
    EXPECT_TRUE(Net_TestFlags(Net_Context, s, SOCKET_BLOCKING));
    EXPECT_FALSE(fcntl(s.s->fd, F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(Net_SetOption(Net_Context, s, 99, 0), 0); // unknown: nothing changes
    EXPECT_TRUE(Net_TestFlags(Net_Context, s, SOCKET_BLOCKING));
    EXPECT_FALSE(fcntl(s.s->fd, F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(Net_SetOption(Net_Context, s, NET_OPTION_BLOCKING, 0), 1);
    EXPECT_FALSE(Net_TestFlags(Net_Context, s, SOCKET_BLOCKING));
    EXPECT_TRUE(fcntl(s.s->fd, F_GETFL) & O_NONBLOCK);
}

TEST(Socket, UdpPortWithoutReuseIsNotShared)
{
    Sock first(SOCKET_UDP), second(SOCKET_UDP);
    ASSERT_EQ(Net_SetOption(Net_Context, first, NET_OPTION_REUSE_ADDRESS, 0), 1);
    ASSERT_EQ(Net_Bind(Net_Context, first, 0), 1);
    u32 port = Net_GetLocalPort(Net_Context, first);
    EXPECT_EQ(Net_Bind(Net_Context, second, port), 0); // the second still asks for reuse
}

TEST(Socket, NullSocketDoesNothing)
{
    char b[4];
    u32 ip = 5, port = 5;
    u64 t = 5;
    Net_Close(Net_Context, nullptr);
    EXPECT_EQ(Net_SetOption(Net_Context, nullptr, NET_OPTION_BLOCKING, 1), 0);
    EXPECT_FALSE(Net_TestFlags(Net_Context, nullptr, ~0u));
    EXPECT_EQ(Net_Bind(Net_Context, nullptr, 0), 0);
    EXPECT_EQ(Net_Listen(Net_Context, nullptr, 1), 0);
    EXPECT_EQ(Net_Accept(Net_Context, nullptr, &ip, &port), nullptr);
    EXPECT_EQ(Net_GetLocalPort(Net_Context, nullptr), 0u);
    EXPECT_EQ(Net_Connect(Net_Context, nullptr, LOOPBACK, 1), 0);
    EXPECT_EQ(Net_ConnectUsb(Net_Context, nullptr, 1, nullptr), 0);
    EXPECT_STREQ(Net_GetDeviceName(Net_Context, nullptr), "");
    EXPECT_EQ(Net_Send(Net_Context, nullptr, b, 4), 0);
    EXPECT_EQ(Net_SendTo(Net_Context, nullptr, LOOPBACK, 1, b, 4), 0);
    EXPECT_EQ(Net_Recv(Net_Context, nullptr, b, 4), 0);
    EXPECT_EQ(Net_RecvFrom(Net_Context, nullptr, &ip, &port, b, 4), 0);
    EXPECT_EQ(Net_RecvFromTimed(Net_Context, nullptr, &ip, &port, b, 4, &t), 0);
    EXPECT_EQ(t, 0u);
    EXPECT_EQ(Net_Select(Net_Context, nullptr, true, true, 1), 0);
    EXPECT_EQ(ip, 5u);
}

TEST(Socket, UdpRoundTripWithArrivalTime)
{
    Sock rx(SOCKET_UDP), tx(SOCKET_UDP);
    u32 rxPort = BindAny(rx);
    u32 txPort = BindAny(tx);
    char buffer[64];
    u32 ip = 0, port = 0;
    EXPECT_EQ(Net_RecvFrom(Net_Context, rx, &ip, &port, buffer, sizeof(buffer)), 0); // nothing waits

    // Sends one datagram and reads it 50 ms after it was seen to wait. The
    // stamp is the arrival, so it lies before the moment the wait was seen:
    // the time of reading is 50 ms later. The conversion from the kernel's
    // wall-clock stamp can only place it earlier, never later (it measures the
    // age after reading the monotonic clock), so 1 ms of room covers the
    // rounding.
    u64 before = 0, seen = 0, arrival = 0;
    auto exchange = [&](const char* text) {
        before = Time_Microseconds();
        ASSERT_EQ(Net_SendTo(Net_Context, tx, LOOPBACK, rxPort, text, 5), 5);
        ASSERT_EQ(Net_Select(Net_Context, rx, true, false, 10000), 1);
        seen = Time_Microseconds();
        Thread_Sleep(50);
        ASSERT_EQ(Net_RecvFromTimed(Net_Context, rx, &ip, &port, buffer, sizeof(buffer), &arrival), 5);
        EXPECT_EQ(std::string(buffer, 5), text);
    };
    // The kernel turns receive stamping on a moment after the first socket asks
    // for it (on a work queue); until then a datagram is stamped when it is
    // read. Warm up until a datagram carries its arrival.
    for (int i = 0; i < 100; i++) {
        ASSERT_NO_FATAL_FAILURE(exchange("/warm"));
        if (arrival <= seen + 1000) break;
    }
    ASSERT_NO_FATAL_FAILURE(exchange("/ping"));
    EXPECT_EQ(ip, LOOPBACK);
    EXPECT_EQ(port, txPort);
    // The stamp lies on the same clock as Time_Microseconds, within the
    // exchange. Before the send only by the conversion's error, which grows
    // when the reading thread is preempted: a second is room for a loaded
    // machine and still far from any other clock.
    EXPECT_NE(arrival, 0u);
    EXPECT_GE(arrival + 1000000, before);
    EXPECT_LE(arrival, seen + 1000);

    // Replies go back to the sender's port; the plain receive takes it.
    ASSERT_EQ(Net_SendTo(Net_Context, rx, ip, port, "/pong", 5), 5);
    ASSERT_EQ(Net_Select(Net_Context, tx, true, false, 2000), 1);
    EXPECT_EQ(Net_RecvFrom(Net_Context, tx, nullptr, nullptr, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer, 5), "/pong");
}

// A connected pair over loopback: client and the accepted server side.
struct TcpPair {
    Sock listener{SOCKET_TCP};
    Sock client{SOCKET_TCP};
    SOCKET* server = nullptr;
    u32 peerIp = 0, peerPort = 0;

    TcpPair()
    {
        u32 port = BindAny(listener);
        EXPECT_EQ(Net_Listen(Net_Context, listener, 4), 1);
        EXPECT_EQ(Net_Accept(Net_Context, listener, nullptr, nullptr), nullptr); // none waits
        EXPECT_EQ(Net_Connect(Net_Context, client, LOOPBACK, port), 1);
        EXPECT_EQ(Net_Select(Net_Context, listener, true, false, 2000), 1);
        server = Net_Accept(Net_Context, listener, &peerIp, &peerPort);
    }
    ~TcpPair() { Net_Close(Net_Context, server); }
};

TEST(Socket, TcpReceiveIsZeroWhenIdleAndMinusOneAfterClose)
{
    TcpPair p;
    ASSERT_NE(p.server, nullptr);
    EXPECT_EQ(p.server->kind, SOCKET_TCP);
    EXPECT_EQ(p.server->flags, 0u);
    EXPECT_TRUE(fcntl(p.server->fd, F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(p.peerIp, LOOPBACK);
    EXPECT_EQ(p.peerPort, Net_GetLocalPort(Net_Context, p.client));

    char buffer[16];
    EXPECT_EQ(Net_Recv(Net_Context, p.server, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(Net_Send(Net_Context, p.client, "hello world", 11), 11);
    ASSERT_EQ(Net_Select(Net_Context, p.server, true, false, 2000), 1);
    EXPECT_EQ(Net_Recv(Net_Context, p.server, nullptr, 6), 6); // dropped
    EXPECT_EQ(Net_Recv(Net_Context, p.server, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer, 5), "world");

    Net_Close(Net_Context, p.client.s);
    p.client.s = nullptr;
    ASSERT_EQ(Net_Select(Net_Context, p.server, true, false, 2000), 1);
    EXPECT_EQ(Net_Recv(Net_Context, p.server, buffer, sizeof(buffer)), -1);
}

TEST(Socket, SendToAClosedPeerFailsWithoutASignal)
{
    TcpPair p;
    ASSERT_NE(p.server, nullptr);
    Net_Close(Net_Context, p.server);
    p.server = nullptr;
    // The first send may still be taken; the reset makes a later one fail.
    i32 r = 0;
    for (int i = 0; i < 5000 && r >= 0; i++) {
        r = Net_Send(Net_Context, p.client, "data", 4);
        Thread_Sleep(1);
    }
    EXPECT_LT(r, 0);
}

TEST(Socket, SelectWithoutTimeLimitWaitsForData)
{
    Sock rx(SOCKET_UDP), tx(SOCKET_UDP);
    u32 port = BindAny(rx);
    EXPECT_EQ(Net_Select(Net_Context, rx, true, false, 20), 0);
    std::thread later([&] {
        Thread_Sleep(100);
        Net_SendTo(Net_Context, tx, LOOPBACK, port, "x", 1);
    });
    EXPECT_EQ(Net_Select(Net_Context, rx, true, false, 0), 1);
    later.join();
    char c;
    EXPECT_EQ(Net_RecvFrom(Net_Context, rx, nullptr, nullptr, &c, 1), 1);
    EXPECT_EQ(Net_Select(Net_Context, tx, false, true, 0), 1);
}

TEST(Socket, ConnectToAClosedPortFailsAtOnceAndDropsTheDescriptor)
{
    Sock holder(SOCKET_TCP); // keeps the port taken, but does not listen
    u32 port = BindAny(holder);
    Sock s(SOCKET_TCP);
    EXPECT_EQ(Net_Connect(Net_Context, s, LOOPBACK, port), 0);
    // The refusal ended the wait: only the error read after it drops the
    // descriptor (a wait that runs out keeps it, see the next test).
    EXPECT_EQ(s.s->fd, -1);
    EXPECT_EQ(Net_Connect(Net_Context, s, LOOPBACK, port), 0); // no descriptor left
    Sock z(SOCKET_TCP);
    EXPECT_EQ(Net_Connect(Net_Context, z, 0, port), 0); // ip 0 always fails
}

TEST(Socket, ConnectWithoutAnswerGivesUpAfterTheWait)
{
    // A listener whose accept queue is full drops further handshakes unanswered.
    Sock listener(SOCKET_TCP);
    u32 port = BindAny(listener);
    ASSERT_EQ(Net_Listen(Net_Context, listener, 0), 1);
    Sock first(SOCKET_TCP);
    ASSERT_EQ(Net_Connect(Net_Context, first, LOOPBACK, port), 1);
    Sock second(SOCKET_TCP);
    u64 start = Time_Milliseconds();
    EXPECT_EQ(Net_Connect(Net_Context, second, LOOPBACK, port), 0);
    u64 waited = Time_Milliseconds() - start;
    // The whole wait of 2.5 s, then the attempt is given up with its
    // descriptor kept. A loaded machine may wake it late; the kernel's own
    // give-up would take about two minutes.
    EXPECT_GE(waited, 2500u);
    EXPECT_LT(waited, 60000u);
    EXPECT_NE(second.s->fd, -1);
}

TEST(Resolve, BlockingLookup)
{
    EXPECT_EQ(Net_Resolve(Net_Context, "127.0.0.1"), LOOPBACK);
    EXPECT_EQ(Net_Resolve(Net_Context, "10.1.2.3"), 0x0A010203u); // numeric: no traffic
    EXPECT_EQ(Net_Resolve(Net_Context, "localhost"), LOOPBACK);
    EXPECT_EQ(Net_Resolve(Net_Context, nullptr), 0u);
}

struct LookupResult {
    int calls = 0;
    u32 ip = 1;
    pthread_t thread{};
};

void OnResolved(u32 ip, void* context)
{
    LookupResult* r = (LookupResult*)context;
    r->calls++;
    r->ip = ip;
    r->thread = pthread_self();
}

// Polls until the callbacks have come or five seconds have passed.
void PollUntil(const int& calls, int wanted)
{
    for (int i = 0; i < 500 && calls < wanted; i++) {
        Net_PollResolves();
        if (calls < wanted) Thread_Sleep(10);
    }
}

TEST(Resolve, AsynchronousLookupIsDeliveredByThePoll)
{
    LookupResult r;
    HOSTLOOKUP* l = Net_ResolveAsync(Net_Context, "localhost", OnResolved, &r);
    ASSERT_NE(l, nullptr);
    Thread_Sleep(200);
    EXPECT_EQ(r.calls, 0); // never from the worker
    PollUntil(r.calls, 1);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.ip, LOOPBACK);
    EXPECT_TRUE(pthread_equal(r.thread, pthread_self()));
    EXPECT_EQ(Net_PollResolves(), 0);

    EXPECT_EQ(Net_ResolveAsync(Net_Context, nullptr, OnResolved, &r), nullptr);
    EXPECT_EQ(Net_ResolveAsync(Net_Context, "", OnResolved, &r), nullptr);
    EXPECT_EQ(Net_ResolveAsync(Net_Context, "localhost", nullptr, &r), nullptr);
}

// Holds the lookup worker of the name "localhost" at its start until
// released, and notes every lookup whose result is stored.
struct WorkerGate {
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool held = false, release = false;
    static inline std::vector<std::string> stored;

    static void Hook(const char* name, int stage)
    {
        std::unique_lock<std::mutex> g(lock);
        if (stage == NET_RESOLVE_STARTING && std::string(name) == "localhost") {
            held = true;
            changed.notify_all();
            changed.wait(g, [] { return release; });
        } else if (stage == NET_RESOLVE_STORED) {
            stored.push_back(name);
            changed.notify_all();
        }
    }
    // Waits up to ten seconds for the condition.
    template <class F>
    static bool Await(F done)
    {
        std::unique_lock<std::mutex> g(lock);
        return changed.wait_for(g, std::chrono::seconds(10), done);
    }
    static bool Stored(const char* name)
    {
        for (auto& s : stored)
            if (s == name) return true;
        return false;
    }
};

TEST(Resolve, CancelledLookupNeverCallsBack)
{
    WorkerGate::held = WorkerGate::release = false;
    WorkerGate::stored.clear();
    Net_ResolveHook = WorkerGate::Hook;
    // Whatever fails below, no worker stays held and later lookups run freely.
    struct Open {
        ~Open()
        {
            Net_ResolveHook = nullptr;
            std::lock_guard<std::mutex> g(WorkerGate::lock);
            WorkerGate::release = true;
            WorkerGate::changed.notify_all();
        }
    } open;
    LookupResult early, late;
    // Cancelled while its worker is still running: the worker frees it.
    HOSTLOOKUP* a = Net_ResolveAsync(Net_Context, "localhost", OnResolved, &early);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(WorkerGate::Await([] { return WorkerGate::held; }));
    Net_CancelResolve(Net_Context, a);
    {
        std::lock_guard<std::mutex> g(WorkerGate::lock);
        WorkerGate::release = true;
    }
    WorkerGate::changed.notify_all();
    // Cancelled once its result is stored, before a poll delivered it.
    HOSTLOOKUP* b = Net_ResolveAsync(Net_Context, "127.0.0.1", OnResolved, &late);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(WorkerGate::Await([] { return WorkerGate::Stored("localhost") && WorkerGate::Stored("127.0.0.1"); }));
    Net_ResolveHook = nullptr;
    Net_CancelResolve(Net_Context, b);
    EXPECT_EQ(Net_PollResolves(), 0);
    EXPECT_EQ(early.calls, 0);
    EXPECT_EQ(late.calls, 0);
    Net_CancelResolve(Net_Context, nullptr);
}

TEST(Socket, HostNameIsThisComputers)
{
    char expected[256] = {};
    gethostname(expected, sizeof(expected) - 1);
    dstring name;
    Net_GetHostName(Net_Context, &name);
    EXPECT_STREQ(name.text, expected);
}

} // namespace
