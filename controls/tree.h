// TREE: the hierarchical item view. Items carry a text, images, check
// boxes, two 64-bit words and a release callback; the tree keeps up to 256
// selected items (the first is the primary one), lays out the shown items in
// rows, and reports clicks, keys, item drags and drop targets to its parent.
//
// Items are tracked blocks tagged '_WTi'; positions are 32-bit, so trees of
// any height lay out, hit-test and paint correctly.
#pragma once

#include <vector>

#include "controls/registration.h"
#include "foundation/list.h"
#include "foundation/str.h"
#include "render/bridge/font_metrics.h"

struct RESOURCE_ENTRY;
struct CURSOR;
struct TREEITEM;
struct TREEITEMLIST : list<TREEITEMLIST, TREEITEM> {};

constexpr u32 TREE_TAG = FOURCC("_WTR");
constexpr u32 TREEITEM_TAG = FOURCC("_WTi");
constexpr i32 TREE_SELECTION_CAPACITY = 256;
constexpr i32 TREEITEM_TEXT_BYTES = 128;

enum : u32 {
    TREE_STYLE_CHECKBOXES = 0x1,
    TREE_STYLE_ARROWS = 0x2,
    TREE_STYLE_KEEP_SELECTION = 0x4,
    TREE_STYLE_FULL_WIDTH = 0x8,
    TREE_STYLE_DRAG = 0x10,
    TREE_LAYOUT_DIRTY = 0x80000000u,
};

enum : u32 {
    TREEITEM_EXPANDED = 0x1,
    TREEITEM_CHECKED = 0x2,
    TREEITEM_CHECKBOX = 0x4,
    TREEITEM_SHOWN = 0x8,
    TREEITEM_DROPTARGET = 0x10000000,
    TREEITEM_SELECTED = 0x40000000,
};

typedef int (*TREECOMPAREPROC)(const char* textA, const char* textB, u64 dataA, u64 dataB, BITMAP* imageA,
                               BITMAP* imageB);
typedef void (*TREERELEASEPROC)(TREEITEM* item, u64 context);

struct TREEITEM : TREEITEMLIST, element<TREEITEMLIST, TREEITEM> {
    u64 data = 0;
    WINDOW* tree = nullptr;
    cstring<TREEITEM_TEXT_BYTES> text;
    i32 textWidth = 0;
    u32 state = 0;
    i32 rowWidth = 0, x = 0, y = 0; // from the last layout
    i32 textX = 0, textY = 0;       // as last painted
    COLOR background = 0;
    COLOR textColor = 0;
    BITMAP* image1 = nullptr; // drawn while expanded with children
    BITMAP* image2 = nullptr; // otherwise
    RESOURCE_ENTRY* ref1 = nullptr;
    RESOURCE_ENTRY* ref2 = nullptr;
    u64 tag = 0;
    TREERELEASEPROC release = nullptr;
    u64 context = 0;
};

struct TREEWINDOW : CONTROLWINDOW {
    u32 state = 0; // bits 0-23 the style, bit 31 layout dirty
    COLOR background = 0x808080;
    COLOR selectionColor = 0x606060;
    i32 contentWidth = 0, contentHeight = 0;
    TREECOMPAREPROC compare = nullptr;
    i32 rowTextHeight = 0; // h
    CURSOR* pendingDrag = nullptr;
    TREEITEMLIST root;
    TREEITEM* dropTarget = nullptr;
    i32 selectionCapacity = TREE_SELECTION_CAPACITY;
    i32 selectionCount = 0;
    TREEITEM* selection[TREE_SELECTION_CAPACITY] = {};
    zvOskelBridge::FontMetrics metrics;
    std::vector<TREEITEM*> rows; // the laid-out items in display order
    bool markedText = false;     // the items carry dimming marks (controls/marked_text.h)
};

void TreeView_Register();
WINDOW* TreeView_New();
void TreeView_Delete(WINDOW* tree);
long TreeView_Message(WINDOW* tree, int message, long a, long b, long c);
int TreeView_Redraw(WINDOW* tree, int width, int height);

TREEWINDOW* TreeView_Cast(WINDOW* window);
TREEITEM* TreeItem_Check(const void* item);

TREEITEM* TreeView_InsertItem(WINDOW* tree, const char* text, BITMAP* image1, BITMAP* image2, TREEITEM* parent,
                              u64 data, u64 tag, TREERELEASEPROC release, u64 context);
TREEITEM* TreeView_InsertItemString(WINDOW* tree, const string* text, BITMAP* image1, BITMAP* image2, TREEITEM* parent,
                                    u64 data, u64 tag, TREERELEASEPROC release, u64 context);
