// libFuzzer entry for Png_DecodeMemory and Png_GetImageSize.
#include <cstddef>
#include <cstdint>

#include "fuzz/png_decode_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    png_fuzz::Run(data, size);
    return 0;
}
