// The Menu's page: scale output, transparency, font size, alignment, colour
// and an item editor (a list of the items, a field to rename the selected one
// and buttons to delete, add and reorder). Every item edit rewrites the whole
// content as one attribute edit. The menu keeps at most 32 items of 31
// characters in 511 characters, and its split stops at the first empty item:
// an edit that would break one of these writes nothing.
#include <cmath>
#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/list.h"
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "objects/menu.h"
#include "objects/object_class.h"
#include "render/resources/resource_manager.h"

namespace {

// Used by the page itself: the handle's window as a TAVIKMENU only when its class is "TavikMenu",
// else nullptr.
TAVIKMENU* MenuOf(EditorWindowHandle* handle)
{
    return handle && Inspector_IsClass(handle->window, "TavikMenu") ? static_cast<TAVIKMENU*>(handle->window) : nullptr;
}

// Used by the handlers: the binding's target as the menu when the binding is non-null and the
// target is a "TavikMenu"; otherwise nullptr, and the handlers write nothing.
TAVIKMENU* MenuOf(PARAM_BINDING* binding)
{
    return binding && Inspector_IsClass(binding->target, "TavikMenu") ? static_cast<TAVIKMENU*>(binding->target)
                                                                      : nullptr;
}

// Yields null unless the window with id list is of class "LIST".
WINDOW* ListOf(WINDOW* frame)
{
    WINDOW* list = Window_FindById(frame, FOURCC("list"));
    return Inspector_IsClass(list, "LIST") ? list : nullptr;
}

// Reads cell 1, the Item column, because cell 0 holds the index text. It yields "" when the row
// has no such cell or the text is null.
std::string RowText(LISTROW* row)
{
    cstring<256> text;
    if (LISTCELL* cell = ListBox_GetCellAt(row, 1)) ListBox_GetItemText(cell, &text);
    return text.text ? text.text : "";
}

// Collects the item texts in list order; the handlers edit this copy and write it back as the
// whole content.
std::vector<std::string> Items(WINDOW* list)
{
    std::vector<std::string> items;
    for (LISTROW* row = ListBox_GetFirstRow(list); row; row = ListBox_GetNextRow(row)) items.push_back(RowText(row));
    return items;
}

// Counts rows from the first one. It returns -1 when wanted is not in the list.
int RowIndex(WINDOW* list, LISTROW* wanted)
{
    int i = 0;
    for (LISTROW* row = ListBox_GetFirstRow(list); row; row = ListBox_GetNextRow(row), i++)
        if (row == wanted) return i;
    return -1;
}

// With scale on, the stored value is a fraction of the items: 5 items and 0.5 give 4·0.5 + 0.5 =
// 2.5, floored to 2. With scale off, 2.7 floors to 2. A missing or non-finite value gives -1.
i32 SelectionIndex(TAVIKMENU* menu)
{
    float* s = Variable_Floats(&menu->selection);
    if (!s) return -1;
    float v = menu->scale ? float(menu->itemCount - 1) * s[0] + 0.5f : s[0];
    return std::isfinite(v) ? i32(std::floor(v)) : -1;
}

// Sets the menu's selected item at once (the item editor's one direct change).
void SetSelectionIndex(TAVIKMENU* menu, int index, int count)
{
    // This is the inverse of SelectionIndex. With scale on and 5 items, index 2 stores 2/4 = 0.5,
    // and fewer than 2 items store 1.0. With scale off, the index itself is stored.
    float* s = Variable_Floats(&menu->selection);
    if (!s) return;
    s[0] = menu->scale ? (count < 2 ? 1.0f : float(index) / float(count - 1)) : float(index);
    menu->shown = index;
    Object_Invalidate(menu);
}

// The content edit of the items, or a refusal on the control when the menu
// could not keep them. 1 when written.
int WriteContent(PARAM_BINDING* binding, WINDOW* frame, u32 controlId, const std::vector<std::string>& items,
                 string* redo, string* undo)
{
    // The checks run in order, and the first failure returns 0. An empty item gives no refusal
    // message. Too many characters and then too many items are refused on the control. Items join
    // with commas, so {"A","B"} becomes "A,B", and the old content text is passed along as the
    // undo value.
    TAVIKMENU* menu = MenuOf(binding);
    if (!menu) return 0;
    WINDOW* control = Window_FindById(frame, controlId);
    dstring content(512);
    for (size_t i = 0; i < items.size(); i++) {
        // An empty item would end the menu's list there and drop the items after it.
        if (items[i].empty()) return 0;
        if (i) content.AppendChar(',');
        content.Append(items[i].c_str());
    }
    if (i32(content.length) > MENU_CONTENT_LIMIT) {
        cstring<96> reason;
        reason.Format("The items take more than %d characters", MENU_CONTENT_LIMIT);
        Inspector_Refuse(control, reason.text);
        return 0;
    }
    if (i32(items.size()) > MENU_ITEM_LIMIT) {
        cstring<96> reason;
        reason.Format("A menu holds at most %d items", MENU_ITEM_LIMIT);
        Inspector_Refuse(control, reason.text);
        return 0;
    }
    // A list left empty by deletion writes an empty content, which passes both limits.
    return Inspector_WriteAttributeEdit(menu, "content", content.text, menu->content.text, redo, undo);
}

// Adds a flexible image button bound to handler with an empty attribute name. The bitmap entry is
// released right after the images are set, and only when it was found.
void ImageButton(StackBuilder& r, const char* id, const char* image, PARAM_HANDLER handler, WINDOW* owner)
{
    r.button(i32(Inspector_Id(id)), "", [&](WINDOW* w) {
         RESOURCE_ENTRY* entry = Resource_GetBitmap(&Resource_Manager, image);
         Button_SetImages(w, entry, nullptr, nullptr, nullptr);
         if (entry) Resource_Release(&Resource_Manager, entry);
         Inspector_BindExpression(&Editor_Document, w, "", nullptr, 0, handler, owner);
     }).flexible(1);
}

// Ignores every message but a button push and always returns 1. It does nothing without a selected
// row, a neighbour in the chosen direction, or a menu. After a successful write, the selection
// moves to the neighbour's index, so it follows the moved item.
long Move(PARAM_BINDING* binding, WINDOW* frame, int message, long id, bool up, string* redo, string* undo)
{
    if (message != MSG_BUTTON_PUSHED) return 1;
    WINDOW* list = ListOf(frame);
    LISTROW* row = ListBox_GetSelectedRow(list);
    LISTROW* other = row ? (up ? ListBox_GetPrevRow(row) : ListBox_GetNextRow(row)) : nullptr;
    TAVIKMENU* menu = MenuOf(binding);
    if (!other || !menu) return 1;
    dstring swapped(512);
    Menu_WriteSwappedContent(list, row, other, &swapped);
    std::vector<std::string> items = Items(list);
    // a and b are positions in the same list that Items just read, so both index into items.
    int a = RowIndex(list, row), b = RowIndex(list, other);
    std::swap(items[size_t(a)], items[size_t(b)]);
    if (WriteContent(binding, frame, u32(id), items, redo, undo)) SetSelectionIndex(menu, b, int(items.size()));
    return 1;
}

} // namespace

