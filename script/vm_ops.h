// The instruction set in one list: the dispatch of the run loop, the checks
// Parser_LinkCode makes when it decodes a block and the disassembler are all
// generated from it.
//
// Each entry: the opcode's name, its handler, its operand words (a fixed
// count, or VM_LIST(m) for m or more), the steps it costs and the label of
// its in-place path in the run loop (general when it has none: the handler
// is called).
#pragma once

#include "foundation/base.h"
#include "script/vm.h"

constexpr i32 VM_LIST(i32 least) { return -1 - least; }

#define VM_OPS(X)                                                                                                      \
    X(PUSH_VALUES, Vm_PushValues, VM_LIST(0), 1, pushValues)                                                           \
    X(PUSH_FLOATS, Vm_PushFloats, VM_LIST(0), 1, pushFloats)                                                           \
    X(PUSH_TEXT, Vm_PushText, VM_LIST(1), 1, general)                                                                  \
    X(COPY, Vm_Copy, VM_LIST(0), 1, copy)                                                                              \
    X(READ_SYMBOL, Vm_ReadSymbol, 4, 1, general)                                                                       \
    X(DECLARE, Vm_Declare, 0, 1, general)                                                                              \
    X(ASSIGN_LOCAL, Vm_AssignLocal, 4, 1, assignLocal)                                                                 \
    X(ASSIGN_SYMBOL, Vm_AssignSymbol, 7, 1, general)                                                                   \
    X(INDEX, Vm_Index, VM_LIST(1), 1, index)                                                                           \
    X(MAKE_ARRAY, Vm_MakeArray, VM_LIST(0), 1, general)                                                                \
    X(SELECT, Vm_Select, 3, 1, general)                                                                                \
    X(NEGATE, Vm_Negate, 1, 1, general)                                                                                \
    X(NOT, Vm_Not, 1, 1, general)                                                                                      \
    X(UNARY_OP, Vm_UnaryOp, 2, 1, general)                                                                             \
    X(CALL, Vm_Call, VM_LIST(4), 1, call)                                                                              \
    X(RETURN, Vm_Return, 0, 1, ret)                                                                                    \
    X(JUMP, Vm_Jump, 1, 1, jump)                                                                                       \
    X(JUMP_IF_ZERO, Vm_JumpIfZero, 2, 1, jumpIfZero)                                                                   \
    X(JUMP_IF_ALL_SET, Vm_JumpIfAllSet, 2, 1, jumpIfAllSet)                                                            \
    X(ENTER, Vm_Enter, 0, 1, enter)                                                                                    \
    X(LEAVE, Vm_Leave, 0, 1, leave)                                                                                    \
    X(RESTORE, Vm_Restore, 0, 1, restore)                                                                              \
    X(ADD, Vm_Add, 2, 1, add)                                                                                          \
    X(SUB, Vm_Sub, 2, 1, sub)                                                                                          \
    X(MUL, Vm_Mul, 2, 1, mul)                                                                                          \
    X(DIV, Vm_Div, 2, 1, div)                                                                                          \
    X(POW, Vm_Pow, 2, 1, general)                                                                                      \
    X(MOD, Vm_Mod, 2, 1, mod)                                                                                          \
    X(EQUAL, Vm_Equal, 2, 1, equal)                                                                                    \
    X(NOT_EQUAL, Vm_NotEqual, 2, 1, notEqual)                                                                          \
    X(GREATER_EQUAL, Vm_GreaterEqual, 2, 1, greaterEqual)                                                              \
    X(GREATER, Vm_Greater, 2, 1, greater)                                                                              \
    X(LESS_EQUAL, Vm_LessEqual, 2, 1, lessEqual)                                                                       \
    X(LESS, Vm_Less, 2, 1, less)                                                                                       \
    X(LOGICAL_AND, Vm_LogicalAnd, 2, 1, general)                                                                       \
    X(LOGICAL_OR, Vm_LogicalOr, 2, 1, general)                                                                         \
    X(SHIFT_LEFT, Vm_ShiftLeft, 2, 1, general)                                                                         \
    X(SHIFT_RIGHT, Vm_ShiftRight, 2, 1, general)                                                                       \
    X(BIT_OR, Vm_BitOr, 2, 1, general)                                                                                 \
    X(BIT_XOR, Vm_BitXor, 2, 1, general)                                                                               \
    X(BIT_AND, Vm_BitAnd, 2, 1, general)                                                                               \
    X(MIN, Vm_Min, 2, 1, general)                                                                                      \
    X(MAX, Vm_Max, 2, 1, general)                                                                                      \
    X(NORM, Vm_Norm, 2, 1, general)                                                                                    \
    X(ANGLE, Vm_Angle, 2, 1, general)

