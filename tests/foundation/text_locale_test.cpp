// Numbers must read and write the same under a comma-decimal process locale,
// which desktop toolkits switch to from the user's settings.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "foundation/str.h"
#include "foundation/text.h"

namespace {

class CommaLocale : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override
    {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return;
        // Not installed: compile it into a private folder (needs the locale
        // sources of Debian's "locales" package).
        char tmpl[] = "/tmp/tavik-locale-XXXXXX";
        if (!mkdtemp(tmpl)) GTEST_SKIP() << "no temporary folder";
        folder = tmpl;
        std::string cmd = "localedef -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
        int rc = std::system(cmd.c_str());
        setenv("LOCPATH", folder.c_str(), 1);
        if (rc != 0 || !std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no comma-decimal locale";
    }

    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        if (!folder.empty()) {
            unsetenv("LOCPATH");
            std::system(("rm -rf " + folder).c_str());
        }
    }
};

TEST_F(CommaLocale, NumbersIgnoreTheProcessLocale)
{
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5"); // the locale is really in force

    char buf[64];
    EXPECT_STREQ(Str_FormatFloat(buf, 1.5f), "1.500000");
    Str_Printf(buf, "%.2f|%g|%e", 2.25, 0.5, 1.0);
    EXPECT_STREQ(buf, "2.25|0.5|1.000000e+00");

    dstring d;
    d.Format("%f", 0.75);
    EXPECT_STREQ(d.text, "0.750000");
    d.AppendFormat(" %.1f", 3.5);
    EXPECT_STREQ(d.text, "0.750000 3.5");
    d.FormatFloat(-2.5f);
    EXPECT_STREQ(d.text, "-2.5");
    d.Clear();
    float list[2] = {1.0f, 0.5f};
    d.AppendFloatList(list, 2);
    EXPECT_STREQ(d.text, "1.000000,0.500000");
    d.FormatByteSize(1000, "B");
    EXPECT_STREQ(d.text, "0.98 KB");

    float f = 0;
    EXPECT_STREQ(Str_ParseFloat("1.25 x", &f, -10, 10, 0), "x");
    EXPECT_EQ(f, 1.25f);
    float floats[3];
    i32 count = 0;
    Str_ParseFloatList("0.5,1.5", floats, &count, 3, 0, 10, 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(floats[1], 1.5f);
    i32 isFloat = 0, iv = 0;
    Str_ParseNumber("2.5", &iv, &f, &isFloat, -10, 10, 0);
    EXPECT_EQ(isFloat, 1);
    EXPECT_EQ(f, 2.5f);
}

} // namespace
