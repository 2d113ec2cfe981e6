// The id a hub gives a binding in its answer ",ii" (id, 2), found in a
// datagram it sent (alone or in a bundle).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

// The id of the first open answer at the address ("/midi/in" or "/midi/out"); 0 when none.
inline uint32_t Bench_AnsweredId(const char* bytes, size_t n, const char* address)
{
    std::string pattern(address);
    pattern.resize((pattern.size() + 4) & ~size_t(3), '\0');
    pattern += std::string(",ii\0", 4);
    std::string packet(bytes, n);
    for (size_t at = packet.find(pattern); at != std::string::npos; at = packet.find(pattern, at + 1)) {
        const unsigned char* p = (const unsigned char*)packet.data() + at + pattern.size();
        if (at + pattern.size() + 8 > n || p[7] != 2) continue;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    return 0;
}
