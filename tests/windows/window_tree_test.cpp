// The window tree: search by id, reparenting, z-order and groups.
#include "foundation/error.h"
#include "host/oswindow.h"
#include "tests/support/window_test_util.h"

TEST_F(WindowTest, FindByIdIsBreadthFirst)
{
    // top -> a(1) [a1(5) [a11(9)], a2(3)], b(2) [b1(3) [b11(5)]]
    WINDOW* top = Make(nullptr, 0, 0, 10, 10, 100);
    WINDOW* a = Make(top, 0, 0, 1, 1, 1);
    WINDOW* b = Make(top, 0, 0, 1, 1, 2);
    WINDOW* a1 = Make(a, 0, 0, 1, 1, 5);
    WINDOW* a2 = Make(a, 0, 0, 1, 1, 3);
    WINDOW* b1 = Make(b, 0, 0, 1, 1, 3);
    WINDOW* a11 = Make(a1, 0, 0, 1, 1, 9);
    Make(b1, 0, 0, 1, 1, 5);
    EXPECT_EQ(Window_FindById(top, 2), b);
    EXPECT_EQ(Window_FindById(top, 3), a2); // same depth: the earlier parent's child
    EXPECT_EQ(Window_FindById(top, 5), a1); // the shallower one
    EXPECT_EQ(Window_FindById(top, 9), a11);
    EXPECT_EQ(Window_FindById(top, 100), nullptr); // the start window itself is never compared
    EXPECT_EQ(Window_FindById(top, 77), nullptr);
    EXPECT_EQ(Window_FindById(top, 0), a); // id 0: the first child whatever its id
    EXPECT_EQ(Window_FindById(a11, 0), nullptr);
    EXPECT_EQ(Window_FindById(a11, 9), nullptr);
    EXPECT_EQ(Window_FindById(nullptr, 9), a11); // below the root
}

TEST_F(WindowTest, FindByIdQueueGrowsPastItsFirstSize)
{
    WINDOW* top = Make(nullptr, 0, 0, 10, 10);
    WINDOW* last = nullptr;
    for (int i = 0; i < 40; i++) {
        WINDOW* c = Make(top, 0, 0, 1, 1, 1000 + i);
        last = Make(c, 0, 0, 1, 1, 2000 + i);
    }
    EXPECT_EQ(Window_FindById(top, 2039), last);
}

TEST_F(WindowTest, SetParentMovesAndKeepsIdsUniqueAmongSiblings)
{
    WINDOW* p1 = Make(nullptr, 0, 0, 100, 100);
    WINDOW* p2 = Make(nullptr, 10, 20, 100, 100);
    WINDOW* w = Make(p1, 1, 1, 5, 5, 7);
    Make(p2, 0, 0, 1, 1, 7);
    Make(p2, 0, 0, 1, 1, 12);
    Window_SetParent(w, p2);
    EXPECT_EQ(w->owner, p2);
    EXPECT_EQ(p2->last, w);
    EXPECT_EQ(w->id, 13u);
    EXPECT_EQ(p1->count, 0u);
    EXPECT_EQ(Window_GetScreenX(w), 11); // the transform follows the new parent

    WINDOW* unique = Make(p1, 0, 0, 1, 1, 99);
    Window_SetParent(unique, p2);
    EXPECT_EQ(unique->id, 99u);
}

TEST_F(WindowTest, SetParentRefusesBadArguments)
{
    WINDOW* top = Make(nullptr, 0, 0, 100, 100);
    WINDOW* other = Make(nullptr, 0, 0, 100, 100);
    WINDOW* child = Make(top, 0, 0, 10, 10);
    WINDOW* grandchild = Make(child, 0, 0, 5, 5);
    WINDOW* dead = Make(nullptr, 0, 0, 1, 1);
    Window_Destroy(dead);
    const struct {
        WINDOW* w;
        WINDOW* parent;
    } cases[] = {
        {top, other},                                       // a top-level window stays under the root
        {child, nullptr},    {child, dead}, {child, child}, // itself
        {child, grandchild},                                // one of its descendants
    };
    for (const auto& c : cases) {
        Sys_SetLastError(nullptr);
        WINDOW* before = c.w->owner;
        Window_SetParent(c.w, c.parent);
        EXPECT_STREQ(Sys_GetLastError(), "Invalid Arguments");
        EXPECT_EQ(c.w->owner, before);
    }
    EXPECT_EQ(grandchild->owner, child);
    EXPECT_EQ(child->owner, top);
}

TEST_F(WindowTest, ZOrderOperations)
{
    WINDOW* p = Make(nullptr, 0, 0, 100, 100);
    WINDOW* a = Make(p, 0, 0, 1, 1);
    WINDOW* b = Make(p, 0, 0, 1, 1);
    WINDOW* c = Make(p, 0, 0, 1, 1);
    auto order = [&] {
        std::vector<WINDOW*> v;
        for (WINDOW* w = p->first; w; w = w->next) v.push_back(w);
        return v;
    };
    EXPECT_EQ(Window_GetIndex(a), 0);
    EXPECT_EQ(Window_GetIndex(c), 2);
    EXPECT_EQ(Window_GetFirstSibling(c), a);
    EXPECT_EQ(Window_GetLastSibling(a), c);
    Window_BringToFront(a);
    EXPECT_EQ(order(), (std::vector<WINDOW*>{b, c, a}));
    a->flags &= ~WINDOW_DIRTY;
    Window_BringToFront(a); // already on top: not marked
    EXPECT_FALSE(a->flags & WINDOW_DIRTY);
    Window_InsertBefore(a, b);
    EXPECT_EQ(order(), (std::vector<WINDOW*>{a, b, c}));
    Window_InsertAfter(a, c);
    EXPECT_EQ(order(), (std::vector<WINDOW*>{b, c, a}));
    EXPECT_EQ(p->last, a);
    Window_InsertAfter(a, a); // refused: the same window
    Window_InsertAfter(p, a); // refused: beside its own child
    EXPECT_EQ(order(), (std::vector<WINDOW*>{b, c, a}));
    EXPECT_EQ(p->count, 3u);
    EXPECT_EQ(p->owner, root);
    EXPECT_EQ(Window_GetParent(a), p);
    EXPECT_EQ(Window_GetParent(p), nullptr); // the root is nobody's parent to callers
    EXPECT_EQ(Window_GetNext(b), c);
    EXPECT_EQ(Window_GetPrev(b), nullptr);

    // A top-level window's host window is raised even when it is already last.
    WINDOW* top = root->last;
    top->osWindow = Mac_CreateOSWindow(&Gfx_Driver, "t", 0, 0, 1, 1, top);
    Window_BringToFront(top);
    EXPECT_EQ(top->osWindow->frontCount, 1u);
}

TEST_F(WindowTest, FindFreeGroup)
{
    WINDOW* p = Make(nullptr, 0, 0, 100, 100);
    WINDOW* a = Make(p, 0, 0, 1, 1);
    WINDOW* b = Make(p, 0, 0, 1, 1);
    WINDOW* c = Make(p, 0, 0, 1, 1);
    a->group = 1;
    b->group = 2;
    c->group = 4;
    EXPECT_EQ(Window_FindFreeGroup(b), 3);
    c->group = 3;
    a->group = 300; // out of range: ignored
    EXPECT_EQ(Window_FindFreeGroup(a), 1);
    for (u32 g = 1; g <= 255; g++) Make(p, 0, 0, 1, 1)->group = g;
    EXPECT_EQ(Window_FindFreeGroup(a), 0);
}
