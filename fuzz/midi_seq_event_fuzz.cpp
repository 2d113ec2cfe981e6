// libFuzzer entry for the ALSA reader's decode path.
#include <cstddef>
#include <cstdint>

#include "fuzz/midi_seq_event_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    midi_seq_event_fuzz::Run(data, size);
    return 0;
}
