// libFuzzer entry for port sharing in a hub with bound ports.
#include <cstddef>
#include <cstdint>

#include "fuzz/link_ports_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    link_ports_fuzz::Run(data, size);
    return 0;
}
