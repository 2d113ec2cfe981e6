// Folding "." and ".." out of paths.
#include "foundation/str.h"
#include "foundation/vfs.h"

namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Drops the last component of s and the separators after it, keeping the
// separator before it; never cuts below floor.
void RemoveLast(string* s, u32 floor)
{
    u32 n = s->length;
    while (n > floor && IsSeparator(s->text[n - 1])) n--;
    while (n > floor && !IsSeparator(s->text[n - 1])) n--;
    s->SetLength(i32(n));
}

// Appends path's components to s by the folding rules.
void Fold(string* s, const char* path, u32 floor)
{
    const char* p = path;
    while (*p) {
        while (IsSeparator(*p)) p++;
        const char* start = p;
        while (*p && !IsSeparator(*p)) p++;
        i32 n = i32(p - start);
        if (n == 0 || (n == 1 && start[0] == '.')) continue;
        if (n == 2 && start[0] == '.' && start[1] == '.') {
            RemoveLast(s, floor);
            continue;
        }
        if (s->length == 0 || !IsSeparator(s->text[s->length - 1])) s->AppendChar('/');
        s->AppendN(start, n);
    }
}

void DropTrailingSeparator(string* s, u32 floor)
{
    if (s->length > floor && IsSeparator(s->text[s->length - 1])) s->SetLength(i32(s->length - 1));
}
} // namespace

void Path_Normalize(string* s, const char* path)
{
    if (!s || !s->text) return;
    if (!path) path = "";
    if (IsSeparator(path[0]))
        s->Assign("/");
    else
        s->AppendChar('/');
    Fold(s, path, 0);
    DropTrailingSeparator(s, 0);
}

void Path_Combine(string* out, const char* root, const char* currentDir, const char* path)
{
    if (!out || !out->text) return;
    if (!path) path = "";
    out->Assign(root ? root : "");
    u32 floor = out->length;
    out->AppendChar('/');
    if (!IsSeparator(path[0]) && currentDir) Fold(out, currentDir, floor);
    Fold(out, path, floor);
    DropTrailingSeparator(out, floor);
}
