// libFuzzer entry for port sharing with an input policy that refuses.
#include <cstddef>
#include <cstdint>

#include "fuzz/link_consent_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    link_consent_fuzz::Run(data, size);
    return 0;
}
