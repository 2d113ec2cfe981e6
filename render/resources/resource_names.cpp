// Resource names: which names the sources accept, and the scale suffix.
#include <cstring>

#include "render/resources/sources.h"

bool ResourceName_IsSafe(const char* name)
{
    // Names reach here from projects and devices; only Resource_AddSourcePath
    // may bring in an absolute path.
    if (!name || !*name || *name == '/') return false;
    const char* part = name;
    for (const char* p = name;; p++) {
        if (*p == '\\') return false;
        if (*p == '/' || *p == 0) {
            size_t n = size_t(p - part);
            if (n == 0) return false;
            if (n == 2 && part[0] == '.' && part[1] == '.') return false;
            if (*p == 0) return true;
            part = p + 1;
        }
    }
}

bool ResourceName_MakeKey(string* key, const char* name, i32 scale)
{
    if (!name || scale < 0 || scale > 30) return false;
    key->Clear();
    size_t n = strlen(name);
    if (n + 1 > key->capacity) return false;
    key->Assign(name);
    if (scale > 0) {
        char suffix[16];
        int m = snprintf(suffix, sizeof suffix, "@%dx", 1 << scale);
        if (key->length + u32(m) + 1 > key->capacity) return false;
        key->Append(suffix);
    }
    return true;
}
