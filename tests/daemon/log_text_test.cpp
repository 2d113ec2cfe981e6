// Names a device chooses cannot start lines of their own in the log.
#include <gtest/gtest.h>

#include "daemon/daemon.h"

TEST(DaemonLogText, ControlCharactersAreWrittenAsHexAndEverythingElseStays)
{
    struct Case {
        const char* name;
        const char* logged;
    };
    const Case cases[] = {
        {"Pad", "Pad"},
        {"Pad\nTavik Daemon: peer \"x\" found", "Pad\\x0ATavik Daemon: peer \"x\" found"},
        {"a\rb\tc\x1b[2Jd\x7f", "a\\x0Db\\x09c\\x1B[2Jd\\x7F"},
        {"Caf\xc3\xa9 \xff", "Caf\xc3\xa9 \xff"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DaemonApp_LogText(c.name), c.logged) << c.logged;
    EXPECT_EQ(DaemonApp_LogText(nullptr), "");
}
