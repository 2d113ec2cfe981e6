// libFuzzer entry for scripts calling the host built-ins in a small project.
#include <cstddef>
#include <cstdint>

#include "fuzz/runtime_builtins_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    runtime_builtins_fuzz::Run(data, size);
    return 0;
}
