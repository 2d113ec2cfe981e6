// libFuzzer entry for resource names over folder, archive and memory sources.
#include <cstddef>
#include <cstdint>

#include "fuzz/resource_name_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    name_fuzz::Run(data, size);
    return 0;
}
