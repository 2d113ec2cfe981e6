// libFuzzer entry for save -> open -> save: see project_roundtrip_fuzz_harness.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/project_roundtrip_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    project_roundtrip_fuzz::Run(data, size);
    return 0;
}
