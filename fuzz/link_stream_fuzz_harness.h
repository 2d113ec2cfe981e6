// Link stream framing over a socket pair: the input's pieces are written to
// the far end, the record reads after each one, and every frame it delivers
// must be the next one a plain model of the framing finds in the bytes so
// far (keep-alives skipped, frames above 0x80000 bytes dropped). Shared by
// the fuzz target and the test that replays its saved corpus.
//
// Input: pieces, each a length byte n and n bytes of stream; a length byte of
// 0xFF closes the far end instead.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <string>

#include "foundation/mem.h"
#include "link/link_stream.h"

namespace link_stream_fuzz {

// The frames a byte stream holds, by the framing rules alone.
struct Model {
    std::string bytes;
    size_t at = 0;
    std::deque<std::string> frames;
    void Feed(const u8* p, size_t n)
    {
        bytes.append((const char*)p, n);
        while (bytes.size() - at >= 4) {
            const u8* h = (const u8*)bytes.data() + at;
            u64 length = u64(h[0]) << 24 | u64(h[1]) << 16 | u64(h[2]) << 8 | h[3];
            if (bytes.size() - at - 4 < length) break;
            if (length && length <= LINKFRAME_MAX) frames.push_back(bytes.substr(at + 4, length));
            at += 4 + length;
        }
    }
};

inline void Check(bool ok)
{
    if (!ok) abort();
}

inline void Run(const u8* data, size_t size)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    fcntl(pair[0], F_SETFL, O_NONBLOCK);
    static std::unique_ptr<LINKSTREAM> stream(new LINKSTREAM());
    LinkStream_Init(stream.get());
    SOCKET* s = (SOCKET*)Sys_Calloc(1, sizeof(SOCKET));
    s->kind = SOCKET_TCP;
    s->fd = pair[0];
    stream->socket = s;
    stream->address.Assign("fuzz");
    u32 generation = stream->generation;
    Model model;
    bool closed = false;
    for (size_t i = 0; i < size && stream->socket;) {
        u32 n = data[i++];
        if (n == 0xFF) {
            close(pair[1]);
            closed = true;
        } else {
            if (n > size - i) n = u32(size - i);
            if (n) Check(write(pair[1], data + i, n) == ssize_t(n));
            model.Feed(data + i, n);
            i += n;
        }
        for (;;) {
            const u8* payload = nullptr;
            u32 length = 0;
            u64 time = 0;
            if (!LinkStream_ReadFrame(stream.get(), &payload, &length, &time)) break;
            Check(!model.frames.empty() && model.frames.front() == std::string((const char*)payload, length));
            model.frames.pop_front();
        }
        Check(stream->headerCount <= 4 && (stream->headerCount < 4 || stream->payloadCount <= stream->frameLength));
        if (closed) {
            // The peer closed: the record is closed, empty and of a new generation.
            Check(!stream->socket && stream->address.length == 0 && stream->generation != generation);
            break;
        }
    }
    Check(closed || model.frames.empty());
    LinkStream_Close(stream.get());
    if (!closed) close(pair[1]);
}

} // namespace link_stream_fuzz
