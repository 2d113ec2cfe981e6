// The order of a list's rows. A row is placed before the first row (with a
// sort cell) that its compare callback puts after it, so equal rows keep the
// order in which they were placed. Placing is deferred: requests are merged
// into the sorted rows when the order is next read, which gives the same
// order as placing each in turn while the callback orders consistently. When
// some row lacks a sort cell the rows are walked as the rule says, one
// placement at a time. The caller's callback is only ever called by this
// file's walk and merge, which never index past their ranges whatever it
// answers.
#include <algorithm>

#include "controls/list.h"
#include "render/resources/resource_manager.h"

namespace {

BITMAP* ImageOf(const LISTCELL* cell)
{
    if (cell->imageRef) return static_cast<BITMAP*>(cell->imageRef->data);
    return cell->image;
}

// True when a (being placed) goes before b (already placed).
bool Before(LISTWINDOW* list, LISTROW* a, LISTROW* b)
{
    LISTCELL* ca = ListOrder_SortCell(list, a);
    LISTCELL* cb = ListOrder_SortCell(list, b);
    int r = list->compare(ca->text.text, cb->text.text, ca->data, cb->data, ImageOf(ca), ImageOf(cb));
    return list->descending ? r > 0 : r < 0;
}

// A row's sort key copied out for a sort: the texts of all keys lie side by
// side, so that a merge reads one small array instead of every row's cell.
struct SORTKEY {
    const char* text;
    u64 data;
    BITMAP* image;
    LISTROW* row;
};

struct SORTKEYS {
    std::vector<SORTKEY> keys;
    std::vector<size_t> offsets; // of each key's text, until the texts stop growing
    std::vector<char> texts;

    explicit SORTKEYS(size_t n)
    {
        keys.reserve(n);
        offsets.reserve(n);
        texts.reserve(n * 16);
    }
    void Add(LISTROW* row, const LISTCELL* cell)
    {
        offsets.push_back(texts.size());
        texts.insert(texts.end(), cell->text.text, cell->text.text + cell->text.length + 1);
        keys.push_back({nullptr, cell->data, ImageOf(cell), row});
    }
    void Add(LISTWINDOW* list, const std::vector<LISTROW*>& rows)
    {
        for (LISTROW* r : rows) Add(r, ListOrder_SortCell(list, r));
    }
    // Points the keys at their texts; nothing is added afterwards.
    SORTKEY* Finish()
    {
        for (size_t i = 0; i < keys.size(); i++) keys[i].text = texts.data() + offsets[i];
        return keys.data();
    }
};

bool KeyBefore(LISTWINDOW* list, const SORTKEY& a, const SORTKEY& b)
{
    int r = list->compare(a.text, b.text, a.data, b.data, a.image, b.image);
    return list->descending ? r > 0 : r < 0;
}

void MergeKeys(const SORTKEY* left, size_t nl, const SORTKEY* right, size_t nr, SORTKEY* out, LISTWINDOW* list)
{
    size_t i = 0, j = 0, k = 0;
    while (i < nl && j < nr) out[k++] = KeyBefore(list, right[j], left[i]) ? right[j++] : left[i++];
    while (i < nl) out[k++] = left[i++];
    while (j < nr) out[k++] = right[j++];
}

// Bottom-up: runs of width w merged pairwise, the later run's key going first
// only when it is strictly before.
void SortKeys(SORTKEY* keys, size_t n, LISTWINDOW* list)
{
    std::vector<SORTKEY> scratch(n);
    SORTKEY* from = keys;
    SORTKEY* to = scratch.data();
    for (size_t w = 1; w < n; w *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * w) {
            size_t mid = std::min(lo + w, n), hi = std::min(lo + 2 * w, n);
            MergeKeys(from + lo, mid - lo, from + mid, hi - mid, to + lo, list);
        }
        std::swap(from, to);
    }
    if (from != keys) std::copy(from, from + n, keys);
}

// The rows in the keys' order, every one of the list's rows among them; the
// display order and indexes come with it.
void RelinkKeys(LISTWINDOW* list, const SORTKEY* keys, size_t n)
{
    List_DetachAll<LISTROWLIST, LISTROW>(&list->rows);
    list->order.clear();
    list->order.reserve(n);
    for (size_t i = 0; i < n; i++) {
        LISTROW* r = keys[i].row;
        List_Append<LISTROWLIST, LISTROW>(&list->rows, r);
        r->index = i32(i);
        list->order.push_back(r);
    }
    list->orderValid = true;
}

} // namespace

LISTCELL* ListOrder_SortCell(const LISTWINDOW* list, const LISTROW* row)
{
    if (list->sortColumn == 0) return row->first;
    u32 i = 0;
    for (LISTCELL* c = row->first; c; c = c->next, i++)
        if (i == list->sortColumn) return c;
    return nullptr;
}

