// The lines of the "Setup" text: what is written reads back unchanged, odd
// values are read sensibly, and nothing is cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "daemon/setup.h"
#include "foundation/error.h"
#include "fuzz/corpus_replay.h"
#include "fuzz/daemon_setup_fuzz_harness.h"

namespace {

struct READ {
    u32 kind, direction;
    std::string local, host, remote;
    bool operator==(const READ&) const = default;
};

void Record(const SETUP_TARGET* t, void* context)
{
    static_cast<std::vector<READ>*>(context)->push_back(
        {t->kind, t->direction, t->local.text, t->host.text, t->remote.text});
}

std::vector<READ> Read(const char* text, int* result = nullptr)
{
    std::vector<READ> out;
    int r = Setup_Parse(text, Record, &out);
    if (result) *result = r;
    return out;
}

} // namespace

TEST(SetupText, WritesOneTagLinePerTarget)
{
    dstring text;
    Setup_AppendTarget(&text, 0, 1, "Daemon Output 0", "Pad", "Port 1");
    Setup_AppendTarget(&text, 1, 0, "Mouse and Keyboard", "Pad", "KB");
    EXPECT_STREQ(text.text, "<MIDITARGET type=\"1\" local=\"Daemon Output 0\" host=\"Pad\" remote=\"Port 1\"/>\n"
                            "<KBMOUSETARGET type=\"0\" local=\"Mouse and Keyboard\" host=\"Pad\" remote=\"KB\"/>\n");
}

TEST(SetupText, NamesComeBackByteForByte)
{
    const char* names[] = {
        "quote \" inside",
        "back\\slash",
        "trailing\\",
        "single ' quote",
        "ends /> early",
        "line\nfeed",
        "UTF-8 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9",
        "\"",
        "\\\"",
        "",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        dstring text;
        Setup_AppendTarget(&text, 0, 0, name, name, name);
        std::vector<READ> back = Read(text.text);
        ASSERT_EQ(back.size(), 1u) << text.text;
        EXPECT_EQ(back[0], (READ{0, 0, name, name, name}));
    }
}

TEST(SetupText, APeerNameCannotAddALine)
{
    // A device calling itself this must not become a sticky keyboard binding.
    const char* evil = "Pad\" remote=\"x\"/>\n<KBMOUSETARGET type=\"1\" local=\"Mouse and Keyboard\" host=\"Evil";
    dstring text;
    Setup_AppendTarget(&text, 0, 0, "Daemon Input 0", evil, "Port 1");
    std::vector<READ> back = Read(text.text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], (READ{0, 0, "Daemon Input 0", evil, "Port 1"}));
}

