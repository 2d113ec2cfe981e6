// Layout computation, rectangles, sizing and their notifications.
#include "host/oswindow.h"
#include "tests/support/window_test_util.h"

namespace {
// Shorthand that keeps each table row on one line; any field not passed keeps the value
// Window_MakeLayout gives it, so margins, offsets and limits are set by hand afterwards.
WINDOWLAYOUT L(int x, int y, int w, int h, u32 flags) { return Window_MakeLayout(x, y, w, h, flags); }

// Flattening to a vector lets one EXPECT_EQ compare all four values and print them all when they
// differ.
std::vector<int> V(const WINDOWRECT& r) { return {r.x, r.y, r.width, r.height}; }

std::vector<int> V(const WINDOWLAYOUT& l) { return {l.x, l.y, l.width, l.height}; }
} // namespace

// Each row gives a layout, a parent size and the rectangle expected back. For example, "stretch"
// treats width and height as insets from the far edges: 200 − 10 − 20 = 170 and 100 − 5 − 15 = 80.
TEST(WindowLayout, ComputeLayoutTable)
{
    // With stretch and margins of 4 in a 200 by 100 parent, the result is 200 − 4 − 4 = 192 wide
    // and 100 − 4 − 4 = 92 high.
    WINDOWLAYOUT margins = L(0, 0, 0, 0, LAYOUT_STRETCH);
    margins.marginLeft = margins.marginTop = margins.marginRight = margins.marginBottom = 4;
    WINDOWLAYOUT minOverMax = L(0, 0, 80, 120, 0);
    minOverMax.minWidth = 100;
    minOverMax.maxWidth = 50;
    minOverMax.minHeight = 100;
    minOverMax.maxHeight = 50;
    // Margins of 20 on each side leave no room for a width of 10, so the expected result has x at
    // the left margin of 20 and a width raised to minWidth 7.
    WINDOWLAYOUT tooSmall = L(0, 0, 10, 10, 0);
    tooSmall.marginLeft = tooSmall.marginRight = 20;
    tooSmall.minWidth = 7;
    // The expected x of 145 works out as 200 − 10 (x from the right) − 2 (right margin) − 46
    // (width less both margins) + 3 (offsetX); y is 100 − 10 − 50 − 3 = 37.
    WINDOWLAYOUT offsets = L(10, 10, 50, 50, LAYOUT_RIGHT | LAYOUT_BOTTOM);
    offsets.offsetX = 3;
    offsets.offsetY = -3;
    offsets.marginLeft = 2;
    offsets.marginRight = 2;
    WINDOWLAYOUT huge = L(30000000, 0, 100, 10, LAYOUT_XPERCENT); // the 32-bit product wraps, no trap
    // In "centre wider", (100 − 101) / 2 gives −1, not 0, so the centring rounds down. In "centre
    // odd", 24.5 and 44.5 become 24 and 44. "percent truncates" takes 33% of 10 as 3, and the
    // height against a parent of −10 comes out 0, not negative.
    const struct {
        const char* what;
        WINDOWLAYOUT layout;
        int pw, ph;
        std::vector<int> rect;
    } cases[] = {
        {"plain", L(10, 20, 30, 40, 0), 200, 100, {10, 20, 30, 40}},
        {"width percent", L(10, 10, 50, 0, LAYOUT_WPERCENT), 200, 100, {10, 10, 100, 0}},
        {"all percent", L(10, 50, 25, 50, 0xCC), 200, 100, {20, 50, 50, 50}},
        {"percent truncates", L(0, 0, 33, 33, LAYOUT_WPERCENT | LAYOUT_HPERCENT), 10, -10, {0, 0, 3, 0}},
        {"right", L(10, 0, 50, 5, LAYOUT_RIGHT), 200, 100, {140, 0, 50, 5}},
        {"bottom", L(0, 10, 5, 50, LAYOUT_BOTTOM), 200, 100, {0, 40, 5, 50}},
        {"centre odd", L(0, 0, 51, 11, LAYOUT_HCENTER | LAYOUT_VCENTER), 100, 100, {24, 44, 51, 11}},
        {"centre wider", L(0, 0, 101, 10, LAYOUT_HCENTER), 100, 100, {-1, 0, 101, 10}},
        {"stretch", L(10, 5, 20, 15, LAYOUT_STRETCH), 200, 100, {10, 5, 170, 80}},
        {"stretch with margins", margins, 200, 100, {4, 4, 192, 92}},
        {"margins beyond the size", tooSmall, 200, 100, {20, 0, 7, 10}},
        {"min over max", minOverMax, 200, 100, {0, 0, 100, 50}},
        {"offsets", offsets, 200, 100, {145, 37, 46, 50}},
    };
    // The case name is streamed into each failure message so the failing row can be found.
    for (const auto& c : cases) EXPECT_EQ(V(Window_ComputeLayout(&c.layout, c.pw, c.ph)), c.rect) << c.what;
    // min 100 over max 50: a width below min gives min, everything else max.
    minOverMax.width = 120;
    // A width of 120 lies above the min of 100, so under this rule it gets the max of 50.
    EXPECT_EQ(Window_ComputeLayout(&minOverMax, 200, 100).width, 50);
    // Nothing is compared here; the call only has to return.
    Window_ComputeLayout(&huge, 1000, 10);
}

