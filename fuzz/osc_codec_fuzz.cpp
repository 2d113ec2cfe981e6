// libFuzzer target: arbitrary bytes as an OSC packet through the codec's readers.
#include "fuzz/osc_codec_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    osc_fuzz::Run(data, size);
    return 0;
}
