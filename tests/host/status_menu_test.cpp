/*
 * Drives the status menu through its recorded state with no backend set. Setting a menu stores
 * entries that are applied only when StatusMenu_WillOpen runs, choosing an entry calls back with a
 * null window, and long texts and extra entries are cut. The fixture clears the backend, the
 * record and the captured calls before each test, so no test sees another's menu.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/status_menu.h"

namespace {

// Holds the window and first argument of each callback for message 0xE, in call order.
std::vector<std::pair<WINDOW*, long>> g_calls;

long Callback(WINDOW* window, int message, long a, long, long)
{
    if (message == 0xE) g_calls.push_back({window, a});
    return 0;
}

// SetUp clears the backend before resetting the record, so menus are only recorded, then empties
// the captured calls. TearDown resets the record again.
class StatusMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostStatusMenu_SetBackend(nullptr);
        StatusMenu_ResetRecord();
        g_calls.clear();
    }
    void TearDown() override { StatusMenu_ResetRecord(); }
};

} // namespace

TEST_F(StatusMenu, EntriesApplyOnlyWhenTheMenuOpens)
{
    MENU entries[] = {{"Setup Tavik Daemon", 0, 100}, {"Quit", 0, 101}};
    EXPECT_EQ(Mac_SetStatusMenu(Callback, entries, 2, "status"), 1);
    EXPECT_TRUE(StatusMenu_Recorded().shown);
    EXPECT_EQ(StatusMenu_Recorded().image, "status");
    EXPECT_TRUE(StatusMenu_Recorded().entries.empty()); // not before it opens
    StatusMenu_WillOpen();
    ASSERT_EQ(StatusMenu_Recorded().entries.size(), 2u);
    EXPECT_EQ(StatusMenu_Recorded().entries[0].text, "Setup Tavik Daemon");
    EXPECT_EQ(StatusMenu_Recorded().entries[1].command, 101u);
    StatusMenu_WillOpen(); // nothing waiting: nothing applied again
    EXPECT_EQ(StatusMenu_Recorded().applyCount, 1);

    MENU changed[] = {{"Quit", 0, 7}};
    Mac_SetStatusMenu(Callback, changed, 1, "status");
    EXPECT_EQ(StatusMenu_Recorded().entries.size(), 2u); // still the old ones
    StatusMenu_WillOpen();
    ASSERT_EQ(StatusMenu_Recorded().entries.size(), 1u);
    EXPECT_EQ(StatusMenu_Recorded().entries[0].command, 7u);

    // A null callback, list and image with a count of 0 removes the menu.
    Mac_SetStatusMenu(nullptr, nullptr, 0, nullptr);
    EXPECT_FALSE(StatusMenu_Recorded().shown);
}

TEST_F(StatusMenu, ChoosingCallsBackWithoutAWindow)
{
    MENU entries[] = {{"Quit", 0, 101}};
    Mac_SetStatusMenu(Callback, entries, 1, "status");
    StatusMenu_WillOpen();
    // The entries are applied first, as opening the menu would, and the callback then gets the
    // command as its first argument.
    StatusMenu_Choose(101);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].first, nullptr);
    EXPECT_EQ(g_calls[0].second, 101);
    Mac_SetStatusMenu(nullptr, nullptr, 0, nullptr);
    StatusMenu_Choose(101); // removed: no callback
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(StatusMenu, LongTextsAreCutOnACharacterBoundaryAndExtraEntriesDropped)
{
    std::string longText(254, 'x');
    longText += "ü and more"; // ü would straddle byte 255
    // The 300 entries are more than the 256 kept. Entry 1 gets a null text, which must come back
    // empty.
    std::vector<MENU> entries(300, MENU{"e", 0, 1});
    entries[0].text = longText.c_str();
    entries[1].text = nullptr;
    Mac_SetStatusMenu(Callback, entries.data(), int(entries.size()), "status");
    StatusMenu_WillOpen();
    const auto& got = StatusMenu_Recorded().entries;
    ASSERT_EQ(got.size(), 256u);
    // The x's fill bytes 0 to 253 and ü takes bytes 254 and 255, so a cut inside ü falls back to
    // the 254 x's.
    EXPECT_EQ(got[0].text, std::string(254, 'x'));
    EXPECT_EQ(got[1].text, "");
}