TEST_F(WindowTest, SetRectSendsMoveOrSizeAndLaysOutChildren)
{
    WINDOW* w = Make(nullptr, 0, 0, 100, 100);
    w->text.Assign("w");
    w->Message = LoggingMessage;
    WINDOW* child = Make(w, 0, 0, 0, 0);
    child->text.Assign("c");
    child->Message = LoggingMessage;
    child->layout = L(5, 5, 10, 10, LAYOUT_STRETCH);
    // An unchanged rectangle returns 0 and sends nothing.
    EXPECT_EQ(Window_SetRect(w, 0, 0, 100, 100), 0);
    EXPECT_TRUE(MessageLog().empty());

    // A change of position alone returns 1 and sends exactly one MSG_MOVE, whose argument is the
    // address of the window's rect.
    EXPECT_EQ(Window_SetRect(w, 7, 8, 100, 100), 1);
    ASSERT_EQ(MessageLog().size(), 1u);
    EXPECT_EQ(MessageLog()[0], "MSG_MOVE:w:" + std::to_string(long(&w->rect)));

    MessageLog().clear();
    // A size change notifies w first and then its child. The child's stretch layout is redone
    // against the new 60 by 40 client area: 60 − 5 − 10 = 45 and 40 − 5 − 10 = 25.
    EXPECT_EQ(Window_SetRect(w, 7, 8, 60, 40), 1);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"MSG_SIZE:w:" + std::to_string(long(&w->rect)),
                                                      "MSG_SIZE:c:" + std::to_string(long(&child->rect))}));
    EXPECT_EQ(V(w->clientRect), (std::vector<int>{0, 0, 60, 40}));
    EXPECT_EQ(V(child->rect), (std::vector<int>{5, 5, 45, 25}));
}

TEST_F(WindowTest, SetRectReportsAWindowThatDiedInItsNotification)
{
    // userData[0] holds the message on which the window destroys itself, so one handler serves
    // both passes.
    for (int message : {MSG_SIZE, MSG_MOVE}) {
        WINDOW* w = Make(nullptr, 0, 0, 10, 10);
        w->userData[0] = u64(message);
        w->Message = [](WINDOW* self, int msg, long, long, long) -> long {
            if (u64(msg) == self->userData[0]) Window_Destroy(self);
            return 0;
        };
        // In the MSG_MOVE pass the width stays 10, so the size is unchanged and only the position
        // moves.
        int width = message == MSG_SIZE ? 20 : 10;
        // A return of −1 tells the caller the window no longer exists, so it must not use the
        // pointer.
        EXPECT_EQ(Window_SetRect(w, 1, 1, width, 10), -1);
        EXPECT_FALSE(Window_IsWindow(w));
    }
    // A child dying while its parent lays it out does not stop the others.
    WINDOW* w = Make(nullptr, 0, 0, 10, 10);
    WINDOW* a = Make(w, 0, 0, 1, 1);
    a->layout = L(0, 0, 0, 0, LAYOUT_STRETCH);
    a->Message = [](WINDOW* self, int msg, long, long, long) -> long {
        if (msg == MSG_SIZE) Window_Destroy(self);
        return 0;
    };
    WINDOW* b = Make(w, 0, 0, 1, 1);
    b->layout = L(0, 0, 0, 0, LAYOUT_STRETCH);
    // The return is still 1 because w itself survived; b is laid out after a has died.
    EXPECT_EQ(Window_SetRect(w, 0, 0, 30, 30), 1);
    EXPECT_EQ(b->rect.width, 30);
}

