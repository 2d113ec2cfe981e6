// The instruction table and the lookup of a handler's opcode.
#include "script/vm_ops.h"

const VM_OP_INFO Vm_Ops[VM_OP_COUNT] = {
#define VM_OP_INFO_ENTRY(name, handler, words, steps, fast) {#name, handler, words, steps},
    VM_OPS(VM_OP_INFO_ENTRY)
#undef VM_OP_INFO_ENTRY
};

VM_OPCODE Vm_OpcodeOf(VM_HANDLER handler)
{
    for (u32 op = 0; op < VM_OP_COUNT; op++)
        if (Vm_Ops[op].handler == handler) return VM_OPCODE(op);
    return VM_OP_NATIVE;
}
