// Device-memory budget over the tracked allocator.
#include "runtime/budget.h"

#include <cstring>

#include "foundation/mem.h"
#include "runtime/engine.h"
#include "windows/window.h"

// This is the engine that the functions without an engine argument charge. When it is null,
// allocations are made without counting.
static ENGINE* Budget_Engine = nullptr;

ENGINE* Engine_GetCurrent() { return Budget_Engine; }
void Engine_SetCurrent(ENGINE* engine) { Budget_Engine = engine; }

void* Budget_AllocTagged(ENGINE* engine, size_t size, u32 tag)
{
    // The size must fit the i32 that Mem_Alloc takes, so larger requests give null even without an
    // engine.
    if (size > 0x7FFFFFFF) return nullptr;
    if (!engine) return Mem_Alloc(i32(size), tag);
    // Without an engine a size of 0 still reaches Mem_Alloc; with an engine it gives null.
    if (size == 0) return nullptr;
    // The sum is taken in 64 bits so that it cannot wrap past the capacity.
    if (u64(engine->budgetUsed) + u64(size) > u64(engine->budgetCapacity)) return nullptr;
    void* block = Mem_Alloc(i32(size), tag);
    if (!block) return nullptr;
    // The block's recorded size is charged, which is the same amount Budget_FreeTagged later
    // subtracts.
    engine->budgetUsed += Mem_GetSize(block, tag);
    return block;
}

void Budget_FreeTagged(ENGINE* engine, void* block, u32 tag)
{
    if (!block) return;
    if (engine) {
        u32 size = Mem_GetSize(block, tag);
        // Used is floored at 0 instead of wrapping.
        engine->budgetUsed = size >= engine->budgetUsed ? 0 : engine->budgetUsed - size;
    }
    Mem_Free(block, tag);
}

void* Budget_Alloc(size_t size) { return Budget_AllocTagged(Budget_Engine, size, 0); }
void Budget_Free(void* block) { Budget_FreeTagged(Budget_Engine, block, 0); }

void* Budget_AllocWindow(size_t size)
{
    void* block = Budget_AllocTagged(Budget_Engine, size, WINDOW_TAG);
    // Window blocks are handed out zeroed.
    if (block) std::memset(block, 0, size);
    return block;
}

void Budget_FreeWindow(void* block) { Budget_FreeTagged(Budget_Engine, block, WINDOW_TAG); }
