/*
 * Unit tests for small helpers and for the clock: a 32-bit byte swap, a float clamp and absolute
 * value, an atan2 that takes x before y, a memory move and compare, a base64 decoder that skips
 * noise, and a microsecond clock whose source a hook can replace. Base64 cases go through Decode,
 * which checks success, copies the bytes out and frees the buffer with Sys_Free. The MacClock
 * fixture installs FakeClock and then calls Mac_InitClock, so each test starts from a fresh
 * origin. On teardown it removes the hook and initialises again, putting later tests back on the
 * real clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "foundation/mem.h"
#include "foundation/clock.h"
#include "foundation/numeric.h"
#include "foundation/base64.h"

namespace {

TEST(MacHelpers, SwapReversesTheBytes)
{
    // Byte 0 becomes byte 3 and the reverse: 0x11 moves from the top byte to the bottom, and 0x44
    // from the bottom to the top.
    EXPECT_EQ(Mac_Swap32(0x11223344u), 0x44332211u);
    EXPECT_EQ(Mac_Swap32(0xFF000080u), 0x800000FFu);
}

TEST(MacHelpers, ClampAcceptsBoundsInEitherOrder)
{
    // Each pair of bounds appears in both orders; for example 11 with bounds (10, 0) clamps to 10
    // just as with (0, 10), and equal bounds (3, 3) return that bound.
    struct {
        float x, a, b, want;
    } cases[] = {
        {5, 10, 0, 5}, {-1, 10, 0, 0}, {11, 10, 0, 10}, {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {3, 3, 3, 3},
    };
    for (auto& c : cases) EXPECT_EQ(Mac_ClampF(c.x, c.a, c.b), c.want) << c.x << " in " << c.a << ", " << c.b;
    // A NaN input comes back as NaN instead of being pinned to a bound, whichever order the bounds
    // take.
    EXPECT_TRUE(std::isnan(Mac_ClampF(NAN, 0, 10)));
    EXPECT_TRUE(std::isnan(Mac_ClampF(NAN, 10, 0)));
    EXPECT_EQ(Mac_AbsF(-2.5f), 2.5f);
    EXPECT_EQ(Mac_AbsF(2.5f), 2.5f);
}

TEST(MacHelpers, Atan2TakesXFirstAndCoversEveryQuadrant)
{
    // Arguments run x then y, the reverse of std::atan2(y, x): (-1, 1) lies in the second quadrant
    // and gives 3π/4. The origin (0, 0) gives π/2 here, the same as any point on the positive y
    // axis.
    const float pi = MAC_PI;
    struct {
        float x, y, want;
    } cases[] = {
        {1, 1, pi / 4}, {-1, 1, 3 * pi / 4}, {-1, -1, -3 * pi / 4}, {1, -1, -pi / 4}, {-1, 0, pi},
        {1, 0, 0},      {0, 0, pi / 2},      {0, 5, pi / 2},        {0, -5, -pi / 2}, {2, 1, std::atan(0.5f)},
    };
    for (auto& c : cases) EXPECT_FLOAT_EQ(Mac_Atan2(c.x, c.y), c.want) << "(" << c.x << ", " << c.y << ")";
}

TEST(MacHelpers, MemMoveCopesWithOverlapAndIgnoresEmptyRequests)
{
    char up[] = "abcdefgh";
    // Destination two bytes above the source, with overlap: "abcde" must land intact at index 2. A
    // front-to-back byte copy would repeat "ab" across the range, so the move has to run from the
    // end in this case.
    Mac_MemMove(up + 2, up, 5);
    EXPECT_STREQ(up, "ababcdeh");
    char down[] = "abcdefgh";
    // The other direction: "cdefg" lands at index 0, and indexes 5 and 6 keep their old "fg".
    Mac_MemMove(down, down + 2, 5);
    EXPECT_STREQ(down, "cdefgfgh");
    char same[] = "abc";
    Mac_MemMove(same, same, 3);
    // A null pointer on either side, or a zero count, leaves the buffer untouched and returns
    // without crashing.
    Mac_MemMove(nullptr, same, 3);
    Mac_MemMove(same, nullptr, 3);
    Mac_MemMove(same + 1, same, 0);
    EXPECT_STREQ(same, "abc");

    EXPECT_EQ(Mac_MemCompare("abc", "abc", 3), 0);
    EXPECT_LT(Mac_MemCompare("abc", "abd", 3), 0);
    // Bytes compare as unsigned, so 0xFF sorts above 0x01; a signed char comparison would reverse
    // this.
    EXPECT_GT(Mac_MemCompare("\xFF", "\x01", 1), 0);
    EXPECT_EQ(Mac_MemCompare("abc", "xyz", 0), 0);
    // A null on either side compares as equal, the same result as a zero length.
    EXPECT_EQ(Mac_MemCompare(nullptr, "xyz", 3), 0);
    EXPECT_EQ(Mac_MemCompare("abc", nullptr, 3), 0);
}

// Decodes text and returns the bytes as a string. size starts at 99, so a decoder that fails to
// set it shows up as a wrong length. data must be non-null even when the output is empty.
std::string Decode(const char* text)
{
    u8* data = nullptr;
    u32 size = 99;
    EXPECT_TRUE(Mac_Base64Decode(text, &data, &size));
    EXPECT_NE(data, nullptr);
    std::string out(reinterpret_cast<char*>(data), size);
    Sys_Free(data);
    return out;
}

TEST(MacBase64, DecodesTheStandardVectorsAndSkipsNoise)
{
    struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Zm9vYmFy", "foobar"},
        {"Zm9vYmFy\r\n", "foobar"},
        {" Zm 9v\nYm\tFy ", "foobar"},
        {"Zm9vYg", "foob"},
        {"!!!", ""},
        {"Z", ""},
        {nullptr, ""},
    };
    // Missing padding still decodes ("Zm9vYg" gives "foob"), and whitespace and bytes outside the
    // alphabet are skipped. A null text, or a lone leftover character, gives an empty result with
    // success rather than a failure.
    for (auto& c : cases) EXPECT_EQ(Decode(c.text), c.want) << (c.text ? c.text : "(null)");
}

TEST(MacBase64, DecodesEveryByteValueAsWrappedByCoreutils)
{
    // `base64` of the bytes 0..255, wrapped at 76 columns, with CR LF line ends.
    const char* text = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\n"
                       "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx\r\n"
                       "cnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmq\r\n"
                       "q6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj\r\n"
                       "5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==\r\n";
    // CR LF ends every line, including the last; exactly 256 bytes must come back, each equal to
    // its index.
    std::string got = Decode(text);
    ASSERT_EQ(got.size(), 256u);
    for (int i = 0; i < 256; i++) EXPECT_EQ(u8(got[size_t(i)]), i);
}

TEST(MacBase64, NoiseAndPaddingAnywhereInAGroup)
{
    // Noise splitting a group of four, bytes above 127, a '=' in the middle
    // (the data ends there) and text shorter than one group.
    struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"Zm\r\n9vYmFy", "foobar"},
        {"Z\nm9vYmFy", "foobar"},
        {"Zm9\xC3\xA9vYmFy", "foobar"},
        {"Zm9vY=mFy", "foo"},
        {"Zm9v=YmFy", "foo"},
        {"=Zm9v", ""},
        {"Zm9vYmFyZm9vYmFy\r\nZm9vYmFy", "foobarfoobarfoobar"},
        {"Zm9", "fo"},
        {"Zm", "f"},
        {"Zm9vYmF", "fooba"},
        {"Zm9vYmFyZ", "foobar"},
        {"Zm9vYm Fy", "foobar"},
    };
    // A '=' ends the data wherever it stands, so "Zm9vY=mFy" keeps only the whole group before it.
    // A single character after whole groups ("Zm9vYmFyZ") adds nothing, because its six bits
    // cannot make a byte.
    for (auto& c : cases) EXPECT_EQ(Decode(c.text), c.want) << c.text;
}

// Every length from 0 to 66 of varied bytes, encoded by coreutils `base64`
// unwrapped and wrapped at 5 and 76 columns, decodes back to the bytes.
TEST(MacBase64, DecodesWhatCoreutilsEncodes)
{
    std::string bytes;
    // i*73+41 modulo 256 gives 66 distinct byte values spread over the whole range, including ones
    // above 127.
    for (int i = 0; i < 66; i++) bytes += char((i * 73 + 41) & 0xFF);
    char dir[] = "/tmp/base64_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string in = std::string(dir) + "/in";
    for (size_t n = 0; n <= bytes.size(); n++) {
        FILE* f = std::fopen(in.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, n, f);
        std::fclose(f);
        // The command's -w 0 turns wrapping off. Width 5 splits groups of four across line ends,
        // and 76 is the command's default width.
        for (int wrap : {0, 5, 76}) {
            std::string command = "base64 -w " + std::to_string(wrap) + " " + in;
            FILE* p = popen(command.c_str(), "r");
            ASSERT_NE(p, nullptr);
            std::string text;
            char buf[512];
            for (size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, got);
            // A failed run of the command stops here, before any partial output is decoded.
            ASSERT_EQ(pclose(p), 0) << command;
            EXPECT_EQ(Decode(text.c_str()), bytes.substr(0, n)) << "length " << n << ", wrap " << wrap;
        }
    }
    std::remove(in.c_str());
    rmdir(dir);
}

TEST(MacBase64, RefusesMissingOutputs)
{
    u8* data = nullptr;
    u32 size = 0;
    // Either output pointer missing makes the call fail, and data is left as it was.
    EXPECT_FALSE(Mac_Base64Decode("Zg==", nullptr, &size));
    EXPECT_FALSE(Mac_Base64Decode("Zg==", &data, nullptr));
    EXPECT_EQ(data, nullptr);
}

// ---- Clocks ------------------------------------------------------------------------------

i64 fakeNow;
// The test-controlled microsecond count; once installed as the hook, it replaces the monotonic
// source for every clock call.
i64 FakeClock() { return fakeNow; }

struct MacClock : ::testing::Test {
    void SetUp() override
    {
        // Mac_InitClock takes the origin from the hook, so the instant fakeNow holds here reads as
        // second 0.
        fakeNow = 1000000000;
        Mac_SetClockHook(FakeClock);
        Mac_InitClock();
    }
    void TearDown() override
    {
        // Without the hook, initialising again takes a fresh origin from the real clock for the
        // tests that follow.
        Mac_SetClockHook(nullptr);
        Mac_InitClock();
    }
};

TEST_F(MacClock, SecondsCountFromTheOriginAndRestartAfterADay)
{
    EXPECT_EQ(Mac_GetSeconds(), 0.0f);
    // 1 500 000 µs after the origin reads as 1.5 s.
    fakeNow += 1500000;
    EXPECT_FLOAT_EQ(Mac_GetSeconds(), 1.5f);

    // Mac_SetSeconds shifts the origin so that now reads 10.25; another 250 000 µs then reads
    // 10.5.
    Mac_SetSeconds(10.25f);
    EXPECT_FLOAT_EQ(Mac_GetSeconds(), 10.25f);
    fakeNow += 250000;
    EXPECT_FLOAT_EQ(Mac_GetSeconds(), 10.5f);

    // Just short of 24 hours since the origin, then past it: counting restarts.
    fakeNow += 86400000000LL - 10500000 - 1;
    // fakeNow is now 1 µs short of 86 400 s after the shifted origin (10.5 s had already passed),
    // so the reading is just under a day.
    EXPECT_GT(Mac_GetSeconds(), 86399.0f);
    fakeNow += 1;
    // Exactly one day after the origin the count starts again at 0, and later readings count from
    // that point.
    EXPECT_EQ(Mac_GetSeconds(), 0.0f);
    fakeNow += 2000000;
    EXPECT_FLOAT_EQ(Mac_GetSeconds(), 2.0f);

    Mac_SetSeconds(NAN); // no undefined conversion: treated as 0
    EXPECT_EQ(Mac_GetSeconds(), 0.0f);
}

TEST_F(MacClock, MillisecondsWrapAt32Bits)
{
    // Milliseconds come from the raw clock divided by 1000 and cut to 32 bits, not from the
    // origin. 2^32 × 1000 + 5999 µs is 2^32 ms plus 5, which wraps to 5.
    fakeNow = (i64(1) << 32) * 1000 + 5999;
    EXPECT_EQ(Mac_GetMilliseconds(), 5u);
    u32 before = Mac_GetMilliseconds();
    fakeNow += 10000;
    // Unsigned subtraction of two readings gives the 10 ms that passed, even across a wrap.
    EXPECT_EQ(u32(Mac_GetMilliseconds() - before), 10u);
}

// One clock: the Time_* calls read the same hook, so a test moves every time
// in the program together.
TEST_F(MacClock, TimeCallsFollowTheSameHook)
{
    fakeNow = 7000123456;
    // Time_Microseconds and Mac_GetMicroseconds return the raw hook value, not the time since the
    // origin. Time_Milliseconds is that value divided by 1000, giving 7000123.
    EXPECT_EQ(Time_Microseconds(), 7000123456u);
    EXPECT_EQ(Time_Milliseconds(), 7000123u);
    EXPECT_EQ(Mac_GetMicroseconds(), 7000123456);
    fakeNow += 2500;
    EXPECT_EQ(Time_Microseconds() - u64(Mac_GetMicroseconds()), 0u);
    EXPECT_EQ(Time_Milliseconds(), 7000125u);
}

TEST(MacClockReal, FollowsTheMonotonicClock)
{
    Mac_InitClock();
    i64 a = Mac_GetMicroseconds();
    u32 ms = Mac_GetMilliseconds();
    float s = Mac_GetSeconds();
    i64 b = Mac_GetMicroseconds();
    EXPECT_LE(a, b);
    // ms is read between a and b. Its distance from a's millisecond value, taken in wrapping u32,
    // can be no larger than the span from a to b.
    EXPECT_LE(u32(ms - u32(u64(a / 1000))), u32(u64(b / 1000) - u64(a / 1000)));
    EXPECT_GE(s, 0.0f);
    // Seconds count from the origin set by the call above, so five seconds is a generous upper
    // bound.
    EXPECT_LT(s, 5.0f);
}

} // namespace
