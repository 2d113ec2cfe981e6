// The programs' command lines.
#include "apps/command_line.h"

#include <cstring>

// Writes the usage to the given stream: for a program that takes an operand, the first line reads,
// for instance, "usage: tavik-editor [--headless] [--] [FILE]", and without one the bracketed
// operand part is left out; the summary, when set, comes before the option list.
static void PrintUsage(const APP_COMMAND_LINE* line, FILE* to)
{
    fprintf(to, "usage: %s [--headless]%s%s%s\n       %s --help | --version\n", line->program,
            line->operand ? " [--] [" : "", line->operand ? line->operand : "", line->operand ? "]" : "",
            line->program);
    if (line->summary) fprintf(to, "%s", line->summary);
    fprintf(to, "  --headless  run without a display\n"
                "  --help      show this text and exit\n"
                "  --version   show the version and exit\n");
}

// Prints the complaint with the argument in quotes, then the usage, both to err, and returns 2,
// the refusal status.
static int Refuse(const APP_COMMAND_LINE* line, FILE* err, const char* why, const char* arg)
{
    fprintf(err, "%s: %s '%s'\n", line->program, why, arg);
    PrintUsage(line, err);
    return 2;
}

int App_ParseCommandLine(const APP_COMMAND_LINE* line, int argc, char** argv, APP_ARGUMENTS* args, FILE* out, FILE* err)
{
    bool headless = false, optionsEnded = false;
    char* operand = nullptr;
    for (int i = 1; i < argc; i++) {
        char* arg = argv[i];
        // A lone "-" is not an option and counts as an operand; after "--" every argument counts
        // as one.
        bool option = !optionsEnded && arg[0] == '-' && arg[1] != '\0';
        if (!option) {
            if (!line->operand) return Refuse(line, err, "takes no file:", arg);
            // Only one operand is taken; a second is refused.
            if (operand) return Refuse(line, err, "takes one file; one too many:", arg);
            operand = arg;
        } else if (strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (strcmp(arg, "--help") == 0) {
            PrintUsage(line, out);
            return 0;
        } else if (strcmp(arg, "--version") == 0) {
            fprintf(out, "%s\n", line->version);
            return 0;
        } else if (strcmp(arg, "--headless") == 0) {
            headless = true;
        } else {
            return Refuse(line, err, "unknown option", arg);
        }
    }
    // Static arrays, because args->argv holds non-const char pointers that must outlive this call.
    static char headlessFlag[] = "--headless";
    static char endOfOptions[] = "--";
    static char program[] = "tavik";
    int n = 0;
    // With argc 0 the program name is "tavik". Example: "ed --headless f" gives {"ed",
    // "--headless", "--", "f", null} and argc 4, which fills all five slots of argv.
    args->argv[n++] = argc > 0 ? argv[0] : program;
    if (headless) args->argv[n++] = headlessFlag;
    if (operand) {
        args->argv[n++] = endOfOptions;
        args->argv[n++] = operand;
    }
    args->argv[n] = nullptr;
    args->argc = n;
    return APP_COMMAND_LINE_RUN;
}
