// Reading members: comparing, searching, path pieces and number scanning.
#include <cstring>

#include "foundation/str.h"
#include "foundation/str_local.h"
#include "foundation/text.h"

i32 string::Compare(const char* s) const
{
    if (!text) return i32(length);
    // A null s compares as an empty text.
    return std::strcmp(text, s ? s : "");
}

// Either side without text compares as an empty text.
i32 string::CompareString(const string* s) const { return std::strcmp(text ? text : "", s && s->text ? s->text : ""); }

// strcasecmp of the "C" locale: ASCII letters fold, other bytes compare as
// unsigned values.
static i32 String_CompareNoCase(const char* a, const char* b)
{
    if (!a) a = "";
    if (!b) b = "";
    for (;; a++, b++) {
        // Bytes are widened as unsigned, so bytes above 127 sort after ASCII.
        int ca = u8(*a), cb = u8(*b);
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        // The loop stops at the first difference or at a shared terminator: "abc" against "ABD"
        // gives 'c' - 'd' = -1.
        if (ca != cb || !ca) return ca - cb;
    }
}

i32 string::CompareNoCase(const char* s) const { return String_CompareNoCase(text, s); }

i32 string::CompareNoCaseString(const string* s) const { return String_CompareNoCase(text, s ? s->text : nullptr); }

i32 string::FindChar(char c, i32 start) const
{
    if (!text) return -1;
    if (start < 0) start = 0;
    if (u32(start) >= length) return -1;
    // Only the first length bytes are searched, so a zero byte inside the text can be found.
    const void* hit = std::memchr(text + start, c, length - u32(start));
    return hit ? i32((const char*)hit - text) : -1;
}

// Index 0 is never examined: 0 stands both for "found there" and for "none".
i32 string::FindLastChar(char c, i32 from) const
{
    if (!text) return -1;
    // -1, or any from at or past the length, starts the scan at index length; other negative
    // values find nothing. For "a.b", '.' gives 1, and 'a' gives 0 just as a miss does.
    if (from == -1 || (from >= 0 && u32(from) >= length)) from = i32(length);
    if (from < 0) return -1;
    for (i32 i = from; i >= 1; i--)
        if (text[i] == c) return i;
    return 0;
}

i32 string::FindAnyChar(const char* set) const
{
    if (!text || !set || !*set || length == 0) return -1;
    for (u32 i = 0; i < length; i++)
        if (text[i] && std::strchr(set, text[i])) return i32(i);
    return -1;
}

i32 string::Find(const char* s, i32 start) const
{
    if (!text) return -1;
    return Str_Find(text, s, start);
}

// Index of the last separator, -1 when none.
static i32 String_LastSeparator(const string* s)
{
    for (i32 i = i32(s->length) - 1; i >= 0; i--)
        if (Str_IsSeparatorChar(s->text[i])) return i;
    return -1;
}

const char* string::GetFileName(string* out) const
{
    if (!text) {
        if (out) out->Assign("");
        return nullptr;
    }
    // With no separator the index is -1, so the name starts at text[0].
    const char* name = text + (String_LastSeparator(this) + 1);
    if (!out) return name;
    if (out == this) {
        // The name moves to the front of this very buffer.
        out->Assign(name);
        // Assign copies a source that lies inside this buffer, and the name now starts at the
        // front, so text is returned.
        return text;
    }
    out->Assign(name);
    return name;
}

i32 string::GetFolder(string* out) const
{
    if (!out) return 0;
    i32 last = text ? String_LastSeparator(this) : -1;
    // A separator at index 0, as in "/a", also gives an empty folder; "dir/file" gives "dir".
    if (last <= 0) return out->Assign("");
    return out->AssignN(text, last);
}

void string::SplitNameExt(string* name, string* extension) const
{
    if (!text) {
        if (name) name->Assign("");
        if (extension) extension->Assign("");
        return;
    }
    // Either output may be this string, which is emptied first.
    char local[256];
    char* copy = local;
    // An output that is this string would be rewritten while being read, so the text and its
    // terminator are copied, to the heap from 256 characters on; a failed allocation returns with
    // both outputs unchanged.
    if (name == this || extension == this) {
        if (length >= sizeof local) copy = (char*)StrMem_Alloc(length + 1);
        if (!copy) return;
        std::memcpy(copy, text, length + 1);
    }
    const char* s = (name == this || extension == this) ? copy : text;
    i32 len = i32(length), end = len;
    // Scanning back, a '.' met before any separator starts the extension: "dir/a.b.c" gives the
    // name "a.b" and the extension ".c". Without one, end stays at the length and the extension is
    // empty.
    for (i32 i = len - 1; i >= 0; i--) {
        if (s[i] == '.') {
            end = i;
            break;
        }
        if (Str_IsSeparatorChar(s[i])) break;
    }
    i32 start = end;
    while (start > 0 && !Str_IsSeparatorChar(s[start - 1])) start--;
    if (name) name->AssignN(s + start, end - start);
    if (extension) extension->AssignN(s + end, len - end);
    if (copy != local) StrMem_Free(copy);
}

i32 string::ParseInt(const string* s, i32* out, i32 min, i32 max, i32 def)
{
    i32 v = 0;
    // v starts at 0 and takes whatever Str_ParseInt stores there; it is both returned and written
    // to out when out is given.
    Str_ParseInt(s ? s->text : nullptr, &v, min, max, def);
    if (out) *out = v;
    return v;
}

float string::ParseFloat(const string* s, float* out, float min, float max, float def)
{
    float v = 0;
    Str_ParseFloat(s ? s->text : nullptr, &v, min, max, def);
    if (out) *out = v;
    return v;
}
