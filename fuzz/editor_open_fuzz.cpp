// libFuzzer entry for the editor's open path: see editor_fuzz_harness.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/editor_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    editor_fuzz::RunOpen(data, size);
    return 0;
}
