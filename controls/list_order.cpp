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

void Relink(LISTWINDOW* list, const std::vector<LISTROW*>& rows)
{
    List_DetachAll<LISTROWLIST, LISTROW>(&list->rows);
    for (LISTROW* r : rows) List_Append<LISTROWLIST, LISTROW>(&list->rows, r);
    list->orderValid = false;
}

void MergeRuns(LISTROW** left, size_t nl, LISTROW** right, size_t nr, LISTROW** out,
               bool (*before)(LISTWINDOW*, LISTROW*, LISTROW*), LISTWINDOW* list)
{
    size_t i = 0, j = 0, k = 0;
    while (i < nl && j < nr) out[k++] = before(list, right[j], left[i]) ? right[j++] : left[i++];
    while (i < nl) out[k++] = left[i++];
    while (j < nr) out[k++] = right[j++];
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

void ListOrder_MergeSort(std::vector<LISTROW*>& rows, std::vector<LISTROW*>& scratch,
                         bool (*before)(LISTWINDOW*, LISTROW*, LISTROW*), LISTWINDOW* list)
{
    // Bottom-up: runs of width w merged pairwise, the later run's row going
    // first only when it is strictly before.
    size_t n = rows.size();
    scratch.resize(n);
    LISTROW** from = rows.data();
    LISTROW** to = scratch.data();
    for (size_t w = 1; w < n; w *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * w) {
            size_t mid = std::min(lo + w, n), hi = std::min(lo + 2 * w, n);
            MergeRuns(from + lo, mid - lo, from + mid, hi - mid, to + lo, before, list);
        }
        std::swap(from, to);
    }
    if (from != rows.data()) std::copy(from, from + n, rows.data());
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
    std::vector<LISTROW*> scratch, base;
    base.reserve(list->rows.count);
    for (LISTROW* r = list->rows.first; r; r = r->next) base.push_back(r);
    ListOrder_MergeSort(requests, scratch, Before, list);
    std::vector<LISTROW*> merged(base.size() + requests.size());
    MergeRuns(base.data(), base.size(), requests.data(), requests.size(), merged.data(), Before, list);
    Relink(list, merged);
}

void ListOrder_Resort(LISTWINDOW* list)
{
    for (LISTROW* r : list->pending) r->placeSeq = 0;
    list->pending.clear();
    list->sorted = true;
    list->orderValid = false;
    ListOrder_Recount(list);
    if (!list->compare) return; // each row goes to the end in turn: the same order
    if (!list->missing) {
        std::vector<LISTROW*> rows, scratch;
        rows.reserve(list->rows.count);
        for (LISTROW* r = list->rows.first; r; r = r->next) rows.push_back(r);
        ListOrder_MergeSort(rows, scratch, Before, list);
        Relink(list, rows);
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
