// A quit with nothing changed since the last one: the editor writes every
// preference again at its end, and none of those writes may replace the
// preferences file (each replacement waits for the disk twice, which made a
// quit take seconds).
#include <sys/stat.h>
#include <unistd.h>

#include "host/prefs.h"
#include "tests/apps/shell_fixture.h"

TEST_F(ShellTest, AQuitWithNothingChangedLeavesThePreferencesFileAlone)
{
    // The first run writes what a first start and its quit write.
    ASSERT_EQ(Run({[] {}}), 0);
    // A second name keeps the file's inode alive: a replacement cannot reuse it.
    std::string held = folder + "/held";
    ASSERT_EQ(link(Prefs_GetPath(), held.c_str()), 0) << Prefs_GetPath();
    ASSERT_EQ(Run({[] {}}), 0);
    struct stat now = {}, kept = {};
    ASSERT_EQ(stat(Prefs_GetPath(), &now), 0);
    ASSERT_EQ(stat(held.c_str(), &kept), 0);
    EXPECT_EQ(now.st_ino, kept.st_ino) << "the preferences file was replaced";
}
