// The programs' command lines: the parser's cases, and both programs run
// with --help, --version and an unknown option.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "apps/command_line.h"

namespace {

// EDITOR takes one FILE operand and has extra help text. DAEMON has neither, so any plain word
// given to it is refused, as in the last case.
const APP_COMMAND_LINE EDITOR = {"tavik-editor", "Tavik Editor 5.8.0", "FILE", "Edits.\n"};
const APP_COMMAND_LINE DAEMON = {"tavik-daemon", "Tavik Daemon 5.8.0", nullptr, nullptr};

struct PARSED {
    int status;
    std::vector<std::string> args; // what the launch gets, past the program
    std::string out, err;
};

PARSED Parse(const APP_COMMAND_LINE& line, std::vector<std::string> words)
{
    // Builds argv the way main receives it: the program name, the words, then a null terminator
    // that argc leaves out. The pointers stay valid because words is a by-value copy that lives
    // for the whole call.
    std::vector<char*> argv;
    std::string program = "prog";
    argv.push_back(program.data());
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    char *outText = nullptr, *errText = nullptr;
    size_t outSize = 0, errSize = 0;
    // open_memstream buffers are only complete and readable after fclose, so the streams are
    // closed before outText and errText are copied.
    FILE* out = open_memstream(&outText, &outSize);
    FILE* err = open_memstream(&errText, &errSize);
    APP_ARGUMENTS args;
    PARSED parsed;
    parsed.status = App_ParseCommandLine(&line, int(argv.size() - 1), argv.data(), &args, out, err);
    fclose(out);
    fclose(err);
    parsed.out = outText;
    parsed.err = errText;
    free(outText);
    free(errText);
    // Only a RUN result fills args with a launch vector. Its argv[0] must be the program and
    // argv[argc] must be null, and everything in between is recorded.
    if (parsed.status == APP_COMMAND_LINE_RUN) {
        EXPECT_STREQ(args.argv[0], "prog");
        EXPECT_EQ(args.argv[args.argc], nullptr);
        for (int i = 1; i < args.argc; i++) parsed.args.push_back(args.argv[i]);
    }
    return parsed;
}

} // namespace

TEST(CommandLine, CasesOfBothPrograms)
{
    const int RUN = APP_COMMAND_LINE_RUN;
    // Status is RUN for a launch, 0 after --help or --version, and 2 for a refusal. The expected
    // args put options first and the file after "--", so {"a.vdml","--headless"} becomes
    // {"--headless","--","a.vdml"}. A word after "--" is always a file, even "--help", and a lone
    // "-" is also a file.
    struct CASE {
        const APP_COMMAND_LINE* line;
        std::vector<std::string> words;
        int status;
        std::vector<std::string> args;
    } cases[] = {
        {&EDITOR, {}, RUN, {}},
        {&EDITOR, {"a.vdml"}, RUN, {"--", "a.vdml"}},
        {&EDITOR, {"a.vdml", "--headless"}, RUN, {"--headless", "--", "a.vdml"}},
        {&EDITOR, {"--", "--help"}, RUN, {"--", "--help"}},
        {&EDITOR, {"--", "--headless"}, RUN, {"--", "--headless"}},
        {&EDITOR, {"-"}, RUN, {"--", "-"}},
        {&EDITOR, {"--help"}, 0, {}},
        {&EDITOR, {"a.vdml", "--version"}, 0, {}},
        {&EDITOR, {"--bogus"}, 2, {}},
        {&EDITOR, {"-h"}, 2, {}},
        {&EDITOR, {"a.vdml", "b.vdml"}, 2, {}},
        {&EDITOR, {"--", "a.vdml", "--version"}, 2, {}}, // two files
        {&DAEMON, {"--headless"}, RUN, {"--headless"}},
        {&DAEMON, {"--version"}, 0, {}},
        {&DAEMON, {"--verbose"}, 2, {}},
        {&DAEMON, {"file"}, 2, {}},
    };
    for (const CASE& c : cases) {
        std::string shown;
        for (const std::string& w : c.words) shown += w + " ";
        PARSED p = Parse(*c.line, c.words);
        EXPECT_EQ(p.status, c.status) << c.line->program << " " << shown;
        EXPECT_EQ(p.args, c.args) << c.line->program << " " << shown;
        // A refusal prints the usage line to err and nothing to out. Help and version, with status
        // 0, print nothing to err.
        if (p.status == 2) {
            EXPECT_NE(p.err.find(std::string("usage: ") + c.line->program), std::string::npos) << p.err;
            EXPECT_EQ(p.out, "");
        }
        if (p.status == 0) EXPECT_EQ(p.err, "");
    }
}

TEST(CommandLine, HelpShowsTheUsageAndVersionTheVersion)
{
    PARSED help = Parse(EDITOR, {"--help"});
    // rfind with position 0 succeeds only at index 0, so it checks that the output starts with the
    // usage line.
    EXPECT_EQ(help.out.rfind("usage: tavik-editor [--headless] [--] [FILE]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_EQ(Parse(DAEMON, {"--version"}).out, "Tavik Daemon 5.8.0\n");
    PARSED refused = Parse(DAEMON, {"--verbose"});
    EXPECT_EQ(refused.err.rfind("tavik-daemon: unknown option '--verbose'\nusage: tavik-daemon [--headless]\n", 0), 0u)
        << refused.err;
}

namespace {

// Runs a program without a display; its exit status and what it printed.
int RunProgram(const std::string& command, std::string* out)
{
    // Unsetting both display variables means a program that wrongly started could not open a
    // window. 2>&1 puts the error text in out as well, so refusals are captured.
    FILE* p = popen(("env -u DISPLAY -u WAYLAND_DISPLAY " + command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) *out += buffer;
    int status = pclose(p);
    // A program killed by a signal gives -1, which matches neither 0 nor 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Before, both programs took these for file names (or ignored them) and
// started: here without a display, which ends in "no display" or a headless
// daemon.
TEST(CommandLine, BothProgramsAnswerWithoutStarting)
{
    for (const char* program : {TAVIK_EDITOR, TAVIK_DAEMON}) {
        // The expected version line is chosen by whether the program path contains "tavik-editor".
        std::string name = strstr(program, "tavik-editor") ? "Tavik Editor" : "Tavik Daemon";
        std::string out;
        EXPECT_EQ(RunProgram(std::string(program) + " --version", &out), 0) << out;
        EXPECT_EQ(out, name + " 5.8.0\n");
        out.clear();
        EXPECT_EQ(RunProgram(std::string(program) + " --help", &out), 0) << out;
        EXPECT_EQ(out.rfind("usage: ", 0), 0u) << out;
        out.clear();
        EXPECT_EQ(RunProgram(std::string(program) + " --no-such-option", &out), 2) << out;
        EXPECT_NE(out.find("unknown option '--no-such-option'"), std::string::npos) << out;
        // The absence of "running headless" shows that the daemon refused before starting.
        EXPECT_EQ(out.find("running headless"), std::string::npos) << out;
    }
}
