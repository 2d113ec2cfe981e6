// The creation palette: one table of the kinds by category. A row dragged
// out starts a drop of its kind onto the canvas; a double-clicked row
// creates its kind at (20, 20) in the selected container.
#include <cstring>

#include "controls/dragdrop.h"
#include "controls/frame.h"
#include "controls/table_view.h"
#include "editor/creation_palette.h"
#include "editor/editor_document.h"
#include "render/gfx.h"
#include "render/resources/image_resource.h"
#include "render/resources/resource_manager.h"
#include "windows/cursor.h"
#include "windows/window.h"

// Indexed by category number; Editor_BuildCreationTable walks categories 0 to 5 in this order.
const char* const CreationPalette_SectionTitles[CREATION_SECTIONS] = {
    "Continuous Controls", "Discrete Controls", "Display", "Graphics", "Sequencer", "Utility",
};

// Side of the square drag image used for a kind without a bitmap icon.
static constexpr i32 NO_ICON_SIZE = 48;

static const char* Kind_ShownName(const EditorObject* kind)
{
    return kind->displayName.length ? kind->displayName.text : kind->className.text;
}

// Only a bitmap resource serves as an icon; any other resource kind counts as none.
static BITMAP* Kind_IconBitmap(const EditorObject* kind)
{
    return kind->icon && kind->icon->kind == RESOURCE_BITMAP ? static_cast<BITMAP*>(kind->icon->data) : nullptr;
}

// Builds every section, even a category with no kinds, which keeps its header. Row identifiers are
// class names, which Palette_Kind later matches. Does nothing unless table is a table view.
void Editor_BuildCreationTable(WINDOW* table)
{
    if (!TableView_Cast(table)) return;
    TableViewContent content;
    content.dragEnabled = true;
    for (int category = 0; category < CREATION_SECTIONS; category++) {
        TableViewSection section;
        section.title = CreationPalette_SectionTitles[category];
        TableViewCellConfiguration header;
        header.title = section.title;
        section.header = header;
        auto it = Editor_Document.kindsByCategory.find(u32(category));
        if (it != Editor_Document.kindsByCategory.end())
            for (EditorObject* kind : it->second) {
                TableViewRow row;
                row.identifier = kind->className.text;
                row.configuration.title = Kind_ShownName(kind);
                // Rows of kinds without a bitmap icon have no image.
                if (Kind_IconBitmap(kind))
                    row.configuration.image = std::make_shared<zvOskelBridge::AutoManagedBitmap>(kind->icon);
                section.rows.push_back(std::move(row));
            }
        content.sections.push_back(std::move(section));
    }
    TableView_Configure(table, content);
}

// The kind of a palette row: its key is the class name, compared exactly.
static EditorObject* Palette_Kind(const char* key)
{
    // Scans every category in turn; if two kinds share a class name, the first found wins.
    if (!key) return nullptr;
    for (const auto& [category, kinds] : Editor_Document.kindsByCategory)
        for (EditorObject* kind : kinds)
            if (std::strcmp(kind->className.text, key) == 0) return kind;
    return nullptr;
}

// A kind without an icon is dragged as a plain square.
static int Palette_PaintNoIcon(WINDOW*, int width, int height)
{
    // Paints the whole drag image with one fill and returns 0.
    Gfx_Driver.FillRect(0, 0, width, height, 0xD47F7F7F);
    return 0;
}

