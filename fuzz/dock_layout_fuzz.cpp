// libFuzzer entry for the dock layout reader and the dock's tree operations.
#include <cstddef>
#include <cstdint>

#include "fuzz/dock_layout_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dock_layout_fuzz::Run(data, size);
    return 0;
}