// Opcodes as Parser_LinkCode decodes them into the block's side table (one
// byte per code word, at each instruction's first word). Beside the list:
// a native built-in, an instruction whose operand count does not fit its
// entry (both run through their handler), the end marker, and the first
// instructions of the groups the run loop runs as one.
enum VM_OPCODE : u8 {
#define VM_OPCODE_ENTRY(name, handler, words, steps, fast) VM_OP_##name,
    VM_OPS(VM_OPCODE_ENTRY)
#undef VM_OPCODE_ENTRY
        VM_OP_COUNT,
    VM_OP_NATIVE = VM_OP_COUNT, // a built-in's handler
    VM_OP_OTHER,                // a listed handler with operands it does not expect
    VM_OP_END,                  // the zero word after the last instruction
    // Groups, each at the first word of its first instruction. A copy of a
    // register, a push of one constant, their comparison and a jump if
    // zero, one opcode per comparison (VM_COMPARE_*):
    VM_OP_COMPARE_JUMP,
    // A push of -1.0, a copy of a register or a push of one constant, and
    // the whole assignment of it to a local, one opcode per operator
    // (VM_GROUP_*) and source:
    VM_OP_ASSIGN_COPY = VM_OP_COMPARE_JUMP + 6,
    VM_OP_ASSIGN_CONST = VM_OP_ASSIGN_COPY + 6,
    VM_OP_INDEX_LOCAL = VM_OP_ASSIGN_CONST + 6, // copy of a local, instructions that only make temporaries, its index
    // A jump back to a restore followed by a loop test's group, one opcode
    // per comparison of the test (VM_COMPARE_*):
    VM_OP_LOOP_BACK,
    // The pushes and copies that make every argument of a built-in which
    // lets its arguments be borrowed, and its call, one opcode per kind of
    // the first instruction (VM_BORROW_*):
    VM_OP_BORROW_CALL = VM_OP_LOOP_BACK + 6,
    VM_OP_LIMIT = VM_OP_BORROW_CALL + 4,
};

// The comparisons of compare-and-jump groups, in opcode order.
enum VM_COMPARE : u8 { VM_COMPARE_LT, VM_COMPARE_LE, VM_COMPARE_GT, VM_COMPARE_GE, VM_COMPARE_EQ, VM_COMPARE_NE };
// The first instructions of borrowing-call groups, in opcode order.
enum VM_BORROW_FIRST : u8 { VM_BORROW_COPY, VM_BORROW_TEXT, VM_BORROW_VALUES, VM_BORROW_FLOATS };
// The operators of whole-assignment groups, in opcode order.
enum VM_GROUP_OPERATOR : u8 { VM_GROUP_SET, VM_GROUP_ADD, VM_GROUP_SUB, VM_GROUP_MUL, VM_GROUP_INC, VM_GROUP_DEC };

// The run loop's label of every opcode (VM_OP_LIMIT of them), which the
// decoder puts in a block's dispatch table.
const void* const* Vm_DispatchLabels();

struct VM_OP_INFO {
    const char* name; // lower case, as the disassembler writes it
    VM_HANDLER handler;
    i32 words; // fixed operand count, or VM_LIST(m)
    u32 steps;
};
extern const VM_OP_INFO Vm_Ops[VM_OP_COUNT];

// Appends the listing of a block to out, one instruction a line: its word
// offset, its name (a built-in's own name, found in ctx's global scope) and
// its operands (registers as r0, r1 ..., values, jump targets), with the
// groups the run loop runs as one marked.
void Parser_Disassemble(PARSER* ctx, const CODE_BLOCK* block, string* out);

// The listed opcode of a handler, VM_OP_NATIVE for any other.
VM_OPCODE Vm_OpcodeOf(VM_HANDLER handler);
// True when n operand words fit the entry of op.
inline bool Vm_OperandsFit(VM_OPCODE op, u64 n)
{
    i32 w = Vm_Ops[op].words;
    return w >= 0 ? n == u64(w) : n >= u64(-1 - w);
}
