// Name comparison of name-keyed lists.
#include "foundation/list.h"

int BsTree_CompareNames(const string* a, const string* b)
{
    const char* x = a && a->text ? a->text : "";
    const char* y = b && b->text ? b->text : "";
    return BsTree_CompareNameN(x, y, 0xFFFFFFFFu);
}

int BsTree_CompareNameN(const char* name, const char* key, u32 cut)
{
    const u8* a = reinterpret_cast<const u8*>(name ? name : "");
    const u8* b = reinterpret_cast<const u8*>(key ? key : "");
    for (u32 i = 0;; i++) {
        int ca = a[i];
        int cb = i < cut ? b[i] : 0;
        if (ca != cb) return ca - cb;
        if (!ca) return 0;
    }
}
