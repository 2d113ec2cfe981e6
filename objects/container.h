// A framed, tinted panel that groups objects ("Container"). In meta mode it
// holds pages ("Tab") instead, shows a tab bar 40 pixels high and shows one
// page at a time.
#pragma once

#include "render/bridge/label_view.h"
#include "runtime/object.h"

struct ENGINE;
struct TAB;

constexpr i32 CONTAINER_TABBAR = 40;

struct CONTAINER : OBJECT {
    i32 label = 0;
    i32 color = 0;
    COLOR activeColor = 0;
    i32 tabbar = 0;
    i32 bodyHeight = 0;
    TAB* selectedTab = nullptr;

    CONTAINER();
};

struct TAB : WINDOW {
    ENGINE* engine = nullptr;
    zvOskelBridge::LabelView caption;
    // The name as last accepted: a refused rename goes back to it.
    cstring<256> previousName;

    TAB();
};

extern CONTAINER Container_Prototype;
extern TAB Tab_Prototype;

WINDOW* Container_New();
void Container_Delete(WINDOW* window);
long Container_Message(WINDOW* window, int message, long a, long b, long c);
int Container_Redraw(WINDOW* window, int width, int height);
void Container_Tick(OBJECT* object);
void Container_Register(ENGINE* engine);
void Container_Unregister();
// The layout step: at least 32 x 32, children 8 inside the frame and below
// the tab bar when it shows.
void Container_Layout(CONTAINER* container);
// Whether the tab bar shows: meta, tabbar set and not transparent.
int Container_ShowsTabBar(CONTAINER* container);

WINDOW* Tab_New();
void Tab_Delete(WINDOW* window);
long Tab_Message(WINDOW* window, int message, long a, long b, long c);
int Tab_Redraw(WINDOW* window, int width, int height);
void Tab_Register(ENGINE* engine);
void Tab_Unregister();
// Applies a new name; 0 when refused (empty, or no free name in 1001 rounds).
int Tab_Rename(TAB* tab, const char* text);
