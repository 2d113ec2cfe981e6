// The STACK window class: items, the layout pass and the relay of notifications.
#include "windows/stack.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/mem.h"

// A window class that lays its items out along one axis: fixed items take their own extent,
// flexible items share what is left in proportion to their weights, and spacing separates
// neighbours. Items live in a growable array, and every setter, add, remove, MSG_SIZE and redraw
// runs Stack_Relayout again. Relayout drops entries whose window fails its checks, keeps only
// visible items (a nested stack counts only when one of its own items is visible), works out
// extents in 64 bits and then applies layout records with liveness checks. Messages from
// MSG_TEXT_CHANGED upward are forwarded to the parent window.
STACKWINDOW Stack_Prototype;

// Fills the class record that Stack_Register registers under STACK_TAG: the class text and the
// procedures the window system calls.
STACKWINDOW::STACKWINDOW()
{
    text.Assign("STACK");
    New = Stack_New;
    Delete = Stack_Delete;
    Message = Stack_Message;
    Redraw = Stack_Redraw;
}

STACKWINDOW::~STACKWINDOW()
{
    // The item windows are children and belong to the window tree.
    Sys_Free(items);
    items = nullptr;
    count = capacity = 0;
}

void Stack_Register() { Window_RegisterClass(&Stack_Prototype, STACK_TAG); }

WINDOW* Stack_New() { return new STACKWINDOW(); }

void Stack_Delete(WINDOW* window)
{
    if (window) delete window;
}

// Aborts on a null or non-stack window, so the public setters and getters require a stack;
// AsStackOrNull lets relayout simply ignore other windows.
static STACKWINDOW* AsStack(WINDOW* window)
{
    if (!window || !Window_IsClass(window, STACK_TAG)) abort();
    return static_cast<STACKWINDOW*>(window);
}

static STACKWINDOW* AsStackOrNull(WINDOW* window)
{
    return Window_IsClass(window, STACK_TAG) ? static_cast<STACKWINDOW*>(window) : nullptr;
}

long Stack_Message(WINDOW* window, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_SIZE: Stack_Relayout(window); return 1;
    case MSG_CREATE:
        Window_SetTransparent(window, 1);
        Window_SetNoFocus(window);
        return 1;
    default: break;
    }
    // Only notifications are relayed: the stack's own destruction, moves,
    // text, visibility and hit tests are its business, and relaying them
    // would make a dialog procedure see its own MSG_DESTROY once per nested
    // stack or answer a hit test for the stack.
    if (message < MSG_TEXT_CHANGED) return 0;
    WINDOW* parent = Window_GetParent(window);
    return parent ? Window_SendMessage(parent, message, a, b, c) : 0;
}

// Paints nothing; each redraw re-places the items so that they follow the current visibility.
int Stack_Redraw(WINDOW* window, int width, int height)
{
    AsStack(window);
    Stack_Relayout(window);
    return 1;
}

void Stack_SetOrientation(WINDOW* stack, i32 orientation)
{
    AsStack(stack)->orientation = orientation;
    Stack_Relayout(stack);
}

i32 Stack_GetOrientation(WINDOW* stack) { return AsStack(stack)->orientation; }

void Stack_SetSpacing(WINDOW* stack, i32 spacing)
{
    AsStack(stack)->spacing = spacing;
    Stack_Relayout(stack);
}

i32 Stack_GetSpacing(WINDOW* stack) { return AsStack(stack)->spacing; }

// The array grows by doubling, starting at 8; if the allocation fails the item is not added and
// the old array stays as it was.
static void Append(STACKWINDOW* s, WINDOW* window, i32 kind, i32 amount)
{
    if (s->count == s->capacity) {
        i32 capacity = s->capacity ? s->capacity * 2 : 8;
        auto* grown = static_cast<STACKITEM*>(Sys_Malloc(size_t(capacity) * sizeof(STACKITEM)));
        if (!grown) return;
        if (s->count) memcpy(grown, s->items, size_t(s->count) * sizeof(STACKITEM));
        Sys_Free(s->items);
        s->items = grown;
        s->capacity = capacity;
    }
    // The extent starts at 0 and is set by the next relayout.
    s->items[s->count++] = {window, kind, amount, 0};
}

void Stack_AddFixed(WINDOW* stack, WINDOW* window, i32 extent)
{
    Append(AsStack(stack), window, STACK_FIXED, extent);
    Stack_Relayout(stack);
}

void Stack_AddFlexible(WINDOW* stack, WINDOW* window, i32 weight)
{
    Append(AsStack(stack), window, STACK_FLEXIBLE, weight);
    Stack_Relayout(stack);
}

// Shifts the later items down one place so their order is kept; index must lie in [0, count).
static void EraseAt(STACKWINDOW* s, i32 index)
{
    memmove(s->items + index, s->items + index + 1, size_t(s->count - index - 1) * sizeof(STACKITEM));
    s->count--;
}

