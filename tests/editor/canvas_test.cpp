// Canvas editing driven by pointers and keys: handle zones, moves with
// snapping and clamping, resizes, nudges, rubber bands, drops, and the mends
// for refused creations and moves whose release never came.
#include "editor/canvas.h"
#include "editor/edit_commit.h"
#include "editor/module_clipboard.h"
#include "foundation/keys.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Fixture with two Faders side by side and a Knob well to the right. History and the call log are
// emptied last, so each test counts only its own undo entries and calls. Keys set down by a test
// are released in TearDown, and a move still pending is committed before the base fixture goes.
class CanvasTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        Paste(R"(<WINDOW class="Fader" text="A" x="100" y="100" width="80" height="200" zoom="1"></WINDOW>
<WINDOW class="Fader" text="B" x="300" y="100" width="80" height="200" zoom="1"></WINDOW>
<WINDOW class="Knob" text="C" x="600" y="400" width="64" height="64"></WINDOW>
)");
        ASSERT_EQ(LastAlert(), "");
        a = Find("A");
        b = Find("B");
        k = Find("C");
        ASSERT_TRUE(a && b && k);
        Editor_ClearSelection();
        Undo_Clear(&Editor_Document.history, 0);
        calls.clear();
    }
    void TearDown() override
    {
        // A key left down would leak into the next test's snapping and selection.
        for (u32 key : {CANVAS_KEY_SHIFT, CANVAS_KEY_COMMAND, CANVAS_KEY_ALT}) Sys_SetKeyDown(key, false);
        // Runs before the base teardown, so a nudge or drag left open is finished while the
        // document still exists.
        Editor_CommitPendingMove();
        EditorTest::TearDown();
    }
    // Press at p, move through the points, release at the last.
    void Drag(std::initializer_list<std::pair<int, int>> points)
    {
        // The first point is the press; a single point is a plain click, with the release at the
        // press.
        auto it = points.begin();
        CURSOR* c = Down(it->first, it->second);
        ASSERT_NE(c, nullptr);
        for (++it; it != points.end(); ++it) Move(c, it->first, it->second);
        Up(c);
    }
    static WINDOWRECT Rect(WINDOW* w) { return w->rect; }
    std::string TopLabel()
    {
        UNDO_ENTRY* e = Undo_TopUndo(&Editor_Document.history);
        return e ? e->label.text : "";
    }
    // Records the key state before sending, because the canvas reads Sys key state as well as the
    // message. The message goes to whichever window has the focus, not to a fixed one.
    void Key(long key, int message)
    {
        Sys_SetKeyDown(u32(key), message == MSG_KEYDOWN);
        Window_SendMessage(Window_GetFocus(), message, key, 0, 0);
    }

    WINDOW *a = nullptr, *b = nullptr, *k = nullptr;
};

// Compares all four fields of a rectangle at once.
bool Same(WINDOWRECT r, int x, int y, int w, int h) { return r.x == x && r.y == y && r.width == w && r.height == h; }

