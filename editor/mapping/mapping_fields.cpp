// Numbers and refusals shared by the mapping pages.
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "editor/mapping/mapping.h"
#include "link/midi_tables.h"
#include "windows/hint.h"

u32 Mapping_MessageType(u32 status)
{
    status &= 0xFF;
    return status < 0xF0 ? status & 0xF0 : status;
}

int Mapping_IsKnownType(u32 type)
{
    for (u32 i = 0; i < 19; i++) {
        u32 status = Midi_StatusByIndex(i);
        if (status != 0xF7 && status == type) return 1;
    }
    return 0;
}

i32 Mapping_ScaleShift(u32 type) { return (2 - i32(Midi_ValueByteCount(type))) * 7; }

i32 Mapping_StoreScale(i32 v, i32 shift)
{
    v <<= shift;
    // A one-byte value fills the low bits (127 becomes 16383); a 14-bit value is stored as it is.
    return shift == 7 ? v | (v >> 7) : v;
}

// Blanks around the number are allowed; anything else in the text is not.
static const char* Mapping_SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

int Mapping_ParseInt(const char* text, i32* out)
{
    if (!text) return 0;
    const char* p = Mapping_SkipBlanks(text);
    if (!*p) return 0;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    if (end == p || *Mapping_SkipBlanks(end) || errno == ERANGE) return 0;
    if (v < -2147483647LL - 1) v = -2147483647LL - 1;
    if (v > 2147483647LL) v = 2147483647LL;
    *out = i32(v);
    return 1;
}

int Mapping_ParseFloat(const char* text, float* out)
{
    double v;
    if (!Inspector_ParseNumber(text, &v) || !std::isfinite(v) || std::fabs(v) > 3.4028235e38) return 0;
    *out = float(v);
    return 1;
}

void Mapping_Refuse(WINDOW* field, const char* reason) { Inspector_Refuse(field, reason); }
