// Helpers of the engine tests: OSC messages and bundles built by hand.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/runtime/runtime_fixture.h"

using Bytes = std::vector<u8>;

// An OSC message: address and tag strings, then the arguments appended.
struct OscMsg {
    Bytes bytes;
    OscMsg(const char* address, const char* tags)
    {
        Str(address);
        Str(tags);
    }
    void Str(const char* text)
    {
        size_t n = std::strlen(text);
        bytes.insert(bytes.end(), text, text + n);
        size_t pad = 4 - n % 4;
        bytes.insert(bytes.end(), pad, 0);
    }
    void I32(i32 v)
    {
        u32 u = u32(v);
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(u8(u >> s));
    }
    void F32(float f)
    {
        u32 u;
        std::memcpy(&u, &f, 4);
        I32(i32(u));
    }
    void Raw(std::initializer_list<u8> b) { bytes.insert(bytes.end(), b); }
};

// "#bundle", time tag 1, then each element with its size.
inline Bytes Bundle(const std::vector<Bytes>& elements)
{
    Bytes b = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (const Bytes& e : elements) {
        u32 n = u32(e.size());
        for (int s = 24; s >= 0; s -= 8) b.push_back(u8(n >> s));
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}
