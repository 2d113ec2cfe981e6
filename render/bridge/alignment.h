// The toolkit's packed text settings and their type-setter codes.
#pragma once

#include "foundation/base.h"

namespace zvOskelBridge {

// Text-alignment bits of a window: bits 4-5 horizontal (01 left, 11 centre,
// 10 right), bits 6-7 vertical (01 top, 11 middle, 10 bottom). Codes 0, 1, 2
// are those of the type setter.
class Alignment {
public:
    Alignment(u32 horizontal, u32 vertical);
    static Alignment fromRaw(u32 raw);
    u32 raw() const { return m_raw; }
    u32 horizontal() const; // the pair 00 reads as 0
    u32 vertical() const;
    bool operator==(const Alignment&) const = default;

private:
    Alignment() = default;
    u32 m_raw = 0x50;
};

// Bits 0-1 the line-break mode (00 none, 10 words, 01 characters), bits 2-3
// the truncation mode (00 none, 01 stop, 10 ellipsis).
class Wrapping {
public:
    Wrapping(u32 lineBreakMode, u32 truncationMode);
    void set(u32 raw) { m_raw = raw; }
    u32 raw() const { return m_raw; }
    u32 firstMode() const;  // line break; the pair 11 reads as 0
    u32 secondMode() const; // truncation; the pair 11 reads as 0
    bool operator==(const Wrapping&) const = default;

private:
    u32 m_raw = 0;
};

} // namespace zvOskelBridge
