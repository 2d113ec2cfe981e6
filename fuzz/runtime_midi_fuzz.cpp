// libFuzzer target: MIDI bytes into a "Tavik In" callback, then a frame.
#include "fuzz/runtime_engine_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    runtime_engine_fuzz::RunMidi(data, size);
    return 0;
}
