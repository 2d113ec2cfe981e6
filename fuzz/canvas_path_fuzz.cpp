// libFuzzer target: canvas path commands, fills, strokes and hit regions.
#include "fuzz/canvas_path_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    canvas_path_fuzz::Run(data, size);
    return 0;
}
