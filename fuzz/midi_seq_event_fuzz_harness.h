// The ALSA reader's decode path: a sequencer event made of the input's bytes
// (its type, flags and data; a variable-length event points at the rest of
// the input) decoded by libasound's coder in no-status mode. Shared by the
// fuzz target and the test that replays its saved corpus.
#pragma once

#include <string.h>

#include <vector>

#include "host/midi_seq_decode.h"

namespace midi_seq_event_fuzz {

inline void Run(const u8* data, size_t size)
{
    static snd_midi_event_t* decoder = [] {
        snd_midi_event_t* d = nullptr;
        snd_midi_event_new(16, &d);
        return d;
    }();
    if (size < 2) return;
    snd_seq_event_t ev;
    memset(&ev, 0, sizeof(ev));
    ev.type = data[0];
    ev.flags = data[1];
    size_t fixed = size - 2 < sizeof(ev.data) ? size - 2 : sizeof(ev.data);
    memcpy(&ev.data, data + 2, fixed);
    // The bytes of a variable-length event stay in the input.
    std::vector<u8> rest(data + 2 + fixed, data + size);
    if (snd_seq_ev_is_variable(&ev)) {
        ev.data.ext.len = unsigned(rest.size());
        ev.data.ext.ptr = rest.data();
    }
    std::vector<u8> bytes;
    if (MidiSeq_DecodeEvent(decoder, &ev, &bytes) && bytes.empty()) abort();
}

} // namespace midi_seq_event_fuzz
