/*
 * Keeps one colour entry per text byte as a gap buffer: front holds the entries up to the gap in
 * order, and back holds the rest reversed, so back's last element is the entry right after the
 * gap. MoveGap shifts entries across so that edits at a position touch only the vector ends.
 * Indices past the stored length read as unset defaults. Only SetRange and a non-empty Restore
 * grow the store, through Extend.
 */
#include "controls/text/character_colors.h"

#include <algorithm>

using zv::TextColorEntry;

u64 CharacterColors_Length(CHARACTER_COLORS c) { return c.front->size() + c.back->size(); }

TextColorEntry CharacterColors_At(CHARACTER_COLORS c, u64 i)
{
    u64 f = c.front->size();
    if (i < f) return (*c.front)[i];
    // Back is reversed: with front size 3 and back [z, y], index 3 is y and index 4 is z.
    if (i - f < c.back->size()) return (*c.back)[c.back->size() - 1 - (i - f)];
    return {};
}

// Stops early when p exceeds the length, leaving every entry in front.
static void MoveGap(CHARACTER_COLORS c, u64 p)
{
    while (c.front->size() > p) {
        c.back->push_back(c.front->back());
        c.front->pop_back();
    }
    while (c.front->size() < p && !c.back->empty()) {
        c.front->push_back(c.back->back());
        c.back->pop_back();
    }
}

static void Extend(CHARACTER_COLORS c, u64 n)
{
    if (n <= CharacterColors_Length(c)) return;
    MoveGap(c, CharacterColors_Length(c));
    c.front->resize(n);
}

// No bounds check is made here, so callers extend the store to cover i first.
static TextColorEntry& Entry(CHARACTER_COLORS c, u64 i)
{
    u64 f = c.front->size();
    return i < f ? (*c.front)[i] : (*c.back)[c.back->size() - 1 - (i - f)];
}

void CharacterColors_SetRange(CHARACTER_COLORS c, const TextColorEntry& color, u64 a, u64 b, u64 textLength)
{
    b = std::min(b, textLength);
    if (a >= b) return;
    Extend(c, b);
    for (u64 i = a; i < b; i++) {
        Entry(c, i) = color;
        Entry(c, i).set = 1;
    }
}

void CharacterColors_ClearRange(CHARACTER_COLORS c, u64 a, u64 b)
{
    b = std::min(b, CharacterColors_Length(c));
    for (u64 i = a; i < b; i++) Entry(c, i).set = 0;
}

void CharacterColors_ClearAll(CHARACTER_COLORS c)
{
    for (TextColorEntry& e : *c.front) e.set = 0;
    for (TextColorEntry& e : *c.back) e.set = 0;
}

void CharacterColors_Insert(CHARACTER_COLORS c, u64 p, u64 n)
{
    // An empty store stays empty, since entries that are not stored already read as unset.
    if (n == 0 || p > CharacterColors_Length(c) || CharacterColors_Length(c) == 0) return;
    MoveGap(c, p);
    TextColorEntry copy = p > 0 ? c.front->back() : TextColorEntry{};
    c.front->insert(c.front->end(), n, copy);
}

void CharacterColors_Remove(CHARACTER_COLORS c, u64 p, u64 n)
{
    u64 length = CharacterColors_Length(c);
    if (n == 0 || p >= length) return;
    MoveGap(c, p);
    n = std::min(n, length - p);
    // After the gap move, back's last n elements are entries p..p+n-1.
    c.back->resize(c.back->size() - n);
}

std::vector<TextColorEntry> CharacterColors_Snapshot(CHARACTER_COLORS c, u64 p, u64 n)
{
    std::vector<TextColorEntry> out;
    u64 length = CharacterColors_Length(c);
    bool any = false;
    for (u64 i = p; i < p + n && i < length && !any; i++) any = CharacterColors_At(c, i).set != 0;
    if (!any) return out;
    out.reserve(n);
    for (u64 i = p; i < p + n; i++) out.push_back(CharacterColors_At(c, i));
    return out;
}

void CharacterColors_Restore(CHARACTER_COLORS c, u64 p, u64 count, const std::vector<TextColorEntry>& snapshot)
{
    if (count == 0) return;
    if (snapshot.empty()) {
        // Unset entries: only where a stored tail would otherwise shift.
        if (p < CharacterColors_Length(c)) {
            MoveGap(c, p);
            c.front->insert(c.front->end(), count, TextColorEntry{});
        }
        return;
    }
    // Pads with unset entries up to p so that the snapshot lands at p.
    Extend(c, p);
    MoveGap(c, p);
    c.front->insert(c.front->end(), snapshot.begin(), snapshot.end());
}
