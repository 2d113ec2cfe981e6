// libFuzzer entry for the XML reader and writer.
#include <cstddef>
#include <cstdint>

#include "fuzz/xml_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xml_fuzz::Run(data, size);
    return 0;
}
