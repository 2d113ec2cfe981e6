// The STACK window class: an invisible container that lines its items up
// along one axis with a constant gap. Fixed items get their extent; the space
// left is shared among the weighted (flexible) items, the last one taking the
// rounding remainder; every item spans the stack's full cross extent. A STACK
// relays the notifications of its controls to its own parent, so a dialog
// procedure hears its controls however deeply the stacks are nested.
#pragma once

#include "windows/window.h"

constexpr u32 STACK_TAG = FOURCC("_STK");

enum : i32 {
    STACK_FIXED = 0,
    STACK_FLEXIBLE = 1,
};

struct STACKITEM {
    WINDOW* window; // not owned; normally a child of the stack
    i32 kind;       // STACK_FIXED or STACK_FLEXIBLE
    i32 amount;     // fixed extent in pixels, or weight
    i32 extent;     // from the last layout pass; 0 for invisible items
};

struct STACKWINDOW : WINDOW {
    STACKITEM* items = nullptr; // owned, in insertion order
    i32 count = 0;
    i32 capacity = 0;
    i32 orientation = 1; // 1 vertical; any other value lays out horizontally
    i32 spacing = 8;

    STACKWINDOW();
    ~STACKWINDOW() override;
};

// The class prototype; Stack_Register links it into the class list.
extern STACKWINDOW Stack_Prototype;
void Stack_Register();

WINDOW* Stack_New();
void Stack_Delete(WINDOW* window);
long Stack_Message(WINDOW* window, int message, long a, long b, long c);
int Stack_Redraw(WINDOW* window, int width, int height);

// Each of these aborts when the window is null or not a STACK.
void Stack_SetOrientation(WINDOW* stack, i32 orientation);
i32 Stack_GetOrientation(WINDOW* stack);
void Stack_SetSpacing(WINDOW* stack, i32 spacing);
i32 Stack_GetSpacing(WINDOW* stack);
void Stack_AddFixed(WINDOW* stack, WINDOW* window, i32 extent);
void Stack_AddFlexible(WINDOW* stack, WINDOW* window, i32 weight);
// Removes the first item holding the window and returns it; null (and no
// layout pass) when the window is null or not an item.
WINDOW* Stack_Remove(WINDOW* stack, WINDOW* window);
// Fixed extents of the visible items plus the gaps between visible items.
i32 Stack_GetFixedExtent(WINDOW* stack);

// No class test of their own.
int Stack_IsItemVisible(WINDOW* stack, WINDOW* window);
void Stack_Relayout(WINDOW* stack);
