// Network namespaces that tests build and remove themselves ("ip netns"), so
// that their traffic never leaves the machine.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <thread>

inline int Netns_Run(const std::string& command) { return system((command + " >/dev/null 2>&1").c_str()); }

// A named namespace ("ip netns add"), removed again with everything in it.
class Namespace {
public:
    explicit Namespace(const char* role)
    {
        static int serial;
        name = "tavik-" + std::to_string(getpid()) + "-" + role + std::to_string(serial++);
        made = Netns_Run("ip netns add " + name) == 0;
    }
    ~Namespace()
    {
        if (made) Netns_Run("ip netns del " + name);
    }
    bool Do(const std::string& command) const { return Netns_Run("ip -n " + name + " " + command) == 0; }
    // Runs work on a thread that has entered the namespace; false when it could not.
    template <class F>
    bool Inside(F work) const
    {
        bool entered = false;
        std::thread t([&] {
            int fd = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
            entered = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
            if (fd >= 0) close(fd);
            if (entered) work();
        });
        t.join();
        return entered;
    }

    std::string name;
    bool made;
};

// Puts the calling thread (and what it starts) into a namespace of its own
// with only loopback up, so that the ports it binds are its alone; X is still
// reached through its socket file. Back home when it goes.
struct IsolatedThread {
    Namespace ns;
    int home = -1;
    bool inside = false;
    explicit IsolatedThread(const char* role) : ns(role)
    {
        if (!ns.made || !ns.Do("link set lo up")) return;
        home = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        int fd = open(("/var/run/netns/" + ns.name).c_str(), O_RDONLY | O_CLOEXEC);
        inside = home >= 0 && fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0) close(fd);
    }
    ~IsolatedThread()
    {
        if (inside) setns(home, CLONE_NEWNET);
        if (home >= 0) close(home);
    }
};
