// libFuzzer entry for the window-tree XML reader: edits applied to a small
// tree of registered classes, then their undo texts.
#include <cstddef>
#include <cstdint>

#include "fuzz/window_xml_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    window_xml_fuzz::Run(data, size);
    return 0;
}
