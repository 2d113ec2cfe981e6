// Texts of a record that are usually short or empty: a small inline buffer,
// grown into a budget block (doubling) when a longer text is written, never
// past Limit bytes, so writes cut at Limit - 1 characters like a fixed buffer
// of that size would.
#pragma once

#include "foundation/str.h"

// Makes room for size characters in text (see string::Reserve): a budget
// block of at most limit bytes replaces the buffer; inlineBuffer is the
// record's own, never freed. A refused block keeps the buffer as it is.
i32 BudgetString_Reserve(string* text, char* inlineBuffer, u32 limit, u32 size, bool keep);
// Frees a grown buffer and points text back at its empty inline buffer.
void BudgetString_Release(string* text, char* inlineBuffer, u32 inlineSize);

template <u32 Limit, u32 Inline>
class BUDGET_STRING : public mstring {
    static_assert(Inline >= 4 && Inline % 4 == 0 && Limit % 4 == 0 && Limit >= Inline, "word-sized buffers");

public:
    static constexpr u32 Size = Limit; // the longest text is Size - 1 characters
    char small[Inline];

    BUDGET_STRING() : mstring(small, Inline) {}
    BUDGET_STRING(const BUDGET_STRING&) = delete;
    BUDGET_STRING& operator=(const BUDGET_STRING&) = delete;
    ~BUDGET_STRING() override { BudgetString_Release(this, small, Inline); }

    bool CanGrow() const override { return capacity < Limit; }
    i32 Compact() override { return i32(length); }
    i32 Reserve(u32 size, bool keep) override { return BudgetString_Reserve(this, small, Limit, size, keep); }
    // Back to the inline buffer, empty.
    void Release() { BudgetString_Release(this, small, Inline); }
};