TEST_F(CanvasTest, HitZonesFollowTheHandleTable)
{
    struct CASE {
        int w, h;
        float scale;
        int x, y, code;
        u32 shape;
    };
    // Codes add up from edges: left 32, right 64, top 8, bottom 16. So top-left is 32+8=40,
    // bottom-left 48, top-right 72 and bottom-right 80. Shapes are 2 for left/right, 3 for
    // top/bottom, 5 and 6 for the two diagonals, 4 inside and 0 outside. At 200 x 100 and scale 1,
    // x=7 is still the left handle while x=8 is inside. On the top edge, x=100 hits the middle
    // handle and x=95 misses; at scale 2, x=98 hits and 97 misses.
    const CASE cases[] = {
        // 200 x 100: handles of 8 at scale 1, 4 at scale 2.
        {200, 100, 1, 0, 50, 32, 2},
        {200, 100, 1, 199, 50, 64, 2},
        {200, 100, 1, 100, 0, 8, 3},
        {200, 100, 1, 100, 99, 16, 3},
        {200, 100, 1, 0, 0, 40, 5},
        {200, 100, 1, 0, 99, 48, 6},
        {200, 100, 1, 199, 0, 72, 6},
        {200, 100, 1, 199, 99, 80, 5},
        {200, 100, 1, 7, 46, 32, 2},
        {200, 100, 1, 8, 50, 0, 4},
        {200, 100, 1, 95, 0, 0, 4},
        {200, 100, 1, 50, 50, 0, 4},
        {200, 100, 1, -1, 5, 0, 0},
        {200, 100, 1, 200, 5, 0, 0},
        {200, 100, 2, 3, 50, 32, 2},
        {200, 100, 2, 4, 50, 0, 4},
        {200, 100, 2, 98, 0, 8, 3},
        {200, 100, 2, 97, 0, 0, 4},
        {200, 100, 2, 196, 96, 80, 5},
        // 16 x 16: s = 8, the bands cover the middle.
        {16, 16, 1, 0, 0, 40, 5},
        {16, 16, 1, 5, 5, 32, 2},
        {16, 16, 1, 8, 8, 64, 2},
        {16, 16, 1, 5, 15, 16, 3},
        {16, 16, 2, 3, 7, 32, 2},
        {16, 16, 2, 3, 3, 40, 5},
        {16, 16, 2, 6, 6, 0, 4},
        // 4 x 4: s = 2.
        {4, 4, 1, 0, 0, 40, 5},
        {4, 4, 1, 1, 1, 32, 2},
        {4, 4, 1, 2, 2, 64, 2},
        {4, 4, 1, 3, 0, 72, 6},
        {4, 4, 1, 1, 3, 16, 3},
        {4, 4, 2, 3, 3, 80, 5},
    };
    // The cursor's own position is far away; only the x, y given to the hit test matter.
    CURSOR* c = Cursor_Acquire(900, 700, 0, 0);
    ASSERT_NE(c, nullptr);
    // A bare window with no kind, resized per case, so only its rectangle drives the zones.
    WINDOW* plain = Window_Create(nullptr, "", iface, 0, WINDOW_INIT(), Window_MakeLayout(10, 10, 1, 1, 0));
    ASSERT_NE(plain, nullptr);
    for (const CASE& t : cases) {
        // Scale is set on the host, so the plain window's handle size follows its ancestor's
        // scale.
        Window_SetScale(host, t.scale);
        Window_SetRect(plain, 10, 10, t.w, t.h);
        SCOPED_TRACE(std::to_string(t.w) + "x" + std::to_string(t.h) + " @" + std::to_string(t.scale) + " (" +
                     std::to_string(t.x) + "," + std::to_string(t.y) + ")");
        EXPECT_EQ(Editor_HitTestObject(plain, c, t.x, t.y), t.code);
        EXPECT_EQ(Cursor_GetShape(c), t.shape);
    }
    // Restored before the container check, which expects scale 1.
    Window_SetScale(host, 1);
    // Inside a container's client area, away from the handles: the rubber band.
    Window_SetRect(iface, 0, 0, 1000, 800);
    EXPECT_EQ(Editor_HitTestObject(iface, c, 500, 400), CANVAS_BAND);
    Cursor_Release(c);
}

TEST_F(CanvasTest, ClickSelectsWithoutMoving)
{
    // A 2 px by 1 px wander between press and release selects A but must neither move it nor
    // record an undo entry or leave a drag in progress.
    Drag({{130, 160}, {132, 161}});
    EXPECT_TRUE(Editor_GetHandle(a)->selected);
    EXPECT_TRUE(Same(Rect(a), 100, 100, 80, 200));
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(Editor_Document.canvasDrag, 0u);
}

