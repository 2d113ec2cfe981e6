// libFuzzer entry for the device-link hub's packet handling.
#include <cstddef>
#include <cstdint>

#include "fuzz/link_hub_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    link_hub_fuzz::Run(data, size);
    return 0;
}
