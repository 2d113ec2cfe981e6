// The listing of a compiled block, one instruction a line, written from the
// instruction table.
#include <cstring>

#include "script/symbol.h"
#include "script/vm_ops.h"

// The name a symbol is listed under.
static const char* Disasm_SymbolName(const SYMBOL* s) { return s && s->text && *s->text ? s->text : "?"; }

// The built-in of ctx's global scope with this handler, or null.
static const SYMBOL* Disasm_FindNative(PARSER* ctx, VM_HANDLER h)
{
    // Without a context, natives are listed as "native".
    if (!ctx) return nullptr;
    // The scan is linear, and the first symbol with this handler gives the name.
    for (const SYMBOL* s = ctx->global.symbols.first; s; s = s->next)
        if (s->handler == h) return s;
    return nullptr;
}

static void Disasm_Values(string* out, const u64* words, u64 count)
{
    // A stack view lends the operand words to Parser_FormatValue without copying them.
    SYMBOL view;
    view.valueKind = SYMBOL_VALUES;
    view.values = const_cast<u64*>(words);
    view.count = view.capacity = u32(count);
    Parser_FormatValue(&view, out, 10);
    view.values = nullptr;
}

static void Disasm_Registers(string* out, const u64* words, u64 count)
{
    for (u64 i = 0; i < count; i++) out->AppendFormat("%sr%llu", i ? " " : "", (unsigned long long)words[i]);
}

static const char* Disasm_GroupName(u8 op)
{
    // These are half-open ranges over the block's opcode bytes, and they depend on the order of
    // the opcode constants.
    if (op >= VM_OP_COMPARE_JUMP && op < VM_OP_ASSIGN_COPY) return "compare and jump";
    if (op >= VM_OP_ASSIGN_COPY && op < VM_OP_INDEX_LOCAL) return "whole assignment";
    if (op >= VM_OP_LOOP_BACK && op < VM_OP_BORROW_CALL) return "back to the loop test";
    if (op >= VM_OP_BORROW_CALL && op < VM_OP_LIMIT) return "arguments lent to the call";
    switch (op) {
    case VM_OP_INDEX_LOCAL: return "local read by its index";
    default: return nullptr;
    }
}

void Parser_Disassemble(PARSER* ctx, const CODE_BLOCK* block, string* out)
{
    if (!block || !out) return;
    if (!block->instructions) {
        out->Append("(no code)\n");
        return;
    }
    const u64* base = block->instructions;
    // Each instruction is a handler word, a count word n and n operand words, and a null handler
    // ends the block. For example, a jump at word 20 with one operand is followed by the next
    // instruction at 23.
    for (const u64* ip = base; Parser_Handler(ip); ip += 2 + ip[1]) {
        VM_HANDLER h = Parser_Handler(ip);
        u64 n = ip[1];
        const u64* w = ip + 2;
        u64 at = u64(ip - base);
        VM_OPCODE op = Vm_OpcodeOf(h);
        const SYMBOL* native = op == VM_OP_NATIVE ? Disasm_FindNative(ctx, h) : nullptr;
        // Ops in the table use the table's name, and natives use their global symbol's name.
        const char* name = op < VM_OP_COUNT ? Vm_Ops[op].name : native ? Disasm_SymbolName(native) : "native";
        out->AppendFormat("%5llu  ", (unsigned long long)at);
        for (const char* c = name; *c; c++)
            out->AppendChar(op < VM_OP_COUNT && *c >= 'A' && *c <= 'Z' ? char(*c + 32) : *c);
        // Operands go into a separate string so a space is written before them only when there are
        // some.
        string* listing = out;
        dstring operands;
        out = &operands;
        // A count that doesn't match the op's layout is shown as a number instead of being
        // decoded.
        bool fits = op >= VM_OP_COUNT || Vm_OperandsFit(op, n);
        if (!fits) {
            out->AppendFormat("(%llu operand words)", (unsigned long long)n);
        } else {
            switch (op) {
            // Each value takes three words, so nine operand words list three values.
            case VM_OP_PUSH_VALUES: Disasm_Values(out, w, n / 3); break;
            case VM_OP_PUSH_FLOATS:
                for (u64 k = 0; k < n; k++) {
                    float f;
                    std::memcpy(&f, reinterpret_cast<const u8*>(w) + 4 * k, 4);
                    out->AppendFormat("%s%f", k ? " " : "", double(f));
                }
                break;
            case VM_OP_PUSH_TEXT:
                out->AppendChar('\'');
                out->Append(reinterpret_cast<const char*>(w));
                out->AppendChar('\'');
                break;
            case VM_OP_READ_SYMBOL:
            case VM_OP_ASSIGN_SYMBOL:
            case VM_OP_CALL: {
                // The first four operand words hold the symbol reference, and the registers follow
                // from word 4.
                const SYMBOL_REF* node = reinterpret_cast<const SYMBOL_REF*>(w);
                out->Append(Disasm_SymbolName(node->owner ? node->owner->symbol : nullptr));
                if (n > 4) out->AppendChar(' ');
                if (op == VM_OP_ASSIGN_SYMBOL) {
                    Disasm_Registers(out, w + 4, 2);
                    out->AppendFormat(" op %llu", (unsigned long long)w[6]);
                } else {
                    Disasm_Registers(out, w + 4, n - 4);
                }
                break;
            }
            case VM_OP_ASSIGN_LOCAL:
                Disasm_Registers(out, w, 3);
                out->AppendFormat(" op %llu", (unsigned long long)w[3]);
                break;
            case VM_OP_UNARY_OP:
                out->AppendFormat("code %llu ", (unsigned long long)w[0]);
                Disasm_Registers(out, w + 1, 1);
                break;
            case VM_OP_JUMP:
            case VM_OP_JUMP_IF_ZERO:
            case VM_OP_JUMP_IF_ALL_SET: {
                if (op != VM_OP_JUMP) {
                    Disasm_Registers(out, w, 1);
                    out->AppendChar(' ');
                }
                // The offset is the last operand, with its low 32 bits sign-extended. For a jump
                // at 20 with n 1 and offset -6, the target is 23 - 6 = 17.
                i64 offset = i64(i32(u32(w[n - 1])));
                out->AppendFormat("%+lld -> %lld", (long long)offset, (long long)(i64(at + 2 + n) + offset));
                break;
            }
            default: Disasm_Registers(out, w, n); break;
            }
        }
        out = listing;
        if (operands.length) {
            out->AppendChar(' ');
            out->AppendString(&operands);
        }
        // Group names are shown only when the block carries an opcode table.
        if (const char* group = block->opcodes ? Disasm_GroupName(block->opcodes[at]) : nullptr)
            out->AppendFormat("    ; %s", group);
        out->AppendChar('\n');
    }
}
