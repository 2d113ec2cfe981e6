// libFuzzer entry for skin archives: index read, then every member opened.
#include <cstddef>
#include <cstdint>

#include "fuzz/skin_archive_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    skin_fuzz::Run(data, size);
    return 0;
}
