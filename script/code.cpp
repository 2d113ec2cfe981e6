// Code-block bookkeeping: linking the reference nodes of compiled code into
// the symbols it names, and unlinking them when the code goes.
#include <new>

#include "foundation/mem.h"
#include "script/symbol.h"

static bool Code_HoldsReference(VM_HANDLER h, u64 n)
{
    return n >= 4 && (h == Vm_Call || h == Vm_ReadSymbol || h == Vm_AssignSymbol);
}

void Parser_InitCode(CODE_BLOCK* block)
{
    block->state = CODE_NONE;
    block->instructions = nullptr;
    block->constant = 0;
    block->activeCalls = 0;
    block->owner = nullptr;
}

void Parser_ClearCode(CODE_BLOCK* block)
{
    if (!block) return;
    if (u64* ip = block->instructions) {
        for (VM_HANDLER h; (h = Parser_Handler(ip)) != nullptr; ip += 2 + ip[1]) {
            u64 n = ip[1];
            if (Code_HoldsReference(h, n)) {
                SYMBOL_REF* node = reinterpret_cast<SYMBOL_REF*>(ip + 2);
                List_UnlinkNode<SYMBOL_REFS, SYMBOL_REF>(node);
                node->block = nullptr;
            } else if (h == Vm_PushValues) {
                // Constants moved into the code belong to it alone.
                SCRIPT_VALUE* v = reinterpret_cast<SCRIPT_VALUE*>(ip + 2);
                for (u64 k = 0; k < n / 3; k++) Parser_ReleaseValue(&v[k]);
            }
        }
        Mem_Free(block->instructions, 0);
    }
    block->instructions = nullptr;
    block->state = CODE_NONE;
    block->constant = 0;
}

void Parser_FreeCode(CODE_BLOCK* block) { Parser_ClearCode(block); }

void Parser_LinkCode(CODE_BLOCK* block)
{
    if (!block || !block->instructions) return;
    for (u64* ip = block->instructions; Parser_Handler(ip); ip += 2 + ip[1]) {
        VM_HANDLER h = Parser_Handler(ip);
        if (!Code_HoldsReference(h, ip[1])) continue;
        SYMBOL* symbol = reinterpret_cast<SYMBOL*>(static_cast<uintptr_t>(ip[2]));
        SYMBOL_REF* node = new (ip + 2) SYMBOL_REF;
        node->block = block;
        if (!symbol) continue;
        List_Append<SYMBOL_REFS, SYMBOL_REF>(&symbol->references, node);
        // Calling code that is not a constant makes the caller's value change
        // between frames like the callee's may.
        if (h == Vm_Call && block->owner && !symbol->code.constant) block->owner->flags |= SYMBOL_VOLATILE;
    }
}

bool Parser_CodeIsValid(const CODE_BLOCK* block) { return block && block->state != CODE_ERROR; }

bool Parser_IsConstant(const CODE_BLOCK* block) { return block && block->constant != 0; }

bool Parser_CodeHasReferences(const CODE_BLOCK* block)
{
    if (!block || !block->instructions) return false;
    for (const u64* ip = block->instructions; Parser_Handler(ip); ip += 2 + ip[1])
        if (Code_HoldsReference(Parser_Handler(ip), ip[1])) return true;
    return false;
}