TEST_F(WindowTest, MoveDropsAlignmentAndSetSizeKeepsStretch)
{
    WINDOW* parent = Make(nullptr, 0, 0, 200, 100);
    WINDOW* w = Make(parent, 0, 0, 0, 0);
    // The right alignment puts x at 200 − 10 − 50 = 140.
    Window_SetLayout(w, 10, 0, 50, 20, LAYOUT_RIGHT);
    EXPECT_EQ(w->rect.x, 140);
    // Moving clears the layout flags, so the 300-wide resize below leaves x at 30 instead of
    // realigning it to 240.
    Window_Move(w, 30, 5, 1);
    EXPECT_EQ(w->layout.flags, 0u);
    Window_SetRect(parent, 0, 0, 300, 100);
    EXPECT_EQ(V(w->rect), (std::vector<int>{30, 5, 50, 20}));

    WINDOW* s = Make(parent, 0, 0, 0, 0);
    Window_SetLayout(s, 0, 0, 0, 0, LAYOUT_STRETCH);
    // The size is applied now, but the stretch flag survives, so the next parent resize fills the
    // parent again.
    Window_SetSize(s, 40, 40, 1);
    EXPECT_EQ(s->rect.width, 40);
    Window_SetRect(parent, 0, 0, 250, 90);
    EXPECT_EQ(V(s->rect), (std::vector<int>{0, 0, 250, 90}));

    WINDOW* fixed = Make(parent, 3, 4, 10, 10);
    fixed->layout.flags = 0;
    fixed->layout.maxWidth = 25;
    // The requested width of 60 is stored into the layout already clamped to maxWidth 25.
    Window_SetSize(fixed, 60, 12, 1);
    EXPECT_EQ(V(fixed->layout), (std::vector<int>{3, 4, 25, 12}));
    // With no flags the layout is not cut to the parent, so shrinking the parent to 10 by 10
    // leaves 3,4,25,12.
    Window_SetRect(parent, 0, 0, 10, 10);
    EXPECT_EQ(V(fixed->rect), (std::vector<int>{3, 4, 25, 12}));
}

TEST_F(WindowTest, SizeAndMoveNotifyTheParentAndMarkSiblings)
{
    WINDOW* parent = Make(nullptr, 0, 0, 200, 100);
    parent->text.Assign("p");
    parent->Message = LoggingMessage;
    // The sixth argument appears as 42 in the parent's MSG_CONTENT_MOVED entries.
    WINDOW* w = Make(parent, 0, 0, 10, 10, 42);
    WINDOW* sibling = Make(parent, 50, 50, 10, 10);
    sibling->flags &= ~WINDOW_DIRTY;
    Window_SetSize(w, 20, 20, 0);
    Window_Move(w, 5, 5, 0);
    Window_Move(w, 5, 5, 0);      // same place: nothing
    Window_SetSize(w, 20, 20, 0); // same size: nothing
    Window_Move(w, 6, 6, 1);      // no notification
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"MSG_CONTENT_MOVED:p:42", "MSG_CONTENT_MOVED:p:42"}));
    // The sibling at 50,50 does not overlap w, yet it is still marked dirty by the size and move.
    EXPECT_TRUE(sibling->flags & WINDOW_DIRTY);
}

