// The OSC address check: the runtime cleans what it stores (blanks and
// control characters dropped, a leading '/' added), so an address is accepted
// only when it would be stored exactly as typed.
#include <cstring>

#include "editor/mapping/mapping.h"

int Osc_CheckAddress(const char* text, const char** reason)
{
    const char* why = nullptr;
    size_t n = text ? std::strlen(text) : 0;
    if (n == 0)
        why = "An OSC address cannot be empty";
    else if (n > 255)
        why = "An OSC address holds at most 255 characters";
    else if (text[0] != '/')
        why = "An OSC address starts with '/'";
    for (size_t i = 0; !why && i < n; i++) {
        unsigned char c = u8(text[i]);
        if (c <= ' ' || c >= 0x7F)
            why = "An OSC address holds printable ASCII characters without blanks";
        else if (c == '#' || c == ',')
            why = "An OSC address cannot hold '#' or ','";
    }
    if (reason) *reason = why;
    return why ? 0 : 1;
}