TEST_F(CanvasTest, MoveSnapsToSiblingsAndParentUnlessCommandIsHeld)
{
    struct CASE {
        const char* what;
        int toX, toY;
        bool command;
        int x, y;
    };
    // A's right edge is at 180.
    const CASE cases[] = {
        {"3 px right of A's right edge lands flush", 183, 300, false, 180, 300},
        {"6 px away still snaps", 186, 300, false, 180, 300},
        {"7 px away does not", 187, 300, false, 187, 300},
        {"4 px from the parent's left edge", 4, 300, false, 0, 300},
        {"command held: no snapping", 183, 300, true, 183, 300},
    };
    for (const CASE& t : cases) {
        SCOPED_TRACE(t.what);
        // Each case starts B from the same place with an empty history, so the single undo after
        // the loop belongs to the last case only.
        Window_Move(b, 300, 300, 0);
        Editor_ClearSelection();
        Undo_Clear(&Editor_Document.history, 0);
        Sys_SetKeyDown(CANVAS_KEY_COMMAND, t.command);
        // Grab B 10 px inside its left edge and carry it.
        Drag({{310, 360}, {310, 380}, {t.toX + 10, t.toY + 60}});
        Sys_SetKeyDown(CANVAS_KEY_COMMAND, false);
        EXPECT_EQ(b->rect.x, t.x);
        EXPECT_EQ(b->rect.y, t.y);
        EXPECT_EQ(UndoCount(), 1u);
        EXPECT_EQ(TopLabel(), "Move");
    }
    // The move is one undoable entry.
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    // Undoing the last case (command held, B at 183) returns B to 300,300, where Window_Move
    // placed it.
    EXPECT_TRUE(Same(Rect(b), 300, 300, 80, 200));
}

TEST_F(CanvasTest, MoveStopsWithTwentyPixelsInside)
{
    // Carried far past the interface's corner, A stops with its top-left 20 px inside the 1000 x
    // 800 area: x=980, y=780.
    Drag({{130, 160}, {140, 160}, {1500, 2000}});
    EXPECT_EQ(a->rect.x, 1000 - 20);
    EXPECT_EQ(a->rect.y, 800 - 20);
    // The press at 990,790 is inside A after the first drag. Carried far up-left, A keeps its
    // right and bottom edges 20 px inside: x = 20-80 = -60 and y = 20-200 = -180.
    Drag({{990, 790}, {980, 790}, {-2000, -2000}});
    EXPECT_EQ(a->rect.x, 20 - 80);
    EXPECT_EQ(a->rect.y, 20 - 200);
}

TEST_F(CanvasTest, ResizeSnapsFlipsAndCommits)
{
    // The bottom-right handle of A to 4 px short of the interface's bottom.
    Drag({{179, 299}, {185, 310}, {179, 796}});
    EXPECT_TRUE(Same(Rect(a), 100, 100, 80, 700));
    // A resize is recorded under the same "Move" label as a move.
    EXPECT_EQ(TopLabel(), "Move");
    // The left handle past the right edge (onto B's left edge) flips the rectangle.
    Drag({{100, 450}, {110, 450}, {300, 450}});
    EXPECT_TRUE(Same(Rect(a), 180, 100, 120, 700));
    EXPECT_EQ(UndoCount(), 2u);
    // Escape during a resize restores and commits nothing.
    CURSOR* c = Down(299, 450);
    Move(c, 320, 450);
    Move(c, 340, 450);
    EXPECT_EQ(a->rect.width, 161);
    // The key-down restores the rectangle at once. The later release must not commit anything,
    // which the unchanged count of 2 confirms.
    Key(259, MSG_KEYDOWN);
    Key(259, MSG_KEYUP);
    EXPECT_TRUE(Same(Rect(a), 180, 100, 120, 700));
    Up(c);
    EXPECT_TRUE(Same(Rect(a), 180, 100, 120, 700));
    EXPECT_EQ(UndoCount(), 2u);
}

TEST_F(CanvasTest, TenArrowRepeatsGiveOneMove)
{
    Drag({{130, 160}});
    ASSERT_EQ(Window_GetFocus(), a);
    for (int i = 0; i < 10; i++) {
        Sys_SetKeyDown(266, true);
        // The third argument marks repeats: 0 for the first press, 1 after. Each press moves A by
        // 1 px, so ten give x=110, but no entry is made while the key stays down.
        Window_SendMessage(a, MSG_KEYDOWN, 266, i ? 1 : 0, 0);
    }
    EXPECT_EQ(a->rect.x, 110);
    EXPECT_EQ(UndoCount(), 0u);
    // Only the key-up closes the nudge into one "Move" entry, which undo takes back whole to
    // x=100.
    Key(266, MSG_KEYUP);
    EXPECT_EQ(a->rect.x, 110);
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(TopLabel(), "Move");
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(a->rect.x, 100);
}

