// Device-memory budget: every block that belongs to a running project is
// charged against the capacity of the current engine, so that a project too
// large for a device fails in the editor the same way. Without a current
// engine blocks are allocated and freed without counting.
#pragma once

#include <cstddef>

#include "foundation/base.h"

struct ENGINE;

// The engine the budget functions without an engine argument charge (set by
// the engine's start; tests set it directly).
ENGINE* Engine_GetCurrent();
void Engine_SetCurrent(ENGINE* engine);

// Tag 0. With an engine: size 0 or used + size > capacity gives null.
void* Budget_Alloc(size_t size);
void* Budget_AllocTagged(ENGINE* engine, size_t size, u32 tag);
// Used shrinks by the block's recorded size, floored at 0; null does nothing.
void Budget_Free(void* block);
void Budget_FreeTagged(ENGINE* engine, void* block, u32 tag);
// Budget_Alloc with the tag '_WND', filled with zero bytes.
void* Budget_AllocWindow(size_t size);
// Returns a '_WND' block to the current engine's budget.
void Budget_FreeWindow(void* block);
