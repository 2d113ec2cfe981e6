// An ordered set of Unicode code points: the characters a glyph atlas prepares.
// Invalid code points are fatal (see text_assert.h).
#pragma once

#include <initializer_list>
#include <set>
#include <vector>

#include "foundation/base.h"

namespace zv {

class CharSet {
public:
    static constexpr u32 maxCodepoint = 0x10FFFF;

    // Below 0x110000 and not a surrogate (0xD800..0xDFFF).
    static bool isValidCodepoint(u32 codepoint);

    void add(u32 codepoint);
    void add(const std::vector<u32>& codepoints);
    void add(std::initializer_list<u32> codepoints);
    // Both ends inclusive.
    void addRange(u32 start, u32 end);

    std::set<u32>::const_iterator begin() const { return m_codepoints.begin(); }
    std::set<u32>::const_iterator end() const { return m_codepoints.end(); }
    size_t size() const { return m_codepoints.size(); }
    bool empty() const { return m_codepoints.empty(); }
    bool contains(u32 codepoint) const { return m_codepoints.count(codepoint) != 0; }

    // The shared sets, built once on first use: 0..127, and 32..126, 160..255
    // plus the 27 characters of code page 1252 at 0x80..0x9F.
    static const CharSet& ascii();
    static const CharSet& latin1();

private:
    std::set<u32> m_codepoints;
};

} // namespace zv
