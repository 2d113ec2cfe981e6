// Budget-grown texts of records.
#include "runtime/budget_string.h"

#include <cstring>

#include "runtime/budget.h"

static void BudgetString_ZeroFill(string* text)
{
    // Zeroes from the end of the text up to the next word boundary past it. A length of 5 clears
    // bytes 5 to 7, and a length of 8 clears bytes 8 to 11.
    u32 end = (text->length & ~3u) + 4;
    std::memset(text->text + text->length, 0, end - text->length);
}

i32 BudgetString_Reserve(string* text, char* inlineBuffer, u32 limit, u32 size, bool keep)
{
    // A string with no buffer is left alone.
    if (!text->text) return i32(text->length);
    // need rounds up to the word past size, capped at limit. A size of 10 gives 12, a size of 12
    // gives 16, and a size of limit or more gives limit.
    u32 need = size >= limit ? limit : (size & ~3u) + 4;
    if (need > limit) need = limit;
    if (need <= text->capacity) return i32(text->length);
    // Doubling keeps a text built by appends to a logarithmic number of copies.
    u32 grown = text->capacity * 2;
    // The new capacity is the larger of the doubled capacity (capped at limit) and need. For
    // example, capacity 16 and need 20 give 32, or 24 when the limit is 24.
    u32 capacity = grown > need ? (grown < limit ? grown : limit) : need;
    char* block = static_cast<char*>(Budget_Alloc(capacity));
    if (!block) return i32(text->length);
    u32 n = keep ? text->length : 0;
    if (n) std::memcpy(block, text->text, n);
    // The inline buffer belongs to the record and is never freed.
    if (text->text != inlineBuffer) Budget_Free(text->text);
    text->text = block;
    text->capacity = capacity;
    text->length = n;
    BudgetString_ZeroFill(text);
    return i32(n);
}

void BudgetString_Release(string* text, char* inlineBuffer, u32 inlineSize)
{
    if (text->text && text->text != inlineBuffer) Budget_Free(text->text);
    text->text = inlineBuffer;
    text->capacity = inlineSize;
    text->length = 0;
    // Clearing the first word leaves the empty text terminated.
    std::memset(inlineBuffer, 0, 4);
}
