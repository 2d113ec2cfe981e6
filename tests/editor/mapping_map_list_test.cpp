// The MIDI map list window: its rows, its size limits and its modal loop.
#include "controls/list.h"
#include "runtime/variable.h"
#include "tests/editor/mapping_fixture.h"
#include "windows/modal.h"

namespace {

class MapListTest : public MappingTest {
protected:
    WINDOW* Open()
    {
        WINDOW* frame = Window_Create("FRAME", "Midi Mapping", root, 0, {}, Window_MakeLayout(0, 0, 100, 100, 0));
        EXPECT_NE(frame, nullptr);
        Window_SetMessageProc(frame, MidiMap_Message, 1);
        return frame;
    }
    static int Rows(WINDOW* frame)
    {
        int n = 0;
        for (LISTROW* r = ListBox_GetFirstRow(Window_FindById(frame, 10)); r; r = ListBox_GetNextRow(r)) n++;
        return n;
    }
    // Runs the list modally; the step does what a user would on the first frame.
    static int Run(WINDOW* frame, int (*step)(WINDOW*, void*)) { return Window_DoModal(frame, step, nullptr); }
};

int PressEscape(WINDOW* w, void*)
{
    Window_SendMessage(w, MSG_KEYDOWN, 259, 0, 0);
    return 1;
}

int PushClose(WINDOW* w, void*)
{
    Window_SendMessage(w, MSG_BUTTON_PUSHED, 2, 0, 0);
    return 1;
}

TEST_F(MapListTest, RowsSizeAndLoop)
{
    WINDOW* frame = Open();
    EXPECT_EQ(Rows(frame), 0) << "no MIDI mappings";
    EXPECT_EQ(frame->rect.width, 540);
    EXPECT_EQ(frame->rect.height, 400);
    EXPECT_EQ(Run(frame, PressEscape), 0);
    // Two mappings (as the runtime resolves them), then Refresh.
    Var("x")->midi.target = Var("x")->midi.targetResolved = 0;
    Midi()->target = Midi()->targetResolved = 3;
    EXPECT_EQ(Rows(frame), 0);
    Window_SendMessage(frame, MSG_BUTTON_PUSHED, long(FOURCC("refr")), 0, 0);
    EXPECT_EQ(Rows(frame), 2);
    Window_SetSize(frame, 120, 90, 0);
    EXPECT_EQ(frame->rect.width, 200);
    EXPECT_EQ(frame->rect.height, 160);
    Window_SetSize(frame, 610, 420, 0);
    EXPECT_EQ(Run(frame, PushClose), 0);
    Window_Destroy(frame);
    frame = Open();
    EXPECT_EQ(frame->rect.width, 610);
    EXPECT_EQ(frame->rect.height, 420);
    EXPECT_EQ(Rows(frame), 2);
    Window_Destroy(frame);
    // Opening and closing many times leaves nothing behind (the leak check runs at exit).
    for (int i = 0; i < 100; i++) {
        frame = Open();
        ASSERT_EQ(Run(frame, i % 2 ? PressEscape : PushClose), 0);
        Window_Destroy(frame);
    }
    i32 w, h;
    MidiMap_GetSize(&w, &h);
    EXPECT_EQ(w, 610);
    EXPECT_EQ(h, 420);
}

} // namespace
