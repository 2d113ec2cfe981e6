// A DOCK filling a 1000 x 700 host window, panels made as plain children of
// the dock, and the tree invariants every dock operation keeps.
#pragma once

#include <set>
#include <string>

#include "controls/dock.h"
#include "controls/dock_area.h"
#include "controls/dock_layout.h"
#include "tests/controls/skin_fixture.h"
#include "tests/support/panel_fixture.h"

inline bool operator==(const WINDOWRECT& a, const WINDOWRECT& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

inline std::ostream& operator<<(std::ostream& os, const WINDOWRECT& r)
{
    return os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

// The dock's tree shape: leaves only in groups, groups holding only leaves,
// containers only containers and groups, nothing empty, depth at most 64,
// every leaf's window docked here once and naming its leaf.
inline void CheckDockInvariants(WINDOW* window)
{
    DOCKWINDOW* dock = Dock_Cast(window);
    ASSERT_NE(dock, nullptr);
    std::set<WINDOW*> seen;
    DockArea_Walk(&dock->root, [&](DOCKAREA* a) {
        ASSERT_TRUE(DockArea_IsLive(a));
        ASSERT_EQ(a->dock, window);
        DOCKAREA* parent = DockArea_Parent(a);
        ASSERT_NE(parent, nullptr);
        EXPECT_LE(DockArea_Depth(a), DOCK_MAX_DEPTH);
        if (a->kind == DOCK_LEAF) {
            EXPECT_EQ(parent->kind, DOCK_GROUP);
            EXPECT_EQ(DockArea_LeafWindow(a), a->window) << "a leaf with a dead window";
            EXPECT_TRUE(seen.insert(a->window).second) << "a window docked twice";
            EXPECT_EQ(Dock_FindLeaf(a->window), a);
        } else {
            EXPECT_NE(a->first, nullptr) << "an empty area";
            EXPECT_NE(parent->kind, DOCK_GROUP) << "an area inside a group";
            if (a->kind == DOCK_GROUP)
                for (DOCKAREA* c = a->first; c; c = c->next) EXPECT_EQ(c->kind, DOCK_LEAF);
        }
    });
    EXPECT_LE(dock->root.count, 1u);
}

class DockTest : public PanelTest {
protected:
    void SetUp() override
    {
        AddSkinImages();
        PanelTest::SetUp();
        UseDefaultFont(11);
        Dock_Register();
        T = Dock_GetTabBarHeight();
        host = Make(nullptr, 0, 0, 1000, 700);
        dock = Window_Create("DOCK", "", host, 1, nullptr, Window_MakeLayout(0, 0, 1000, 700, 0));
        ASSERT_NE(Dock_Cast(dock), nullptr);
    }

    WINDOW* Panel(const char* text, u32 id)
    {
        WINDOW* w = Make(dock, 0, 0, 100, 80, id);
        w->layout.minWidth = 20;
        w->layout.minHeight = 20;
        Window_SetText(w, text);
        return w;
    }

    void ClearPanels()
    {
        Dock_DeleteAreas(Dock_Cast(dock));
        Window_DestroyChildren(dock);
    }

    WINDOW* Find(const char* text)
    {
        for (WINDOW* w = dock->first; w; w = w->next)
            if (w->text.text && std::string(w->text.text) == text) return w;
        return nullptr;
    }

    void Resize(int width, int height)
    {
        Window_SetLayout(host, 0, 0, width, height, 0);
        Window_SetLayout(dock, 0, 0, width, height, 0);
    }

    static WINDOWRECT Rect(WINDOW* w) { return w->rect; }

    std::string Save()
    {
        dstring out;
        Dock_SaveLayout(dock, &out);
        return out.text ? out.text : "";
    }

    void CheckInvariants() { CheckDockInvariants(dock); }

    // One load settles the rectangles; from then on save -> load -> save is
    // the same text.
    void CheckStableRoundTrip()
    {
        std::string first = Save();
        if (first.empty()) return;
        Dock_LoadLayout(dock, first.c_str());
        std::string second = Save();
        Dock_LoadLayout(dock, second.c_str());
        EXPECT_EQ(Save(), second);
        EXPECT_EQ(second, first);
        CheckInvariants();
    }

    int T = 0;
    WINDOW* host = nullptr;
    WINDOW* dock = nullptr;
};
