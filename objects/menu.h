// A drop-down list of up to 32 text items ("TavikMenu"). Closed it shows the
// selected item; a press opens it one row per item below the box, and a
// release on an item selects it into `selection` (an index, or 0..1 with
// "scale" on).
#pragma once

#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;

constexpr i32 MENU_ITEMS = 32;

struct TAVIKMENU : OBJECT {
    i32 open = 0;
    i32 closedHeight = 0;
    cstring<512> content;
    i32 activeColor = 0;
    i32 color = 0;
    VARIABLE selection;
    i32 hover = -1;
    i32 shown = 0;
    cstring<32> items[MENU_ITEMS];
    zvOskelBridge::LabelView labels[MENU_ITEMS + 1];
    i32 itemCount = 0;
    i32 scale = 0;
    CURSOR* touchOwner = nullptr;
    u32 openTime = 0;

    TAVIKMENU();
};

extern TAVIKMENU TavikMenu_Prototype;

WINDOW* TavikMenu_New();
void TavikMenu_Delete(WINDOW* window);
long TavikMenu_Message(WINDOW* window, int message, long a, long b, long c);
int TavikMenu_Redraw(WINDOW* window, int width, int height);
void TavikMenu_Tick(OBJECT* object);
void TavikMenu_Register(ENGINE* engine);
void TavikMenu_Unregister();
int TavikMenu_ItemsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
// Splits the content into the items: comma-separated tokens, quotes keeping
// commas, ending at the first empty token or after 32.
void TavikMenu_Split(TAVIKMENU* menu);
// The row under y while open: -1 on the box, and also when there are no
// items or no list height to divide by.
i32 TavikMenu_Row(TAVIKMENU* menu, i32 y);
