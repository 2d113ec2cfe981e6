// Code-block bookkeeping: linking the reference nodes of compiled code into
// the symbols it names, and unlinking them when the code goes.
#include <cstring>
#include <mutex>
#include <new>

#include "foundation/mem.h"
#include "script/operators.h"
#include "script/symbol.h"
#include "script/vm_local.h"
#include "script/vm_ops.h"

// The text constants a decoded block lends (at the word after the first
// operand word's label of their push) go with the decoding.
static void Code_FreeDecoded(CODE_BLOCK* block)
{
    if (block->dispatch && block->instructions) {
        const u64* base = block->instructions;
        for (const u64* ip = base; Parser_Handler(ip); ip += 2 + ip[1]) {
            if (Parser_Handler(ip) != Vm_PushText) continue;
            void*& slot = block->dispatch[ip - base + 2];
            if (VM_TEXT_CONSTANT* c = static_cast<VM_TEXT_CONSTANT*>(slot)) {
                Parser_ReleaseValue(&c->value);
                Mem_Free(c, 0);
            }
            slot = nullptr;
        }
    }
    if (block->opcodes) Mem_Free(block->opcodes, 0);
    if (block->dispatch) Mem_Free(block->dispatch, 0);
    block->opcodes = nullptr;
    block->dispatch = nullptr;
}

static bool Code_HoldsReference(VM_HANDLER h, u64 n)
{
    return n >= 4 && (h == Vm_Call || h == Vm_ReadSymbol || h == Vm_AssignSymbol);
}

void Parser_InitCode(CODE_BLOCK* block)
{
    block->state = CODE_NONE;
    block->instructions = nullptr;
    block->opcodes = nullptr;
    block->dispatch = nullptr;
    block->constant = 0;
    block->activeCalls = 0;
    block->owner = nullptr;
}

