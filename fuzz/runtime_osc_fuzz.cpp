// libFuzzer target: OSC datagrams into a running engine.
#include "fuzz/runtime_engine_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    runtime_engine_fuzz::RunOsc(data, size);
    return 0;
}