TEST_F(CanvasTest, MovesWhoseReleaseNeverCameAreCommitted)
{
    // A nudge whose key-up went elsewhere: the focus moves on.
    Drag({{130, 160}});
    // Two presses move A down 2 px (y 100 to 102). The key-up never comes; moving the focus to B
    // commits the nudge instead.
    Key(267, MSG_KEYDOWN);
    Key(267, MSG_KEYDOWN);
    Window_SetFocus(b, 0);
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(a->rect.y, 102);
    // A drag whose capture was taken away: committed at the next press.
    CURSOR* c = Down(130, 170);
    Move(c, 150, 170);
    Move(c, 170, 170);
    // Taking the capture and the owner tag away stands for a drag that loses its release. Nothing
    // is committed until Editor_CommitPendingMove runs.
    Cursor_ReleaseCapture(c);
    Cursor_SetOwnerTag(c, 0);
    EXPECT_EQ(UndoCount(), 1u);
    Editor_CommitPendingMove(); // what the main window does before a command
    EXPECT_EQ(UndoCount(), 2u);
    EXPECT_EQ(a->rect.x, 140);
    // The late release must not add a second entry for the same move.
    Up(c);
    EXPECT_EQ(UndoCount(), 2u);
    EXPECT_EQ(a->rect.x, 140);
    EXPECT_TRUE(Undo_IsModified(&Editor_Document.history));
}

TEST_F(CanvasTest, RubberBandsCatchEdgesAndSpans)
{
    // B and C share group 7. C is moved level with the bands so a band over B alone tests that the
    // group comes along.
    b->group = 7;
    Window_SetRect(k, 600, 100, 64, 64);
    k->group = 7;
    struct CASE {
        const char* what;
        std::initializer_list<std::pair<int, int>> band;
        bool shift;
        std::string selected;
    };
    // A band that only touches A's left edge at x=100 selects nothing, and the selection falls
    // back to the interface, named "Default". In the shift case the previous selection is B and C;
    // shift does not add A to it on a container.
    const CASE cases[] = {
        {"a band inside A's width", {{150, 50}, {170, 400}}, false, "A"},
        {"a band ending on A's left edge catches nothing", {{50, 50}, {100, 400}}, false, "Default"},
        {"a band over B's left edge brings its group along", {{250, 50}, {320, 400}}, false, "B C"},
        {"on a container shift does not extend", {{150, 50}, {170, 400}}, true, "A"},
    };
    for (const CASE& t : cases) {
        SCOPED_TRACE(t.what);
        Sys_SetKeyDown(CANVAS_KEY_SHIFT, t.shift);
        Drag(t.band);
        Sys_SetKeyDown(CANVAS_KEY_SHIFT, false);
        std::vector<std::string> names;
        // Names are sorted so the check does not depend on selection order.
        for (u32 i = 0; i < Editor_Document.selectionCount; i++)
            names.push_back(Editor_Document.selection[i]->window->text.text);
        std::sort(names.begin(), names.end());
        std::string joined;
        for (auto& n : names) joined += (joined.empty() ? "" : " ") + n;
        EXPECT_EQ(joined, t.selected);
        // The band's overlay must be gone after each release.
        EXPECT_EQ(iface->OverlayPainter, nullptr);
    }
}

TEST_F(CanvasTest, BandOnTheEmptyRootSelectsNothingWithAKind)
{
    Window_Destroy(iface);
    iface = nullptr;
    // With the interface destroyed, the host gets an editor handle of its own so a band can start
    // on it. The handle is discarded at the end.
    EditorWindowHandle_New(&Editor_Document, host, nullptr, nullptr, 0);
    Drag({{10, 10}, {50, 60}, {300, 300}});
    ASSERT_EQ(Editor_Document.selectionCount, 1u);
    EXPECT_EQ(Editor_Document.selection[0]->window, host);
    // Selecting the empty root yields an entry with no kind.
    EXPECT_EQ(Editor_Document.selection[0]->kind, nullptr);
    EXPECT_EQ(host->OverlayPainter, nullptr);
    EditorWindowHandle_Discard(Editor_GetHandle(host));
}

