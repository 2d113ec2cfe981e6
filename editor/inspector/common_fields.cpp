// The common rows at the top of the "Properties" page: the caption, the name
// with the group button, and for project windows the position and size with
// the alignment and distribution buttons. The page's own message procedure
// acts on them; the caption update fills them.
#include "controls/button.h"
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "host/keys.h"
#include "render/bridge/font_metrics.h"
#include "render/resources/resource_manager.h"
#include "windows/builder.h"
#include "windows/hint.h"
#include "windows/window.h"

namespace {

constexpr COLOR SEPARATOR_COLOR = 0x282828;
constexpr i32 BUTTON_SIZE = 16;
// The runtime cuts names here (Object_SetName).
constexpr i32 NAME_LIMIT = 67;

// Parent of the caption row, recorded at build time; Block checks it again before every use.
WINDOW* g_block = nullptr; // the common block of page 0

// The button gets the bitmap the lookup found, or null when it is missing. The lookup's entry is
// then released.
void SetButtonImage(WINDOW* button, const char* image)
{
    RESOURCE_ENTRY* entry = Resource_GetBitmap(&Resource_Manager, image);
    Button_SetImages(button, entry, nullptr, nullptr, nullptr);
    if (entry) Resource_Release(&Resource_Manager, entry);
}

// The button has no text, takes its id from Inspector_Id and is fixed at BUTTON_SIZE in the stack.
void ImageButton(StackBuilder& b, const char* id, const char* image)
{
    b.button(i32(Inspector_Id(id)), "", [image](WINDOW* w) {
         SetButtonImage(w, image);
         Button_SetStyle(w, 0);
         Button_SetTextColors(w, 0, 0x3F608080, 0x5000, 0x606060);
     }).fixed(BUTTON_SIZE);
}

// One half of a coordinate row: label, field, buttons.
void Group(StackBuilder& row, i32 labelWidth, const char* label, const char* field, const char* id1, const char* image1,
           const char* id2, const char* image2)
{
    // Spacing is 2, and each half takes a flexible share of 1, so the two halves of a row split it
    // evenly.
    row.stack(
           0, 0,
           [&](StackBuilder& g) {
               g.staticText(0, label).fixed(labelWidth);
               g.textField(i32(Inspector_Id(field))).flexible(1);
               ImageButton(g, id1, image1);
               ImageButton(g, id2, image2);
           },
           2)
        .flexible(1);
}

// Gives null unless there is a panel, the block is still a window and its parent is panel 0. A
// block of a destroyed or replaced page is then never touched.
WINDOW* Block()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!d->panelCount || !Window_IsWindow(g_block) || Window_GetParent(g_block) != d->panels[0]) return nullptr;
    return g_block;
}

} // namespace

