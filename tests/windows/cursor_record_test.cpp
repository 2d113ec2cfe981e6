// Cursor record helpers.
#include "host/oswindow.h"
#include "tests/support/window_test_util.h"

TEST_F(WindowTest, CursorRecordsStartCleanAndDetach)
{
    CURSOR* c = Cursor_Alloc();
    ASSERT_TRUE(Cursor_IsCursor(c));
    EXPECT_EQ(c->reserved[3].m[0], 1.0f);
    EXPECT_EQ(c->reserved[3].m[1], 0.0f);
    EXPECT_EQ(c->reserved[3].m[3], 1.0f);
    WINDOW* w = Make(nullptr, 0, 0, 10, 10);
    List_Append<CURSORLIST, CURSOR>(&w->cursors, c);
    c->window = w;
    c->flags = CURSOR_LEFT | CURSOR_INSIDE;
    c->ownerTag = FOURCC("CANV");
    c->ownerData = 5;
    c->shape = 3;
    c->x = 77;
    // Detach unlinks the cursor from its window's list and clears its owner, window, flags, owner
    // tag, owner data and shape, and returns null.
    EXPECT_EQ(Cursor_Detach(c), nullptr);
    EXPECT_EQ(w->cursors.count, 0u);
    EXPECT_EQ(c->owner, nullptr);
    EXPECT_EQ((std::vector<u32>{u32(c->window != nullptr), c->flags, c->ownerTag, c->ownerData, c->shape}),
              (std::vector<u32>{0, 0, 0, 0, 0}));
    EXPECT_EQ(c->x, 77); // positions stay
    // Clearing the state also zeroes the position.
    Cursor_ClearState(c);
    EXPECT_EQ(c->x, 0);

    CURSORLIST list;
    List_Append<CURSORLIST, CURSOR>(&list, c);
    List_Append<CURSORLIST, CURSOR>(&list, Cursor_Alloc());
    // Clearing the list frees each cursor in it, so c is no longer a cursor.
    CursorList_Clear(&list);
    EXPECT_EQ(list.count, 0u);
    EXPECT_FALSE(Cursor_IsCursor(c));
}

TEST_F(WindowTest, ReleasingTheMouseCaptureAlsoReleasesTheHost)
{
    CURSOR* mouse = Cursor_Alloc();
    CURSOR* touch = Cursor_Alloc();
    Window_Globals.mouse = mouse;
    OSWindow host = {};
    Mac_SetMouseCapture(&Gfx_Driver, &host);
    touch->flags = CURSOR_CAPTURED | CURSOR_LEFT;
    // A cursor other than Window_Globals.mouse loses only CURSOR_CAPTURED, and the host keeps its
    // capture.
    Cursor_ReleaseCapture(touch);
    EXPECT_EQ(touch->flags, u32(CURSOR_LEFT));
    EXPECT_EQ(Mac_Headless.captured, &host);
    mouse->flags = CURSOR_CAPTURED;
    // Releasing the global mouse also ends the host capture.
    Cursor_ReleaseCapture(mouse);
    EXPECT_EQ(mouse->flags, 0u);
    EXPECT_EQ(Mac_Headless.captured, nullptr);
    Cursor_Free(mouse);
    Cursor_Free(touch);
    Cursor_ReleaseCapture(mouse); // a freed cursor is refused
}

TEST_F(WindowTest, CursorLocalPositionsFollowTheWindowTransform)
{
    WINDOW* top = Make(nullptr, 100, 0, 300, 300);
    top->zoom = 2.0f;
    WINDOW* child = Make(top, 10, 0, 50, 50);
    Window_UpdateScreenTransform(top);
    CURSOR* c = Cursor_Alloc();
    c->window = child;
    c->screenX = 131; // child scale 2, offset -100: (131 + 100) / 2 = 115.5 rounds to 116
    c->prevScreenX = 129;
    Cursor_UpdateLocalPosition(c);
    EXPECT_EQ(c->x, 116);
    // prevScreenX 129 maps to (129 + 100) / 2 = 114.5, which gives 115.
    EXPECT_EQ(c->prevX, 115);
    c->flags = CURSOR_NO_TRACKING;
    c->screenX = 0;
    Cursor_Refresh(c);
    EXPECT_EQ(c->x, 116); // not tracking: left alone
    c->flags = 0;
    c->window = nullptr;
    Cursor_Refresh(c);
    EXPECT_EQ(c->x, 0);
    Cursor_Free(c);
}
