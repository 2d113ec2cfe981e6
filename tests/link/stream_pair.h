// A link stream record over one end of a connected socket pair, the test
// holding the other end, and the frame bytes it writes.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/mem.h"
#include "link/link_stream.h"

inline std::string Frame(const std::string& payload)
{
    u32 n = u32(payload.size());
    std::string f = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return f + payload;
}

inline std::string Header(u32 n) { return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)}; }

// A stream record over one end of a socket pair; the test writes the other.
struct StreamPair {
    std::unique_ptr<LINKSTREAM> stream = std::make_unique<LINKSTREAM>();
    int far = -1;

    StreamPair()
    {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        SOCKET* s = (SOCKET*)Sys_Calloc(1, sizeof(SOCKET));
        s->kind = SOCKET_TCP;
        s->fd = fds[0];
        stream->socket = s;
        stream->ip = 0x7F000001;
        stream->port = 40000;
        stream->address.Assign("device-1");
        far = fds[1];
    }
    ~StreamPair()
    {
        if (far >= 0) close(far);
    }
    // The frames the far end has received within the wait (payloads).
    std::vector<std::string> FarFrames(int waitMs = 100)
    {
        std::string bytes;
        for (;;) {
            pollfd p = {far, POLLIN, 0};
            if (poll(&p, 1, bytes.empty() ? waitMs : 20) <= 0) break;
            char buffer[4096];
            ssize_t n = read(far, buffer, sizeof(buffer));
            if (n <= 0) break;
            bytes.append(buffer, size_t(n));
        }
        std::vector<std::string> frames;
        for (size_t at = 0; at + 4 <= bytes.size();) {
            const u8* h = (const u8*)bytes.data() + at;
            size_t n = size_t(h[0]) << 24 | size_t(h[1]) << 16 | size_t(h[2]) << 8 | h[3];
            if (at + 4 + n > bytes.size()) break;
            frames.push_back(bytes.substr(at + 4, n));
            at += 4 + n;
        }
        return frames;
    }
    void Write(const std::string& bytes) { ASSERT_EQ(write(far, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // Every frame a read delivers until it gives nothing.
    std::vector<std::string> ReadAll()
    {
        std::vector<std::string> got;
        for (;;) {
            const u8* payload = nullptr;
            u32 length = 0;
            u64 time = 0;
            if (!LinkStream_ReadFrame(stream.get(), &payload, &length, &time)) return got;
            got.emplace_back((const char*)payload, length);
        }
    }
};