// Starts a drag carrying an EDITOR_DRAG_OBJECT record with the row's kind. The image is centred on
// the pointer when the pointer is over the table, else on the table's centre.
static void Palette_StartDrag(WINDOW* panel, const char* key, CURSOR* cursor)
{
    EditorObject* kind = Palette_Kind(key);
    WINDOW* table = Window_FindById(panel, CREATION_TABLE_ID);
    if (!kind || !Cursor_IsCursor(cursor) || !Window_IsWindow(table)) return;
    i32 x = cursor->window == table ? cursor->x : table->rect.width / 2;
    i32 y = cursor->window == table ? cursor->y : table->rect.height / 2;
    EDITOR_DRAGDATA data = {EDITOR_DRAG_OBJECT, 0, nullptr, 0, 0, kind};
    BITMAP* icon = Kind_IconBitmap(kind);
    if (icon) {
        // Icon size in window units is halved once per scaleShift step. Example: 64 with shift 1
        // gives 32, so the image starts 16 left of the pointer.
        i32 w = icon->width >> icon->scaleShift, h = icon->height >> icon->scaleShift;
        Window_DoDragDrop(cursor, icon, u64(uintptr_t(&data)), x - w / 2, y - h / 2, table);
    } else {
        Window_DoDragDropCustom(cursor, Palette_PaintNoIcon, NO_ICON_SIZE, NO_ICON_SIZE, u64(uintptr_t(&data)),
                                x - NO_ICON_SIZE / 2, y - NO_ICON_SIZE / 2, table);
    }
}

// Rows answer a double-click to the panel as MSG_ITEM_OPENED (b = the key,
// c = the text shown); the table itself only highlights.
static long Palette_TableFilter(WINDOW* table, int message, long a, long b, long c)
{
    // Only double-clicks are intercepted; everything else goes straight to the table view.
    if (message != MSG_LBUTTONDBLCLK) return TableView_Message(table, message, a, b, c);
    TABLEVIEWWINDOW* t = TableView_Cast(table);
    std::string key, title;
    if (t) {
        i32 sx = 0, sy = 0;
        Window_GetScrollPos(table, &sx, &sy);
        // b and c are view coordinates; adding the scroll compares them with content-space row
        // frames. If rows overlap, the last match wins.
        i64 px = i64(b) + sx, py = i64(c) + sy;
        for (const TABLEVIEWSECTION& s : t->sections)
            for (const auto& row : s.rows) {
                const GFXRECT& f = row.second->frame;
                if (px >= f.x && px < i64(f.x) + f.width && py >= f.y && py < i64(f.y) + f.height)
                    key = row.first, title = row.second->normal.title;
            }
    }
    // The table handles the click before the parent hears of it. key and title live only until
    // this function returns.
    long answer = TableView_Message(table, message, a, b, c);
    WINDOW* parent = Window_GetParent(table);
    if (!key.empty() && parent)
        Window_SendMessage(parent, MSG_ITEM_OPENED, Window_GetId(table), long(key.c_str()), long(title.c_str()));
    return answer;
}

long CreationPalette_Message(WINDOW* panel, int message, long a, long b, long c)
{
    // The panel's class procedure sees every message first; any nonzero answer ends handling here.
    if (long answer = Window_CallClassMessage(panel, message, a, b, c)) return answer;
    EDITOR_DOCUMENT* d = &Editor_Document;
    switch (message) {
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: Window_SetFocus(panel, 0); return 0;
    case MSG_INIT: {
        WINDOW* table =
            Window_Create("TABLEVIEW", "", panel, CREATION_TABLE_ID, {}, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
        if (!table) return 0;
        Window_SetMessageProc(table, Palette_TableFilter, 0);
        d->palettePanel = panel;
        d->creationTable = table;
        return 0;
    }
    case MSG_DESTROY:
        // Only clears the document's pointers when they belong to this panel.
        if (d->palettePanel == panel) d->palettePanel = d->creationTable = nullptr;
        return 0;
    case MSG_ITEM_DRAGGED:
        if (a != CREATION_TABLE_ID) return 0;
        // b is the row's key and c is the cursor.
        Palette_StartDrag(panel, reinterpret_cast<const char*>(b), reinterpret_cast<CURSOR*>(c));
        return 1;
    case MSG_ITEM_OPENED: {
        if (a != CREATION_TABLE_ID) return 0;
        EditorObject* kind = Palette_Kind(reinterpret_cast<const char*>(b));
        if (!kind) return 0;
        // With no text shown (c is 0), the kind's shown name becomes the object's name.
        Editor_CreateObject(kind, c ? reinterpret_cast<const char*>(c) : Kind_ShownName(kind),
                            Editor_FindCreationTarget(), 20, 20);
        return 1;
    }
    default: return 0;
    }
}
