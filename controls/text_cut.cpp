#include "controls/text_cut.h"

#include <cstring>

i32 Text_CutLength(const char* text, i32 maxBytes)
{
    if (!text || maxBytes <= 0) return 0;
    i32 n = i32(strnlen(text, size_t(maxBytes) + 1));
    if (n <= maxBytes) return n;
    n = maxBytes;
    // Step back over continuation bytes to the lead byte of the cut character.
    i32 lead = n;
    while (lead > 0 && (u8(text[lead]) & 0xC0) == 0x80) lead--;
    return lead;
}

void Text_AssignCut(string* out, const char* text)
{
    if (!out) return;
    i32 room = out->CanGrow() ? i32(strlen(text ? text : "")) : i32(out->capacity) - 1;
    out->AssignN(text ? text : "", Text_CutLength(text, room));
}
