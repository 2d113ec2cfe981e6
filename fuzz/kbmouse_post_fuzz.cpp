// libFuzzer entry for playing keyboard and mouse event records.
#include <cstddef>
#include <cstdint>

#include "fuzz/kbmouse_post_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kbmouse_post_fuzz::Run(data, size);
    return 0;
}
