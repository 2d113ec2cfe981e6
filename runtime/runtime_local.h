// Helpers shared by the runtime's own files.
#pragma once

#include "runtime/engine.h"
#include "script/symbol.h"

// What the symbol destructor does, ahead of time: every code block naming
// the symbol is emptied, its own code freed, and it leaves its scope. The
// destructor, when it runs later, then finds nothing left to do.
inline void Symbol_Detach(SYMBOL* symbol)
{
    while (SYMBOL_REF* node = symbol->references.first) {
        if (node->block) Parser_ClearCode(node->block);
        if (symbol->references.first == node) List_UnlinkNode<SYMBOL_REFS, SYMBOL_REF>(node);
    }
    Parser_FreeCode(&symbol->code);
    BsTree_Remove<SYMBOL_LIST, SYMBOL>(symbol);
}

// The engine of an object (null when it has none).
inline ENGINE* Object_Engine(const OBJECT* object) { return object ? object->engine : nullptr; }

// Marks every symbol whose code names symbol with flag.
inline void Symbol_MarkDependants(SYMBOL* symbol, u32 flag)
{
    for (SYMBOL_REF* node = symbol->references.first; node; node = node->next)
        if (node->block && node->block->owner) node->block->owner->flags |= flag;
}
