/*
 * Each font open gets its own heap copy of the default test font, which close frees; open refuses
 * other kinds and the one missingName, and counts successes in opened.
 */
#include "tests/support/test_font_source.h"

#include <cstring>
#include <vector>

#include "foundation/mem.h"
#include "render/bitmap_font.h"
#include "tests/support/test_fonts.h"

bool TestFontSource::open(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST*)
{
    if (kind != RESOURCE_FONT || (missingName && name && std::strcmp(name, missingName) == 0)) return false;
    std::vector<u8> file = MakeTestFont();
    void* copy = Sys_Malloc(file.size());
    if (!copy) return false;
    std::memcpy(copy, file.data(), file.size());
    // A copy that fails validation is freed before refusing, so a failed open keeps nothing
    // allocated.
    if (!Font_Validate(copy, u32(file.size()))) {
        Sys_Free(copy);
        return false;
    }
    entry->kind = kind;
    entry->source = this;
    entry->data = copy;
    opened++;
    return true;
}

void TestFontSource::close(RESOURCE_ENTRY* entry)
{
    Sys_Free(entry->data);
    entry->data = nullptr;
}
