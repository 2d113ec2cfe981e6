// PROGRESS: the fill, the number and its format, the caption line, the style.
#include <cmath>
#include <limits>

#include "controls/progress.h"
#include "foundation/xml.h"
#include "tests/controls/pointer_fixture.h"

namespace {

using namespace controls_test;
using Lines = std::vector<std::string>;

class ProgressTest : public PointerTest {
protected:
    PROGRESS* Bar(int width, int height)
    {
        // Every bar gets id 4 and the caption "Uploading" at the parent's corner.
        return static_cast<PROGRESS*>(Create("PROGRESS", "Uploading", 4, 0, 0, width, height));
    }
    // The fill rectangles and the number drawn for a value.
    Lines Paint(PROGRESS* bar, float value)
    {
        Progress_SetValue(bar, value);
        // The log is cleared so only this redraw is seen, and only FillRect lines are kept.
        RecordingDriver_Clear();
        bar->Redraw(bar, bar->rect.width, bar->rect.height);
        Lines fills;
        for (const std::string& line : RecordingDriver_Log())
            if (line.rfind("FillRect(", 0) == 0) fills.push_back(line);
        return fills;
    }
};

TEST_F(ProgressTest, FillAndNumberFollowTheValue)
{
    struct Case {
        float value;
        int filled;
        const char* number;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fill truncates while the number rounds: 0.996 fills 99 pixels but reads 100%. Values
    // past 1 fill fully yet print 150%, NaN counts as 0, and ±1e30 saturate to the int limits. The
    // repeated -1e30 at the end leaves that value stored for the final check.
    const Case cases[] = {
        {0.5f, 50, "50%"},           {1.5f, 100, "150%"},  {0.0f, 0, "0%"},
        {-0.2f, 0, "-19%"},          {nan, 0, "0%"},       {1e30f, 100, "2147483647%"},
        {-1e30f, 0, "-2147483648%"}, {0.996f, 99, "100%"}, {-1e30f, 0, "-2147483648%"},
    };
    PROGRESS* bar = Bar(102, 20);
    ASSERT_NE(bar, nullptr);
    for (const Case& c : cases) {
        Lines fills = Paint(bar, c.value);
        // A 102 by 20 bar draws six rectangles. The last two split its 100 by 18 inside at the
        // fill: for 0.5 that is 50 pixels from x 1, then 50 from x 51.
        ASSERT_EQ(fills.size(), 6u);
        EXPECT_EQ(fills[4], "FillRect(1,1," + std::to_string(c.filled) + ",18,0x3E6039)") << c.value;
        EXPECT_EQ(fills[5],
                  "FillRect(" + std::to_string(c.filled + 1) + ",1," + std::to_string(100 - c.filled) + ",18,0x303230)")
            << c.value;
        EXPECT_EQ(bar->number.text(), c.number) << c.value;
    }
    // The getter returns the raw value, not the clamped fill.
    EXPECT_EQ(Progress_GetValue(bar), -1e30f) << "stored unclamped";
}

TEST_F(ProgressTest, TheSameValueRepaintsOnce)
{
    PROGRESS* bar = Bar(102, 20);
    bar->flags &= ~WINDOW_DIRTY;
    // A new value marks the bar dirty, but the same value again does not.
    Progress_SetValue(bar, 0.25f);
    EXPECT_TRUE(bar->flags & WINDOW_DIRTY);
    bar->flags &= ~WINDOW_DIRTY;
    Progress_SetValue(bar, 0.25f);
    EXPECT_FALSE(bar->flags & WINDOW_DIRTY);
    // NaN never equals itself, yet a second NaN is still treated as unchanged.
    Progress_SetValue(bar, std::numeric_limits<float>::quiet_NaN());
    bar->flags &= ~WINDOW_DIRTY;
    Progress_SetValue(bar, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(bar->flags & WINDOW_DIRTY);
}

TEST_F(ProgressTest, OnlyOneIntegerConversionIsAFormat)
{
    struct Case {
        const char* format;
        bool accepted;
    };
    // Exactly one int conversion (d, i, u, x or X, with flags and width) is accepted. A length, a
    // precision, a star, a string, %n, a lone trailing % or only %% are rejected. The text is cut
    // to 15 characters before the check.
    const Case cases[] = {
        {"%d%%", true},
        {"%u", true},
        {"%08X done", true},
        {"-%-4i-", true},
        {"%x", true},
        {"%s", false},
        {"%n", false},
        {"%d %d", false},
        {"100%%", false},
        {"%.2f", false},
        {"%*d", false},
        {"%ld", false},
        {"%", false},
        {"", false},
        {"%d%", false},
        {"0123456789ab%d", true},    // cut to 15 characters: still whole
        {"0123456789abcd%d", false}, // cut to "...d%": no conversion left
    };
    PROGRESS* bar = Bar(102, 20);
    for (const Case& c : cases) {
        // Reset to %d%% each round so that a rejected format leaves it in place. The scale takes
        // 1000 either way.
        Progress_SetFormat(bar, "%d%%", 100);
        Progress_SetFormat(bar, c.format, 1000);
        EXPECT_EQ(bar->scale, 1000) << c.format;
        if (c.accepted)
            EXPECT_EQ(std::string(bar->format.text), std::string(c.format).substr(0, 15)) << c.format;
        else
            EXPECT_STREQ(bar->format.text, "%d%%") << c.format;
    }
    // A null format leaves %d%% and still sets the scale.
    Progress_SetFormat(bar, nullptr, 5);
    EXPECT_STREQ(bar->format.text, "%d%%");
    Progress_SetFormat(bar, "%x", 255);
    // At scale 255, a value of 1.0 gives 255, which %x prints as ff.
    Paint(bar, 1.0f);
    EXPECT_EQ(bar->number.text(), "ff");
}

TEST_F(ProgressTest, CaptionLineAboveOrBelow)
{
    PROGRESS* bar = Bar(100, 40);
    // A new bar starts with style 1, alignment 0xB0 and no keyboard focus.
    EXPECT_EQ(bar->state, 1u);
    EXPECT_EQ(Window_GetFlags(bar) & WINDOW_TEXTALIGN, 0xB0u);
    EXPECT_TRUE(Window_GetFlags(bar) & WINDOW_NOFOCUS);
    Progress_SetStyle(bar, 3);
    int line = 0;
    RecordingDriver_Clear();
    bar->Redraw(bar, 100, 40);
    const Lines& below = RecordingDriver_Log();
    ASSERT_FALSE(below.empty());
    // The caption line below the bar: its fill first, then the bar's frame from y 0.
    int y = 0;
    ASSERT_EQ(sscanf(below[0].c_str(), "FillRect(0,%d,100,", &y), 1) << below[0];
    // The caption line's height is whatever lies below its top edge y.
    line = 40 - y;
    EXPECT_GT(line, 0);
    // With the caption below, the bar's top frame line is at y 0.
    EXPECT_NE(std::find(below.begin(), below.end(), "FillRect(0,0,100,1,0x404040)"), below.end());
    EXPECT_EQ(bar->caption.text(), "Uploading");

    Window_SetTextAlign(bar, 0x70);
    RecordingDriver_Clear();
    bar->Redraw(bar, 100, 40);
    const Lines& above = RecordingDriver_Log();
    // With alignment 0x70 the caption fill comes first at the top, and the frame line moves down
    // to y equal to the caption height.
    EXPECT_EQ(above[0], "FillRect(0,0,100," + std::to_string(line) + ",0x515151)");
    EXPECT_NE(std::find(above.begin(), above.end(), "FillRect(0," + std::to_string(line) + ",100,1,0x404040)"),
              above.end());
}

TEST_F(ProgressTest, StyleKeepsTwentyFourBits)
{
    PROGRESS* bar = Bar(100, 20);
    XML_DOCUMENT doc;
    ASSERT_EQ(Xml_Parse(&doc, "<w style=\"70000\"/>", nullptr, nullptr), 1);
    XML_TAG* tag = doc.first;
    ASSERT_NE(tag, nullptr);
    // MSG_XML_READ copies the tag's style attribute into state, and MSG_XML_WRITE writes it back
    // as a single attribute with a leading space.
    EXPECT_EQ(Window_SendMessage(bar, MSG_XML_READ, long(tag), 0, 0), 1);
    EXPECT_EQ(bar->state, 70000u);
    dstring out(64);
    EXPECT_EQ(Window_SendMessage(bar, MSG_XML_WRITE, long(&out), 0, 0), 1);
    EXPECT_STREQ(out.text, " style=\"70000\"");
    // Progress_SetStyle replaces only the low 24 bits: over 0xAB000000, setting 0xFF000002 keeps
    // AB and stores 2.
    bar->state |= 0xAB000000;
    Progress_SetStyle(bar, 0xFF000002);
    EXPECT_EQ(bar->state, 0xAB000002u);
}

} // namespace
