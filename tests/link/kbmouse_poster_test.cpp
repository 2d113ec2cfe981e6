// Keyboard/mouse event records into the recording input poster.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error.h"
#include "host/input_poster.h"
#include "link/kbmouse_ports.h"
#include "link/kbmouse_poster.h"

namespace {

typedef std::vector<std::string> EVENTS;

// Event records as the wire has them: int32 words, big-endian.
std::vector<u8> Words(std::initializer_list<i64> words)
{
    std::vector<u8> bytes;
    for (i64 w : words)
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(u8(u32(w) >> shift));
    return bytes;
}

class KbMousePoster : public ::testing::Test {
protected:
    void SetUp() override
    {
        InputPoster_Recording() = INPUT_RECORDING();
        // Routes posted input into the recording instead of a display.
        InputPoster_Set(InputPoster_Recorder());
    }
    void TearDown() override
    {
        InputPoster_Set(nullptr);
        InputPoster_Recording() = INPUT_RECORDING();
    }
    // Clears the recorded events and posts the records through the poster's queue. It drains the
    // queue before stopping, so every record has been played when the events are returned.
    static EVENTS Play(std::initializer_list<i64> words)
    {
        InputPoster_Recording().events.clear();
        std::vector<u8> bytes = Words(words);
        // As a virtual port's write: queued, then played by the poster's thread.
        EXPECT_TRUE(KbMouse_StartPoster());
        KbMouse_PostEvents(nullptr, nullptr, bytes.data(), u32(bytes.size()), 0, nullptr);
        KbMouse_DrainQueue();
        KbMouse_StopPoster();
        return InputPoster_Recording().events;
    }
};

TEST_F(KbMousePoster, ButtonsKeysAndCharacters)
{
    // Type 4 is a button record: the second word picks the button and the third gives down or up.
    // Button word 1 posts as button 3.
    EXPECT_EQ(Play({4, 0, 1, 4, 0, 0}), (EVENTS{"button 1 down", "button 1 up"}));
    EXPECT_EQ(Play({4, 1, 1, 4, 1, 0}), (EVENTS{"button 3 down", "button 3 up"}));
    // A character record for an uppercase letter wraps the lowercase keysym in Shift down and
    // Shift up.
    EXPECT_EQ(Play({6, 'Q'}), (EVENTS{"key 0xffe1 down", "key 0x71 down", "key 0x71 up", "key 0xffe1 up"}));
    EXPECT_EQ(Play({6, '1'}), (EVENTS{"type 0x31"}));
    EXPECT_EQ(Play({6, '!'}), (EVENTS{"type 0x21"})); // the poster adds Shift where the keymap needs it
    // These three characters post nothing.
    EXPECT_EQ(Play({6, 0x7F, 6, 0x85, 6, 1}), EVENTS{});
    // Type 5 is a key record: code 265 maps to keysym 0xff52, and a third word of 1 is a press.
    EXPECT_EQ(Play({5, 265, 1}), (EVENTS{"key 0xff52 down"}));
    // A third word of 0 is a release.
    EXPECT_EQ(Play({5, 'a', 0}), (EVENTS{"key 0x61 up"}));
}

TEST_F(KbMousePoster, KeyCodesMapToKeysymsAndUnknownCodesPostNothing)
{
    struct CASE {
        u32 code;
        bool mapped;
        u32 keysym;
    } cases[] = {
        {1, true, 0xffe1},   {2, true, 0xffe3},   {4, true, 0xffe9},   {13, true, 0xff0d},  {32, true, 0x20},
        {257, true, 0xff08}, {258, true, 0xff09}, {259, true, 0xff1b}, {260, true, 0xff55}, {261, true, 0xff56},
        {262, true, 0xff57}, {263, true, 0xff50}, {264, true, 0xff51}, {267, true, 0xff54}, {268, true, 0xff63},
        {269, true, 0xffff}, {273, true, 0xffbe}, {284, true, 0xffc9}, {0, false, 0},       {3, false, 0},
        {256, false, 0},     {270, false, 0},     {285, false, 0},     {0x10000, false, 0},
    };
    // Mapped codes must give the listed keysym; unmapped ones must return false.
    for (const CASE& c : cases) {
        u32 keysym = 0;
        EXPECT_EQ(KbMouse_MapKeyCode(c.code, &keysym), c.mapped) << c.code;
        if (c.mapped) EXPECT_EQ(keysym, c.keysym) << c.code;
    }
    // An unmapped code in a key record posts nothing.
    EXPECT_EQ(Play({5, 300, 1}), EVENTS{});
}

TEST_F(KbMousePoster, CoordinatesAreClampedToTheScreen)
{
    // Sets the recorder's current pointer position before the moves below.
    InputPoster_Recording().x = 100;
    InputPoster_Recording().y = 200;
    EXPECT_EQ(Play({0, 10, 20}), (EVENTS{"move 10 20"}));
    // Both words are read unsigned, so -1 and 2^31 land far past the edges and clamp to 1919 and
    // 1079.
    EXPECT_EQ(Play({0, -1, 2147483648LL}), (EVENTS{"move 1919 1079"})); // unsigned: far beyond the screen
    // Type 1 sets only x and keeps y from the previous move.
    EXPECT_EQ(Play({1, 5}), (EVENTS{"move 5 1079"}));
    // Type 2 sets only y.
    EXPECT_EQ(Play({2, 7}), (EVENTS{"move 5 7"}));
    // Type 3 moves relative to the current position, and the sum clamps instead of overflowing.
    EXPECT_EQ(Play({3, 2147483647, 2147483647}), (EVENTS{"move 1919 1079"})); // no i32 overflow
    EXPECT_EQ(Play({3, -2147483648LL, -2147483648LL}), (EVENTS{"move 0 0"}));
    // Starting from 0 0, adding 10 and -3 gives 10 and -3, and y clamps to 0.
    EXPECT_EQ(Play({3, 10, -3}), (EVENTS{"move 10 0"}));
}

TEST_F(KbMousePoster, UnknownTypesSkipFourBytesAndAShortRecordEndsTheWalk)
{
    // Each unknown type word is skipped alone, so the following words are read as the next record.
    EXPECT_EQ(Play({9, 9, 0, 1, 2}), (EVENTS{"move 1 2"}));
    // The move needs three words but only two remain, so the walk stops after the button.
    EXPECT_EQ(Play({4, 0, 1, 0, 5}), (EVENTS{"button 1 down"})); // the cut move is not read as records
    // Type 7 is a pause and posts nothing itself.
    EXPECT_EQ(Play({7, 6, 'a'}), (EVENTS{"type 0x61"}));
    EXPECT_EQ(Play({4, 0, 0}), (EVENTS{"button 1 up"}));
}

TEST_F(KbMousePoster, VirtualPortsQueueForThePostersThread)
{
    void* port = KbMouse_Ports.CreatePort(1, "Mouse and Keyboard", nullptr, nullptr, 1);
    ASSERT_NE(port, nullptr);
    u32 count = 0;
    KbMouse_Ports.LockPorts(1, &count);
    EXPECT_EQ(count, 1u);
    EXPECT_STREQ(KbMouse_Ports.GetPortName(1, 0), "Mouse and Keyboard");
    KbMouse_Ports.UnlockPorts(1);
    EXPECT_EQ(KbMouse_Ports.OpenPort(1, "Mouse and Keyboard"), port);

    // 360 pauses are queued, not waited for; clearing the queue ends them.
    std::vector<u8> pauses;
    for (int i = 0; i < 360; i++) {
        std::vector<u8> pause = Words({7});
        pauses.insert(pauses.end(), pause.begin(), pause.end());
    }
    std::vector<u8> moveA = Words({0, 1, 1}), moveB = Words({0, 2, 2});
    pauses.insert(pauses.end(), moveA.begin(), moveA.end());
    // The write returns before any pause has played, so nothing is recorded yet.
    EXPECT_EQ(KbMouse_Ports.WritePort(port, pauses.data(), u32(pauses.size()), 0), 1);
    EXPECT_TRUE(InputPoster_Recording().events.empty());
    // More than the queue holds is dropped, not waited for.
    std::vector<u8> big(KBMOUSE_POSTER_QUEUE + 4, 0);
    EXPECT_EQ(KbMouse_Ports.WritePort(port, big.data(), u32(big.size()), 0), 1);
    // Clears what is queued, so the 360 pauses and the first move are never played.
    KbMouse_ClearQueue();
    EXPECT_EQ(KbMouse_Ports.WritePort(port, moveB.data(), u32(moveB.size()), 0), 1);
    KbMouse_DrainQueue();
    // Only the move written after the clear is played.
    EXPECT_EQ(InputPoster_Recording().events, (EVENTS{"move 2 2"}));
    KbMouse_Ports.DeletePort(port);
}

TEST_F(KbMousePoster, VirtualPortsNeedADisplay)
{
    // Makes the recorder fail to open, so creating a virtual port fails with this error.
    InputPoster_Recording().failOpen = true;
    EXPECT_EQ(KbMouse_Ports.CreatePort(1, "Mouse and Keyboard", nullptr, nullptr, 1), nullptr);
    EXPECT_STREQ(Sys_GetLastError(), "Keyboard and mouse posting needs an X display");
}

} // namespace