TEST_F(CanvasTest, ShiftClickRemovesFromTheSelection)
{
    // With shift held, clicking A removes it and leaves B. Removal from the selection records no
    // undo entry.
    SelectOnly({a, b});
    Sys_SetKeyDown(CANVAS_KEY_SHIFT, true);
    Drag({{130, 160}});
    Sys_SetKeyDown(CANVAS_KEY_SHIFT, false);
    ASSERT_EQ(Editor_Document.selectionCount, 1u);
    EXPECT_EQ(Editor_Document.selection[0]->window, b);
    EXPECT_EQ(UndoCount(), 0u);
}

TEST_F(CanvasTest, AltDragImportsCopiesAndLeavesTheOriginals)
{
    // The drop of an 'xml ' drag carrying A as a module, as an Alt-drag makes it.
    SelectOnly({a});
    // A is serialised as a module, and the drag carries that text with a grab offset of 5,5.
    dstring text(4096);
    ASSERT_EQ(Editor_WriteSelection(&text), 1);
    EDITOR_DRAGDATA drag = {EDITOR_DRAG_XML, 0, text.text, 5, 5, nullptr};
    EXPECT_EQ(Window_SendMessage(iface, MSG_DRAG_ENTER, long(&drag), 500, 500), 1);
    // Entering the interface turns its drop highlight on; a drop turns it off again.
    EXPECT_EQ(Editor_GetHandle(iface)->dropHighlight, 1u);
    EXPECT_EQ(Window_SendMessage(a, MSG_DRAG_ENTER, long(&drag), 5, 5), 0); // objects do not take layouts
    EXPECT_EQ(Window_SendMessage(iface, MSG_DRAG_DROP, long(&drag), 500, 500), 1);
    EXPECT_EQ(Editor_GetHandle(iface)->dropHighlight, 0u);
    EXPECT_EQ(TopLabel(), "Import");
    EXPECT_TRUE(Same(Rect(a), 100, 100, 80, 200));
    int count = 0;
    WINDOW* copy = nullptr;
    // The interface then holds the three originals plus one copy, four children in all. The copy
    // is whichever child is none of A, B or C.
    for (WINDOW* w = iface->first; w; w = w->next, count++)
        if (w != a && w != b && w != k) copy = w;
    EXPECT_EQ(count, 4);
    ASSERT_NE(copy, nullptr);
    // The drop at 500,500 minus the 5,5 offset puts the copy at 495,495, while A stays where it
    // was.
    EXPECT_EQ(copy->rect.x, 495);
    EXPECT_EQ(copy->rect.y, 495);
}

// A plug-in that refuses every edit.
class Veto : public EditorPlugin {
public:
    // Returning 0 refuses the action.
    u32 OnAction(const char*) override { return 0; }
};

// A kind that records its follow-ups.
class RecordingKind : public EditorObject {
public:
    using EditorObject::EditorObject;
    int autoMapped = 0, selected = 0;
    void OnAutoMap(void*) override { autoMapped++; }
    // Counts the follow-up's selections (the reader's own come with 0).
    void OnSelect(void* item, int flag) override
    {
        // Counts only calls with a nonzero flag; every call is still passed on to the base kind.
        if (flag) selected++;
        EditorObject::OnSelect(item, flag);
    }
};

