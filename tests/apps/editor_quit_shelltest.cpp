// A quit with nothing changed since the last one: the editor writes every
// preference again at its end, and none of those writes may replace the
// preferences file (each replacement waits for the disk twice, which made a
// quit take seconds).
#include <sys/stat.h>

#include "host/prefs.h"
#include "tests/apps/shell_fixture.h"

TEST_F(ShellTest, AQuitWithNothingChangedLeavesThePreferencesFileAlone)
{
    // The first run writes what a first start and its quit write.
    ASSERT_EQ(Run({[] {}}), 0);
    struct stat before = {};
    ASSERT_EQ(stat(Prefs_GetPath(), &before), 0) << Prefs_GetPath();
    ASSERT_EQ(Run({[] {}}), 0);
    struct stat after = {};
    ASSERT_EQ(stat(Prefs_GetPath(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the preferences file was replaced";
}
