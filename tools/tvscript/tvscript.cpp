// tvscript: compiles an expression (-e TEXT) or a script (-s TEXT, -f FILE)
// in a fresh context with the math library, runs it once and prints the
// result on one line in the value text form ("1,2.500000,'text'").
// With -l first, the compiled code is listed instead, one instruction a line.
// A compile error goes to standard error with its position; status 1.
// A run that the step budget stopped still prints what the language gives
// for it (the integer 0), says so on standard error and ends with status 3.
// Usage errors end with status 2.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "script/compile.h"
#include "script/mathlib.h"
#include "script/vm.h"
#include "script/vm_ops.h"

static int Tool_Usage()
{
    std::fprintf(stderr, "usage: tvscript [-l] -e EXPRESSION\n"
                         "       tvscript [-l] -s SCRIPT\n"
                         "       tvscript [-l] -f FILE\n"
                         "  -l  list the compiled code instead of running it\n");
    return 2;
}

int main(int argc, char** argv)
{
    bool list = argc == 4 && !std::strcmp(argv[1], "-l");
    if (list) {
        argc--;
        argv++;
    }
    if (argc != 3) return Tool_Usage();
    bool script;
    std::string text;
    if (!std::strcmp(argv[1], "-e")) {
        script = false;
        text = argv[2];
    } else if (!std::strcmp(argv[1], "-s")) {
        script = true;
        text = argv[2];
    } else if (!std::strcmp(argv[1], "-f")) {
        script = true;
        std::ifstream file(argv[2], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "tvscript: cannot read %s\n", argv[2]);
            return 2;
        }
        std::ostringstream all;
        all << file.rdbuf();
        text = all.str();
    } else {
        return Tool_Usage();
    }

    PARSER* ctx = new PARSER;
    Parser_Construct(ctx);
    Parser_RegisterMathBuiltins(ctx);
    CODE_BLOCK block;
    i32 ok = script ? Parser_CompileScript(ctx, &ctx->global, &block, text.c_str(), nullptr, nullptr, nullptr)
                    : Parser_CompileExpression(ctx, &ctx->global, &block, text.c_str(), nullptr);
    int status = 0;
    if (!ok && block.state == CODE_ERROR) {
        std::fprintf(stderr, "tvscript: %s (position %u)\n", ctx->error.text, ctx->errorPosition);
        status = 1;
    } else if (list) {
        dstring out;
        Parser_Disassemble(ctx, &block, &out);
        std::fputs(out.text ? out.text : "", stdout);
    } else {
        // A text without code runs as an empty block: the integer 0.
        u32 n = 0;
        SCRIPT_VALUE* values = Parser_Run(ctx, &block, &n, nullptr, nullptr, 0);
        dstring out;
        Parser_FormatValues(values, n, &out, 10);
        std::printf("%s\n", out.text);
        // The machine reports nothing itself; a budget used up to the last
        // step is the only way a run ends with no steps left.
        if (ctx->steps < 1) {
            std::fprintf(stderr,
                         "tvscript: stopped by the step budget (%d instructions); the result is not the script's\n",
                         VM_STEP_BUDGET);
            status = 3;
        }
    }
    Parser_FreeCode(&block);
    Parser_Destroy(ctx);
    delete ctx;
    return status;
}