void Parser_ClearCode(CODE_BLOCK* block)
{
    if (!block) return;
    Code_FreeDecoded(block);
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

// ---- Decoding --------------------------------------------------------------------------

// The stream ends with a single zero word: nothing after it is read.
static bool Code_Is(const u64* ip, VM_HANDLER h, u64 n) { return Parser_Handler(ip) == h && ip[1] == n; }
static const u64* Code_Next(const u64* ip) { return ip + 2 + ip[1]; }
// The next instruction, or null at the end marker.
static const u64* Code_After(const u64* ip)
{
    const u64* next = Code_Next(ip);
    return Parser_Handler(next) ? next : nullptr;
}

static bool Code_IsCompare(VM_OPCODE op)
{
    return op == VM_OP_LESS || op == VM_OP_LESS_EQUAL || op == VM_OP_GREATER || op == VM_OP_GREATER_EQUAL ||
           op == VM_OP_EQUAL || op == VM_OP_NOT_EQUAL;
}

// The comparison of a comparison opcode.
static VM_COMPARE Code_Compare(VM_OPCODE op)
{
    switch (op) {
    case VM_OP_LESS: return VM_COMPARE_LT;
    case VM_OP_LESS_EQUAL: return VM_COMPARE_LE;
    case VM_OP_GREATER: return VM_COMPARE_GT;
    case VM_OP_GREATER_EQUAL: return VM_COMPARE_GE;
    case VM_OP_EQUAL: return VM_COMPARE_EQ;
    default: return VM_COMPARE_NE;
    }
}

// The group operator of an assignment operator; false for the operators
// whose groups never run in place (their instructions run one at a time).
static bool Code_GroupOperator(u64 op, VM_GROUP_OPERATOR* out)
{
    switch (op) {
    case ASSIGN_SET: *out = VM_GROUP_SET; return true;
    case ASSIGN_ADD: *out = VM_GROUP_ADD; return true;
    case ASSIGN_SUB: *out = VM_GROUP_SUB; return true;
    case ASSIGN_MUL: *out = VM_GROUP_MUL; return true;
    case ASSIGN_INC: *out = VM_GROUP_INC; return true;
    case ASSIGN_DEC: *out = VM_GROUP_DEC; return true;
    default: return false;
    }
}

static bool Code_MakesTemporary(VM_OPCODE op)
{
    return op == VM_OP_PUSH_VALUES || op == VM_OP_PUSH_FLOATS || op == VM_OP_PUSH_TEXT || op == VM_OP_READ_SYMBOL ||
           op == VM_OP_COPY || op == VM_OP_NEGATE || op == VM_OP_NOT || (op >= VM_OP_ADD && op <= VM_OP_ANGLE);
}

// An instruction that may stand between the copy of a local and the index
// of that copy without the copy being needed: it only makes a temporary from
// registers made after the copy (base), from constants or from a read.
static bool Code_OnlyMakesTemporary(const u64* ip, VM_OPCODE op, u64 base)
{
    u64 n = ip[1];
    switch (op) {
    case VM_OP_PUSH_VALUES:
    case VM_OP_PUSH_FLOATS:
    case VM_OP_PUSH_TEXT:
    case VM_OP_READ_SYMBOL: return Vm_OperandsFit(op, n);
    case VM_OP_COPY: return n == 1 && ip[2] != base; // reading: any register but the copy itself
    case VM_OP_NEGATE:
    case VM_OP_NOT: return n == 1 && ip[2] > base;
    default:
        if (op >= VM_OP_ADD && op <= VM_OP_ANGLE) return n == 2 && ip[2] > base && ip[3] > base;
        return false;
    }
}

// The groups that start at ip, found once here instead of on every turn.
static VM_OPCODE Code_Group(const u64* ip, VM_OPCODE op, u8* distance)
{
    if (op == VM_OP_COPY && ip[1] == 1) {
        // Copy, push of one constant, their comparison, jump if zero on it:
        // the registers must be the three just made (checked at run time
        // for the first).
        const u64* push = Code_Next(ip);
        if (Code_Is(push, Vm_PushValues, 3)) {
            const u64* cmp = Code_After(push);
            const u64* jz =
                cmp && cmp[1] == 2 && Code_IsCompare(Vm_OpcodeOf(Parser_Handler(cmp))) ? Code_Next(cmp) : nullptr;
            const SCRIPT_VALUE* constant = reinterpret_cast<const SCRIPT_VALUE*>(push + 2);
            bool plain = !constant->handler && (constant->type == VALUE_INT || constant->type == VALUE_FLOAT);
            if (jz && plain && cmp[3] == cmp[2] + 1 && Code_Is(jz, Vm_JumpIfZero, 2) && jz[2] == cmp[2] + 2) {
                return VM_OPCODE(int(VM_OP_COMPARE_JUMP) + int(Code_Compare(Vm_OpcodeOf(Parser_Handler(cmp)))));
            }
        }
        // Copy of a local whose only use is as the array of an index a few
        // instructions on, with nothing between that could change it.
        const u64* k = push;
        for (u32 count = 0; count < 16 && Parser_Handler(k); count++, k = Code_Next(k)) {
            VM_OPCODE kop = Vm_OpcodeOf(Parser_Handler(k));
            if (kop != VM_OP_INDEX) {
                if (!Code_MakesTemporary(kop)) break;
                continue;
            }
            u64 base = k[2];
            if (k[1] < 2 || k - ip > 255) break;
            for (u64 i = 1; i < k[1]; i++)
                if (k[2 + i] <= base) return op;
            for (const u64* b = push; b != k; b = Code_Next(b))
                if (!Code_OnlyMakesTemporary(b, Vm_OpcodeOf(Parser_Handler(b)), base)) return op;
            *distance = u8(k - ip);
            return VM_OP_INDEX_LOCAL;
        }
    }
    if (op == VM_OP_PUSH_FLOATS && ip[1] == 1 && ip[2] == 0xBF800000u) {
        // Push of -1.0, copy of a register or push of one constant, and the
        // whole assignment of it to a local.
        const u64* value = Code_After(ip);
        const u64* assign = value ? Code_Next(value) : nullptr;
        VM_GROUP_OPERATOR group;
        if (assign && Code_Is(assign, Vm_AssignLocal, 4) && assign[4] == assign[3] + 1 &&
            Code_GroupOperator(assign[5], &group)) {
            if (Code_Is(value, Vm_Copy, 1)) return VM_OPCODE(int(VM_OP_ASSIGN_COPY) + int(group));
            if (Code_Is(value, Vm_PushValues, 3)) return VM_OPCODE(int(VM_OP_ASSIGN_CONST) + int(group));
        }
    }
    return op;
}

// ---- Borrowing calls --------------------------------------------------------------------

// The handlers that lend arguments, with their masks; set at start-up by
// whoever registers built-ins, read by every decode.
namespace {
struct CODE_BORROWER {
    std::atomic<VM_HANDLER> handler{nullptr};
    std::atomic<u32> mask{0};
};
CODE_BORROWER Code_Borrowers[32];
std::mutex Code_BorrowersLock;
} // namespace

void Parser_AllowBorrowing(VM_HANDLER handler, u32 mask)
{
    if (!handler) return;
    mask &= (1u << PARSER_BORROW_ARGS) - 1;
    std::lock_guard<std::mutex> hold(Code_BorrowersLock);
    for (CODE_BORROWER& b : Code_Borrowers) {
        VM_HANDLER h = b.handler.load(std::memory_order_acquire);
        if (h && h != handler) continue;
        b.mask.store(mask, std::memory_order_relaxed);
        if (!h) b.handler.store(handler, std::memory_order_release);
        return;
    }
}

u32 Vm_BorrowMask(VM_HANDLER handler)
{
    for (CODE_BORROWER& b : Code_Borrowers) {
        VM_HANDLER h = b.handler.load(std::memory_order_acquire);
        if (!h) return 0;
        if (h == handler) return b.mask.load(std::memory_order_relaxed);
    }
    return 0;
}

// An instruction that makes one argument register from one register or one
// constant.
static bool Code_IsArgument(const u64* ip)
{
    VM_HANDLER h = Parser_Handler(ip);
    u64 n = ip[1];
    return (h == Vm_Copy && n == 1) || (h == Vm_PushText && n >= 1) || (h == Vm_PushValues && n == 3) ||
           (h == Vm_PushFloats && n == 1);
}

// The call of a built-in that lends arguments, when the instructions from ip
// on make all its arguments, one each, right before it; else null.
static const u64* Code_BorrowingCall(const u64* ip)
{
    const u64* a = ip;
    for (u64 k = 0; k <= PARSER_MAX_PARAMS + 2; k++) {
        VM_HANDLER h = Parser_Handler(a);
        if (!h) return nullptr;
        if (!Code_IsArgument(a)) return k && a[1] == k && a - ip <= 255 && Vm_BorrowMask(h) ? a : nullptr;
        a = Code_Next(a);
    }
    return nullptr;
}

static VM_OPCODE Code_BorrowGroup(const u64* ip, VM_OPCODE op, u8* distance)
{
    const u64* call = Code_BorrowingCall(ip);
    if (!call) return op;
    *distance = u8(call - ip);
    VM_HANDLER h = Parser_Handler(ip);
    VM_BORROW_FIRST first = h == Vm_Copy         ? VM_BORROW_COPY
                            : h == Vm_PushText   ? VM_BORROW_TEXT
                            : h == Vm_PushValues ? VM_BORROW_VALUES
                                                 : VM_BORROW_FLOATS;
    return VM_OPCODE(int(VM_OP_BORROW_CALL) + int(first));
}

// The text constants of a borrowing call's lent pushes, and, in the group's
// second label word beside the distance, its mask (4 bits) and the kind of
// each instruction (2 bits each, VM_BORROW_*). A constant that cannot be
// made is not lent: the group then runs one instruction at a time.
static void Code_PrepareBorrowing(const u64* ip, void** dispatch, const u64* base)
{
    const u64* call = ip + u8(uintptr_t(dispatch[ip - base + 1]));
    u32 mask = Vm_BorrowMask(Parser_Handler(call));
    uintptr_t word = uintptr_t(call - ip) | (uintptr_t(mask) << 8);
    const u64* a = ip;
    for (u32 i = 0; a != call; i++, a = Code_Next(a)) {
        VM_HANDLER h = Parser_Handler(a);
        uintptr_t kind = h == Vm_Copy         ? VM_BORROW_COPY
                         : h == Vm_PushText   ? VM_BORROW_TEXT
                         : h == Vm_PushValues ? VM_BORROW_VALUES
                                              : VM_BORROW_FLOATS;
        word |= kind << (12 + 2 * i);
        if (h != Vm_PushText || !((mask >> i) & 1)) continue;
        void* block = Mem_Alloc(i32(sizeof(VM_TEXT_CONSTANT)), 0);
        if (!block) continue;
        VM_TEXT_CONSTANT* c = new (block) VM_TEXT_CONSTANT;
        const char* text = reinterpret_cast<const char*>(a + 2);
        // Made once, not by a run: not charged.
        VALUE_METER* meter = Parser_SetValueMeter(nullptr);
        Parser_InitValue(&c->value);
        Parser_SetCString(&c->value, text);
        Parser_SetValueMeter(meter);
        c->length = u32(std::strlen(text));
        c->scope = nullptr;
        c->symbol = nullptr;
        c->deaths = 0;
        dispatch[a - base + 2] = c;
    }
    dispatch[ip - base + 1] = reinterpret_cast<void*>(word);
}

// A jump back to a restore that begins a loop test's group (decoded
// already, as it comes earlier): its opcode, the jump's otherwise. The three
// run without dispatching between them. starts marks the first word of
// every instruction.
static VM_OPCODE Code_LoopBack(const u64* ip, const u64* base, u64 words, const u8* opcodes, const u8* starts)
{
    if (ip[1] != 1) return VM_OP_JUMP;
    i64 at = (ip - base) + 3 + i64(i32(u32(ip[2])));
    if (at < 0 || at >= ip - base || !starts[at]) return VM_OP_JUMP;
    if (!Code_Is(base + at, Vm_Restore, 0) || u64(at) + 2 >= words) return VM_OP_JUMP;
    u8 test = opcodes[at + 2];
    if (test < VM_OP_COMPARE_JUMP || test >= VM_OP_ASSIGN_COPY) return VM_OP_JUMP;
    return VM_OPCODE(int(VM_OP_LOOP_BACK) + (test - int(VM_OP_COMPARE_JUMP)));
}

static void Code_Decode(CODE_BLOCK* block)
{
    u64 words = 0;
    for (const u64* ip = block->instructions; Parser_Handler(ip); ip = Code_Next(ip)) words += 2 + ip[1];
    u8* opcodes = static_cast<u8*>(Mem_Alloc(i32(words + 1), 0));
    u8* starts = static_cast<u8*>(Mem_Alloc(i32(words + 1), 0));
    if (!opcodes || !starts) {
        // Every instruction then runs through its handler.
        if (opcodes) Mem_Free(opcodes, 0);
        if (starts) Mem_Free(starts, 0);
        return;
    }
    const u64* base = block->instructions;
    for (u64 k = 0; k <= words; k++) starts[k] = 0;
    for (const u64* ip = base; Parser_Handler(ip); ip = Code_Next(ip)) starts[ip - base] = 1;
    for (const u64* ip = base; Parser_Handler(ip); ip = Code_Next(ip)) {
        VM_OPCODE op = Vm_OpcodeOf(Parser_Handler(ip));
        if (op < VM_OP_COUNT && !Vm_OperandsFit(op, ip[1])) op = VM_OP_OTHER;
        // The in-place paths of these take one operand shape; any other runs
        // through the handler.
        if ((op == VM_OP_COPY && ip[1] != 1) || (op == VM_OP_PUSH_VALUES && ip[1] != 3) ||
            (op == VM_OP_PUSH_FLOATS && ip[1] != 1) || (op == VM_OP_INDEX && ip[1] != 2))
            op = VM_OP_OTHER;
        // The byte of the word after the handler word holds what a group
        // needs: the distance in words to its last instruction.
        opcodes[ip - base + 1] = 0;
        VM_OPCODE plain = op;
        op = Code_Group(ip, op, &opcodes[ip - base + 1]);
        if (op == plain &&
            (op == VM_OP_COPY || op == VM_OP_PUSH_TEXT || op == VM_OP_PUSH_VALUES || op == VM_OP_PUSH_FLOATS))
            op = Code_BorrowGroup(ip, op, &opcodes[ip - base + 1]);
        if (op == VM_OP_JUMP) op = Code_LoopBack(ip, base, words, opcodes, starts);
        opcodes[ip - base] = u8(op);
    }
    opcodes[words] = VM_OP_END;
    block->opcodes = opcodes;
    // The labels: the run loop goes from instruction to instruction through
    // them without looking the opcodes up.
    if (void** dispatch = static_cast<void**>(Mem_Alloc(i32((words + 1) * sizeof(void*)), 0))) {
        const void* const* labels = Vm_DispatchLabels();
        for (u64 k = 0; k <= words; k++) dispatch[k] = nullptr;
        for (const u64* ip = base; Parser_Handler(ip); ip = Code_Next(ip)) {
            u64 at = u64(ip - base);
            dispatch[at] = const_cast<void*>(labels[opcodes[at]]);
            dispatch[at + 1] = reinterpret_cast<void*>(uintptr_t(opcodes[at + 1]));
        }
        dispatch[words] = const_cast<void*>(labels[VM_OP_END]);
        for (const u64* ip = base; Parser_Handler(ip); ip = Code_Next(ip)) {
            u8 op = opcodes[ip - base];
            if (op >= VM_OP_BORROW_CALL && op < VM_OP_BORROW_CALL + 4) Code_PrepareBorrowing(ip, dispatch, base);
        }
        block->dispatch = dispatch;
    }
    Mem_Free(starts, 0);
}

void Parser_LinkCode(CODE_BLOCK* block)
{
    if (!block || !block->instructions) return;
    Code_FreeDecoded(block);
    Code_Decode(block);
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

bool Parser_HasCode(const CODE_BLOCK* block) { return block && block->state == CODE_COMPILED && !block->constant; }

bool Parser_IsConstant(const CODE_BLOCK* block) { return block && block->constant != 0; }

bool Parser_CodeHasReferences(const CODE_BLOCK* block)
{
    if (!block || !block->instructions) return false;
    for (const u64* ip = block->instructions; Parser_Handler(ip); ip += 2 + ip[1])
        if (Code_HoldsReference(Parser_Handler(ip), ip[1])) return true;
    return false;
}