void ListOrder_PlaceLiterally(LISTWINDOW* list, LISTROW* row)
{
    if (!ListOrder_SortCell(list, row)) return;
    List_UnlinkNode<LISTROWLIST, LISTROW>(row);
    LISTROW* pos = nullptr;
    if (list->compare) {
        for (LISTROW* b = list->rows.first; b && !pos; b = b->next)
            if (ListOrder_SortCell(list, b) && Before(list, row, b)) pos = b;
    }
    List_InsertBefore<LISTROWLIST, LISTROW>(&list->rows, pos, row);
    list->orderValid = false;
}

void ListOrder_Recount(LISTWINDOW* list)
{
    list->missing = 0;
    for (const LISTROW* r = list->rows.first; r; r = r->next)
        if (!ListOrder_SortCell(list, r)) list->missing++;
}

void ListOrder_AddingRowWithoutSortCell(LISTWINDOW* list)
{
    ListOrder_Settle(list);
    list->missing++;
}

void ListOrder_RequestPlace(LISTWINDOW* list, LISTROW* row)
{
    // A row without a sort cell stays where it is.
    if (!ListOrder_SortCell(list, row)) return;
    if (list->compare && list->missing) {
        // Rows without a sort cell keep their places: walk now, in turn.
        ListOrder_Settle(list);
        ListOrder_PlaceLiterally(list, row);
        return;
    }
    row->placeSeq = ++list->placeSeq;
    if (!row->placeSeq) row->placeSeq = ++list->placeSeq;
    list->pending.push_back(row);
    list->orderValid = false;
}

void ListOrder_Settle(LISTWINDOW* list)
{
    if (list->pending.empty()) return;
    // The latest request of each row counts: earlier ones are dropped.
    std::vector<LISTROW*> requests;
    std::vector<LISTROW*> pending;
    pending.swap(list->pending);
    for (size_t i = pending.size(); i-- > 0;) {
        LISTROW* r = pending[i];
        if (r->placeSeq == 0) continue;
        r->placeSeq = 0;
        requests.push_back(r);
    }
    std::reverse(requests.begin(), requests.end());
    list->orderValid = false;
    if (!list->compare) {
        for (LISTROW* r : requests) {
            List_UnlinkNode<LISTROWLIST, LISTROW>(r);
            List_Append<LISTROWLIST, LISTROW>(&list->rows, r);
        }
        return;
    }
    if (!list->sorted || list->missing) {
        for (LISTROW* r : requests) ListOrder_PlaceLiterally(list, r);
        return;
    }
    for (LISTROW* r : requests) List_UnlinkNode<LISTROWLIST, LISTROW>(r);
    std::vector<LISTROW*> base;
    base.reserve(list->rows.count);
    for (LISTROW* r = list->rows.first; r; r = r->next) base.push_back(r);
    SORTKEYS k(base.size() + requests.size());
    k.Add(list, base);
    k.Add(list, requests);
    SORTKEY* placed = k.Finish();
    SORTKEY* added = placed + base.size();
    SortKeys(added, requests.size(), list);
    std::vector<SORTKEY> merged(k.keys.size());
    MergeKeys(placed, base.size(), added, requests.size(), merged.data(), list);
    RelinkKeys(list, merged.data(), merged.size());
}

void ListOrder_Resort(LISTWINDOW* list)
{
    for (LISTROW* r : list->pending) r->placeSeq = 0;
    list->pending.clear();
    list->sorted = true;
    list->orderValid = false;
    if (!list->compare) {
        ListOrder_Recount(list);
        return; // each row goes to the end in turn: the same order
    }
    // One walk over the rows counts those without a sort cell and takes the
    // keys of the others.
    SORTKEYS k(list->rows.count);
    list->missing = 0;
    for (LISTROW* r = list->rows.first; r; r = r->next) {
        const LISTCELL* c = ListOrder_SortCell(list, r);
        if (!c)
            list->missing++;
        else if (!list->missing)
            k.Add(r, c);
    }
    if (!list->missing) {
        SortKeys(k.Finish(), k.keys.size(), list);
        RelinkKeys(list, k.keys.data(), k.keys.size());
        return;
    }
    std::vector<LISTROW*> turn;
    for (LISTROW* r = list->rows.first; r; r = r->next) turn.push_back(r);
    for (LISTROW* r : turn) ListOrder_PlaceLiterally(list, r);
}

const std::vector<LISTROW*>& ListOrder_Rows(LISTWINDOW* list)
{
    ListOrder_Settle(list);
    if (!list->orderValid) {
        list->order.clear();
        list->order.reserve(list->rows.count);
        i32 i = 0;
        for (LISTROW* r = list->rows.first; r; r = r->next, i++) {
            r->index = i;
            list->order.push_back(r);
        }
        list->orderValid = true;
    }
    return list->order;
}

i32 ListOrder_IndexOf(LISTWINDOW* list, LISTROW* row)
{
    ListOrder_Rows(list);
    return row->index;
}
