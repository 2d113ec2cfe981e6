// The base behaviour of object kinds: creating, deleting and copying windows
// through edit texts, selecting, and the base context menu.
#include "editor/editor_object.h"

#include <strings.h>

#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "render/resources/resource_manager.h"
#include "windows/window.h"
#include "windows/window_xml.h"

// A null class becomes the empty name.
EditorObject::EditorObject(const char* windowClass) { className.Assign(windowClass ? windowClass : ""); }

EditorObject::~EditorObject()
{
    // Dropping the icon releases its resource reference; a linked kind also leaves its list.
    SetIcon(nullptr);
    if (owner) List_UnlinkNode<EditorObjectList, EditorObject>(this);
}

void EditorObject::SetIcon(RESOURCE_ENTRY* bitmap)
{
    // The new bitmap is referenced before the old one is released, so setting the same entry again
    // keeps it referenced through the swap.
    if (bitmap) Resource_AddRef(&Resource_Manager, bitmap);
    if (icon) Resource_Release(&Resource_Manager, icon);
    icon = bitmap;
}

int EditorObject::OnCheckName(const char*, WINDOW*) { return 1; }

void EditorObject::OnCreate(const char* name, WINDOW* parent, string* redo, string*, i32 x, i32 y)
{
    if (!Window_IsWindow(parent) || !redo) return;
    u32 id = 0;
    // The new id is one more than the largest child id below 0x20202020, and larger ids are
    // ignored: children with ids 3 and 7 give 8, and no children give 1.
    for (WINDOW* c = parent->first; c; c = c->next)
        if (c->id < 0x20202020u && c->id > id) id = c->id;
    id++;
    dstring piece(1024);
    int depth = 0;
    // Below the root design, the parent's path is written around the COPY element and its depth of
    // tags is closed after it; a path that cannot be written ends the call with redo unchanged.
    if (parent != Editor_Document.rootDesign) {
        depth = Window_XmlWritePath(parent, &piece, Editor_Document.rootDesign);
        if (depth < 0) return;
    }
    piece.Append("<COPY>\n");
    cstring<256> text;
    text.Assign(name ? name : "");
    WINDOWRECT r = {x, y, defaultWidth, defaultHeight};
    Window_XmlWriteTag(&piece, className.text, &text, &r, id, 0, 0, nullptr, nullptr,
                       WINDOW_XML_TEXT | WINDOW_XML_X | WINDOW_XML_Y | WINDOW_XML_WIDTH | WINDOW_XML_HEIGHT |
                           WINDOW_XML_ID | WINDOW_XML_GROUP | WINDOW_XML_SELF_CLOSE);
    piece.Append("</COPY>\n");
    Window_XmlWriteCloseTags(&piece, depth);
    // Only a text that EditText_Complete accepts reaches redo; no undo text is written here.
    if (EditText_Complete(&piece)) redo->AppendString(&piece);
}

void EditorObject::OnAutoMap(void*) {}

void EditorObject::OnDelete(void* item, string* redo, string* undo)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    if (!h || !Window_IsWindow(h->window) || !redo || !undo) return;
    WINDOW* w = h->window;
    dstring r(1024), u(65536), path(1024);
    // Redo gets the parent path and a DELETE element naming the window by identity; undo gets the
    // full window XML under the same path.
    int depth = EditText_ParentPath(&path, w);
    if (depth < 0) return;
    r.AppendString(&path);
    r.Append("<DELETE>\n");
    if (!Window_WriteXml(w, &r, WINDOW_XML_IDENTITY, 0, 0)) return;
    r.Append("</DELETE>\n");
    Window_XmlWriteCloseTags(&r, depth);
    // The window comes back at the end of its siblings, then goes back to its place.
    u.AppendString(&path);
    if (!Window_WriteXml(w, &u, WINDOW_XML_ALL, 0, 0)) return;
    Window_XmlWriteCloseTags(&u, depth);
    cstring<32> z;
    z.Format("z=\"%d\"", Window_GetIndex(w));
    if (!EditText_Element(&u, w, EDIT_IDENTITY_ATTRS, nullptr, 0, z.text)) return;
    // Both texts are appended only after every step succeeded, so a failure leaves redo and undo
    // untouched.
    if (!EditText_Complete(&r) || !EditText_Complete(&u)) return;
    redo->AppendString(&r);
    undo->AppendString(&u);
}

void EditorObject::OnSelect(void* item, int flag)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    if (!h) return;
    const EDITOR_SHELL* shell = Editor_GetShell();
    // Dock group 0 is shown, the window is selected with the given flag, and its tree item is
    // selected in the project tree.
    if (shell && shell->showDockGroup) shell->showDockGroup(0);
    Editor_Select(h->window, flag);
    const EDITOR_TREE* tree = Editor_GetTree();
    if (h->treeItem && tree && tree->selectItem) tree->selectItem(Editor_Document.projectTree, h->treeItem, 1);
}

void EditorObject::OnDeselect() {}

void EditorObject::OnContextMenu(void*, CURSOR* cursor)
{
    EDITOR_MENU_ENTRY entries[16];
    int n = EditorObject_BaseMenu(entries);
    const EDITOR_SHELL* shell = Editor_GetShell();
    if (n && shell && shell->showMenu) shell->showMenu(entries, n, cursor);
}

void EditorObject::OnRename(void*) {}
void EditorObject::OnEdit(void*) {}
void EditorObject::OnToggleSend(void*, int, string*, string*) {}

void EditorObject::OnCopy(void* item, string* out)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    if (!h || !Window_IsWindow(h->window) || !out) return;
    // Positions are shifted by the negative copy origin, so a copy holds coordinates relative to
    // that origin.
    Window_WriteXml(h->window, out, WINDOW_XML_ALL, -Editor_Document.copyOriginX, -Editor_Document.copyOriginY);
}

int EditorObject::OnUpdateInspector(WINDOW*, void*, const char*, u32) { return 0; }

void EditorObject_Register(EditorObject* kind)
{
    // A kind already in a list is not registered again.
    if (!kind || kind->owner) return;
    List_Append<EditorObjectList, EditorObject>(&Editor_Document.kinds, kind);
}

EditorObject* EditorObject_FindByClass(const char* className)
{
    if (!className) return nullptr;
    // Returns the first match in registration order.
    for (EditorObject* k = Editor_Document.kinds.first; k; k = k->next)
        if (strcasecmp(k->className.text, className) == 0) return k;
    return nullptr;
}

int EditorObject_BaseMenu(EDITOR_MENU_ENTRY* e)
{
    int n = 0;
    // At most 13 entries: five edit commands, then a separator and Group or UnGroup only for
    // several selected, then two groups of three each led by a separator; separators carry command
    // 0.
    auto add = [&](const char* text, u32 command) { e[n++] = {text, command}; };
    add("Copy", FOURCC("copy"));
    add("Cut", FOURCC("cut "));
    add("Paste", FOURCC("past"));
    add("Delete", FOURCC("del "));
    add("Duplicate", FOURCC("dupl"));
    if (Editor_Document.selectionCount > 1) {
        add("-", 0);
        add(Editor_SelectionIsOneGroup() ? "UnGroup" : "Group", FOURCC("grou"));
    }
    add("-", 0);
    add("Import", FOURCC("mimp"));
    add("Export", FOURCC("mexp"));
    add("-", 0);
    add("Bring to Front", FOURCC("fron"));
    add("Send to Back", FOURCC("back"));
    return n;
}