// Walks every row and writes rowB's text where rowA sits and rowA's where rowB sits: rows X, Y, Z
// with Y and Z swapped give "X,Z,Y". It appends to out without clearing it.
void Menu_WriteSwappedContent(WINDOW* list, void* rowA, void* rowB, string* out)
{
    bool first = true;
    for (LISTROW* row = ListBox_GetFirstRow(list); row; row = ListBox_GetNextRow(row)) {
        LISTROW* source = row == rowA ? static_cast<LISTROW*>(rowB) : row == rowB ? static_cast<LISTROW*>(rowA) : row;
        if (!first) out->AppendChar(',');
        out->Append(RowText(source).c_str());
        first = false;
    }
}

// Opening an item moves the focus to the name field. Selecting one enables Delete and copies the
// item's text into that field. A null row from ListRow_Check disables Delete and empties the
// field.
long Menu_ItemListHandler(PARAM_BINDING*, WINDOW* frame, int message, long, long a, long, string*, string*)
{
    WINDOW* name = Window_FindById(frame, FOURCC("name"));
    if (message == MSG_ITEM_OPENED) {
        Window_SetFocus(name, 1);
    } else if (message == MSG_ITEM_SELECTED) {
        LISTROW* row = ListRow_Check(reinterpret_cast<void*>(a));
        if (WINDOW* dele = Window_FindById(frame, FOURCC("dele"))) Window_Enable(dele, row != nullptr);
        if (Inspector_IsClass(name, "TEXTFIELD")) TextField_SetText(name, row ? RowText(row).c_str() : "");
    }
    return 1;
}