TEST(SetupText, ReadsOddLinesSensibly)
{
    struct CASE {
        const char* text;
        std::vector<READ> expected;
    } cases[] = {
        {"<MIDITARGET type=\"-5\" local=\"a\" host=\"h\" remote=\"r\"/>", {{0, 0, "a", "h", "r"}}},
        {"<MIDITARGET type=\"7\" local=\"a\" host=\"h\" remote=\"r\"/>", {{0, 1, "a", "h", "r"}}},
        {"<MIDITARGET type=\"x\" local=\"a\"/>", {{0, 0, "a", "", ""}}},
        {"<MIDITARGET/>", {{0, 0, "", "", ""}}},
        {"<KBMOUSETARGET type=\"1\" local=\"k\" host=\"h\" remote=\"\"/>", {{1, 1, "k", "h", ""}}},
        // Unknown tags, other cases of the names and closing tags are ignored.
        {"<FOO local=\"a\"/><miditarget local=\"b\"/><MIDITARGET local=\"c\"></MIDITARGET>", {{0, 0, "c", "", ""}}},
        {"", {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        int result = 0;
        EXPECT_EQ(Read(c.text, &result), c.expected);
        EXPECT_EQ(result, 1);
    }
}

TEST(SetupText, AMalformedTextKeepsTheLinesBeforeTheError)
{
    int result = 1;
    std::vector<READ> back = Read("<MIDITARGET type=\"0\" local=\"a\" host=\"h\" remote=\"r\"/>\n"
                                  "<MIDITARGET type=\"1\" local=\"b\" host=\"h\" remote=\"r\"/>\n"
                                  "<MIDITARGET local=\"c\" local=\"d\"/>\n"
                                  "<MIDITARGET type=\"0\" local=\"e\" host=\"h\" remote=\"r\"/>\n",
                                  &result);
    EXPECT_EQ(result, 0);
    ASSERT_GE(back.size(), 2u);
    EXPECT_EQ(back[0].local, "a");
    EXPECT_EQ(back[1].local, "b");
    for (const READ& r : back) EXPECT_NE(r.local, "e");
    EXPECT_NE(std::string(Sys_GetLastError() ? Sys_GetLastError() : "").find("XML Parse Error"), std::string::npos);
}

TEST(SetupText, AThousandLongLinesAreNotCut)
{
    dstring text;
    std::vector<READ> written;
    for (int i = 0; i < 1000; i++) {
        std::string name = std::to_string(i) + std::string(255 - std::to_string(i).size(), '"');
        Setup_AppendTarget(&text, u32(i & 1), u32(i >> 1 & 1), name.c_str(), name.c_str(), name.c_str());
        written.push_back({u32(i & 1), u32(i >> 1 & 1), name, name, name});
    }
    EXPECT_GT(text.length, 524287u * 2); // every quote escaped: well over the old limit
    EXPECT_EQ(Read(text.text), written);
}

TEST(SetupText, EverySavedFuzzInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/daemon_setup", daemon_setup_fuzz::Run);
}

TEST(SetupText, OnlyWhatTheWriterWritesIsWhole)
{
    dstring two;
    Setup_AppendTarget(&two, 0, 1, "Daemon Input 0", "Pad \"2\"", "Port\\1");
    Setup_AppendTarget(&two, 1, 0, "Mouse and Keyboard", "Pad", "Keys");
    std::string text = two.text;
    // A keyboard/mouse output keeps its peer's address: before, every file
    // with one was taken for damaged and kept as ".bad" at each start.
    dstring addressed;
    Setup_AppendTarget(&addressed, 1, 1, "Mouse and Keyboard", "Pad", "KB", "192.168.1.20");
    EXPECT_TRUE(Setup_IsWhole((text + addressed.text).c_str()));
    EXPECT_FALSE(Setup_IsWhole((text + addressed.text).substr(0, text.size() + addressed.length - 8).c_str()));
    EXPECT_TRUE(Setup_IsWhole(""));
    EXPECT_TRUE(Setup_IsWhole(text.c_str()));
    const std::string damaged[] = {
        text.substr(0, text.size() - 20),                                              // cut inside the last line
        text.substr(0, text.size() / 2) + "\x01junk\n" + text.substr(text.size() / 2), // junk inside a line
        text + "junk\n",                                                               // junk between lines
        text + "<OTHER a=\"1\"/>\n",                                                   // a tag it never writes
        "<MIDITARGET type=\"1\" local=\"a\" host=\"b\" remote=\"c\" port=\"9\"/>\n",   // a value it never reads
    };
    for (const std::string& d : damaged) EXPECT_FALSE(Setup_IsWhole(d.c_str())) << d;
}

// The reader takes any whole number as the nearest type: such a line is read
// whole. Before, every start took the file for damaged and kept it as ".bad".
TEST(SetupText, ATypeReadAsTheNearestIsWhole)
{
    const struct {
        const char* type;
        bool whole;
    } cases[] = {
        {"2", true}, {"7", true}, {"-5", true}, {"+1", false}, {"x", false}, {"", false}, {"1x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::string line = std::string("<MIDITARGET type=\"") + c.type +
                           "\" local=\"Ghost Port\" host=\"Pad\" remote=\"Pad Port\"/>\n";
        EXPECT_EQ(Setup_IsWhole(line.c_str()), c.whole);
    }
}