TEST_F(WindowTest, TopLevelWindowsMoveTheirHostWindows)
{
    WINDOW* top = Make(nullptr, 0, 0, 200, 100);
    top->osWindow = Mac_CreateOSWindow(&Gfx_Driver, "t", 0, 0, 200, 100, top);
    // For a window with an osWindow, size and position are passed through to the host window.
    Window_SetSize(top, 300, 150, 1);
    Window_Move(top, 40, 30, 1);
    EXPECT_EQ((std::vector<int>{top->osWindow->x, top->osWindow->y, top->osWindow->width, top->osWindow->height}),
              (std::vector<int>{40, 30, 300, 150}));
    Window_MinimizeOSWindow(top);
    EXPECT_EQ(top->osWindow->minimized, 1);

    // While the mouse drags inside it, the host moves the window instead.
    CURSOR* mouse = Cursor_Alloc();
    mouse->flags = CURSOR_LEFT | CURSOR_CAPTURED;
    mouse->window = top;
    Window_Globals.mouse = mouse;
    // With the left button captured on this window and a drag started, Move leaves rect.x at 40
    // because the host moves the window instead.
    Mac_Headless.dragStarts = 1;
    Window_Move(top, 90, 90, 1);
    EXPECT_EQ(top->rect.x, 40);
    Mac_Headless.dragStarts = 0;
    Window_Globals.mouse = nullptr;
    Cursor_Free(mouse);
    // The top window is destroyed here because it owns a host window.
    Window_Destroy(top);
}

TEST_F(WindowTest, ClientRectsAndExtents)
{
    WINDOW* w = Make(nullptr, 0, 0, 200, 100);
    WINDOW* a = Make(w, 10, 0, 10, 10);
    WINDOW* b = Make(w, 0, 5, 5, 30);
    a->layout = L(0, 0, 0, 0, LAYOUT_STRETCH);
    WINDOWRECT extent;
    // The extent is the union of the children's current rects, not of their layouts: x from 0 to
    // 20 and y from 5 − 5 … to 35, giving 0,0,20,35.
    Window_GetChildrenExtent(w, &extent);
    EXPECT_EQ(V(extent), (std::vector<int>{0, 0, 20, 35}));
    Window_GetChildrenExtent(b, &extent);
    // A window with no children reports INT_MAX,INT_MAX,0,0, so a caller must test for this empty
    // form before using x and y.
    EXPECT_EQ(V(extent), (std::vector<int>{INT_MAX, INT_MAX, 0, 0}));

    Window_SetClientLayout(w, 0, 0, 0, 0, LAYOUT_STRETCH);
    EXPECT_EQ(V(a->rect), (std::vector<int>{0, 0, 200, 100}));
    // The negative width is raised to 0, and setting a fixed client rect clears the client
    // layout's flags.
    Window_SetClientRect(w, 5, 6, -3, 50);
    EXPECT_EQ(V(w->clientRect), (std::vector<int>{5, 6, 0, 50}));
    EXPECT_EQ(w->clientLayout.flags, 0u);
    EXPECT_EQ(V(a->rect), (std::vector<int>{0, 0, 200, 100})); // children are not laid out again
    Window_SetRect(w, 0, 0, 300, 300);                         // the fixed client rect stays
    EXPECT_EQ(V(w->clientRect), (std::vector<int>{5, 6, 0, 50}));

    WINDOW* c = Make(w, 0, 0, 50, 10);
    Window_SetClientRect(w, 0, 0, 151, 101);
    // The centring uses the client size: (151 − 50) / 2 = 50.5 becomes 50, and (101 − 10) / 2 =
    // 45.5 becomes 45.
    Window_CenterInParent(c);
    EXPECT_EQ(c->rect.x, 50);
    EXPECT_EQ(c->rect.y, 45);

    // A framed window's border margins do not move or shrink a fixed client
    // rect at the next resize.
    WINDOWLAYOUT& cl = w->clientLayout;
    cl.marginLeft = cl.marginTop = cl.marginRight = cl.marginBottom = 1;
    cl.offsetX = 2;
    Window_SetClientRect(w, 23, 41, 90, 60);
    Window_SetRect(w, 0, 0, 310, 300);
    EXPECT_EQ(V(w->clientRect), (std::vector<int>{23, 41, 90, 60}));
}