// Removes only the first matching entry and does not touch the window itself; null when the window
// is not an item.
WINDOW* Stack_Remove(WINDOW* stack, WINDOW* window)
{
    STACKWINDOW* s = AsStack(stack);
    if (!window) return nullptr;
    for (i32 i = 0; i < s->count; i++)
        if (s->items[i].window == window) {
            EraseAt(s, i);
            Stack_Relayout(stack);
            return window;
        }
    return nullptr;
}

static i32 Saturate(i64 v)
{
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return i32(v);
}

// An empty nested stack, or one whose items are all hidden, counts as hidden, so it takes neither
// space nor a spacing gap.
int Stack_IsItemVisible(WINDOW* stack, WINDOW* window)
{
    if (!window || !Window_IsWindow(window) || !Window_IsVisible(window)) return 0;
    STACKWINDOW* nested = AsStackOrNull(window);
    if (!nested) return 1;
    for (i32 i = 0; i < nested->count; i++)
        if (Stack_IsItemVisible(nested, nested->items[i].window)) return 1;
    return 0;
}

// Example: visible fixed items of 20 and 30 plus one flexible item, spacing 4, give 50 + 2 × 4 =
// 58; flexible items add only their gaps.
i32 Stack_GetFixedExtent(WINDOW* stack)
{
    STACKWINDOW* s = AsStack(stack);
    i64 total = 0;
    i32 visible = 0;
    for (i32 i = 0; i < s->count; i++) {
        const STACKITEM& it = s->items[i];
        if (!Stack_IsItemVisible(s, it.window)) continue;
        visible++;
        if (it.kind == STACK_FIXED) total += it.amount;
    }
    if (visible > 1) total += i64(visible - 1) * s->spacing;
    return Saturate(total);
}

struct PLACEMENT {
    WINDOW* window;
    i32 position;
    i32 extent;
};

void Stack_Relayout(WINDOW* stack)
{
    STACKWINDOW* s = AsStackOrNull(stack);
    if (!s) return;
    for (i32 i = 0; i < s->count;) {
        WINDOW* w = s->items[i].window;
        if (!w || !Window_IsClass(w, 0))
            EraseAt(s, i);
        else
            i++;
    }
    std::vector<u8> visible(size_t(s->count));
    i32 shown = 0;
    for (i32 i = 0; i < s->count; i++)
        if ((visible[size_t(i)] = u8(Stack_IsItemVisible(s, s->items[i].window)))) shown++;
    // With nothing visible no window is moved.
    if (shown == 0) return;

    // Orientation 1 lays items out top to bottom; any other value lays them left to right.
    bool vertical = s->orientation == 1;
    // All sums in 64 bits: huge fixed extents, weights or spacings must not
    // overflow; results are saturated to the 32-bit fields.
    i64 available = i64(vertical ? s->clientRect.height : s->clientRect.width) - i64(shown - 1) * s->spacing;
    i64 weights = 0;
    i32 flexible = 0;
    for (i32 i = 0; i < s->count; i++) {
        STACKITEM& it = s->items[i];
        it.extent = 0;
        if (!visible[size_t(i)]) continue;
        if (it.kind == STACK_FIXED) {
            it.extent = it.amount;
            available -= it.amount;
        } else {
            weights += it.amount;
            flexible++;
        }
    }
    // When fixed items and gaps overflow the client size, rest is 0 and flexible items get no
    // extent.
    i64 rest = available > 0 ? available : 0;
    // A weight total below 1 leaves every flexible item at extent 0.
    if (weights >= 1) {
        i64 given = 0;
        i32 k = 0;
        for (i32 i = 0; i < s->count; i++) {
            STACKITEM& it = s->items[i];
            if (!visible[size_t(i)] || it.kind == STACK_FIXED) continue;
            // Example: rest 100, weights 1 and 2: the first gets 100 × 1 / 3 = 33 and the last
            // gets 100 − 33 = 67, so the rounding remainder always goes to the last flexible item.
            if (++k < flexible) {
                i64 extent = i64(it.amount) * rest / weights;
                it.extent = Saturate(extent);
                given += it.extent;
            } else {
                it.extent = Saturate(rest - given);
            }
        }
    }

    // Placing an item runs its procedures, which may change this stack, so
    // the placements are worked out first and applied with liveness checks.
    std::vector<PLACEMENT> placements;
    i64 position = 0;
    for (i32 i = 0; i < s->count; i++) {
        if (!visible[size_t(i)]) continue;
        placements.push_back({s->items[i].window, Saturate(position), s->items[i].extent});
        position += i64(s->items[i].extent) + s->spacing;
    }
    // On the cross axis each item spans the whole client width or height.
    i32 crossWidth = s->clientRect.width, crossHeight = s->clientRect.height;
    for (const PLACEMENT& p : placements) {
        // A placement may destroy the stack itself; the remaining placements are then dropped.
        if (!Window_IsWindow(stack)) return;
        if (!Window_IsWindow(p.window)) continue;
        WINDOWLAYOUT layout = vertical ? Window_MakeLayout(0, p.position, crossWidth, p.extent, 0)
                                       : Window_MakeLayout(p.position, 0, p.extent, crossHeight, 0);
        Window_SetLayoutRecord(p.window, &layout);
    }
}
