/*
 * Checks that a Separator draws thickness lines centred across its middle and inset 4 pixels at
 * each end, and draws nothing for zero or negative thickness. Each case creates a separator in a
 * host window and checks it cannot take focus. It then redraws it and compares the driver log with
 * the expected lines.
 */
#include "tests/support/panel_fixture.h"
#include "windows/separator.h"

namespace {

class SeparatorTest : public PanelTest {};

struct LineCase {
    int width, height, thickness;
    bool vertical;
    std::vector<std::string> lines;
};

TEST_F(SeparatorTest, DrawsLinesAcrossTheMiddle)
{
    // Height 8 puts the middle at row 4: thickness 3 gives rows 3 to 5, and thickness 2 across
    // width 8 gives columns 3 and 4.
    const std::vector<LineCase> cases = {
        {100, 8, 1, false, {"DrawLine(4,4,96,4,0x282828)"}},
        {100,
         8,
         3,
         false,
         {"DrawLine(4,3,96,3,0x282828)", "DrawLine(4,4,96,4,0x282828)", "DrawLine(4,5,96,5,0x282828)"}},
        {8, 50, 2, true, {"DrawLine(3,4,3,46,0x282828)", "DrawLine(4,4,4,46,0x282828)"}},
        {100, 8, 0, false, {}},
        {100, 8, -2, false, {}},
    };
    WINDOW* host = Make(nullptr, 0, 0, 200, 200);
    for (const LineCase& c : cases) {
        auto* line = new Separator();
        line->thickness = c.thickness;
        line->vertical = c.vertical;
        ASSERT_EQ(CustomWindow_Create(line, "", host, 0, {}, Window_MakeLayout(0, 0, c.width, c.height, 0)), line);
        EXPECT_TRUE(Window_GetFlags(line) & WINDOW_NOFOCUS);
        RecordingDriver_Clear();
        // Redraw reports 1 even when it draws no line.
        EXPECT_EQ(CustomWindow_Redraw(line, c.width, c.height), 1);
        EXPECT_EQ(RecordingDriver_Log(), c.lines);
        Window_Destroy(line);
    }
}

} // namespace
