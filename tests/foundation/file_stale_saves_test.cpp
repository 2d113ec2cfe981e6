// What a killed save left beside a file is removed (the daemon does it for its
// preferences at start-up, the editor for a project it opens or saves), and
// nothing else is: names of other files, other programs' files, names that
// only look alike, links and folders stay.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/file.h"
#include "tests/foundation/syscall_fault.h"

namespace fs = std::filesystem;

TEST(StaleSaves, OnlyOurOwnTemporaryFilesGo)
{
    char name[] = "/tmp/tavik-stale-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path folder = name;
    const fs::path prefs = folder / "tavik-daemon.prefs";
    std::ofstream(prefs) << "kept";
    std::ofstream(folder / "outside") << "kept";
    struct CASE {
        const char* name;
        enum { FILE, LINK, FOLDER } what;
        bool removed;
    } cases[] = {
        {"tavik-daemon.prefs.tmp.0123456789ab", CASE::FILE, true},
        {"tavik-daemon.prefs.tmp.ffffffffffff", CASE::FILE, true},
        {"tavik-daemon.prefs.tmp.0123456789AB", CASE::FILE, false},  // upper case: not ours
        {"tavik-daemon.prefs.tmp.0123456789a", CASE::FILE, false},   // one digit short
        {"tavik-daemon.prefs.tmp.0123456789abc", CASE::FILE, false}, // one too many
        {"tavik-daemon.prefs.tmp.0123456789ag", CASE::FILE, false},
        {"tavik-daemon.prefs.tmp.", CASE::FILE, false},
        {"tavik-daemon.prefs.bad", CASE::FILE, false},
        {"tavik-daemon.prefs.bad.tmp.0123456789ab", CASE::FILE, false},
        {"tavik-editor.prefs.tmp.0123456789ab", CASE::FILE, false}, // another program's
        {"xtavik-daemon.prefs.tmp.0123456789ab", CASE::FILE, false},
        {"tavik-daemon.prefs.tmp.aaaaaaaaaaaa", CASE::LINK, false},   // a save makes no link
        {"tavik-daemon.prefs.tmp.bbbbbbbbbbbb", CASE::FOLDER, false}, // nor a folder
    };
    for (const CASE& c : cases) {
        const fs::path p = folder / c.name;
        if (c.what == CASE::FILE) std::ofstream(p) << "x";
        if (c.what == CASE::LINK) fs::create_symlink(folder / "outside", p);
        if (c.what == CASE::FOLDER) fs::create_directory(p);
    }
    EXPECT_EQ(File_RemoveStaleSaves(prefs.c_str()), 2);
    for (const CASE& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(folder / c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(prefs));
    EXPECT_TRUE(fs::exists(folder / "outside"));
    // A save that stops after writing its temporary file (its rename and
    // clean-up fail, as when it is killed) leaves a file of the removed kind.
    bool filtered = false;
    int saved = -1;
    std::thread([&] {
        filtered = true;
        for (int nr : {SYS_rename, SYS_renameat, SYS_renameat2, SYS_unlink, SYS_unlinkat})
            filtered = filtered && Test_FailSyscallOnThisThread(nr, 0, 0, 0, EIO);
        if (filtered) saved = File_SaveAtomic(prefs.c_str(), "new", 3);
    }).join();
    if (filtered) {
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(File_RemoveStaleSaves(prefs.c_str()), 1);
        size_t files = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) files += e.path() != prefs;
        EXPECT_EQ(files, std::size(cases) - 2 + 1) << "the removed ones and \"outside\"";
    }
    // Missing folders and empty paths do nothing.
    EXPECT_EQ(File_RemoveStaleSaves((folder / "none" / "tavik-daemon.prefs").c_str()), 0);
    EXPECT_EQ(File_RemoveStaleSaves(""), 0);
    EXPECT_EQ(File_RemoveStaleSaves(nullptr), 0);
    fs::remove_all(folder);
}
