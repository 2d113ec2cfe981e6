// libFuzzer entry for project and edit texts with the runtime's object
// elements, read into a host window holding objects.
#include <cstddef>
#include <cstdint>

#include "fuzz/runtime_text_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    runtime_text_fuzz::Run(data, size);
    return 0;
}
