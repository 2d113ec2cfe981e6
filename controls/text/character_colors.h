// The per-byte colour store of the text model, kept in a text run's two
// colour arrays as a gap buffer: the front array holds entries 0..f-1, the
// back array the rest in reverse order. Entries past the stored length are
// unset, so the store stays empty (and costs nothing) until a colour is set,
// and it never grows past the text.
#pragma once

#include <vector>

#include "foundation/base.h"
#include "render/text/text_run.h"

struct CHARACTER_COLORS {
    std::vector<zv::TextColorEntry>* front;
    std::vector<zv::TextColorEntry>* back;
};

u64 CharacterColors_Length(CHARACTER_COLORS c);
// Entry i, an unset default past the end.
zv::TextColorEntry CharacterColors_At(CHARACTER_COLORS c, u64 i);
// Sets (or clears) entries a..b-1, cut to textLength.
void CharacterColors_SetRange(CHARACTER_COLORS c, const zv::TextColorEntry& color, u64 a, u64 b, u64 textLength);
void CharacterColors_ClearRange(CHARACTER_COLORS c, u64 a, u64 b);
void CharacterColors_ClearAll(CHARACTER_COLORS c);
// n entries at p, each a copy of the entry before p (typed text takes the
// colour before it).
void CharacterColors_Insert(CHARACTER_COLORS c, u64 p, u64 n);
void CharacterColors_Remove(CHARACTER_COLORS c, u64 p, u64 n);
// Entries p..p+n-1; empty when none of them is set.
std::vector<zv::TextColorEntry> CharacterColors_Snapshot(CHARACTER_COLORS c, u64 p, u64 n);
// Inserts count entries at p holding the snapshot (unset ones for an empty snapshot).
void CharacterColors_Restore(CHARACTER_COLORS c, u64 p, u64 count, const std::vector<zv::TextColorEntry>& snapshot);
