// libFuzzer entry for the string decoder and the type setter: arbitrary bytes
// decoded in every encoding, then laid out in a box and with modes taken from
// the first bytes, and the line spans checked.
#include <cstddef>
#include <cstdint>

#include "fuzz/text_layout_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    text_layout_fuzz::Run(data, size);
    return 0;
}
