// libFuzzer entry for the device link's receive path and frame handler.
#include <cstddef>
#include <cstdint>

#include "fuzz/link_frame_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    link_frame_fuzz::Run(data, size);
    return 0;
}
