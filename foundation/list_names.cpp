// Name comparison of name-keyed lists.
#include <cstring>

#include "foundation/list.h"

int BsTree_CompareNames(const string* a, const string* b)
{
    const char* x = a && a->text ? a->text : "";
    const char* y = b && b->text ? b->text : "";
    // strcmp compares unsigned bytes, as the lists order them.
    return std::strcmp(x, y);
}

int BsTree_CompareNameN(const char* name, const char* key, u32 cut)
{
    const char* a = name ? name : "";
    const char* b = key ? key : "";
    if (cut == 0xFFFFFFFFu) return std::strcmp(a, b);
    int c = std::strncmp(a, b, cut);
    if (c) return c;
    // Equal over the first cut characters: a longer name sorts after the cut key.
    return strnlen(a, cut) == cut ? u8(a[cut]) : 0;
}
