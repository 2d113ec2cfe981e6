// Numbers read back as the nearest float to their text, and large numbers are
// never wrapped: a project written with "%f" reads back unchanged.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "foundation/text.h"

namespace {

// strtof's answer (the "C" locale of the test process), held inside the
// reader's limits as the reader clamps.
float NearestFloat(const char* text)
{
    float f = std::strtof(text, nullptr);
    return f > FLT_MAX ? FLT_MAX : f < -FLT_MAX ? -FLT_MAX : f;
}

const char* const EdgeTexts[] = {
    "0.1",
    "0.3",
    "120.35",
    "120.350006",
    "1.000001",
    "0.000001",
    "16777216",
    "16777217", // halfway: ties to even
    "16777219",
    "2147483647.000000",
    "3000000000.000000",
    "4294967296.5",
    "1700000000000",
    "-1700000000000.25",
    "340282346638528859811704183484516925440.000000", // FLT_MAX
    "340282356779733661637539395458142568447",        // just below halfway past FLT_MAX
    "340282356779733661637539395458142568448",        // halfway: beyond the limit
    "999999999999999999999999999999999999999999999999.5",
    "0.000000000000000000000000000000000000011754943508222875", // FLT_MIN
    "0.000000000000000000000000000000000000011754942106924411", // largest denormal
    "0.000000000000000000000000000000000000000000001401298464", // smallest denormal
    "0.0000000000000000000000000000000000000000000007006",      // just above half of it
    "0.0000000000000000000000000000000000000000000007",         // below half: 0
    "-0.000000",
    "00000000000000000000000000000000000000000000000000000012.5",
    ".000000000000000000000000000000000000000000000000000000000000001",
    "0.99999999999999999999999999999999999999999",
};

TEST(TextRounding, ParseFloatGivesTheNearestFloat)
{
    for (const char* text : EdgeTexts) {
        float v = 0;
        const char* rest = Str_ParseFloat(text, &v, -FLT_MAX, FLT_MAX, 7);
        float expected = NearestFloat(text);
        EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0) << text << ": " << v << " instead of " << expected;
        EXPECT_STREQ(rest, "") << text;
    }
}

TEST(TextRounding, ParseNumberGivesTheNearestFloatAndNeverWraps)
{
    for (const char* text : EdgeTexts) {
        i32 iv = -1, isFloat = -1;
        float fv = 0;
        const char* rest = Str_ParseNumber(text, &iv, &fv, &isFloat, -FLT_MAX, FLT_MAX, 7);
        float expected = NearestFloat(text);
        EXPECT_STREQ(rest, "") << text;
        if (isFloat)
            EXPECT_EQ(std::memcmp(&fv, &expected, sizeof fv), 0) << text << ": " << fv << " instead of " << expected;
        else if (std::fabs(expected) < 2147483648.0f)
            EXPECT_EQ(float(iv), expected) << text;
        else // beyond the reader's limits: the truncated bound
            EXPECT_EQ(iv, expected > 0 ? INT_MAX : INT_MIN) << text;
    }
    struct CASE {
        const char* text;
        float min, max;
        i32 isFloat, intValue;
        float floatValue;
    } const cases[] = {
        {"3000000000.000000", -FLT_MAX, FLT_MAX, 1, 0, 3e9f},
        {"1700000000000", -FLT_MAX, FLT_MAX, 1, 0, 1.7e12f},
        {"-1700000000000", -FLT_MAX, FLT_MAX, 1, 0, -1.7e12f},
        {"2147483647", -FLT_MAX, FLT_MAX, 0, INT_MAX, 0},
        {"-2147483648", -FLT_MAX, FLT_MAX, 0, INT_MIN, 0},
        {"2147483648", -FLT_MAX, FLT_MAX, 1, 0, 2147483648.0f},
        {"-2147483649", -FLT_MAX, FLT_MAX, 1, 0, -2147483649.0f},
        {"4294967296", -FLT_MAX, FLT_MAX, 1, 0, 4294967296.0f}, // 2^32 is not 0
        {"18446744073709551616", -FLT_MAX, FLT_MAX, 1, 0, 18446744073709551616.0f},
        // Outside the range: the truncated bound, as for any integer.
        {"1700000000000", 0, 1, 0, 1, 0},
        {"-1700000000000", -1e9f, 1e9f, 0, -1000000000, 0},
        {"4294967296", -10, 10, 0, 10, 0},
        {"999999999999999999999999999999999999999999", -FLT_MAX, FLT_MAX, 0, INT_MAX, 0},
        {"3000000000.000000", 0, 1, 1, 0, 1.0f},
    };
    for (const CASE& c : cases) {
        i32 iv = -1, isFloat = -1;
        float fv = 0;
        Str_ParseNumber(c.text, &iv, &fv, &isFloat, c.min, c.max, 0);
        EXPECT_EQ(isFloat, c.isFloat) << c.text;
        if (c.isFloat)
            EXPECT_EQ(fv, c.floatValue) << c.text;
        else
            EXPECT_EQ(iv, c.intValue) << c.text;
    }
}

std::string Written(float f)
{
    char buffer[64];
    return Str_FormatFloat(buffer, f);
}

// The number of random floats; TAVIK_ROUNDING_CASES sets another.
int CaseCount()
{
    const char* s = std::getenv("TAVIK_ROUNDING_CASES");
    return s && std::atoi(s) > 0 ? std::atoi(s) : 100000;
}

// Half the floats are any finite bit pattern, half are the sizes layouts use.
float RandomFloat(std::mt19937& random, int i)
{
    if (i & 1) {
        u32 bits;
        do bits = u32(random());
        while ((bits & 0x7F800000u) == 0x7F800000u);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-20, 40);
    return std::ldexp(mantissa(random), exponent(random));
}

TEST(TextRounding, WrittenFloatsReadBackAsTheSameText)
{
    std::mt19937 random(20261215);
    int n = CaseCount(), drifted = 0;
    for (int i = 0; i < n; i++) {
        std::string text = Written(RandomFloat(random, i));
        float f = 0, g = 0;
        i32 iv = 0, isFloat = 0;
        Str_ParseFloat(text.c_str(), &f, -FLT_MAX, FLT_MAX, 0);
        Str_ParseNumber(text.c_str(), &iv, &g, &isFloat, -FLT_MAX, FLT_MAX, 0);
        if (Written(f) != text || !isFloat || Written(g) != text) {
            if (++drifted <= 5) ADD_FAILURE() << text << " reads back as " << Written(f) << " and " << Written(g);
        }
    }
    EXPECT_EQ(drifted, 0) << "of " << n;
}

} // namespace
