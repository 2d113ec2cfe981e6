// The buffer the writers of large documents append into.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

// A growing text for writers of large documents: its buffer doubles when it
// is full and never shrinks while it lives, so that appending a text of n
// bytes piece by piece costs O(n) however the pieces are appended.
class XML_OUTPUT : public string {
public:
    explicit XML_OUTPUT(u32 size);
    ~XML_OUTPUT() override;
    XML_OUTPUT(const XML_OUTPUT&) = delete;
    XML_OUTPUT& operator=(const XML_OUTPUT&) = delete;

    bool CanGrow() const override;
    i32 Compact() override;
    i32 Reserve(u32 size, bool keep) override;
};
