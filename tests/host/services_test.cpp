/*
 * Checks host services against fixed expectations: key names from a code table, base64 encoding
 * with line breaks and decoding, the memory budget and present interval, the autostart entry under
 * a temporary config folder, the resources path, the host name, and clipboard copies cut on UTF-8
 * boundaries. Each test calls the host functions directly. The status and clipboard tests rely on
 * state those functions keep between calls, so their steps must run in the order shown.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/base64.h"
#include "foundation/mem.h"
#include "foundation/str.h"
#include "host/clipboard.h"
#include "host/keys.h"
#include "host/net.h"
#include "host/status.h"

TEST(KeyNames, FollowTheTable)
{
    // Codes that are zero, negative, past the range or missing from the table, such as 3, 127 and
    // 270, must give an empty string and not null, because EXPECT_STREQ does not treat null as
    // equal to "".
    struct {
        int code;
        const char* name;
    } cases[] = {{1, "Shift"},    {2, "Ctrl"}, {3, ""},   {4, "Alt"},    {13, "Return"},  {32, "Space"},
                 {33, "!"},       {36, ""},    {64, ""},  {96, ""},      {65, "A"},       {97, "a"},
                 {126, "~"},      {127, ""},   {256, ""}, {257, "Back"}, {259, "Escape"}, {267, "Down"},
                 {269, "Delete"}, {270, ""},   {0, ""},   {-1, ""}};
    for (auto& c : cases) EXPECT_STREQ(Mac_GetKeyName(c.code), c.name) << c.code;
}

TEST(Base64, EncodesInCrLfLinesOfSixtyFourAndRoundTrips)
{
    struct {
        const char* in;
        const char* out;
    } rfc[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
    for (auto& c : rfc) {
        dstring s;
        ASSERT_TRUE(Mac_Base64Encode(&s, c.in, u32(strlen(c.in))));
        // An empty input may leave the text null, so null is read as the empty string.
        EXPECT_STREQ(s.text ? s.text : "", c.out);
    }
    u8 bytes[200];
    // Since 37 is odd, the 200 values i*37+11 taken modulo 256 are all distinct.
    for (int i = 0; i < 200; i++) bytes[i] = u8(i * 37 + 11);
    dstring s;
    // The encoder appends to existing text, so the prefix stays and the encoded part starts 5
    // characters in.
    s.Assign("head:");
    ASSERT_TRUE(Mac_Base64Encode(&s, bytes, sizeof bytes));
    std::string text(s.text + 5);
    // 200 bytes: 268 characters in lines of 64, 64, 64, 64, 12.
    ASSERT_EQ(text.size(), 268u + 4 * 2);
    // Each break follows 64 characters plus the earlier breaks: 64, then 64+2+64=130, then 196 and
    // 262. The last 12 characters end without a break, which gives 268 = ceil(200/3)*4 characters
    // plus 4 two-byte breaks.
    for (size_t at : {64u, 130u, 196u, 262u}) EXPECT_EQ(text.substr(at, 2), "\r\n") << at;
    u8* back = nullptr;
    u32 n = 0;
    // Decoding must skip the CR LF pairs and hand back a buffer that the test frees with Sys_Free.
    ASSERT_TRUE(Mac_Base64Decode(text.c_str(), &back, &n));
    ASSERT_EQ(n, 200u);
    EXPECT_EQ(memcmp(back, bytes, 200), 0);
    Sys_Free(back);
    // A fixed string that cannot take the text keeps its old one.
    cstring<16> small;
    small.Assign("x");
    // 30 bytes encode to 40 characters, which is more than cstring<16> can hold, so the call
    // fails.
    EXPECT_FALSE(Mac_Base64Encode(&small, bytes, 30));
    EXPECT_STREQ(small.text, "x");
    EXPECT_FALSE(Mac_Base64Encode(nullptr, bytes, 3));
}

TEST(HostStatus, BudgetPiAndNeverNegativeIntervals)
{
    HostStatus_Init();
    // Starts nonzero so the checks prove the call writes the whole 64-bit value: the budget in the
    // low 32 bits and zero above.
    u64 both = 1;
    // Later presents are read through the returned pointer s, so the record is not fetched again.
    HOST_STATUS* s = Mac_GetMemoryBudget(&both);
    EXPECT_EQ(s->memoryBudget, 80000000u);
    EXPECT_EQ(s->presentInterval, 0.0f);
    EXPECT_EQ(s->pi, 3.14159274f);
    EXPECT_EQ(both & 0xFFFFFFFFu, 80000000u);
    EXPECT_EQ(both >> 32, 0u);
    // One day in microseconds, 86400 × 1,000,000.
    i64 day = 86400000000LL;
    HostStatus_Presented(day - 10000);
    EXPECT_EQ(s->presentInterval, 0.0f); // the first present
    HostStatus_Presented(day + 23333);   // across the 24-hour mark of the seconds clock
    // The two presents are 33333 µs apart. The expectations here and below match microseconds × 60
    // / 1,000,000, so 33333 gives about 2.0 and 16667 gives 1.00002.
    EXPECT_NEAR(s->presentInterval, 2.0f, 0.001f);
    HostStatus_Presented(day); // a clock that went back
    EXPECT_EQ(s->presentInterval, 0.0f);
    // Late in the day the interval keeps its microseconds.
    HostStatus_Presented(day * 40);
    // At 40 days the timestamp is near 3.5e12 µs, and a float there has a spacing of about 262144.
    // The 16667 difference only survives if it is taken before converting to float.
    HostStatus_Presented(day * 40 + 16667);
    EXPECT_NEAR(s->presentInterval, 1.00002f, 0.00001f);
}

TEST(LaunchAtStartup, WritesAndRemovesTheAutostartEntry)
{
    // mkdtemp replaces the XXXXXX in place, so afterwards folder holds the created directory's
    // name.
    char folder[] = "/tmp/tavik-autostart-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const char* old = getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    // Pointing XDG_CONFIG_HOME at the temporary folder keeps the entry out of the real
    // configuration. The old value was saved to restore at the end.
    setenv("XDG_CONFIG_HOME", folder, 1);
    std::string path = HostStatus_AutostartPath();
    // rfind from position 0 can only match at the start, so this checks that the path begins with
    // the folder's autostart directory.
    EXPECT_EQ(path.rfind(std::string(folder) + "/autostart/", 0), 0u) << path;
    EXPECT_EQ(Mac_GetLaunchAtStartup(), 0);
    Mac_SetLaunchAtStartup(1);
    EXPECT_EQ(Mac_GetLaunchAtStartup(), 1);
    FILE* f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char text[8192] = {};
    // The buffer was zeroed and one byte is held back, so the text stays terminated for strstr.
    fread(text, 1, sizeof text - 1, f);
    fclose(f);
    EXPECT_NE(strstr(text, "[Desktop Entry]\nType=Application\n"), nullptr) << text;
    EXPECT_NE(strstr(text, "\nExec=\""), nullptr) << text;
    // The validator runs only when it is installed, so the test still passes without it.
    if (system("command -v desktop-file-validate >/dev/null 2>&1") == 0)
        EXPECT_EQ(system(("desktop-file-validate '" + path + "'").c_str()), 0);
    Mac_SetLaunchAtStartup(0);
    EXPECT_EQ(Mac_GetLaunchAtStartup(), 0);
    Mac_SetLaunchAtStartup(0); // nothing to remove: no harm
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    // Removes the folder with everything written into it.
    std::string remove = std::string("rm -rf ") + folder;
    EXPECT_EQ(system(remove.c_str()), 0);
}

TEST(ResourcesPath, FromTheEnvironmentOrBesideTheProgram)
{
    char buffer[4096];
    setenv("TAVIK_RESOURCES", "/opt/tavik/resources", 1);
    // The path from the environment is 20 characters, and the return value is its length.
    EXPECT_EQ(Mac_GetResourcesPath(buffer, sizeof buffer), 20);
    EXPECT_STREQ(buffer, "/opt/tavik/resources");
    EXPECT_EQ(Mac_GetResourcesPath(buffer, 20), 0); // no room for the terminator
    unsetenv("TAVIK_RESOURCES");
    // Without the variable the path is found beside the program. Only its last component is
    // checked, since the program's location varies.
    int n = Mac_GetResourcesPath(buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    std::string path(buffer);
    EXPECT_EQ(path.substr(path.size() - 10), "/resources");
    // A null buffer gives 0 even with a nonzero size.
    EXPECT_EQ(Mac_GetResourcesPath(nullptr, 10), 0);
}

TEST(HostName, IsAlwaysEnded)
{
    dstring name;
    EXPECT_TRUE(Mac_GetHostName(&name));
    // The name is capped at 256 bytes, and its stored length must match the terminated text.
    EXPECT_LE(name.length, 256u);
    EXPECT_EQ(strlen(name.text ? name.text : ""), name.length);
}

TEST(Clipboard, CopiesWithinTheBufferOnCharacterBoundaries)
{
    char buffer[10];
    // With an empty clipboard, a buffer filled with x must come back with only a terminator at the
    // start.
    Mac_SetClipboardText("", 0);
    EXPECT_EQ(Mac_GetClipboardTextLength(), 0);
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(Mac_GetClipboardText(buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], 0);

    Mac_SetClipboardText("0123456789abc", 13);
    EXPECT_EQ(Mac_GetClipboardTextLength(), 13);
    // A 10-byte buffer holds 9 bytes plus the terminator, so the 13 bytes are cut to 9.
    EXPECT_EQ(Mac_GetClipboardText(buffer, 10), 9);
    EXPECT_STREQ(buffer, "012345678");
    buffer[0] = 'q';
    EXPECT_EQ(Mac_GetClipboardText(buffer, 0), 0); // size below 1: nothing, not a -1 copy
    EXPECT_EQ(Mac_GetClipboardText(buffer, -5), 0);
    EXPECT_EQ(buffer[0], 'q');
    // A size of 1 leaves room only for the terminator, which is still written.
    EXPECT_EQ(Mac_GetClipboardText(buffer, 1), 0);
    EXPECT_EQ(buffer[0], 0);

    Mac_SetClipboardText("Grüße", 7); // ü and ß are two bytes each
    EXPECT_EQ(Mac_GetClipboardTextLength(), 7);
    // A size of 4 leaves 3 bytes for text. G, r and the first byte of ü would fit, but the copy
    // stops at 2 so no partial character is left.
    EXPECT_EQ(Mac_GetClipboardText(buffer, 4), 2); // "Gr" and not half of ü
    EXPECT_STREQ(buffer, "Gr");
    EXPECT_EQ(Mac_GetClipboardText(buffer, 10), 7);
    EXPECT_STREQ(buffer, "Grüße");
}
