// The undo history: entries are single tracked blocks moved between two
// intrusive lists; the positions count commits, undos and redos.
#include "editor/undo_history.h"

#include <new>

#include <cstring>

#include "foundation/mem.h"

static constexpr u32 UNDO_ENTRY_TAG = FOURCC("UNDO");

// Room for the text and its zero, rounded up to a multiple of four: 0 and 3 give 4, while 4 and 5
// give 8.
static u32 Undo_Padded(u32 length) { return (length + 4u) & ~3u; }

// Undo_Prepare's and Undo_MergeLast's texts and lengths arrays, and the slots array below, all use
// this slot order.
constexpr int UNDO_TEXTS = 5; // redo, undo, label, shown before, shown after

// A block with room for the texts (a null one has none and stays null); null
// when a size overflows or the allocator refuses.
static UNDO_ENTRY* Undo_NewEntry(const char* const* texts, const u32* lengths)
{
    u64 size = sizeof(UNDO_ENTRY);
    for (int i = 0; i < UNDO_TEXTS; i++)
        if (texts[i]) size += Undo_Padded(lengths[i]);
    // The size is summed in 64 bits so it cannot wrap, and the cap keeps it within the i32 that
    // Mem_Alloc takes.
    if (size > 0x7FFFFFF0u) return nullptr;
    void* block = Mem_Alloc(i32(size), UNDO_ENTRY_TAG);
    if (!block) return nullptr;
    UNDO_ENTRY* e = new (block) UNDO_ENTRY();
    e->size = u32(size);
    char* p = reinterpret_cast<char*>(e + 1);
    UNDO_TEXT* slots[UNDO_TEXTS] = {&e->redo, &e->undo, &e->label, &e->shownBefore, &e->shownAfter};
    for (int i = 0; i < UNDO_TEXTS; i++) {
        if (!texts[i]) {
            *slots[i] = UNDO_TEXT{nullptr, 0};
            continue;
        }
        u32 n = lengths[i], padded = Undo_Padded(n);
        if (n) std::memcpy(p, texts[i], n);
        // Zero-filling the padding means each stored text ends in a zero.
        std::memset(p + n, 0, padded - n);
        slots[i]->text = p;
        slots[i]->length = n;
        p += padded;
    }
    return e;
}

static void Undo_FreeEntry(UNDO_ENTRY* e)
{
    if (!e) return;
    e->~UNDO_ENTRY();
    Mem_Free(e, UNDO_ENTRY_TAG);
}

static void Undo_Link(UNDO_HISTORY* h, UNDO_LIST* l, UNDO_ENTRY* e, bool atHead)
{
    if (atHead)
        List_Prepend<UNDO_LIST, UNDO_ENTRY>(l, e);
    else
        List_Append<UNDO_LIST, UNDO_ENTRY>(l, e);
    // bytes covers the blocks of both lists and feeds the budget check in Undo_Commit.
    h->bytes += e->size;
}

static void Undo_Unlink(UNDO_HISTORY* h, UNDO_ENTRY* e)
{
    List_UnlinkNode<UNDO_LIST, UNDO_ENTRY>(e);
    h->bytes -= e->size;
}

static void Undo_DropOldest(UNDO_HISTORY* h)
{
    // Callers check that the undo list is not empty first.
    UNDO_ENTRY* e = h->undoList.first;
    Undo_Unlink(h, e);
    Undo_FreeEntry(e);
}

// The redo list goes: a saved state among its entries becomes unreachable.
static void Undo_DropRedo(UNDO_HISTORY* h)
{
    if (!h->redoList.count) return;
    // The subtraction is unsigned, so a saved position 1 to count steps ahead lies in the redo
    // list. Position 3, saved 5 and two redo entries gives 2 <= 2, so the save is lost; saved 1
    // wraps to a huge value and is kept.
    if (h->savedPosition != h->position && h->savedPosition - h->position <= h->redoList.count) h->savedLost = 1;
    Undo_FreeList(h, &h->redoList);
}

void Undo_Init(UNDO_HISTORY* h)
{
    h->limit = 1;
    h->pending = nullptr;
    h->undoList = UNDO_LIST();
    h->redoList = UNDO_LIST();
    h->position = h->savedPosition = 0;
    h->savedLost = 0;
    h->bytes = 0;
    h->byteBudget = UNDO_BYTE_BUDGET;
}

void Undo_FreeList(UNDO_HISTORY* h, UNDO_LIST* l)
{
    while (UNDO_ENTRY* e = l->first) {
        Undo_Unlink(h, e);
        Undo_FreeEntry(e);
    }
}

void Undo_Free(UNDO_HISTORY* h)
{
    Undo_Cancel(h);
    Undo_FreeList(h, &h->redoList);
    Undo_FreeList(h, &h->undoList);
}

void Undo_SetLimit(UNDO_HISTORY* h, i32 count)
{
    // Negative counts become 0. Trimming stops one below the limit so the next commit fits: limit
    // 3 with five entries leaves two, and limit 0 empties the list.
    h->limit = count > 0 ? count : 0;
    while (h->undoList.count && i32(h->undoList.count) >= h->limit) Undo_DropOldest(h);
}

void Undo_Clear(UNDO_HISTORY* h, u32 value)
{
    Undo_FreeList(h, &h->redoList);
    Undo_FreeList(h, &h->undoList);
    Undo_Cancel(h);
    // Both positions take the same value, so the history reads as unmodified.
    h->position = h->savedPosition = value;
    h->savedLost = 0;
}

