// libFuzzer entry for link stream framing.
#include <cstddef>
#include <cstdint>

#include "fuzz/link_stream_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    link_stream_fuzz::Run(data, size);
    return 0;
}
