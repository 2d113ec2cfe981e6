// The bounded history of labelled edit pairs: an undo list (newest last), a
// redo list (most recently undone first), one prepared entry waiting for the
// plug-ins' consent, and the positions that tell whether the project differs
// from its saved state. The history only stores texts; callers apply them.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"
#include "foundation/str.h"

struct UNDO_ENTRY;
struct UNDO_LIST : list<UNDO_LIST, UNDO_ENTRY> {};

// A counted text inside an entry's block.
struct UNDO_TEXT {
    const char* text;
    u32 length;
};

// One tracked block: this header, then the redo text, the undo text, the
// label and the names of the interfaces shown, each padded to a multiple of
// four with room for its zero.
struct UNDO_ENTRY : element<UNDO_LIST, UNDO_ENTRY> {
    UNDO_TEXT label;
    UNDO_TEXT redo;
    UNDO_TEXT undo;
    // The name of the interface shown before and after the edit (a null text
    // when none was): a replay that moves the view shows it again.
    UNDO_TEXT shownBefore;
    UNDO_TEXT shownAfter;
    u32 size; // bytes of the whole block
};

// Together both lists hold at most this many bytes after a commit; the
// oldest undo entries go first and the entry just committed always stays.
constexpr u64 UNDO_BYTE_BUDGET = 256ull << 20;

struct UNDO_HISTORY {
    i32 limit = 1;
    UNDO_ENTRY* pending = nullptr;
    UNDO_LIST undoList;
    UNDO_LIST redoList;
    u32 position = 0;
    u32 savedPosition = 0;
    // Set when the saved state can no longer be reached (its entries were
    // dropped or merged away): modified until the next save, open or new.
    u8 savedLost = 0;
    u64 bytes = 0; // blocks of both lists
    u64 byteBudget = UNDO_BYTE_BUDGET;
};

void Undo_Init(UNDO_HISTORY* history);
void Undo_Free(UNDO_HISTORY* history);
// Frees every entry of one list, oldest (or head) first.
void Undo_FreeList(UNDO_HISTORY* history, UNDO_LIST* list);
void Undo_SetLimit(UNDO_HISTORY* history, i32 count);
void Undo_Clear(UNDO_HISTORY* history, u32 value);
// 1 with a new pending entry holding copies of the texts (null reads as
// empty, except the names of the interfaces shown: null is none); 0 when the
// block cannot be made (no pending entry then).
int Undo_Prepare(UNDO_HISTORY* history, const char* label, const string* redo, const string* undo,
                 const char* shownBefore = nullptr, const char* shownAfter = nullptr);
void Undo_Cancel(UNDO_HISTORY* history);
int Undo_Commit(UNDO_HISTORY* history);
UNDO_ENTRY* Undo_TopUndo(UNDO_HISTORY* history);
UNDO_ENTRY* Undo_TopRedo(UNDO_HISTORY* history);
int Undo_Undo(UNDO_HISTORY* history, string* out);
int Undo_Redo(UNDO_HISTORY* history, string* out);
void Undo_MarkSaved(UNDO_HISTORY* history);
int Undo_IsModified(const UNDO_HISTORY* history);
// Merges the newest n undo entries into one (label of the oldest, redo texts
// oldest first, undo texts newest first, the interface shown before the oldest
// and after the newest); the position drops by n - 1.
int Undo_MergeLast(UNDO_HISTORY* history, i32 n);
