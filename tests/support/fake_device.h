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

#include <string>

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
    // Takes what waits on the socket.
    void Drain()
    {
        char buffer[65536];
        for (;;) {
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            received.append(buffer, size_t(n));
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
};
