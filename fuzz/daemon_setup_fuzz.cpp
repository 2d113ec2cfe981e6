// libFuzzer entry for the daemon's "Setup" text.
#include <cstddef>
#include <cstdint>

#include "fuzz/daemon_setup_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    daemon_setup_fuzz::Run(data, size);
    return 0;
}
