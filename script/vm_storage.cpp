// Process-wide storage of the VM: the pseudo-symbol under which Parser_Run
// calls a block, and the values that hold old values during "++" and "--".
// Both live from program start to exit and are shared by every context (the
// engine and the compiler run on one thread).
#include "script/vm.h"

namespace {

struct VM_SCRATCH {
    SCRIPT_VALUE values[VM_MAX_ARRAY];

    VM_SCRATCH()
    {
        for (SCRIPT_VALUE& v : values) Parser_InitValue(&v);
    }
    // A scratch value that still holds a text has it deleted.
    ~VM_SCRATCH()
    {
        for (u32 k = VM_MAX_ARRAY; k-- > 0;) Parser_ReleaseValue(&values[k]);
    }
};

// Empty name, every field zero, references and code owned by itself.
SYMBOL Vm_RunSymbolStorage;
VM_SCRATCH Vm_Scratch;

} // namespace

SYMBOL* Vm_RunSymbol() { return &Vm_RunSymbolStorage; }

SCRIPT_VALUE* Vm_ScratchValues() { return Vm_Scratch.values; }