TEST_F(CanvasTest, DroppedObjectsAreCreatedSelectedAndRefusalsLeaveNothing)
{
    RecordingKind dial("Dial");
    dial.displayName.Assign("Knob");
    // Knob windows: give the recording kind the knob's class for this test.
    dial.className.Assign("Knob");
    // The fixture's knob kind is unlinked so the recording kind alone answers for class "Knob".
    // Both are swapped back at the end of the test.
    List_UnlinkNode<EditorObjectList, EditorObject>(&knobKind);
    EditorObject_Register(&dial);
    EDITOR_DRAGDATA drag = {EDITOR_DRAG_OBJECT, 0, nullptr, 0, 0, &dial};
    // An object drag on A is refused, since A is not a container.
    ASSERT_EQ(Window_SendMessage(a, MSG_DRAG_ENTER, long(&drag), 5, 5), 0);

    // Refused: the window the commit made is gone again; no follow-ups run.
    Veto veto;
    // Two refusals are in place: the veto plug-in and the fixture plugin's accept flag. The drop
    // still reports 1 but leaves no window, undo entry, follow-up call, selection or last-created
    // pointer.
    EditorPlugin_LinkTail(&Editor_Document.plugins, &veto);
    plugin.accept = false;
    EXPECT_EQ(Window_SendMessage(iface, MSG_DRAG_DROP, long(&drag), 80, 50), 1);
    EXPECT_EQ(LastAlert(), "Action Canceled");
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(dial.autoMapped, 0);
    EXPECT_EQ(dial.selected, 0);
    EXPECT_EQ(Editor_Document.selectionCount, 0u);
    EXPECT_EQ(Editor_Document.lastObjectCreated, nullptr);
    // The palette's way in, with a target that died meanwhile: the root instead.
    WINDOW* gone = Window_Create("VONDINTERFACE", "Gone", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0));
    Window_Destroy(gone);
    EXPECT_EQ(Editor_CreateObject(&dial, gone, 20, 20), nullptr);
    EXPECT_EQ(dial.autoMapped, 0);
    EXPECT_EQ(Find("Knob"), nullptr);
    EditorPlugin_Unlink(&veto);
    plugin.accept = true;

    // Drag offsets are 0,0 here, so the object lands exactly at 40,50. It is auto-mapped once,
    // selected once through the recording kind, and given the focus.
    ASSERT_EQ(Window_SendMessage(iface, MSG_DRAG_DROP, long(&drag), 40, 50), 1);
    EXPECT_EQ(TopLabel(), "Create Object");
    WINDOW* made = Editor_Document.lastObjectCreated;
    ASSERT_TRUE(Window_IsWindow(made));
    EXPECT_EQ(Window_GetParent(made), iface);
    EXPECT_EQ(made->rect.x, 40);
    EXPECT_EQ(made->rect.y, 50);
    EXPECT_EQ(dial.autoMapped, 1);
    EXPECT_EQ(dial.selected, 1);
    EXPECT_EQ(Window_GetFocus(), made);
    ASSERT_EQ(Editor_Document.selectionCount, 1u);
    EXPECT_EQ(Editor_Document.selection[0]->window, made);
    List_UnlinkNode<EditorObjectList, EditorObject>(&dial);
    EditorObject_Register(&knobKind);
}

TEST_F(CanvasTest, LockedContainerHidesAndDeselectsItsChildren)
{
    SelectOnly({a, b});
    // Hiding a container's children takes them out of the selection and marks their tree items
    // hidden. Showing them clears the mark.
    Editor_SetChildrenHidden(&Editor_Document, iface, 1);
    EXPECT_EQ(Editor_Document.selectionCount, 0u);
    EXPECT_TRUE(treeItems[Editor_GetHandle(a)->treeItem].hidden);
    Editor_SetChildrenHidden(&Editor_Document, iface, 0);
    EXPECT_FALSE(treeItems[Editor_GetHandle(a)->treeItem].hidden);
}

TEST_F(CanvasTest, LiveModeBypassesTheEditing)
{
    // In live mode a press and drag over A neither selects nor moves it. The flag is reset by
    // hand, since TearDown does not touch it.
    Editor_Document.liveMode = 1;
    Drag({{130, 160}, {200, 200}});
    EXPECT_EQ(Editor_Document.selectionCount, 0u);
    EXPECT_TRUE(Same(Rect(a), 100, 100, 80, 200));
    Editor_Document.liveMode = 0;
}

} // namespace
