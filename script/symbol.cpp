// Symbol and scope records: construction, teardown and look-up by name.
#include <new>

#include "foundation/mem.h"
#include "script/symbol.h"

std::atomic<u32> Symbol_DeathCount{0};

SYMBOL::SYMBOL()
{
    references.symbol = this;
    code.owner = this;
}

// Every code block that names this symbol is emptied (state 0, stream freed),
// so nothing can run code that points at a symbol that is gone; the engine
// compiles those texts again after loads and edits.
SYMBOL::~SYMBOL()
{
    Symbol_DeathCount.fetch_add(1, std::memory_order_relaxed);
    while (SYMBOL_REF* node = references.first) {
        if (node->block) {
            // Clearing unlinks every node of that block (this one included)
            // and frees the stream the nodes live in.
            Parser_ClearCode(node->block);
            // A node its block's stream did not hold is still first: drop it
            // so the loop ends.
            if (references.first == node) List_UnlinkNode<SYMBOL_REFS, SYMBOL_REF>(node);
        } else {
            List_UnlinkNode<SYMBOL_REFS, SYMBOL_REF>(node);
        }
    }
    Parser_FreeCode(&code);
    List_DetachAll<SYMBOL_REFS, SYMBOL_REF>(&references);
    // The base destructor takes the symbol out of its scope's tree and list.
}

void* SYMBOL::operator new(size_t size)
{
    void* p = Mem_Alloc(i32(size), 0);
    if (!p) throw std::bad_alloc();
    return p;
}

void SYMBOL::operator delete(void* p) { Mem_Free(p, 0); }

SCOPE::SCOPE()
{
    symbols.scope = this;
    references.scope = this;
}

// Takes every element out of a keyed list without deleting or rebalancing:
// the whole tree goes at once.
template <class L, class T>
static void Scope_DetachAll(bs_list<L, T>* list)
{
    while (T* e = list->first) {
        bs_element<L, T>* b = e;
        b->parent = b->left = b->right = nullptr;
        b->leftCount = b->rightCount = 0;
        List_UnlinkNode<L, T>(b);
    }
    list->root = nullptr;
}

// Values that refer to this scope keep their node, unlinked: they then refer
// to no scope. Symbols and children belong to their own holders.
SCOPE::~SCOPE()
{
    List_DetachAll<SCOPE_REFS, SCOPE_REF>(&references);
    Scope_DetachAll<SYMBOL_LIST, SYMBOL>(&symbols);
    Scope_DetachAll<SCOPE, SCOPE>(this);
    // The base destructor takes the scope out of its parent.
}

SYMBOL* Scope_FindSymbol(const SCOPE* scope, const char* name)
{
    return scope ? BsTree_FindName<SYMBOL_LIST, SYMBOL>(&scope->symbols, name) : nullptr;
}

SCOPE* Scope_FindChild(const SCOPE* scope, const char* name)
{
    return scope ? BsTree_FindName<SCOPE, SCOPE>(scope, name) : nullptr;
}
