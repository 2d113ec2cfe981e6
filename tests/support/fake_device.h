// The device end of the link for tests: a loopback TCP listener that accepts
// the editor's or runtime's connection and reads and writes length-prefixed
// frames, with the helpers that build OSC messages as a device writes them.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/base.h"

inline void PutBE(std::string* s, u32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8) s->push_back(char(v >> shift));
}
inline u32 GetBE(const std::string& s, size_t at)
{
    return u32(u8(s[at])) << 24 | u32(u8(s[at + 1])) << 16 | u32(u8(s[at + 2])) << 8 | u32(u8(s[at + 3]));
}
inline std::string Padded(const std::string& s) // an OSC string: a zero and up to a multiple of 4
{
    std::string out = s;
    do out.push_back('\0');
    while (out.size() % 4);
    return out;
}

// An OSC message with one blob argument, as a device writes it.
inline std::string BlobMessage(const std::string& address, const std::string& blob)
{
    std::string m = Padded(address) + Padded(",b");
    PutBE(&m, u32(blob.size()));
    m += blob;
    while (m.size() % 4) m.push_back('\0');
    return m;
}
inline std::string Frame(const std::string& payload)
{
    std::string f;
    PutBE(&f, u32(payload.size()));
    return f + payload;
}

// A device's "/tavik" announcement: its name, version 5800, 0 and 0.
inline std::string TavikAnnouncement(const std::string& name)
{
    std::string m = Padded("/tavik") + Padded(",siii") + Padded(name);
    PutBE(&m, 5800);
    PutBE(&m, 0);
    PutBE(&m, 0);
    return m;
}

// The "/tavik" query: the bare address, or with an empty type tag.
inline bool IsTavikQuery(const std::string& packet)
{
    return packet == Padded("/tavik") || packet == Padded("/tavik") + Padded(",");
}

// A socket of the type bound to ip:port with its address reusable; -1 when
// it cannot be bound.
inline int FakeDevice_Bind(int type, u32 ip, u16 port)
{
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    if (bind(fd, (sockaddr*)&a, sizeof a) == 0) return fd;
    close(fd);
    return -1;
}

// A Wi-Fi device's discovery side: a UDP socket on port 8001 (of a network
// namespace the test made) that answers each "/tavik" query with the
// announcement while it is not silent.
class FakeTavikResponder {
public:
    explicit FakeTavikResponder(const std::string& name) : name_(name)
    {
        fd_ = FakeDevice_Bind(SOCK_DGRAM, INADDR_ANY, 8001);
        bound = fd_ >= 0;
        EXPECT_TRUE(bound);
        EXPECT_EQ(pipe(stop_), 0);
        thread_ = std::thread([this] { Loop(); });
    }
    ~FakeTavikResponder()
    {
        close(stop_[1]);
        thread_.join();
        close(stop_[0]);
        close(fd_);
    }
    std::atomic<bool> silent{false};
    std::atomic<int> queries{0};
    bool bound = false;

private:
    void Loop()
    {
        char buffer[1500];
        for (;;) {
            pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(p, 2, -1) < 0 || p[1].revents) return;
            sockaddr_in from = {};
            socklen_t n = sizeof from;
            ssize_t got = recvfrom(fd_, buffer, sizeof buffer, 0, (sockaddr*)&from, &n);
            if (got <= 0 || !IsTavikQuery(std::string(buffer, size_t(got)))) continue;
            queries++;
            if (silent) continue;
            std::string answer = TavikAnnouncement(name_);
            sendto(fd_, answer.data(), answer.size(), 0, (sockaddr*)&from, n);
        }
    }
    std::string name_;
    int fd_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

// The device end of the link.
struct LinkPeer {
    int listenFd = -1, fd = -1;
    u16 port = 0;
    std::string received; // bytes not yet taken as frames

    LinkPeer()
    {
        listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(listenFd, (sockaddr*)&a, sizeof a), 0);
        EXPECT_EQ(listen(listenFd, 4), 0);
        socklen_t n = sizeof a;
        getsockname(listenFd, (sockaddr*)&a, &n);
        port = ntohs(a.sin_port);
    }
    ~LinkPeer()
    {
        if (fd >= 0) close(fd);
        close(listenFd);
    }
    void Accept()
    {
        fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        ASSERT_GE(fd, 0);
    }
    void Send(const std::string& bytes)
    {
        size_t at = 0;
        while (at < bytes.size()) {
            ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n > 0)
                at += size_t(n);
            else
                poll(nullptr, 0, 1);
        }
    }
    // Takes what waits on the socket, at most limit bytes (a slow device).
    void Drain(size_t limit = ~size_t(0))
    {
        char buffer[65536];
        for (size_t taken = 0; taken < limit;) {
            ssize_t n = recv(fd, buffer, std::min(sizeof buffer, limit - taken), 0);
            if (n <= 0) return;
            received.append(buffer, size_t(n));
            taken += size_t(n);
        }
    }
    // The next whole frame's payload ("" for a keep-alive); false when none is complete.
    bool NextFrame(std::string* payload)
    {
        Drain();
        if (received.size() < 4) return false;
        u32 length = GetBE(received, 0);
        if (received.size() < 4 + size_t(length)) return false;
        *payload = received.substr(4, length);
        received.erase(0, 4 + size_t(length));
        return true;
    }

    // Scripted answers: "<DOWNLOAD/>" gets download and "<OSC request="1"/>"
    // gets osc (as "/vdml" texts); every text taken is kept in texts.
    std::string download, osc;
    std::vector<std::string> texts;
    void Answer()
    {
        std::string payload;
        while (NextFrame(&payload)) {
            std::string text = TextOf(payload);
            if (payload.empty() || payload.compare(0, 8, std::string("/vdml\0\0\0", 8)) != 0) continue;
            texts.push_back(text);
            if (text == "<DOWNLOAD/>" && !download.empty()) Send(Frame(BlobMessage("/vdml", download)));
            if (text == "<OSC request=\"1\"/>" && !osc.empty()) Send(Frame(BlobMessage("/vdml", osc)));
        }
    }
    // The text of a "/vdml" blob message (up to its first zero).
    static std::string TextOf(const std::string& payload)
    {
        if (payload.size() < 16) return "";
        u32 size = GetBE(payload, 12);
        std::string text = payload.substr(16, std::min<size_t>(size, payload.size() - 16));
        size_t zero = text.find('\0');
        return zero == std::string::npos ? text : text.substr(0, zero);
    }
};
