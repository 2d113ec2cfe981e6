// MENU: the toolkit's popup menu. Menu_Popup opens it at a cursor over a
// caller's table of entries (read in place while the menu is open); a chosen
// entry's command goes to the owner as MSG_COMMAND once the menu is gone. A
// choice, Escape, a click outside or a release off the entries closes it.
#pragma once

#include <vector>

#include "controls/registration.h"
#include "render/bridge/label_view.h"

struct BITMAP;
struct CURSOR;

constexpr u32 MENU_TAG = FOURCC("_WMN");

struct MENUENTRY {
    const char* text; // null: an empty label; "-": a separator
    BITMAP* marker;   // drawn left of the text when not null
    u32 command;      // a of MSG_COMMAND
};

typedef std::vector<zvOskelBridge::LabelView> LABELLIST;

struct MENU : CONTROLWINDOW {
    const MENUENTRY* entries = nullptr; // the caller's table
    i32 count = 0;
    i32 rowHeight = 0;
    const MENUENTRY* hovered = nullptr;
    WINDOW* owner = nullptr;
    LABELLIST labels; // one per entry, brought to the count while painting

    ~MENU() override;
};

extern MENU Menu_Prototype;

WINDOW* Menu_New();
void Menu_Delete(WINDOW* window);
long Menu_Message(WINDOW* window, int message, long a, long b, long c);
int Menu_Redraw(WINDOW* window, int width, int height);
void Menu_Register();

// Opens a menu at the cursor in the owner's top-level window; a negative
// count runs to the first entry whose text and marker are both null. Nothing
// opens for no entries or only separators.
void Menu_Popup(WINDOW* owner, CURSOR* cursor, const MENUENTRY* entries, i32 count);
// Destroys the labels from the last to the first, then the storage.
void Menu_FreeLabels(LABELLIST* labels);
// Appends n default labels.
void Menu_ResizeLabels(LABELLIST* labels, u64 n);