TREEITEM* TreeView_InsertItemWithHandler(WINDOW* tree, const string* text, RESOURCE_ENTRY* image1,
                                         RESOURCE_ENTRY* image2, TREEITEM* parent, u64 data, u64 tag,
                                         TREERELEASEPROC release, u64 context);
TREEITEM* TreeView_AddItem(WINDOW* tree, const char* text, RESOURCE_ENTRY* image1, RESOURCE_ENTRY* image2,
                           TREEITEM* parent, u64 data, u64 tag);
int TreeView_DeleteItem(TREEITEM* item);
void TreeView_Clear(WINDOW* tree);
void TreeView_SelectItem(TREEITEM* item, i32 replace);
void TreeView_DeselectItem(TREEITEM* item);
void TreeView_ClearSelection(WINDOW* tree);
i32 TreeView_GetSelectionCount(WINDOW* tree);
TREEITEM* TreeView_GetSelectedItem(WINDOW* tree, i32 n);
void TreeView_SetStyle(WINDOW* tree, u32 style);
void TreeView_SetBackgroundColor(WINDOW* tree, COLOR color);
void TreeView_SetSelectionColor(WINDOW* tree, COLOR color);
// The items' texts are drawn as marked texts (controls/marked_text.h), their
// dimmed parts dimmer than the rest. Off at first.
void TreeView_SetMarkedText(WINDOW* tree, bool on);
void TreeView_SetCompareCallback(WINDOW* tree, TREECOMPAREPROC compare);
void TreeView_SetItemData(TREEITEM* item, u64 data);
u64 TreeView_GetItemData(TREEITEM* item);
void TreeView_SetItemCallback(TREEITEM* item, u64 tag);
u64 TreeView_GetItemCallback(TREEITEM* item);
void TreeView_SetItemHandler(TREEITEM* item, TREERELEASEPROC release, u64 context);
TREEITEM* TreeView_GetParentItem(TREEITEM* item);
TREEITEM* TreeView_GetFirstItem(WINDOW* tree);
TREEITEM* TreeView_GetFirstChild(TREEITEM* item);
TREEITEM* TreeView_GetNextItem(TREEITEM* item);
TREEITEM* TreeView_GetFirstSibling(TREEITEM* item);
TREEITEM* TreeView_FindSibling(TREEITEM* item, const string* text);
TREEITEM* TreeView_FindSiblingByData(TREEITEM* item, u64 data);
void TreeView_SetItemChecked(TREEITEM* item, i32 on);
void TreeView_SetItemCheckable(TREEITEM* item, i32 on);
void TreeView_SetItemText(TREEITEM* item, const string* text);
string* TreeView_GetItemText(TREEITEM* item, string* out);
void TreeView_SetItemImages(TREEITEM* item, RESOURCE_ENTRY* image1, RESOURCE_ENTRY* image2);
void TreeView_SetItemVisible(TREEITEM* item, i32 visible);
void TreeView_ShowItem(TREEITEM* item);
i32 TreeView_IsItemExpanded(TREEITEM* item);
void TreeView_SetItemExpanded(TREEITEM* item, i32 on);
i32 TreeView_IsItemChecked(TREEITEM* item);
i32 TreeView_IsItemCheckable(TREEITEM* item);
void TreeView_SetItemBackgroundColor(TREEITEM* item, COLOR color);
void TreeView_SetItemTextColor(TREEITEM* item, COLOR color);
void TreeView_SetItemPlainImages(TREEITEM* item, BITMAP* image1, BITMAP* image2);
BITMAP* TreeView_GetItemImage(TREEITEM* item, i32 first);

// ---- Internals shared by the tree's files ----------------------------------------

// Selects as the user does (replace or add), notifying when asked.
void TreeView_Select(TREEWINDOW* tree, TREEITEM* item, bool replace, bool notify);
// Lays the shown items out when the layout is dirty.
void TreeView_LayOut(TREEWINDOW* tree);
// The parent item, null for a top-level item.
TREEITEM* TreeItem_Parent(const TREEITEM* item);
// The first image (a resource's bitmap before the plain one).
BITMAP* TreeItem_FirstImage(const TREEITEM* item);
// The image drawn now: the first while expanded with children, else the second.
BITMAP* TreeItem_ShownImage(const TREEITEM* item);

// What a point in view coordinates hits: the item and the part (1 arrow,
// 2 image, 3 check box, 4 text); null when no item.
struct TREEHIT {
    TREEITEM* item = nullptr;
    i32 part = 0;
};
TREEHIT TreeView_HitTest(TREEWINDOW* tree, i32 x, i32 y);
// Items visible in display order (shown, under expanded ancestors).
TREEITEM* TreeItem_NextVisible(TREEITEM* item);
TREEITEM* TreeItem_PrevVisible(TREEITEM* item);
