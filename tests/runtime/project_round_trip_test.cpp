// A project of the load benchmarks' generator, loaded and saved: reading the
// saved text again and saving it gives the same bytes, and the bytes match
// the recording kept in the test's build folder (made on the first run from
// the generator, so that a later change of the reader or writers that alters
// a saved project shows here).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "bench/project_world.h"

namespace {

using namespace project_world;

std::string LoadAndSave(const std::string& text)
{
    WORLD world; // the load benchmarks' world: editor mode, "LoadObject" registered
    EXPECT_EQ(Window_ReadXml(world.host, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0), 1);
    dstring out(1 << 16);
    Engine_WriteDownload(world.engine, &out);
    return std::string(out.text, out.length);
}

size_t Count(const std::string& text, const char* what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// Where two texts first differ, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i) + ": \"" + a.substr(i, 80) + "\" / \"" + b.substr(i, 80) + "\"";
}

// The benchmarks' generator at its smallest scaling size (1000 objects in 10
// interfaces, 4 pictures): the whole path of the 20 MB project at a fifth of
// its time under the sanitizers.
TEST(ProjectRoundTrip, SavingALoadedProjectGivesTheSameBytesEveryTime)
{
    const std::string text = MakeProjectText(1000);
    std::string first = LoadAndSave(text);
    // The saved text holds every object, variable, script and picture.
    EXPECT_EQ(Count(first, "<WINDOW class=\"LoadObject\""), 1000u);
    EXPECT_EQ(Count(first, "<VARIABLE "), 4000u);
    EXPECT_EQ(Count(first, "<SCRIPT "), 1000u);
    EXPECT_EQ(Count(first, "<MIDIOUT "), 1000u);
    EXPECT_EQ(Count(first, "<RESOURCE "), 4u);
    std::string second = LoadAndSave(first);
    EXPECT_TRUE(first == second) << "a second load and save changed the text: " << FirstDifference(first, second);

    const char* path = TAVIK_ROUND_TRIP_FIXTURE;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::ofstream(path, std::ios::binary) << first;
        GTEST_SKIP() << "recorded " << path;
    }
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_TRUE(recorded.str() == first) << "the saved project differs from the recording in " << path << ": "
                                         << FirstDifference(recorded.str(), first);
}

} // namespace
