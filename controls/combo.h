// COMBO: the drop-down chooser. A closed field shows the selected item's
// picture and text with an arrow; a click opens a drop-down list (a second,
// top-level COMBO run modally) from which the user picks one. Items are kept
// in the order of a compare callback (natural text order by default).
//
// The drop-down reads its owner's live items: an item deleted while it is
// open is never painted or chosen, and clearing or destroying the owner ends
// the drop-down with no choice.
#pragma once

#include "foundation/list.h"
#include "foundation/str.h"
#include "render/bridge/label_view.h"
#include "windows/window.h"

struct RESOURCE_ENTRY;
struct COMBOITEM;
struct COMBOITEMLIST : list<COMBOITEMLIST, COMBOITEM> {};

constexpr u32 COMBO_TAG = FOURCC("_WCB");
constexpr u32 COMBOITEM_TAG = FOURCC("_WCi");
constexpr i32 COMBOITEM_TEXT_BYTES = 64;

typedef int (*COMBOCOMPAREPROC)(const char* text, const char* otherText, u64 data, u64 otherData, BITMAP* picture,
                                BITMAP* otherPicture);

struct COMBOITEM : element<COMBOITEMLIST, COMBOITEM> {
    u64 data = 0;
    WINDOW* combo = nullptr;
    cstring<COMBOITEM_TEXT_BYTES> text;
    i32 rowHeight = 0, rowY = 0;
    i32 textWidth = 0;
    BITMAP* bitmap = nullptr;
    RESOURCE_ENTRY* image = nullptr;
    u32 pictureFlags = 0;
    u64 tag = 0;
};

struct COMBOWINDOW : WINDOW {
    WINDOW* owner = nullptr; // for a drop-down: the combo that opened it
    COMBOCOMPAREPROC compare = nullptr;
    i32 rowHeight = 0;
    u32 openTime = 0;
    COMBOITEMLIST items; // empty in a drop-down, which reads its owner's
    COMBOITEM* selection = nullptr;
    WINDOW* dropDown = nullptr; // the open drop-down of a combo
    zvOskelBridge::LabelView caption;
};

void Combo_Register();
WINDOW* Combo_New();
void Combo_Delete(WINDOW* combo);
long Combo_Message(WINDOW* combo, int message, long a, long b, long c);
int Combo_Redraw(WINDOW* combo, int width, int height);

COMBOWINDOW* Combo_Cast(WINDOW* window);
COMBOITEM* ComboItem_Check(const void* item);
int Combo_DefaultCompare(const char* text, const char* otherText, u64 data, u64 otherData, BITMAP* picture,
                         BITMAP* otherPicture);

COMBOITEM* Combo_AddItem(WINDOW* combo, const char* text, BITMAP* bitmap, u64 data, u64 tag);
COMBOITEM* Combo_AddImageItem(WINDOW* combo, const char* text, RESOURCE_ENTRY* image, u64 data, u64 tag);
void Combo_Clear(WINDOW* combo);
int ComboItem_Delete(COMBOITEM* item);
void ComboItem_Select(COMBOITEM* item);
void Combo_ClearSelection(WINDOW* combo);
COMBOITEM* Combo_GetSelectedItem(WINDOW* combo);
void Combo_SetCompareCallback(WINDOW* combo, COMBOCOMPAREPROC compare);
COMBOITEM* Combo_GetFirstItem(WINDOW* combo);
COMBOITEM* ComboItem_GetNext(COMBOITEM* item);
COMBOITEM* Combo_FindItemByData(WINDOW* combo, u64 value);
COMBOITEM* Combo_FindItemByText(WINDOW* combo, const char* text);
void ComboItem_SetData(COMBOITEM* item, u64 data);
u64 ComboItem_GetData(COMBOITEM* item);
u64 ComboItem_GetTag(COMBOITEM* item);
string* ComboItem_GetText(COMBOITEM* item, string* out);
void ComboItem_SetText(COMBOITEM* item, const string* text);
BITMAP* ComboItem_GetBitmap(COMBOITEM* item);
void ComboItem_SetBitmap(COMBOITEM* item, BITMAP* bitmap);
RESOURCE_ENTRY* ComboItem_GetImage(COMBOITEM* item);
void ComboItem_SetImage(COMBOITEM* item, RESOURCE_ENTRY* image);
void ComboItem_SetColor(COMBOITEM* item, u32 flags);
// Takes the item out and inserts it again as adding does.
void Combo_ResortItem(COMBOITEM* item);
// The item's picture: the image's bitmap, else the plain bitmap.
BITMAP* ComboItem_Picture(const COMBOITEM* item);
// Selects with notification, as a user's choice (nothing for the selection).
void Combo_Choose(COMBOWINDOW* combo, COMBOITEM* item);
