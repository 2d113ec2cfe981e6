/*
 * Tests the preferences store: values written under keys by Mac_WritePrefData and
 * Mac_WritePrefString and read back only at their exact size and type; one file per program name
 * in a folder set by Prefs_UseFolder or Prefs_UseConfigFolder; and how refused writes, failed
 * syncs, and damaged, cut or oversized files are handled. The fixture points the store at a fresh
 * temporary folder before each test and deletes it afterwards, so every test starts with no file.
 * Prefs_Format and Prefs_Parse are also tested directly on the file's line format.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/str.h"
#include "host/prefs.h"
#include "tests/foundation/syscall_fault.h"

namespace fs = std::filesystem;

namespace {

class Prefs : public ::testing::Test {
protected:
    std::string folder;
    // mkdtemp fills in the XXXXXX in place, so the name must be a writable array. Every test body
    // then starts with the store on the "tavik-editor" file in that folder.
    void SetUp() override
    {
        char name[] = "/tmp/tavik-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        Prefs_UseFolder(folder.c_str(), "tavik-editor");
    }
    // Deleting the whole folder also removes the ".bad" copies and the hard links some tests make.
    void TearDown() override { fs::remove_all(folder); }
    // Reads the file as raw bytes. A missing file leaves the stream failed, so the result is an
    // empty string.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

} // namespace

TEST_F(Prefs, DataRoundTripsOnlyAtItsExactSize)
{
    u8 value[528];
    // u8 wraps i * 7, so i = 40 gives 280 - 256 = 24. The pattern is not a plain counter, and
    // memcmp catches a shifted byte.
    for (int i = 0; i < 528; i++) value[i] = u8(i * 7);
    Mac_WritePrefData("WindowV2", value, sizeof value);
    u8 back[528] = {};
    // The read returns 1 only when the buffer size equals the stored size.
    EXPECT_EQ(Mac_ReadPrefData("WindowV2", back, sizeof back), 1);
    EXPECT_EQ(memcmp(back, value, sizeof value), 0);

    u8 small[527];
    memset(small, 0xAA, sizeof small);
    EXPECT_EQ(Mac_ReadPrefData("WindowV2", small, sizeof small), 0); // mis-sized: untouched
    for (u8 b : small) ASSERT_EQ(b, 0xAA);
    EXPECT_EQ(Mac_ReadPrefData("Missing", back, sizeof back), 0);
    // Both a zero size and an empty key are refused, and the read returns 0.
    EXPECT_EQ(Mac_ReadPrefData("WindowV2", back, 0), 0);
    EXPECT_EQ(Mac_ReadPrefData("", back, sizeof back), 0);
}

TEST_F(Prefs, TextsRoundTripAsUtf8AndKeepTheirType)
{
    dstring text;
    // A quote, non-ASCII characters, a newline, a backslash and a tab all have to survive the
    // text's encoding in the file.
    text.Assign("MIDITARGET name=\"Grüße 日本\"\nsecond line\\ \t end");
    Mac_WritePrefString("Setup", &text);
    dstring back;
    EXPECT_TRUE(Mac_ReadPrefString("Setup", &back));
    EXPECT_STREQ(back.text, text.text);
    // A text is not data, and data is not a text.
    char buffer[8];
    EXPECT_EQ(Mac_ReadPrefData("Setup", buffer, i32(text.length)), 0);
    // Three bytes stored as data cannot be read back as a text.
    Mac_WritePrefData("Bytes", "abc", 3);
    EXPECT_FALSE(Mac_ReadPrefString("Bytes", &back));
    EXPECT_FALSE(Mac_ReadPrefString("Missing", &back));
}

TEST_F(Prefs, WritesThatAreRefusedStoreNothing)
{
    // These writes are refused: an empty or null key, a null value, a zero size, and a key with a
    // space in it.
    Mac_WritePrefData("", "x", 1);
    Mac_WritePrefData(nullptr, "x", 1);
    Mac_WritePrefData("Key", nullptr, 1);
    Mac_WritePrefData("Key", "x", 0);
    Mac_WritePrefData("two words", "x", 1); // a key the file cannot hold
    // Because none of them stored anything, the file is never created.
    EXPECT_FALSE(fs::exists(Prefs_GetPath()));
}

TEST_F(Prefs, ClearRemovesEveryKey)
{
    Mac_WritePrefData("A", "1", 1);
    dstring text;
    text.Assign("t");
    Mac_WritePrefString("B", &text);
    // Both data keys and text keys are removed.
    Mac_ClearPreferences();
    char c;
    EXPECT_EQ(Mac_ReadPrefData("A", &c, 1), 0);
    EXPECT_FALSE(Mac_ReadPrefString("B", &text));
}

TEST_F(Prefs, TheTwoProgramsKeepSeparateFiles)
{
    Mac_WritePrefData("WindowV2", "editor", 6);
    // Same folder, another program name: the store now uses another file, where the editor's key
    // is absent.
    Prefs_UseFolder(folder.c_str(), "tavik-daemon");
    char buffer[6];
    EXPECT_EQ(Mac_ReadPrefData("WindowV2", buffer, 6), 0);
    Mac_WritePrefData("WindowV2", "daemon", 6);
    Prefs_UseFolder(folder.c_str(), "tavik-editor");
    // Switching back reads the editor's file again, and the daemon's write did not touch it.
    ASSERT_EQ(Mac_ReadPrefData("WindowV2", buffer, 6), 1);
    EXPECT_EQ(std::string(buffer, 6), "editor");
}

TEST_F(Prefs, TheConfigFolderFollowsXdg)
{
    // Both the old value and whether the variable was set at all are saved, so the test can
    // restore it or unset it at the end.
    std::string saved = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    bool had = getenv("XDG_CONFIG_HOME") != nullptr;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ASSERT_TRUE(Prefs_UseConfigFolder("tavik-daemon"));
    // The path is XDG_CONFIG_HOME, then "tavik", then the program name with ".prefs".
    EXPECT_EQ(std::string(Prefs_GetPath()), folder + "/tavik/tavik-daemon.prefs");
    Mac_WritePrefData("K", "v", 1);
    // The first write creates the "tavik" folder and the file in it.
    EXPECT_TRUE(fs::is_regular_file(folder + "/tavik/tavik-daemon.prefs"));
    setenv("XDG_CONFIG_HOME", "relative/path", 1); // not absolute: ignored
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", folder.c_str(), 1);
    // When XDG_CONFIG_HOME is relative, the path falls back to HOME with ".config" added.
    ASSERT_TRUE(Prefs_UseConfigFolder("tavik-editor"));
    EXPECT_EQ(std::string(Prefs_GetPath()), folder + "/.config/tavik/tavik-editor.prefs");
    setenv("HOME", home.c_str(), 1);
    if (had)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(Prefs, AFailedWriteLeavesTheOldFileWhole)
{
    Mac_WritePrefData("WindowV2", "old", 3);
    std::string before = Read(Prefs_GetPath());
    bool filtered = false;
    // The filter is installed through Test_FailSyscallOnThisThread inside a thread of its own, and
    // the write that meets the failing fsync runs in that thread too. The thread is joined before
    // the results are checked.
    std::thread([&] {
        if ((filtered = Test_FailSyscallOnThisThread(__NR_fsync, 0, 0, 0, EIO)))
            Mac_WritePrefData("WindowV2", "new", 3);
    }).join();
    if (!filtered) GTEST_SKIP() << "system-call filters cannot be installed here";
    // The file's bytes are unchanged, and the old value still reads back.
    EXPECT_EQ(Read(Prefs_GetPath()), before);
    char buffer[3];
    ASSERT_EQ(Mac_ReadPrefData("WindowV2", buffer, 3), 1);
    EXPECT_EQ(std::string(buffer, 3), "old");
}

TEST_F(Prefs, ADamagedFileIsKeptBesideTheNewOne)
{
    // The header, one good data line whose hex decodes to "hi", then a line with bad hex and a
    // line of garbage.
    std::string damaged = "tavik-preferences 1\nD Good 6869\nD Bad zz\ngarbage\n";
    std::ofstream(Prefs_GetPath(), std::ios::binary) << damaged;
    char buffer[2];
    ASSERT_EQ(Mac_ReadPrefData("Good", buffer, 2), 1); // what can be read is used
    EXPECT_EQ(std::string(buffer, 2), "hi");
    Mac_WritePrefData("Other", "x", 1);
    // The first write copies the damaged bytes to the path with ".bad" added before it replaces
    // the file.
    EXPECT_EQ(Read(std::string(Prefs_GetPath()) + ".bad"), damaged);
    // The good key survives into the rewritten file.
    EXPECT_EQ(Mac_ReadPrefData("Good", buffer, 2), 1);
}

// A quit writes every preference: the ones that did not change must not
// replace the file (each replacement syncs the disk twice).
TEST_F(Prefs, WritingAStoredValueAgainLeavesTheFileAlone)
{
    dstring text;
    text.Assign("layout");
    Mac_WritePrefData("EditorFlags", "\1\0\0\0", 4);
    Mac_WritePrefString("DockLayoutV2", &text);
    // A second name keeps the file's inode alive, so that a replacement can
    // never be given the same number.
    std::string held = folder + "/held";
    ASSERT_EQ(link(Prefs_GetPath(), held.c_str()), 0);
    // Compares the inode numbers of the path and the held link. A file replaced through the path
    // gets a new inode.
    auto same = [&] {
        struct stat a, b;
        return stat(Prefs_GetPath(), &a) == 0 && stat(held.c_str(), &b) == 0 && a.st_ino == b.st_ino;
    };
    // Rewriting identical values keeps the same inode, so the file was not replaced.
    Mac_WritePrefData("EditorFlags", "\1\0\0\0", 4);
    Mac_WritePrefString("DockLayoutV2", &text);
    EXPECT_TRUE(same()) << "the file was replaced";
    // A changed value, size or type is written.
    struct CASE {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"value", [] { Mac_WritePrefData("EditorFlags", "\0\0\0\0", 4); }},
        {"size", [] { Mac_WritePrefData("EditorFlags", "\0\0\0", 3); }},
        {"type", [] { Mac_WritePrefData("DockLayoutV2", "layout", 6); }},
        {"new key", [] { Mac_WritePrefData("lastFile", "", 1); }},
    };
    // The link is renewed before each case, so each case is compared with the file left by the
    // case before it.
    for (const CASE& c : cases) {
        unlink(held.c_str());
        ASSERT_EQ(link(Prefs_GetPath(), held.c_str()), 0);
        c.write();
        EXPECT_FALSE(same()) << c.what;
    }
    char flags[3];
    // After the "size" case, EditorFlags holds three bytes, so a three-byte read succeeds.
    EXPECT_EQ(Mac_ReadPrefData("EditorFlags", flags, 3), 1);
    dstring back;
    EXPECT_FALSE(Mac_ReadPrefString("DockLayoutV2", &back)) << "now data, not text";
}

TEST(PrefsFormat, ParsesWhatItWritesAndRefusesBadLines)
{
    // The values cover a NUL, 0xff, a backslash, a newline, a control character, non-ASCII text
    // and an empty text.
    std::vector<PREF_ENTRY> entries = {
        {"A", PREF_DATA, std::string("\0\x01\xff", 3)}, {"B", PREF_TEXT, "x\\y\n\x01 é"}, {"C", PREF_TEXT, ""}};
    std::string bytes = Prefs_Format(entries);
    std::vector<PREF_ENTRY> back;
    ASSERT_TRUE(Prefs_Parse(bytes.data(), bytes.size(), &back));
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(back[i].key, entries[i].key);
        EXPECT_EQ(back[i].type, entries[i].type);
        EXPECT_EQ(back[i].value, entries[i].value);
    }
    // The bad inputs are: a wrong header, an unknown type letter, an odd number of hex digits, an
    // unknown escape, a short \x escape, an empty key, and a last line with no newline.
    const char* bad[] = {"other header\n",
                         "tavik-preferences 1\nX k v\n",
                         "tavik-preferences 1\nD k 123\n",
                         "tavik-preferences 1\nT k \\q\n",
                         "tavik-preferences 1\nT k \\x4\n",
                         "tavik-preferences 1\nD  00\n",
                         "tavik-preferences 1\nT k cut short"};
    for (const char* b : bad) EXPECT_FALSE(Prefs_Parse(b, strlen(b), &back)) << b;
}

// A file cut short (here inside its last value) reads as far as it goes, but
// it is not whole: it is kept as ".bad" at start, before anything writes.
TEST_F(Prefs, ACutFileIsKeptAtStartBeforeAnyWrite)
{
    std::string whole = Prefs_Format({{"Setup", PREF_TEXT, "<MIDITARGET type=\"1\" local=\"Daemon Input 0\"/>\n"}});
    // Cutting 12 bytes off the end leaves the last value unfinished.
    std::string cut = whole.substr(0, whole.size() - 12);
    std::ofstream(Prefs_GetPath(), std::ios::binary) << cut;
    // Returns false for the damaged file and copies it to ".bad", leaving the original in place.
    EXPECT_FALSE(Prefs_KeepIfDamaged());
    EXPECT_EQ(Read(std::string(Prefs_GetPath()) + ".bad"), cut);
    EXPECT_EQ(Read(Prefs_GetPath()), cut); // still there for what can be read
    std::ofstream(Prefs_GetPath(), std::ios::binary) << whole;
    fs::remove(std::string(Prefs_GetPath()) + ".bad");
    // A whole file passes, and no ".bad" copy is made.
    EXPECT_TRUE(Prefs_KeepIfDamaged());
    EXPECT_FALSE(fs::exists(std::string(Prefs_GetPath()) + ".bad"));
}

// A value its reader finds damaged keeps the file too, whole as it was.
TEST_F(Prefs, AValueFoundDamagedKeepsTheFile)
{
    std::string bytes = Prefs_Format({{"Setup", PREF_TEXT, "junk"}});
    std::ofstream(Prefs_GetPath(), std::ios::binary) << bytes;
    // The file is copied to ".bad" byte for byte on the reader's report, without being parsed.
    Prefs_KeepAsBad("the value is damaged");
    EXPECT_EQ(Read(std::string(Prefs_GetPath()) + ".bad"), bytes);
}

// A file over the limit is never read into memory: it is moved aside unread
// and the defaults are used.
TEST_F(Prefs, AFileOverTheLimitIsMovedAsideUnread)
{
    std::string head = Prefs_Format({{"Setup", PREF_TEXT, "x"}});
    std::ofstream(Prefs_GetPath(), std::ios::binary) << head;
    // One byte over PREFS_MAX_FILE_BYTES.
    fs::resize_file(Prefs_GetPath(), uintmax_t(PREFS_MAX_FILE_BYTES) + 1); // sparse: no disk used
    dstring value;
    EXPECT_FALSE(Mac_ReadPrefString("Setup", &value));
    EXPECT_FALSE(Prefs_KeepIfDamaged());
    // The file is moved aside, not copied, so the path no longer exists.
    EXPECT_FALSE(fs::exists(Prefs_GetPath()));
    EXPECT_EQ(fs::file_size(std::string(Prefs_GetPath()) + ".bad"), uintmax_t(PREFS_MAX_FILE_BYTES) + 1);
    // With the file gone there is nothing damaged, so the check passes.
    EXPECT_TRUE(Prefs_KeepIfDamaged());
    Mac_WritePrefData("Other", "x", 1);
    // The new file holds only the new key: nothing of the oversized file is carried over.
    EXPECT_EQ(Read(Prefs_GetPath()), Prefs_Format({{"Other", PREF_DATA, "x"}}));
}
