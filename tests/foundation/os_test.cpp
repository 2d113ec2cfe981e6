/*
 * Tests the monotonic clock against CLOCK_MONOTONIC, the local date against localtime_r, and the
 * display queries. Display queries are fed either by a headless display (set by call or by
 * environment variable) or by a backend that lists HOSTDISPLAY records. The fixture clears both
 * sources after each test so none leaks into the next.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include "foundation/clock.h"
#include "foundation/os.h"
#include "host/display_list.h"
#include "host/display.h"

namespace {

TEST(Clock, MonotonicMicrosecondsAndMilliseconds)
{
    u64 us = Time_Microseconds();
    u64 ms = Time_Milliseconds();
    u64 us2 = Time_Microseconds();
    EXPECT_GT(us, 0u);
    EXPECT_LE(us, us2);
    // The millisecond reading is taken between two microsecond readings, so it must lie between
    // their values divided by 1000.
    EXPECT_GE(ms, us / 1000);
    EXPECT_LE(ms, us2 / 1000);
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // This reading comes after us2 on the same clock, so it may not be smaller, and it should be
    // less than a second later.
    u64 ref = (u64)ts.tv_sec * 1000000 + (u64)ts.tv_nsec / 1000;
    EXPECT_LE(us2, ref);
    EXPECT_LT(ref - us2, 1000000u);
}

TEST(Clock, LocalDateMatchesTheCalendar)
{
    setenv("TZ", "Pacific/Chatham", 1); // a zone with an odd offset
    // tzset makes the C library take up the new TZ before both localtime_r and Time_GetLocalDate
    // run.
    tzset();
    // Up to three tries. If the second changes during every try, nothing is compared.
    for (int attempt = 0; attempt < 3; attempt++) {
        time_t before = time(nullptr);
        LOCALDATE d = {};
        Time_GetLocalDate(&d);
        if (time(nullptr) != before) continue; // the second turned meanwhile
        tm t;
        localtime_r(&before, &t);
        EXPECT_EQ(d.year, t.tm_year + 1900);
        EXPECT_EQ(d.month, t.tm_mon + 1);
        EXPECT_EQ(d.day, t.tm_mday);
        EXPECT_EQ(d.hour, t.tm_hour);
        EXPECT_EQ(d.minute, t.tm_min);
        EXPECT_EQ(d.second, t.tm_sec);
        break;
    }
    // A null output must be tolerated.
    Time_GetLocalDate(nullptr);
}

class Displays : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Both sources are reset, so a headless size or backend from one test cannot decide the
        // next test's displays.
        HostDisplay_ClearHeadless();
        HostDisplay_SetBackend(nullptr);
    }
};

TEST_F(Displays, OneHeadlessDisplay)
{
    HostDisplay_SetHeadless(2560, 1440, 2.0f);
    u32 main = Sys_GetMainDisplay();
    ASSERT_NE(main, 0u);
    DISPLAYINFO info;
    ASSERT_EQ(Sys_GetDisplayInfo(main, &info), 1);
    EXPECT_STREQ(info.uuid, "");
    EXPECT_EQ(info.x, 0);
    EXPECT_EQ(info.y, 0);
    EXPECT_EQ(info.width, 2560);
    EXPECT_EQ(info.height, 1440);
    EXPECT_EQ(info.visibleWidth, 2560);
    EXPECT_EQ(info.visibleHeight, 1440);
    // Native size is the logical size times the scale: 2560 × 2 = 5120 and 1440 × 2 = 2880.
    EXPECT_EQ(info.nativeWidth, 5120u);
    EXPECT_EQ(info.nativeHeight, 2880u);
    EXPECT_FLOAT_EQ(info.scale, 2.0f);
    EXPECT_EQ(info.main, 1u);

    i32 x = -1, y = -1, w = -1, h = -1;
    EXPECT_EQ(Sys_GetDisplayFrame(main, &x, &y, &w, &h), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 2560);
    EXPECT_EQ(h, 1440);

    // The last (and only) display has no successor; neither do 0 and strangers.
    EXPECT_EQ(Sys_GetNextDisplay(main), 0u);
    EXPECT_EQ(Sys_GetNextDisplay(0), 0u);
    // An id that no display has gets 0, like the last display does.
    EXPECT_EQ(Sys_GetNextDisplay(main + 77), 0u);
    EXPECT_EQ(Sys_GetDisplayInfo(0, &info), 0);
    EXPECT_EQ(Sys_GetDisplayInfo(main, nullptr), 0);
    EXPECT_EQ(Sys_GetDisplayInfo(main + 77, &info), 0);
    x = -1;
    EXPECT_EQ(Sys_GetDisplayFrame(main + 77, &x, &y, &w, &h), 0);
    EXPECT_EQ(x, -1); // not written on failure
}

// Three displays as a host backend lists them: the main one, a second one
// above it with a broken scale, and one that reports an empty frame.
bool ThreeDisplays(int index, HOSTDISPLAY* out)
{
    // Display 3 has scale -1 and display 9 has width 0. The test below expects the first to report
    // scale 1 and the second to fail.
    static const HOSTDISPLAY list[] = {
        {7, "MAIN-UUID", 0, 0, 1920, 1080, 0, 25, 1920, 1055, 3840, 2160, 2.0f, true},
        {3, "", -200, -1440, 2560, 1440, -200, -1440, 2560, 1440, 0, 0, -1.0f, false},
        {9, "", 0, 0, 0, 768, 0, 0, 0, 768, 0, 0, 1.0f, false},
    };
    // An index outside 0 to 2 returns false.
    if (index < 0 || index >= 3) return false;
    *out = list[index];
    return true;
}

TEST_F(Displays, ListAndGeometryOfSeveralDisplays)
{
    // The backend reports a count of 3 and fills records through ThreeDisplays.
    static const HOSTDISPLAY_BACKEND backend = {[] { return 3; }, ThreeDisplays};
    HostDisplay_SetBackend(&backend);
    // Id 7 is the record flagged as main. The successors follow list order: 7, 3, 9, then 0.
    EXPECT_EQ(Sys_GetMainDisplay(), 7u);
    EXPECT_EQ(Sys_GetNextDisplay(7), 3u);
    EXPECT_EQ(Sys_GetNextDisplay(3), 9u);
    EXPECT_EQ(Sys_GetNextDisplay(9), 0u);

    DISPLAYINFO info;
    ASSERT_EQ(Sys_GetDisplayInfo(7, &info), 1);
    EXPECT_STREQ(info.uuid, "MAIN-UUID");
    EXPECT_EQ(info.visibleY, 25);
    EXPECT_EQ(info.visibleHeight, 1055);
    EXPECT_EQ(info.nativeWidth, 3840u);
    EXPECT_EQ(info.main, 1u);

    ASSERT_EQ(Sys_GetDisplayInfo(3, &info), 1);
    EXPECT_EQ(info.x, -200);
    EXPECT_EQ(info.y, -1440);
    EXPECT_EQ(info.scale, 1.0f); // an unusable scale counts as 1
    EXPECT_EQ(info.main, 0u);

    // A display without area fails and leaves the record cleared.
    info.width = 5;
    EXPECT_EQ(Sys_GetDisplayInfo(9, &info), 0);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.scale, 1.0f);
    i32 w = -1;
    EXPECT_EQ(Sys_GetDisplayFrame(9, nullptr, nullptr, &w, nullptr), 0);
    EXPECT_EQ(w, -1);
}

TEST_F(Displays, NoDisplayWhenTheSizeIsEmpty)
{
    // A zero size yields no main display, so its id is 0.
    HostDisplay_SetHeadless(0, 0, 1.0f);
    EXPECT_EQ(Sys_GetMainDisplay(), 0u);
    EXPECT_EQ(Sys_GetDisplayInfo(1, nullptr), 0);
}

TEST_F(Displays, SizeFromTheEnvironment)
{
    struct {
        const char* setting;
        i32 width, height;
        float scale;
    } cases[] = {
        {nullptr, 1920, 1080, 1.0f},       {"2560x1440@2", 2560, 1440, 2.0f}, {"800x600", 800, 600, 1.0f},
        {"1280x720@1.5", 1280, 720, 1.5f}, {"abc", 1920, 1080, 1.0f},         {"800x", 1920, 1080, 1.0f},
        {"800x600@", 1920, 1080, 1.0f},    {"800x600@0", 1920, 1080, 1.0f},   {"800x600junk", 1920, 1080, 1.0f},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        if (c.setting)
            setenv("TAVIK_HEADLESS_DISPLAY", c.setting, 1);
        else
            unsetenv("TAVIK_HEADLESS_DISPLAY");
        DISPLAYINFO info;
        // Nothing but the environment changes between cases, so the variable must be read again on
        // each query.
        ASSERT_EQ(Sys_GetDisplayInfo(Sys_GetMainDisplay(), &info), 1);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_FLOAT_EQ(info.scale, c.scale);
    }
    unsetenv("TAVIK_HEADLESS_DISPLAY");
}

} // namespace
