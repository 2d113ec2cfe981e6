// Assigning rewritten texts: whole-word replacement and splicing.
#include <cstring>

#include "foundation/str.h"
#include "foundation/str_local.h"
#include "foundation/text.h"

i32 string::AssignReplaceWord(const char* source, const char* word, const char* replacement)
{
    if (!Str_CanWrite(this)) return i32(length);
    size_t textLen = source ? std::strlen(source) : 0;
    size_t wordLen = word ? std::strlen(word) : 0;
    size_t replLen = replacement ? std::strlen(replacement) : 0;
    // Inputs inside this buffer are copied: it is rewritten (and maybe freed).
    STR_SOURCE s(this, source, textLen), w(this, word, wordLen), r(this, replacement, replLen);
    u64 estimate = textLen;
    if (wordLen && replLen > wordLen) estimate = u64(textLen) * replLen / wordLen;
    if (estimate > length) Reserve(Str_ClampSize(estimate), false);
    // The whole capacity: a result of capacity - 1 characters fits.
    length = u32(Str_ReplaceWord(text, s.p, w.p, r.p, i32(capacity)));
    Str_ZeroFill(this);
    return Compact();
}

i32 string::AssignSplice(const char* source, const char* replacement, i32 position, i32 count)
{
    if (!Str_CanWrite(this)) return i32(length);
    size_t textLen = source ? std::strlen(source) : 0;
    size_t replLen = replacement ? std::strlen(replacement) : 0;
    STR_SOURCE s(this, source, textLen), r(this, replacement, replLen);
    // The exact result length: only a position inside the text inserts, and
    // the skipped count stops at the text's end.
    i64 estimate = i64(textLen);
    if (position >= 0 && u64(position) < textLen) {
        i64 skipped = count < 0 ? 0 : count;
        if (skipped > i64(textLen) - position) skipped = i64(textLen) - position;
        estimate += i64(replLen) - skipped;
    }
    if (estimate > i64(length)) Reserve(Str_ClampSize(size_t(estimate)), false);
    length = u32(Str_Splice(text, s.p, r.p, position, count, i32(capacity)));
    Str_ZeroFill(this);
    return Compact();
}
