// libFuzzer entry for the text model: bytes become a start text, carets and
// a sequence of edits checked against a reference model (see the harness).
#include <cstddef>
#include <cstdint>

#include "fuzz/text_edit_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    text_edit_fuzz::Run(data, size);
    return 0;
}
