// The programs' command lines: "--help" and "--version" print and end the
// program, "--headless" is kept for the launch, "--" ends the options, and
// anything else that starts with "-" is refused with the usage.
#pragma once

#include <cstdio>

struct APP_COMMAND_LINE {
    const char* program; // the name the usage shows, "tavik-editor"
    const char* version; // what --version prints, "Tavik Editor 5.8.0"
    const char* operand; // the one operand's name in the usage ("FILE"), or null for none
    const char* summary; // the lines after the usage line
};

// What the launch (App_Run) reads: the program, "--headless" when it was
// given, then "--" and the operand when there is one, so that an operand
// that looks like an option stays an operand. Points into the arguments.
struct APP_ARGUMENTS {
    int argc = 0;
    char* argv[5] = {};
};

constexpr int APP_COMMAND_LINE_RUN = -1;

// Checks the arguments and fills args. Returns APP_COMMAND_LINE_RUN to go
// on, else the exit status: 0 after the usage or the version went to out, 2
// after a refusal and the usage went to err.
int App_ParseCommandLine(const APP_COMMAND_LINE* line, int argc, char** argv, APP_ARGUMENTS* args, FILE* out,
                         FILE* err);
