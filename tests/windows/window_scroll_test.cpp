// Scrolling, the scroll-bar rule, zoom and the layer fields.
#include "foundation/mem.h"
#include "tests/support/window_test_util.h"

// Window_SetScrollPos limits the position to content size − 1, while Window_SetScrollX and
// SetScrollY limit it to content size − view size. Each change sends the horizontal message before
// the vertical one.
TEST_F(WindowTest, ScrollPositionBoundsDifferByFamily)
{
    WINDOW* w = Make(nullptr, 0, 0, 40, 40);
    w->text.Assign("w");
    w->Message = LoggingMessage;
    w->contentWidth = 100;
    w->contentHeight = 100;
    Window_SetScrollPos(w, 500, -5);
    int x, y;
    Window_GetScrollPos(w, &x, &y);
    EXPECT_EQ(x, 99); // content size - 1
    EXPECT_EQ(y, 0);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"MSG_HSCROLL_SET:w:99", "MSG_VSCROLL_SET:w:0"}));
    MessageLog().clear();
    Window_SetScrollPos(w, 99, 0); // unchanged: nothing sent
    EXPECT_TRUE(MessageLog().empty());
    // The horizontal bar is on because the content of 100 is wider than the view of 40.
    EXPECT_TRUE(w->flags & WINDOW_HSCROLL);

    Window_SetScrollX(w, 500);
    EXPECT_EQ(w->scrollX, 60); // the view of 40 stays inside the content
    Window_SetScrollY(w, 30);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"MSG_HSCROLL_SET:w:60", "MSG_VSCROLL_SET:w:30"}));
    WINDOWRECT r;
    Window_GetScrollRect(w, &r);
    // The result is the scroll position followed by the content size, not the visible size.
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{60, 30, 100, 100}));
}

TEST_F(WindowTest, ScrollSizeShrinksThePositionWithoutMessages)
{
    WINDOW* w = Make(nullptr, 0, 0, 40, 40);
    WINDOW* child = Make(w, 0, 0, 5, 5);
    w->Message = LoggingMessage;
    Window_SetScrollSize(w, 100, 100);
    Window_SetScrollPos(w, 50, 50);
    MessageLog().clear();
    // A content size of 0 is stored as 1; the positions shrink to 0 without messages, and both
    // bars go off.
    Window_SetScrollSize(w, 0, 0);
    EXPECT_EQ((std::vector<int>{w->contentWidth, w->contentHeight, w->scrollX, w->scrollY}),
              (std::vector<int>{1, 1, 0, 0}));
    EXPECT_TRUE(MessageLog().empty());
    EXPECT_FALSE(w->flags & (WINDOW_HSCROLL | WINDOW_VSCROLL));
    EXPECT_EQ(Window_GetScreenX(child), 0); // the children follow the position
}

TEST_F(WindowTest, ScrollBarRuleWithAlwaysShownBars)
{
    WINDOW* w = Make(nullptr, 0, 0, 100, 100);
    Window_SetScrollBarSize(w, 12);
    w->flags |= WINDOW_VSCROLL_ALWAYS;
    const struct {
        int content;
        bool h;
    } cases[] = {{50, false}, {88, false}, {89, true}};
    // A bar size of 12 with the vertical bar always shown leaves a view width of 100 − 12 = 88, so
    // content of 88 fits and 89 turns the horizontal bar on.
    for (const auto& c : cases) {
        Window_SetScrollSize(w, c.content, 10);
        EXPECT_TRUE(w->flags & WINDOW_VSCROLL) << c.content;
        EXPECT_EQ((w->flags & WINDOW_HSCROLL) != 0, c.h) << c.content;
    }
    EXPECT_EQ(Window_GetViewWidth(w), 88);
    // The view height is 88 as well, because the last case left the horizontal bar on.
    EXPECT_EQ(Window_GetViewHeight(w), 88);
    Window_SetScrollBarPart(w, 3, -1);
    Window_SetScrollBarPart(w, 2, 17);
    Window_SetScrollBarPart(w, 4, -1); // a negative grab keeps the stored one
    EXPECT_EQ(Window_GetScrollBarPart(w), 4);
    EXPECT_EQ(Window_GetScrollBarGrab(w), 17);
    EXPECT_EQ(Window_GetScrollBarSize(w), 12);
}

TEST_F(WindowTest, ResizeResetsScrollWhenTheContentFits)
{
    WINDOW* w = Make(nullptr, 0, 0, 40, 40);
    w->contentWidth = 100;
    w->scrollX = 0;
    // Content of 100 in a view of 30 needs the bar; at 200 wide it fits and the bar goes off.
    Window_SetRect(w, 0, 0, 30, 30);
    EXPECT_TRUE(w->flags & WINDOW_HSCROLL);
    Window_SetRect(w, 0, 0, 200, 30);
    EXPECT_FALSE(w->flags & WINDOW_HSCROLL);
}