// Each text change rewrites only the selected item and cuts it to MENU_NAME_LIMIT characters. An
// emptied field makes WriteContent return 0, so nothing is written until the text is non-empty
// again. The selection stays on the edited index.
long Menu_ItemNameHandler(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long, string* redo,
                          string* undo)
{
    if (message != MSG_TEXT_CHANGED) return 1;
    WINDOW* list = ListOf(frame);
    LISTROW* row = ListBox_GetSelectedRow(list);
    TAVIKMENU* menu = MenuOf(binding);
    if (!row || !menu) return 1;
    std::vector<std::string> items = Items(list);
    int index = RowIndex(list, row);
    items[size_t(index)] = a ? reinterpret_cast<const char*>(a) : "";
    if (items[size_t(index)].size() > size_t(MENU_NAME_LIMIT)) items[size_t(index)].resize(size_t(MENU_NAME_LIMIT));
    if (WriteContent(binding, frame, u32(id), items, redo, undo)) SetSelectionIndex(menu, index, int(items.size()));
    return 1;
}

// Removes the selected item and writes the rest. The menu's selection is not moved.
long Menu_DeleteItemHandler(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long, long, string* redo,
                            string* undo)
{
    if (message != MSG_BUTTON_PUSHED) return 1;
    WINDOW* list = ListOf(frame);
    LISTROW* row = ListBox_GetSelectedRow(list);
    if (!row || !ListBox_GetFirstRow(list)) return 1;
    std::vector<std::string> items = Items(list);
    items.erase(items.begin() + RowIndex(list, row));
    WriteContent(binding, frame, u32(id), items, redo, undo);
    return 1;
}

// Appends "Option n+1", so three items gain "Option 4", which becomes the selection at index 3 of
// 4. The item limit in WriteContent refuses an addition past MENU_ITEM_LIMIT.
long Menu_AddItemHandler(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long, long, string* redo,
                         string* undo)
{
    if (message != MSG_BUTTON_PUSHED) return 1;
    TAVIKMENU* menu = MenuOf(binding);
    if (!menu) return 1;
    std::vector<std::string> items = Items(ListOf(frame));
    int n = int(items.size());
    items.push_back("Option " + std::to_string(n + 1));
    if (WriteContent(binding, frame, u32(id), items, redo, undo)) SetSelectionIndex(menu, n, n + 1);
    return 1;
}

long Menu_MoveItemUpHandler(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long, long, string* redo,
                            string* undo)
{
    return Move(binding, frame, message, id, true, redo, undo);
}

long Menu_MoveItemDownHandler(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long, long, string* redo,
                              string* undo)
{
    return Move(binding, frame, message, id, false, redo, undo);
}

