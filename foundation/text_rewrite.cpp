// Rewriting a text into an output buffer: whole-word replacement and splicing.
#include <cstring>

#include "foundation/str_local.h"
#include "foundation/text.h"

static bool Rewrite_IsWordChar(char c) { return Str_IsAlpha(c) || Str_IsDigit(c) || c == '_'; }

i32 Str_ReplaceWord(char* out, const char* text, const char* word, const char* replacement, i32 size)
{
    if (!out || size < 1) return 0;
    if (!text) text = "";
    if (!word) word = "";
    if (!replacement) replacement = "";
    size_t wordLen = std::strlen(word);
    i32 n = 0;
    // The character before a match is the last one copied from the text, so
    // back-to-back occurrences are all replaced.
    char before = 0;
    while (*text && n < size - 1) {
        if (wordLen && !Rewrite_IsWordChar(before) && std::strncmp(text, word, wordLen) == 0) {
            for (const char* r = replacement; *r && n < size - 1; r++) out[n++] = *r;
            text += wordLen;
            continue;
        }
        before = *text;
        out[n++] = *text++;
    }
    out[n] = 0;
    return n;
}

i32 Str_Splice(char* out, const char* text, const char* replacement, i32 position, i32 count, i32 size)
{
    if (!out || size < 1) return 0;
    if (!text) text = "";
    if (!replacement) replacement = "";
    i32 n = 0, i = 0;
    bool done = false;
    while (text[i] && n < size - 1) {
        if (!done && i == position) {
            done = true;
            for (const char* r = replacement; *r && n < size - 1; r++) out[n++] = *r;
            for (i32 k = 0; k < count && text[i]; k++) i++;
            continue;
        }
        out[n++] = text[i++];
    }
    out[n] = 0;
    return n;
}
