/*
 * Pins the behaviour of the foundation's system layer with GoogleTest: CRC-32 checksums, the sine,
 * cosine, tangent, reciprocal and circle lookup tables, rounding and power-of-two helpers, the
 * last-error text, the key bitmap, the progress callback and fixed-answer stubs. Most tests are
 * table-driven: each row holds an input and its expected result, and the input is streamed into
 * the failure message. The math-table tests share a fixture that builds the tables once per suite.
 * Tests that write global tables, key bits, the last error or the callback put them back before
 * ending, so later tests start clean.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/error.h"
#include "foundation/progress.h"
#include "foundation/keys.h"
#include "foundation/platform.h"
#include "foundation/math_tables.h"
#include "foundation/crc32.h"

namespace {

TEST(Crc32, MatchesTheStandardCheckValue)
{
    // The nine ASCII digits give the standard check value; a length of zero or a negative length
    // both give 0.
    EXPECT_EQ(Crc32_Compute("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32_Compute("a", 1), 0xE8B7BE43u);
    EXPECT_EQ(Crc32_Compute("abc", 0), 0u);
    EXPECT_EQ(Crc32_Compute("abc", -3), 0u);
    // The lookup table is public, so two of its entries are pinned on their own.
    EXPECT_EQ(Crc32_Table[1], 0x77073096u);
    EXPECT_EQ(Crc32_Table[255], 0x2D02EF8Du);
}

struct MathTables : ::testing::Test {
    // Runs once before the suite's first test, so every MathTables test reads filled tables.
    static void SetUpTestSuite()
    {
        Math_BuildCircleTable();
        Math_BuildTrigTables();
        Math_BuildRecipTable();
    }
};

TEST_F(MathTables, HoldTheirDefinedValues)
{
    EXPECT_EQ(Math_SinTable[0], 0.0f);
    // Index 1024 is a quarter of the 4096 entries, a right angle, so sine reads exactly 1; index
    // 3072 is three quarters and reads -1.
    EXPECT_EQ(Math_SinTable[1024], 1.0f);
    EXPECT_EQ(Math_SinTable[3072], -1.0f);
    EXPECT_EQ(Math_CosTable[0], 1.0f);
    // Compared bit for bit with std::tan at 512 * (2π as a float / 4096), which is π/4, so the
    // table must be built with this exact float step.
    EXPECT_EQ(Math_TanTable[512], std::tan(512 * (6.28318548f / 4096)));

    // Entry 0 of the reciprocal table is 0, not infinity; entry n holds 1/n, up to entry 65535.
    EXPECT_EQ(Math_RecipTable[0], 0.0f);
    EXPECT_EQ(Math_RecipTable[1], 1.0f);
    EXPECT_EQ(Math_RecipTable[65535], 1.0f / 65535.0f);

    // The four entries fit a half circle of radius 4096 centred on entry 2048: entry i is sqrt(1 -
    // ((i - 2048) / 2048)^2) * 4096, so both ends are 0.
    EXPECT_EQ(Math_CircleTable[0], 0);
    EXPECT_EQ(Math_CircleTable[1024], 3547); // sqrt(0.75) * 4096 = 3547.24
    EXPECT_EQ(Math_CircleTable[2048], 4096);
    EXPECT_EQ(Math_CircleTable[4096], 0);
    // Spoiling one entry and calling Math_InitCircleTable shows that it rebuilds the values, and
    // it leaves the table as the fixture built it.
    Math_CircleTable[2048] = 0;
    Math_InitCircleTable();
    EXPECT_EQ(Math_CircleTable[2048], 4096);
}

// Which entry a lookup reads: mark one entry, see whether the lookup returns it.
bool Reads(float (*lookup)(float), float* table, float x, u32 index)
{
    // The old value is put back before returning, so a failed probe leaves no marker in a table
    // that later cases share.
    float saved = table[index];
    table[index] = 12345.0f;
    // The lookup must return the entry itself, unscaled and not interpolated, for this comparison
    // to hold.
    bool hit = lookup(x) == 12345.0f;
    table[index] = saved;
    return hit;
}

TEST_F(MathTables, FastTrigReadsTheTruncatedSinglePrecisionIndex)
{
    const float pi = 3.14159274f;
    struct {
        float x;
        u32 index;
    } cases[] = {
        {pi / 2, 1024},                                                    // 1.5707964f * 651.8986f is just above 1024
        {-pi / 2, 3072}, {0.0f, 0}, {pi, 2048}, {2 * pi, 0}, {0.0015f, 0}, // 0.978: truncated, not rounded
        {-0.0015f, 0},                                                     // -0.978 truncates toward zero
        {-0.002f, 4095},                                                   // -1.3 truncates to -1, masked to 4095
        {1e20f, 0},                                                        // beyond the 32-bit range
        {NAN, 0},
    };
    // Every case is checked against all three tables, so they share one index rule: truncate x *
    // 4096 / 2π toward zero, then keep the low 12 bits, so 2π wraps from 4096 to 0.
    for (auto& c : cases) {
        EXPECT_TRUE(Reads(Math_FastSin, Math_SinTable, c.x, c.index)) << c.x;
        EXPECT_TRUE(Reads(Math_FastCos, Math_CosTable, c.x, c.index)) << c.x;
        EXPECT_TRUE(Reads(Math_FastTan, Math_TanTable, c.x, c.index)) << c.x;
    }
    // Without a marker, the quarter and three-quarter angles give the exact ±1 that the table
    // holds.
    EXPECT_EQ(Math_FastSin(pi / 2), 1.0f);
    EXPECT_EQ(Math_FastSin(-pi / 2), -1.0f);
}

// 0.49999997 is the float just below one half and must stay 0. The last four rows are already
// whole; ±3e9 lies beyond the 32-bit integer range and must still come back unchanged.
TEST(MathRound, RoundsHalvesAwayFromZero)
{
    struct {
        float x, want;
    } cases[] = {
        {2.5f, 3.0f},
        {-2.5f, -3.0f},
        {-0.4f, 0.0f},
        {0.4f, 0.0f},
        {1.49f, 1.0f},
        {-1.5f, -2.0f},
        {0.49999997f, 0.0f},
        {8388609.0f, 8388609.0f},
        {3e9f, 3e9f},
        {-3e9f, -3e9f},
        {2147483520.0f, 2147483520.0f},
    };
    for (auto& c : cases) EXPECT_EQ(Math_Round(c.x), c.want) << c.x;
    EXPECT_TRUE(std::isnan(Math_Round(NAN)));
}

// Exact powers map to themselves, and 0 gives 0 both ways. Above 0x80000000 no 32-bit power is
// larger, so NextPow2 gives 0 while PrevPow2 gives 0x80000000.
TEST(MathPow2, NextAndPreviousPowersOfTwo)
{
    struct {
        u32 n, next, prev;
    } cases[] = {
        {0, 0, 0},
        {1, 1, 1},
        {2, 2, 2},
        {3, 4, 2},
        {5, 8, 4},
        {8, 8, 8},
        {1000, 1024, 512},
        {0x80000000u, 0x80000000u, 0x80000000u},
        {0x80000001u, 0, 0x80000000u},
        {0xFFFFFFFFu, 0, 0x80000000u},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Math_NextPow2(c.n), c.next) << c.n;
        EXPECT_EQ(Math_PrevPow2(c.n), c.prev) << c.n;
    }
}

TEST(LastError, KeepsAtMost255CharactersAndEmptiesOnNull)
{
    std::string longText(300, 'x');
    // The 'y' at index 254 shows that the 255th character is kept and is not lost to the
    // terminator.
    longText[254] = 'y';
    Sys_SetLastError("%s", longText.c_str());
    ASSERT_NE(Sys_GetLastError(), nullptr);
    EXPECT_EQ(std::string(Sys_GetLastError()), longText.substr(0, 255));

    EXPECT_EQ(Sys_SetLastError("Storage Media '%s' is still Mounted", "ffs0"), 0);
    EXPECT_STREQ(Sys_GetLastError(), "Storage Media 'ffs0' is still Mounted");
    // Formatting from the last error itself is safe.
    Sys_SetLastError("again: %s", Sys_GetLastError());
    EXPECT_STREQ(Sys_GetLastError(), "again: Storage Media 'ffs0' is still Mounted");

    // A null format and a text that formats to empty both leave no error, which Sys_GetLastError
    // reports as null rather than as an empty string.
    Sys_SetLastError(nullptr);
    EXPECT_EQ(Sys_GetLastError(), nullptr);
    Sys_SetLastError("%s", "");
    EXPECT_EQ(Sys_GetLastError(), nullptr);
}

TEST(LastError, ReadersOnOtherThreadsNeverSeeATornText)
{
    // Each message is one letter repeated; a torn read would mix letters. An
    // error an earlier test of this process left would read as torn: clear it.
    Sys_SetLastError(nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    // Two writers each switch 3000 times between a 200-letter text and a 120-letter text of their
    // own letter.
    for (int w = 0; w < 2; w++) {
        threads.emplace_back([&, w] {
            std::string a(200, char('a' + w)), b(120, char('m' + w));
            for (int i = 0; i < 3000; i++) Sys_SetLastError("%s", (i & 1 ? a : b).c_str());
        });
    }
    // Two readers spin until stop is set; a null result means no error at that moment and is
    // skipped.
    for (int r = 0; r < 2; r++) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                const char* t = Sys_GetLastError();
                if (!t) continue;
                std::string s(t);
                // find_first_not_of(s[0]) finds any letter unlike the first one; bad counts such
                // texts.
                if (s.find_first_not_of(s[0]) != std::string::npos) bad++;
            }
        });
    }
    // Threads 0 and 1 are the writers and are joined before stop is set, so the readers check
    // through the writers' whole run.
    threads[0].join();
    threads[1].join();
    stop = true;
    threads[2].join();
    threads[3].join();
    EXPECT_EQ(bad.load(), 0);

    // A snapshot stays as it was until the same thread asks again.
    Sys_SetLastError("first");
    const char* snap = Sys_GetLastError();
    // The other thread replaces the error, yet snap, taken earlier, still reads "first", and this
    // thread's next call sees "second".
    std::thread([] { Sys_SetLastError("second"); }).join();
    EXPECT_STREQ(snap, "first");
    EXPECT_STREQ(Sys_GetLastError(), "second");
    Sys_SetLastError(nullptr);
}

TEST(KeyState, SetsAndClearsBitsUpToCode511)
{
    // Codes map to 32-bit words: code / 32 picks the word and code % 32 the bit. So 0 and 31 make
    // word 0 read 0x80000001, 32 sets bit 0 of word 1, and 511 sets bit 31 of word 15, the last
    // word.
    for (u32 code : {0u, 31u, 32u, 300u, 511u}) {
        EXPECT_FALSE(Sys_IsKeyDown(code));
        Sys_SetKeyDown(code, true);
        EXPECT_TRUE(Sys_IsKeyDown(code)) << code;
    }
    EXPECT_EQ(Sys_KeyState[0], 0x80000001u);
    EXPECT_EQ(Sys_KeyState[1], 1u);
    EXPECT_EQ(Sys_KeyState[15], 0x80000000u);
    // 512 and above fall outside the 16 words: setting one changes no word, as the all-zero check
    // below confirms, and reading it answers false.
    Sys_SetKeyDown(512, true);
    EXPECT_FALSE(Sys_IsKeyDown(512));
    EXPECT_FALSE(Sys_IsKeyDown(0xFFFFFFFFu));
    for (u32 code : {0u, 31u, 32u, 300u, 511u}) Sys_SetKeyDown(code, false);
    for (u32 w : Sys_KeyState) EXPECT_EQ(w, 0u);
}

TEST(Progress, CallsTheStoredCallbackWithItsContext)
{
    Sys_ReportProgress(1, 2); // none set: nothing happens
    std::vector<std::pair<u32, u32>> seen;
    Sys_SetProgressCallback(
        [](void* ctx, u32 done, u32 total) {
            static_cast<std::vector<std::pair<u32, u32>>*>(ctx)->emplace_back(done, total);
        },
        &seen);
    Sys_ReportProgress(3, 10);
    Sys_ReportProgress(10, 10);
    // Once the callback is cleared, the report of 11 of 10 reaches no one, so seen holds only the
    // two calls made while it was set.
    Sys_SetProgressCallback(nullptr, nullptr);
    Sys_ReportProgress(11, 10);
    EXPECT_EQ(seen, (std::vector<std::pair<u32, u32>>{{3, 10}, {10, 10}}));
}

TEST(SysStubs, AnswerWithTheirFixedValues)
{
    float x = 7, y = 8, z = 9;
    // The accelerometer stub reports failure and leaves x, y and z untouched: 7 + 8 + 9 = 24.
    EXPECT_FALSE(Sys_ReadAccelerometer(&x, &y, &z));
    EXPECT_EQ(x + y + z, 24.0f);
    EXPECT_EQ(Sys_GetBatteryLevel(), 1.0f);
    u64 w = 0;
    // The saved word holds distinct bytes, so any swap or loss of its 64 bits would show when it
    // is read back.
    Sys_SetSavedWord(0x0123456789ABCDEFull);
    Sys_GetSavedWord(&w);
    EXPECT_EQ(w, 0x0123456789ABCDEFull);
    // Only the sign is checked, because the value is not fixed.
    int r = Sys_Rand();
    EXPECT_GE(r, 0);
}

} // namespace
