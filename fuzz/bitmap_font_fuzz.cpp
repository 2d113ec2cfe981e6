// libFuzzer entry for the bitmap-font check and the glyph-grid conversion.
#include <cstddef>
#include <cstdint>

#include "fuzz/bitmap_font_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bitmap_font_fuzz::Run(data, size);
    return 0;
}