// Font size 12 sets the sizes. The row height is the line height plus 8, and the label width is
// the widest of the four coordinate labels. The result is the stacked size plus one spacing; the
// page's minimum height is that plus 8.
i32 Inspector_BuildCommonBlock(WINDOW* page, EDITOR_DOCUMENT* d)
{
    zvOskelBridge::FontMetrics metrics(12);
    const i32 rowHeight = metrics.lineMetrics() + 8;
    const char* coordinates[] = {"X:", "Y:", "W:", "H:"};
    const i32 labelWidth = metrics.measureLines(coordinates, 4).width;
    const char* name[] = {"Name"};
    const i32 nameWidth = metrics.measureLines(name, 1).width;
    StackBuilder b = StackBuilder::vertical(page, 0, Inspector_StackLayout());
    // The caption names what is selected; the group button ends the name row.
    WINDOW* caption = nullptr;
    b.staticText(i32(FOURCC("type")), "").capture(&caption).fixed(rowHeight);
    // The caption's parent is the block that the later updates search by id.
    g_block = Window_GetParent(caption);
    b.horizontalStack(0, [&](StackBuilder& row) {
         row.staticText(0, "Name").fixed(nameWidth);
         // The field stops at the same length at which the runtime cuts names, so what is typed is
         // what is stored.
         row.textField(i32(FOURCC("text")), [](WINDOW* w) { TextField_SetMaxLength(w, NAME_LIMIT); }).flexible(1);
         ImageButton(row, "grou", "editor/group");
     }).fixed(rowHeight);
    b.separator(0, SEPARATOR_COLOR);
    EditorWindowHandle* first = d->selectionCount ? d->selection[0] : nullptr;
    // The coordinate rows depend on the selection at build time; a later change of selection
    // neither adds nor removes them until the page is rebuilt.
    if (first && first->recordKind == 1) {
        b.horizontalStack(0, [&](StackBuilder& row) {
             Group(row, labelWidth, "X:", "x   ", "alil", "editor/align_left", "alir", "editor/align_right");
             Group(row, labelWidth, "W:", "widt", "aliw", "editor/align_width", "disx", "editor/distribute_horizontal");
         }).fixed(rowHeight);
        b.horizontalStack(0, [&](StackBuilder& row) {
             Group(row, labelWidth, "Y:", "y   ", "alit", "editor/align_top", "alib", "editor/align_bottom");
             Group(row, labelWidth, "H:", "heig", "alih", "editor/align_height", "disy", "editor/distribute_vertical");
         }).fixed(rowHeight);
        b.separator(0, SEPARATOR_COLOR);
    }
    Inspector_UpdateCaption();
    i32 top = b.totalSize() + b.getSpacing();
    page->layout.minWidth = 230;
    page->layout.minHeight = top + 8;
    return top;
}

// With 2 or more in one group the caption reads "Group of 2 Objects"; otherwise 3 selected give "3
// Objects". One window gives its kind's display name, else its class name, else its window class.
// None gives an empty caption.
void Inspector_UpdateCaption()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    WINDOW* block = Block();
    u32 n = d->selectionCount;
    EditorWindowHandle* current = Editor_AnchorEntry();
    bool oneGroup = false;
    cstring<128> caption;
    if (n >= 2 && Editor_SelectionIsOneGroup()) {
        oneGroup = true;
        caption.Format("Group of %d Objects", int(n));
    } else if (n >= 2) {
        caption.Format("%d Objects", int(n));
    } else if (n == 1 && current && Window_IsWindow(current->window)) {
        EditorObject* kind = current->kind;
        if (kind && kind->displayName.length)
            caption.AssignString(&kind->displayName);
        else if (kind && kind->className.length)
            caption.AssignString(&kind->className);
        else
            caption.Assign(Inspector_ClassName(current->window));
    }
    // Without a live block the caption is computed but nothing is shown.
    if (!block) return;
    if (WINDOW* type = Window_FindById(block, FOURCC("type"))) Window_SetText(type, caption.text);
    if (WINDOW* name = Window_FindById(block, FOURCC("text")); Inspector_IsClass(name, "TEXTFIELD"))
        TextField_SetText(name, current && Window_IsWindow(current->window) ? current->window->text.text : "");
    // Alignment needs two windows and distribution three. With two selected, align is enabled and
    // distribute is not.
    for (const char* id : {"alil", "alir", "alit", "alib", "aliw", "alih"})
        if (WINDOW* w = Window_FindById(block, Inspector_Id(id))) Window_Enable(w, n >= 2);
    for (const char* id : {"disx", "disy"})
        if (WINDOW* w = Window_FindById(block, Inspector_Id(id))) Window_Enable(w, n >= 3);
    // The group button is hidden below two windows. Its image and hint switch to ungrouping when
    // the selection is one group.
    if (WINDOW* group = Window_FindById(block, FOURCC("grou"))) {
        Window_Show(group, n >= 2, 0);
        if (n >= 2) {
            SetButtonImage(group, oneGroup ? "editor/ungroup" : "editor/group");
            cstring<128> hint;
            hint.Format("%s\n\x03(%s+G)", oneGroup ? "UnGroup Selection" : "Group Selection", Mac_GetKeyName(2));
            Window_SetHint(group, hint.text);
        }
    }
    Editor_UpdateGeometryFields();
}
