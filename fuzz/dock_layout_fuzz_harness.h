// One run of the dock layout reader over arbitrary bytes: a dock with four
// panels loads the text, is checked, laid out, painted into the recording
// driver, docks a panel at a point chosen by the input, and must then give
// the same text through save -> load -> save. Shared by the fuzz target and
// the test that replays its saved corpus.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "controls/dock.h"
#include "controls/dock_area.h"
#include "controls/dock_layout.h"
#include "foundation/str.h"
#include "tests/support/recording_driver.h"
#include "windows/window.h"

namespace dock_layout_fuzz {

// The first broken rule of the dock's tree shape, null when it is sound:
// leaves only in groups, groups of leaves only, containers of containers and
// groups, nothing empty, at most 64 levels, each window docked once and
// naming its leaf, at most one root area.
inline const char* Fault(WINDOW* window)
{
    DOCKWINDOW* dock = Dock_Cast(window);
    if (!dock) return "not a dock";
    if (dock->root.count > 1) return "more than one root area";
    const char* fault = nullptr;
    std::set<WINDOW*> seen;
    DockArea_Walk(&dock->root, [&](DOCKAREA* a) {
        if (fault) return;
        DOCKAREA* parent = DockArea_Parent(a);
        if (!DockArea_IsLive(a) || a->dock != window || !parent)
            fault = "a dead or foreign area";
        else if (DockArea_Depth(a) > DOCK_MAX_DEPTH)
            fault = "nested too deep";
        else if (a->kind == DOCK_LEAF) {
            if (parent->kind != DOCK_GROUP)
                fault = "a leaf outside a group";
            else if (DockArea_LeafWindow(a) != a->window)
                fault = "a leaf with a dead window";
            else if (!seen.insert(a->window).second)
                fault = "a window docked twice";
            else if (Dock_FindLeaf(a->window) != a)
                fault = "a window naming another leaf";
        } else if (a->kind < DOCK_HORIZONTAL || a->kind > DOCK_GROUP) {
            fault = "an unknown kind";
        } else if (!a->first) {
            fault = "an empty area";
        } else if (parent->kind == DOCK_GROUP) {
            fault = "an area inside a group";
        } else if (a->kind == DOCK_GROUP) {
            for (DOCKAREA* c = a->first; c; c = c->next)
                if (c->kind != DOCK_LEAF) fault = "a group holding an area";
        }
    });
    return fault;
}

inline std::string Save(WINDOW* dock)
{
    dstring out;
    Dock_SaveLayout(dock, &out);
    return out.text ? out.text : "";
}

inline void Check(WINDOW* dock)
{
    if (Fault(dock)) __builtin_trap();
}

// Byte 0 picks the style; the last three bytes, when the input has more than
// eight, pick a panel and a point to dock it at.
inline void Run(const u8* data, size_t size)
{
    Dock_Register();
    WINDOWGLOBALS saved = Window_Globals;
    GFX_DRIVER savedDriver = Gfx_Driver;
    Window_Globals = WINDOWGLOBALS();
    RecordingDriver_Install(&Gfx_Driver);
    WINDOW* root = Window_NewPlain();
    if (!root) return;
    root->flags = WINDOW_VISIBLE;
    root->rect = root->clientRect = {0, 0, 1000, 800};
    Window_Globals.root = root;
    WINDOW* host = Window_Create("", "Host", root, 1, nullptr, Window_MakeLayout(0, 0, 1000, 800, 0));
    WINDOW* dock = Window_Create("DOCK", "", host, 1, nullptr, Window_MakeLayout(0, 0, 1000, 800, LAYOUT_STRETCH));
    WINDOW* panels[4] = {};
    const char* names[4] = {"Project", "Canvas", "Inspector", "Mapping"};
    for (int i = 0; i < 4; i++) {
        WINDOWLAYOUT layout = Window_MakeLayout(0, 0, 100 + 50 * i, 80, 0);
        layout.minWidth = 20 * i;
        layout.minHeight = 30 * i;
        panels[i] = Window_Create("", names[i], dock, i == 1 ? 7 : 0, nullptr, layout);
    }
    u8 options = size ? data[0] : 0;
    Dock_SetStyle(dock, options & 3);

    std::string text(reinterpret_cast<const char*>(data), size);
    Dock_LoadLayout(dock, text.c_str());
    Check(dock);
    Dock_LayOut(Dock_Cast(dock));
    Window_CallClassRedraw(dock, Window_GetWidth(dock), Window_GetHeight(dock));
    if (size > 8) {
        WINDOW* panel = panels[data[size - 3] & 3];
        Dock_DockWindowAt(dock, panel, data[size - 2] * 4, data[size - 1] * 3, 0);
        Check(dock);
    }

    std::string first = Save(dock);
    Dock_LoadLayout(dock, first.c_str());
    Check(dock);
    std::string second = Save(dock);
    if (!first.empty() && second != first) __builtin_trap();
    Window_CallClassRedraw(dock, Window_GetWidth(dock), Window_GetHeight(dock));

    Window_DestroyChildren(root);
    delete root;
    Window_Globals = saved;
    Gfx_Driver = savedDriver;
}

} // namespace dock_layout_fuzz
