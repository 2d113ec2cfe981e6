// libFuzzer entry for the preferences-file reader and the initial frame.
#include <cstddef>
#include <cstdint>

#include "fuzz/prefs_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    prefs_fuzz::Run(data, size);
    return 0;
}
