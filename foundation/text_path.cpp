// Path pieces on C strings. Separators are '/', ':' and '\\'; an extension
// starts at the last '.' after the last separator.
#include <cstring>

#include "foundation/str_local.h"
#include "foundation/text.h"

void Path_SplitNameExt(const char* path, char* name, char* extension)
{
    if (name) name[0] = 0;
    if (extension) extension[0] = 0;
    if (!path) return;
    size_t len = std::strlen(path);
    size_t end = len;
    for (size_t i = len; i-- > 0;) {
        // Scanning back, a dot met before any separator starts the extension, which keeps its dot:
        // "dir/file.tar.gz" gives name "file.tar" and extension ".gz", while "a.d/file" hits the
        // separator first and has none.
        if (path[i] == '.') {
            end = i;
            break;
        }
        if (Str_IsSeparatorChar(path[i])) break;
    }
    size_t start = end;
    while (start > 0 && !Str_IsSeparatorChar(path[start - 1])) start--;
    if (name) {
        // memmove lets name share memory with path; name and extension must be large enough for
        // their parts.
        std::memmove(name, path + start, end - start);
        name[end - start] = 0;
    }
    if (extension && end < len) std::memmove(extension, path + end, len - end + 1);
}

char* Path_ReplaceExtension(char* path, const char* extension)
{
    if (!path) return path;
    size_t len = std::strlen(path);
    for (size_t i = len; i-- > 0;) {
        if (path[i] == '.') {
            len = i;
            break;
        }
        if (Str_IsSeparatorChar(path[i])) break;
    }
    // The extension is appended as given, dot included: "a/b.txt" with ".png" gives "a/b.png"; a
    // null extension only strips the old one.
    path[len] = 0;
    if (extension) std::strcpy(path + len, extension);
    return path;
}

i32 Path_GetFolder(const char* path, string* out)
{
    if (!out) return 0;
    if (!path) return out->Assign("");
    i32 last = -1;
    for (i32 i = 0; path[i]; i++)
        if (Str_IsSeparatorChar(path[i])) last = i;
    // A separator at index 0, as in "/x", gives an empty folder, as does a path with no separator.
    return last > 0 ? out->AssignN(path, last) : out->Assign("");
}

const char* Path_GetFileName(const char* path)
{
    if (!path) return nullptr;
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (Str_IsSeparatorChar(*p)) name = p + 1;
    return name;
}
