// One run of the MIDI ring over a stream of operations decoded from arbitrary
// bytes, shared by the fuzz target and by the test that replays the saved
// corpus. Writes without SysEx assembly are mirrored in a plain queue and every
// read must give back what the queue holds; writes with assembly only have to
// keep the ring's accounting sound.
#pragma once

#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "link/midi_ring.h"

namespace midi_ring_fuzz {

inline void Run(const u8* data, size_t size)
{
    std::unique_ptr<MIDIRING> ring(new MIDIRING);
    MidiRing_Init(ring.get());
    std::deque<std::vector<u8>> model;
    bool modelled = true;
    std::vector<u8> piece;
    size_t i = 0;
    u64 clock = 0;
    while (i < size) {
        u8 op = data[i++];
        clock++;
        if (op & 1) {
            // Read with a maximum from the operation byte.
            u8 out[256];
            u32 maximum = op >> 1;
            u64 time = 0;
            u32 n = MidiRing_Read(ring.get(), (op & 2) ? out : nullptr, maximum, &time);
            if (modelled) {
                if (model.empty()) {
                    if (n) __builtin_trap();
                } else {
                    const std::vector<u8>& e = model.front();
                    u32 expect = (op & 2) ? (e.size() < maximum ? u32(e.size()) : maximum) : 0;
                    if (n != expect || (n && std::memcmp(out, e.data(), n) != 0)) __builtin_trap();
                    model.pop_front();
                }
            }
        } else {
            // Write: a length (scaled up now and then to fill the ring) and bytes.
            if (i >= size) break;
            u32 length = data[i++];
            if (op & 4) length *= 97;
            piece.assign(length, 0);
            for (u32 k = 0; k < length; k++) piece[k] = i < size ? data[i + k % (size - i)] : u8(k);
            if (length && i < size) piece[0] = data[i];
            i += length < 64 ? length : 64;
            int assemble = (op & 2) != 0;
            u32 stored = MidiRing_Write(ring.get(), piece.data(), length, clock, assemble);
            if (assemble && (stored || ring->sysexLength)) modelled = false;
            if (!assemble && stored) {
                if (stored != length) __builtin_trap();
                if (modelled) model.push_back(piece);
            }
        }
        if (MidiRing_Used(ring.get()) > MIDIRING_CAPACITY) __builtin_trap();
        if (ring->sysexLength > MIDIRING_SYSEX_CAPACITY) __builtin_trap();
    }
    MidiRing_Destroy(ring.get());
}

} // namespace midi_ring_fuzz