// Builds the page when create is nonzero. On every call it refreshes the fields and rebuilds the
// item list from the menu, and it returns 1 in every path.
int TavikMenu_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    TAVIKMENU* menu = MenuOf(handle);
    if (!menu) return 1;
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (create) {
        const char* texts[] = {"Scale Output XXX", "Transparent XXX", "Font Size", "Alignment", "Color", "Items"};
        INSPECTOR_METRICS m = Inspector_Metrics(texts, 6);
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        Inspector_CheckboxRow(b, m, "scal", "Scale Output", nullptr, [&](WINDOW* w) {
            // The binding flips bit mask 1 of scale, viewed as a u32 word, and the refresh reads
            // scale & 1.
            Inspector_BindFlag(d, w, "scale", reinterpret_cast<u32*>(&menu->scale), 1, menu);
        });
        Inspector_CheckboxRow(b, m, "jtra", "Transparent", "See-through object",
                              [&](WINDOW* w) { Inspector_BindTransparent(d, w, menu); });
        Inspector_FontSizeRow(b, m, menu);
        Inspector_AlignmentRow(b, m, menu);
        Inspector_ColorRow(b, m, "Color", "rgb0", "Color of the object", &menu->color, &menu->activeColor, 0, 1, menu);
        b.separator(0, 0x282828);
        b.staticText(0, "Items").fixed(m.rowHeight);
        // The list has two columns, Index and Item (85 wide). RowText reads the Item column, and
        // every refresh fills it.
        b.control("LIST", i32(FOURCC("list")), [&](WINDOW* w) {
             ListBox_SetCompareCallback(w, nullptr);
             ListBox_AddColumn(w, "Index", nullptr, 0, 0, nullptr);
             ListBox_SetColumnWidth(ListBox_AddColumn(w, "Item", nullptr, 0, 0, nullptr), 85);
             Inspector_BindExpression(d, w, "", nullptr, 0, Menu_ItemListHandler, menu);
         }).fixed(200);
        b.textField(i32(FOURCC("name")), [&](WINDOW* w) {
             // The field's limit matches the truncation in Menu_ItemNameHandler.
             TextField_SetMaxLength(w, MENU_NAME_LIMIT);
             Inspector_BindExpression(d, w, "", nullptr, 0, Menu_ItemNameHandler, menu);
         }).fixed(m.rowHeight);
        b.horizontalStack(0, [&](StackBuilder& r) {
             ImageButton(r, "dele", "tavikplugin/icon_button_minimize", Menu_DeleteItemHandler, menu);
             // The id is four characters including a trailing space, and the refresh looks it up
             // by the same four characters.
             ImageButton(r, "add ", "tavikplugin/icon_button_maximize", Menu_AddItemHandler, menu);
             ImageButton(r, "mvup", "tavikplugin/icon_button_up", Menu_MoveItemUpHandler, menu);
             ImageButton(r, "mvdn", "tavikplugin/icon_button_down", Menu_MoveItemDownHandler, menu);
         }).fixed(m.rowHeight);
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    Inspector_SelectAlignment(Window_FindById(frame, INSPECTOR_ALIGNMENT_ID), menu);
    Inspector_CheckById(frame, FOURCC("jtra"), Window_IsTransparent(menu));
    Inspector_CheckById(frame, FOURCC("scal"), menu->scale & 1);
    Inspector_SetColorById(frame, FOURCC("rgb0"), menu->color);
    Inspector_ShowFontSize(Window_FindById(frame, INSPECTOR_FONT_SIZE_ID), menu);
    // Add is enabled only while the menu holds fewer than MENU_ITEM_LIMIT items.
    if (WINDOW* add = Window_FindById(frame, FOURCC("add "))) Window_Enable(add, menu->itemCount < MENU_ITEM_LIMIT);
    WINDOW* list = ListOf(frame);
    if (!list) return 1;
    // The list is rebuilt on every refresh, and Delete stays disabled until a row matching the
    // selection is added.
    ListBox_Clear(list);
    ListBox_SetCompareCallback(list, nullptr);
    WINDOW* dele = Window_FindById(frame, FOURCC("dele"));
    Window_Enable(dele, 0);
    if (!menu->itemCount) return 1;
    i32 selected = SelectionIndex(menu);
    LISTROW* shown = nullptr;
    // The loop stops at itemCount, at MENU_ITEMS, or at the first row that cannot be added. Each
    // row keeps its index as its data.
    for (i32 i = 0; i < menu->itemCount && i < MENU_ITEMS; i++) {
        cstring<16> index;
        index.Format("%d", int(i));
        LISTROW* row = ListBox_AddRow(list, index.text, nullptr, u64(i), 0, nullptr);
        if (!row) break;
        ListBox_AddCell(row, menu->items[i].text, nullptr, 0, 0, nullptr);
        if (i == selected) shown = row;
    }
    // A row is shown only when SelectionIndex falls inside the added rows. A selection of -1 or
    // one out of range leaves Delete disabled and the name field unchanged.
    if (shown) {
        ListBox_ShowRow(shown);
        Window_Enable(dele, 1);
        Inspector_SetTextById(frame, FOURCC("name"), menu->items[selected].text);
    }
    return 1;
}
