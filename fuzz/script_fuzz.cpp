// libFuzzer entry for the script compiler and VM (run it with -timeout: every
// compile is linear in its text and every run is bounded by its budgets).
#include <cstddef>
#include <cstdint>

#include "fuzz/script_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    script_fuzz::Run(data, size);
    return 0;
}