int Undo_Prepare(UNDO_HISTORY* h, const char* label, const string* redo, const string* undo, const char* shownBefore,
                 const char* shownAfter)
{
    // Any earlier pending entry is discarded, leaving at most one.
    Undo_Cancel(h);
    const char* texts[UNDO_TEXTS] = {redo && redo->text ? redo->text : "", undo && undo->text ? undo->text : "",
                                     label ? label : "", shownBefore, shownAfter};
    u32 lengths[UNDO_TEXTS] = {redo && redo->text ? redo->length : 0, undo && undo->text ? undo->length : 0,
                               u32(std::strlen(texts[2])), shownBefore ? u32(std::strlen(shownBefore)) : 0,
                               shownAfter ? u32(std::strlen(shownAfter)) : 0};
    h->pending = Undo_NewEntry(texts, lengths);
    return h->pending != nullptr;
}

void Undo_Cancel(UNDO_HISTORY* h)
{
    Undo_FreeEntry(h->pending);
    h->pending = nullptr;
}

int Undo_Commit(UNDO_HISTORY* h)
{
    UNDO_ENTRY* e = h->pending;
    if (!e) return 0;
    // The redo list goes first, so its bytes do not count against the budget. The loops stop at an
    // empty undo list, so the new entry is linked even when it alone exceeds the budget.
    Undo_DropRedo(h);
    while (h->undoList.count && i32(h->undoList.count) >= h->limit) Undo_DropOldest(h);
    while (h->undoList.count && h->bytes + e->size > h->byteBudget) Undo_DropOldest(h);
    h->pending = nullptr;
    Undo_Link(h, &h->undoList, e, false);
    h->position++;
    return 1;
}

UNDO_ENTRY* Undo_TopUndo(UNDO_HISTORY* h) { return h->undoList.last; }

UNDO_ENTRY* Undo_TopRedo(UNDO_HISTORY* h) { return h->redoList.first; }

static void Undo_CopyOut(string* out, const UNDO_TEXT& t)
{
    if (out) out->AssignN(t.text, i32(t.length));
}

int Undo_Undo(UNDO_HISTORY* h, string* out)
{
    UNDO_ENTRY* e = h->undoList.last;
    if (!e) return 0;
    // The text is copied out before the entry moves, any pending entry is discarded, and the entry
    // becomes the head of the redo list.
    Undo_CopyOut(out, e->undo);
    Undo_Cancel(h);
    h->position--;
    Undo_Unlink(h, e);
    Undo_Link(h, &h->redoList, e, true);
    return 1;
}

int Undo_Redo(UNDO_HISTORY* h, string* out)
{
    UNDO_ENTRY* e = h->redoList.first;
    if (!e) return 0;
    Undo_CopyOut(out, e->redo);
    Undo_Cancel(h);
    h->position++;
    Undo_Unlink(h, e);
    Undo_Link(h, &h->undoList, e, false);
    return 1;
}

void Undo_MarkSaved(UNDO_HISTORY* h)
{
    // Dropping redo entries means the saved position can never lie ahead of the current one.
    Undo_FreeList(h, &h->redoList);
    h->savedPosition = h->position;
    h->savedLost = 0;
}

int Undo_IsModified(const UNDO_HISTORY* h) { return h->savedLost || h->position != h->savedPosition ? 1 : 0; }

int Undo_MergeLast(UNDO_HISTORY* h, i32 n)
{
    if (n < 2 || h->undoList.count < u32(n)) return 0;
    UNDO_ENTRY* first = h->undoList.last;
    // The walk goes back n - 1 steps from the newest entry to the oldest one being merged.
    for (i32 i = 1; i < n; i++) first = first->prev;
    dstring redo(4096), undo(4096);
    for (UNDO_ENTRY* e = first; e; e = e->next) redo.AppendN(e->redo.text, i32(e->redo.length));
    for (UNDO_ENTRY* e = h->undoList.last;; e = e->prev) {
        undo.AppendN(e->undo.text, i32(e->undo.length));
        if (e == first) break;
    }
    u64 redoLength = 0, undoLength = 0;
    for (UNDO_ENTRY* e = first; e; e = e->next) {
        redoLength += e->redo.length;
        undoLength += e->undo.length;
    }
    // Comparing against separately summed lengths catches a dstring that could not grow, and
    // leaves the history unchanged.
    if (redo.length != redoLength || undo.length != undoLength) return 0; // a text could not grow
    const UNDO_ENTRY* last = h->undoList.last;
    const char* texts[UNDO_TEXTS] = {redo.text, undo.text, first->label.text, first->shownBefore.text,
                                     last->shownAfter.text};
    u32 lengths[UNDO_TEXTS] = {redo.length, undo.length, first->label.length, first->shownBefore.length,
                               last->shownAfter.length};
    // The merged entry is built before anything is freed, so a failure leaves the history intact.
    UNDO_ENTRY* merged = Undo_NewEntry(texts, lengths);
    if (!merged) return 0;
    while (h->undoList.last != first) {
        UNDO_ENTRY* e = h->undoList.last;
        Undo_Unlink(h, e);
        Undo_FreeEntry(e);
    }
    Undo_Unlink(h, first);
    Undo_FreeEntry(first);
    Undo_Link(h, &h->undoList, merged, false);
    Undo_DropRedo(h);
    // The states between the merged entries are gone: a save among them is unreachable.
    u32 start = h->position - u32(n);
    // A save 1 to n - 1 steps back lies between merged states. With position 10 and n 3, start is
    // 7 and the new position 8: saved 9 is lost, saved 7 stays and saved 10 moves to 8.
    if (!h->savedLost && h->savedPosition != h->position) {
        u32 back = h->position - h->savedPosition;
        if (back < u32(n)) h->savedLost = 1;
    }
    bool savedAtEnd = !h->savedLost && h->savedPosition == h->position;
    h->position = start + 1;
    if (savedAtEnd) h->savedPosition = h->position;
    return 1;
}
