// Writing and reading the dock layout text.
#include "controls/dock_layout.h"

#include <algorithm>
#include <cstring>

#include "controls/dock_area.h"
#include "controls/text_cut.h"
#include "windows/window_xml.h"

namespace {

// Loaded rectangles stay far from the ends of 32-bit arithmetic.
constexpr i32 kMaxCoordinate = 1000000;

// Yields an empty string when the window has no class or the class has no text.
const char* ClassName(WINDOW* w) { return w->klass && w->klass->text.text ? w->klass->text.text : ""; }

// Any kind other than the two splitter kinds is written as GROUP.
const char* KindName(i32 kind)
{
    switch (kind) {
    case DOCK_HORIZONTAL: return "HORIZONTAL";
    case DOCK_VERTICAL: return "VERTICAL";
    default: return "GROUP";
    }
}

// A leaf without a window writes nothing, so the text never names an empty slot.
void WriteLeaf(string* out, DOCKAREA* leaf)
{
    WINDOW* w = DockArea_LeafWindow(leaf);
    if (!w) return;
    out->Append("<WINDOW class=\"");
    out->Append(ClassName(w));
    out->Append("\" text=\"");
    // Only quote and backslash are escaped, and only in the title; the class name is written as it
    // is.
    out->AppendEscaped(w->text.text, "\"\\");
    // An id of 0 is omitted; the reader then gets 0 back from TakeInt.
    if (w->id) out->AppendFormat("\" id=\"%u", w->id);
    out->AppendFormat("\" flags=\"%d\" visible=\"%d\" group=\"%d\"/>\n", i32(leaf->flags), Window_IsVisible(w),
                      leaf->group);
}

i32 TakeInt(XML_TAG* tag, const char* name, i32 min, i32 max)
{
    // v starts at 0, so 0 is returned whenever the attribute call leaves it untouched.
    cstring<16> key;
    key.Assign(name);
    i32 v = 0;
    Xml_TakeAttrInts(&tag->attributes, &key, &v, min, max, 0, 1);
    return v;
}

void TakeString(XML_TAG* tag, const char* name, string* out)
{
    cstring<16> key;
    key.Assign(name);
    out->Clear();
    Xml_TakeAttrString(&tag->attributes, &key, out);
}

// This is the area that new elements are appended to: the innermost open area, or the root when
// none is open.
DOCKAREA* Filling(DOCKWINDOW* dock) { return dock->filling ? dock->filling : &dock->root; }

bool Named(const XML_TAG* tag, const char* name) { return tag->text && std::strcmp(tag->text, name) == 0; }

void OpenArea(DOCKLAYOUTREADER* r, XML_TAG* tag, i32 kind)
{
    DOCKWINDOW* dock = r->dock;
    DOCKAREA* parent = Filling(dock);
    // Groups hold only windows, and nesting stays shallow enough for the
    // recursive writer and limits.
    if (parent->kind == DOCK_GROUP || DockArea_Depth(parent) + 1 > DOCK_MAX_DEPTH) return;
    // Only areas actually created are pushed on levels. A refused element's closing tag then finds
    // another tag on top and is ignored, so its children go into the enclosing area.
    DOCKAREA* area = DockArea_New(dock, kind);
    if (!area) return;
    area->rect.x = TakeInt(tag, "x", -kMaxCoordinate, kMaxCoordinate);
    area->rect.y = TakeInt(tag, "y", -kMaxCoordinate, kMaxCoordinate);
    area->rect.width = TakeInt(tag, "width", 0, kMaxCoordinate);
    area->rect.height = TakeInt(tag, "height", 0, kMaxCoordinate);
    List_Append<DOCKAREALIST, DOCKAREA>(parent, area);
    dock->filling = area;
    r->levels.emplace_back(tag, area);
}

void OpenWindow(DOCKLAYOUTREADER* r, XML_TAG* tag)
{
    DOCKWINDOW* dock = r->dock;
    cstring<256> className, text;
    TakeString(tag, "class", &className);
    TakeString(tag, "text", &text);
    // id and flags are read over the full int range and then reinterpreted as unsigned.
    u32 id = u32(TakeInt(tag, "id", INT_MIN, INT_MAX));
    u32 flags = u32(TakeInt(tag, "flags", INT_MIN, INT_MAX));
    i32 visible = TakeInt(tag, "visible", INT_MIN, INT_MAX);
    i32 group = TakeInt(tag, "group", INT_MIN, INT_MAX);
    // The window is found among the dock's existing children by class, text and id; nothing is
    // created.
    WINDOW* w = Window_FindChildByClass(dock, className.text, &text, id);
    // A window already placed by this layout keeps its first place.
    if (!w || Window_GetParent(w) != dock || Dock_FindLeaf(w)) return;
    DOCKAREA* parent = Filling(dock);
    if (parent->kind != DOCK_GROUP) {
        // A window outside a group gets a group of its own.
        if (DockArea_Depth(parent) + 2 > DOCK_MAX_DEPTH) return;
        DOCKAREA* made = DockArea_New(dock, DOCK_GROUP);
        if (!made) return;
        // A group made directly under the root takes the whole client area; otherwise it takes its
        // parent's rectangle.
        made->rect = parent->kind == DOCK_ROOT
                         ? WINDOWRECT{0, 0, Window_GetClientWidth(dock), Window_GetClientHeight(dock)}
                         : parent->rect;
        List_Append<DOCKAREALIST, DOCKAREA>(parent, made);
        parent = made;
    }
    DOCKAREA* leaf = DockArea_New(dock, DOCK_LEAF);
    if (!leaf) return;
    leaf->flags = flags;
    leaf->group = group;
    leaf->rect = parent->rect;
    leaf->window = w;
    DockArea_SetTitle(leaf, w->text.text);
    List_Append<DOCKAREALIST, DOCKAREA>(parent, leaf);
    Dock_SetLeafProperty(w, leaf);
    Window_Show(w, visible ? 1 : 0, 0);
    // Windows are recorded even if their leaf is later dropped, so Dock_LoadLayout can hide them.
    r->placed.push_back(w);
}

// Areas left without windows go as a group does when its last leaf goes.
DOCKAREA* FindEmpty(DOCKAREA* root)
{
    // Returns the first non-leaf area without children in walk order, or null.
    DOCKAREA* found = nullptr;
    DockArea_Walk(root, [&](DOCKAREA* a) {
        if (!found && a->kind != DOCK_LEAF && !a->first) found = a;
    });
    return found;
}

} // namespace

