// libFuzzer target: operations on one MIDI ring.
#include "fuzz/midi_ring_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    midi_ring_fuzz::Run(data, size);
    return 0;
}