TEST_F(WindowTest, ZoomIsStoredAndChildrenFollow)
{
    WINDOW* w = Make(nullptr, 0, 0, 100, 100);
    WINDOW* child = Make(w, 10, 0, 5, 5);
    EXPECT_EQ(Window_GetScale(w), 1.0f);
    // A negative scale is refused, and the zoom stays 1.
    Window_SetScale(w, -1);
    EXPECT_EQ(w->zoom, 1.0f);
    w->flags &= ~WINDOW_DIRTY;
    Window_SetScale(w, 2);
    EXPECT_EQ(Window_GetScale(w), 2.0f);
    // A child's scale follows its parent's, so it becomes 2 here.
    EXPECT_EQ(child->scale, 2.0f);
    EXPECT_TRUE(w->flags & WINDOW_DIRTY);

    // The mouse cursor's local position follows the new transform.
    CURSOR* mouse = Cursor_Alloc();
    List_Append<CURSORLIST, CURSOR>(&child->cursors, mouse);
    mouse->window = child;
    mouse->screenX = 40;
    Window_Globals.mouse = mouse;
    Window_SetScale(w, 4);
    EXPECT_EQ(mouse->x, 10); // (40 - offset 0) / 4
    Window_Globals.mouse = nullptr;
}

namespace {
int g_released = 0;
// Summing the context with all three arguments lets one number show that each of them reached the
// callback: 100 + 1 + 2 + 3 = 106.
void Release(void* context, long a, long b, long c) { g_released += int(long(context) + a + b + c); }
} // namespace

TEST_F(WindowTest, LayerSwitchesAndFrees)
{
    WINDOW* w = Make(nullptr, 0, 0, 100, 100);
    // Turning a layer on with a new size marks it stale.
    Window_SetLayer(w, 1, 50, 40);
    EXPECT_EQ((std::vector<int>{w->layerOn, w->layerStale, w->layerWidth, w->layerHeight}),
              (std::vector<int>{1, 1, 50, 40}));
    w->layerStale = 0;
    Window_SetLayer(w, 1, 50, 40); // unchanged
    EXPECT_EQ(w->layerStale, 0);

    g_released = 0;
    auto attach = [&] {
        w->layer = static_cast<WINDOWLAYER*>(Sys_Calloc(1, sizeof(WINDOWLAYER)));
        w->layer->release = Release;
        w->layer->context = reinterpret_cast<void*>(100);
        w->layerScaleLevel = 1;
    };
    attach();
    // The three arguments are passed on to the layer's release callback.
    Window_FreeLayer(w, 1, 2, 3);
    EXPECT_EQ(g_released, 106);
    EXPECT_EQ(w->layer, nullptr);
    EXPECT_EQ(w->layerScaleLevel, -1);
    EXPECT_EQ(w->layerOn, 1); // the render pass makes a new record next frame

    attach();
    Window_SetLayer(w, 1, 0, 40); // no valid size: off
    // A zero width turns the layer off and frees it. The release callback gets zero arguments this
    // time, so the total is 106 + 100 = 206.
    EXPECT_EQ(g_released, 206);
    EXPECT_EQ((std::vector<int>{w->layerOn, w->layerStale, w->layerWidth, w->layerHeight}),
              (std::vector<int>{0, 0, 0, 0}));
    w->flags &= ~WINDOW_DIRTY;
    Window_SetLayer(w, 0, 0, 0); // already off without a record: not marked
    EXPECT_FALSE(w->flags & WINDOW_DIRTY);
}

static int g_textureReleases = 0;

TEST_F(WindowTest, FreeingALayerReleasesItsTexture)
{
    WINDOW* w = Make(nullptr, 0, 0, 100, 100);
    Window_SetLayer(w, 1, 50, 40);
    g_textureReleases = 0;
    w->layer = static_cast<WINDOWLAYER*>(Sys_Calloc(1, sizeof(WINDOWLAYER)));
    // What the drawing driver hangs on a render target.
    w->layer->bitmap.release = [](void* arg) { g_textureReleases += *static_cast<int*>(arg); };
    static int one = 1;
    w->layer->bitmap.releaseArg = &one;
    w->layer->bitmap.texture = &one;
    // Freeing the layer calls the bitmap's release callback once, with releaseArg as its argument.
    Window_FreeLayer(w, 0, 0, 0);
    EXPECT_EQ(g_textureReleases, 1);
    EXPECT_EQ(w->layer, nullptr);
}