int Dock_ReadLayoutTag(XML_TAG* tag, void* context, i32 event)
{
    auto* r = static_cast<DOCKLAYOUTREADER*>(context);
    if (!r || !r->dock || !tag) return 0;
    // A self-closing element arrives as XML_EVENT_EMPTY, and the two ifs treat it as an open
    // immediately followed by a close.
    if (event == XML_EVENT_OPEN || event == XML_EVENT_EMPTY) {
        if (Named(tag, "HORIZONTAL"))
            OpenArea(r, tag, DOCK_HORIZONTAL);
        else if (Named(tag, "VERTICAL"))
            OpenArea(r, tag, DOCK_VERTICAL);
        else if (Named(tag, "GROUP"))
            OpenArea(r, tag, DOCK_GROUP);
        else if (Named(tag, "WINDOW"))
            OpenWindow(r, tag);
    }
    if (event == XML_EVENT_CLOSE || event == XML_EVENT_EMPTY) {
        // Only the element that opened the current area closes it; other
        // closing tags (skipped elements, closes past the root) change nothing.
        if (!r->levels.empty() && r->levels.back().first == tag) {
            DOCKAREA* parent = DockArea_Parent(r->levels.back().second);
            // Closing an area hands filling back to its parent, or to null when the parent is the
            // root, which Filling then maps to the root.
            r->dock->filling = parent && parent->kind != DOCK_ROOT ? parent : nullptr;
            r->levels.pop_back();
        }
    }
    return 0;
}

void Dock_WriteLayoutXml(string* out, DOCKAREA* first)
{
    // The writer recurses into each non-leaf: an opening tag with the rectangle, the subtree, then
    // the matching closing tag.
    for (DOCKAREA* a = first; a; a = a->next) {
        if (a->kind == DOCK_LEAF) {
            WriteLeaf(out, a);
            continue;
        }
        const char* name = KindName(a->kind);
        out->AppendFormat("<%s x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\">\n", name, a->rect.x, a->rect.y,
                          a->rect.width, a->rect.height);
        Dock_WriteLayoutXml(out, a->first);
        out->AppendFormat("</%s>\n", name);
    }
}

void Dock_SaveLayout(WINDOW* window, string* out)
{
    if (!out) return;
    // The output is cleared before the cast, so a non-dock window yields empty text.
    out->Clear();
    DOCKWINDOW* dock = Dock_Cast(window);
    if (!dock) return;
    Dock_PruneLeaves(dock);
    Dock_WriteLayoutXml(out, dock->root.first);
}

void Dock_LoadLayout(WINDOW* window, const char* text)
{
    DOCKWINDOW* dock = Dock_Cast(window);
    if (!dock || !text || !*text) return;
    std::vector<WINDOW*> docked;
    // The windows docked now are collected before the areas are deleted, so those left without a
    // place can be hidden afterwards.
    DockArea_Walk(&dock->root, [&](DOCKAREA* a) {
        if (WINDOW* w = DockArea_LeafWindow(a)) docked.push_back(w);
    });
    Dock_DeleteAreas(dock);

    DOCKLAYOUTREADER reader;
    reader.dock = dock;
    {
        XML_DOCUMENT document;
        Xml_Parse(&document, text, Dock_ReadLayoutTag, &reader);
    }
    // A text with unclosed elements would otherwise leave filling pointing into the tree.
    dock->filling = nullptr;

    // Only the first root area is laid out and shown: the others go.
    while (dock->root.first && dock->root.first->next) DockArea_Delete(dock->root.last);
    while (DOCKAREA* empty = FindEmpty(&dock->root)) DockArea_RemoveEmpty(empty);
    // Windows docked before or named by the text that have no place now are hidden.
    docked.insert(docked.end(), reader.placed.begin(), reader.placed.end());
    // A window may appear in the list twice; it is hidden only when it has no leaf now.
    for (WINDOW* w : docked)
        if (!Dock_FindLeaf(w)) Window_Show(w, 0, 0);
    Dock_LayOut(dock);
    // A docked, non-floating dock is also fitted to its client area.
    if (Window_GetParent(dock) && !dock->floating) Dock_LayOutInClient(dock);
    Window_Invalidate(dock);
}
