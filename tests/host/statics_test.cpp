// The host's static set-up: its order, what each record starts as, and that
// it runs once.
#include <gtest/gtest.h>

#include "host/net.h"
#include "host/oswindow.h"
#include "host/statics.h"

namespace {

struct SEEN {
    int calls = 0;
    int windows = -1;
    i32 nameLength = -1;
} s_seen;

// Stands for the port handlers' set-up above the host: it runs last, so it
// sees the host's own records already set up.
void PortStatics()
{
    s_seen.calls++;
    s_seen.windows = HostWindow_Count();
    s_seen.nameLength = Host_NetRecord()->name.length;
}

} // namespace

TEST(HostStatics, SetUpInOrderOnceWithThePortListsLast)
{
    // A window made before the set-up is forgotten by the list, not destroyed.
    OSWindow* early = Mac_CreateOSWindow(nullptr, "early", 0, 0, 100, 80, nullptr);
    ASSERT_EQ(HostWindow_Count(), 1);
    Host_SetPortStatics(PortStatics);
    Mac_InitStatics();
    EXPECT_EQ(s_seen.calls, 1);
    EXPECT_EQ(s_seen.windows, 0);
    EXPECT_EQ(s_seen.nameLength, 0);
    EXPECT_EQ(Mac_GetMainOSWindow(), nullptr);
    EXPECT_STREQ(early->title, "early");

    // Once per process.
    Mac_InitStatics();
    EXPECT_EQ(s_seen.calls, 1);

    // Windows made afterwards are listed as before.
    OSWindow* main = Mac_CreateOSWindow(nullptr, "main", 0, 0, 100, 80, nullptr);
    EXPECT_EQ(Mac_GetMainOSWindow(), main);
    Mac_DestroyOSWindow(nullptr, main);
    Mac_DestroyOSWindow(nullptr, early);
    EXPECT_EQ(HostWindow_Count(), 0);
    Host_SetPortStatics(nullptr);
}
