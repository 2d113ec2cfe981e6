// Names a device chooses cannot start lines of their own in the log.
#include <gtest/gtest.h>

#include "daemon/daemon.h"

TEST(DaemonLogText, ControlCharactersAndBytesThatAreNoUtf8AreWrittenAsHex)
{
    struct Case {
        const char* name;
        const char* logged;
    };
    const Case cases[] = {
        {"Pad", "Pad"},
        {"Pad\nTavik Daemon: peer \"x\" found", "Pad\\x0ATavik Daemon: peer \"x\" found"},
        {"a\rb\tc\x1b[2Jd\x7f", "a\\x0Db\\x09c\\x1B[2Jd\\x7F"},
        {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9"},
        // Bytes that are no UTF-8 are written as hex, one by one.
        {"Caf\xc3\xa9 \xff", "Caf\xc3\xa9 \\xFF"},
        {"\xc3(", "\\xC3("},                          // a lead byte without its continuation
        {"\xe2\x82", "\\xE2\\x82"},                   // cut at the end
        {"\xc0\xaf", "\\xC0\\xAF"},                   // overlong "/"
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},          // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // above U+10FFFF
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DaemonApp_LogText(c.name), c.logged) << c.logged;
    EXPECT_EQ(DaemonApp_LogText(nullptr), "");
}
