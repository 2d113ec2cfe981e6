// What every control kind does: check and clean a new name, build the edit
// that creates an object (inside a new interface "Default" where nothing can
// hold it), delete an object with its aliases after a warning, and select an
// object after bringing its interface and tabs forward.
#include "editor/tavik/kinds.h"

#include <cstring>

#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "runtime/afterload.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "runtime/object.h"
#include "runtime/schema.h"
#include "script/value.h"
#include "windows/window.h"
#include "windows/window_xml.h"

static constexpr int NAME_MAX_LENGTH = 66;

TavikObject::TavikObject(const char* windowClass, i32 width, i32 height, u8 hiddenKind) : EditorObject(windowClass)
{
    defaultWidth = width;
    defaultHeight = height;
    hidden = hiddenKind;
}

// Leading blanks, tabs and commas skipped, trailing blanks removed.
static void Kind_CleanName(string* out, const char* name)
{
    out->Clear();
    if (!name) return;
    while (*name == ' ' || *name == '\t' || *name == ',') name++;
    size_t n = std::strlen(name);
    while (n && name[n - 1] == ' ') n--;
    out->AppendBytes(name, i32(n));
}

static bool Kind_IsProjectRoot(WINDOW* window)
{
    ENGINE* engine = Object_FindEngine(window);
    return engine && engine->rootObject && window == engine->rootObject;
}

int TavikObject::OnCheckName(const char* name, WINDOW* window)
{
    if (!Window_IsWindow(window)) return 0;
    OBJECT* owner = Object_FindOwner(window);
    if (!owner) return 0;
    dstring clean(256);
    Kind_CleanName(&clean, name);
    if (clean.length > NAME_MAX_LENGTH || !EditText_Complete(&clean) || !Parser_IsIdentifier(clean.text)) return 0;
    return Object_IsNameFree(&owner->scope, clean.text);
}

void TavikObject::OnCreate(const char* name, WINDOW* parent, string* redo, string*, i32 x, i32 y)
{
    WINDOW* design = Editor_Document.rootDesign;
    if (!Window_IsWindow(parent) || !redo || !Object_FindOwner(parent)) return;
    // On the canvas itself the shown interface takes the object.
    if (parent == design && parent->first) {
        for (WINDOW* c = parent->first; c; c = c->next)
            if (c->flags & WINDOW_VISIBLE) {
                parent = c;
                break;
            }
    }
    WINDOW* holder = nullptr;
    for (WINDOW* w = parent; Window_IsWindow(w) && w != design; w = Window_GetParent(w))
        if (Object_CanHoldChildren(w)) {
            holder = w;
            break;
        }
    if (holder && Object_FindTopmostMarked(holder)) {
        Editor_Alert("Locked Container", "Unlock the container before adding objects.", ALERT_OK);
        return;
    }
    dstring clean(256), identifier(256);
    Kind_CleanName(&clean, name);
    Parser_MakeIdentifier(&identifier, clean.text);

    dstring piece(1024);
    int depth = 0;
    if (holder) {
        depth = Window_XmlWritePath(holder, &piece, design);
        if (depth < 0) return;
    }
    piece.Append("<COPY>\n");
    if (!holder) piece.Append("<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n");
    WINDOWRECT r = {x, y, defaultWidth, defaultHeight};
    Window_XmlWriteTag(&piece, className.text, &identifier, &r, 0, 0, 0, nullptr, nullptr,
                       WINDOW_XML_TEXT | WINDOW_XML_X | WINDOW_XML_Y | WINDOW_XML_WIDTH | WINDOW_XML_HEIGHT |
                           WINDOW_XML_GROUP | WINDOW_XML_SELF_CLOSE);
    if (!holder) piece.Append("</WINDOW>\n");
    piece.Append("</COPY>\n");
    Window_XmlWriteCloseTags(&piece, depth);
    if (EditText_Complete(&piece)) redo->AppendString(&piece);
}

void TavikObject::OnDelete(void* item, string* redo, string* undo)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    if (!h || !Window_IsWindow(h->window) || !redo || !undo || Kind_IsProjectRoot(h->window)) return;
    OBJECT* object = Object_Cast(h->window);
    if (object && object->aliases.count > 0) {
        cstring<512> question;
        question.Format("Object \"%s\" has %d aliases. Deleting will delete all its aliases. Are you sure ?",
                        h->window->text.text, int(object->aliases.count));
        if (Editor_Alert("Warning", question.text, ALERT_OK | ALERT_CANCEL) != ALERT_OK) return;
        // Selected aliases are deleted by the caller's own loop.
        for (ALIAS_LINK* link = object->aliases.first; link; link = link->next) {
            EditorWindowHandle* a = Editor_GetHandle(link->alias);
            if (a && !a->selected && a->kind) a->kind->OnDelete(a, redo, undo);
        }
    }
    EditorObject::OnDelete(item, redo, undo);
}

// Walking up from the window's parent: every tab passed is shown in its
// container, and the first interface becomes the current one (sent to the
// device when it changed).
static void Kind_BringForward(WINDOW* window)
{
    for (WINDOW* w = Window_GetParent(window); Window_IsWindow(w); w = Window_GetParent(w)) {
        if (Window_IsClass(w, TAB_TAG)) {
            if (WINDOW* container = Window_GetParent(w))
                Window_SendMessage(container, MSG_ITEM_SELECTED, long(w), 0, 0);
            continue;
        }
        if (!Window_IsClass(w, INTERFACE_TAG)) continue;
        ENGINE* engine = Object_FindEngine(w);
        if (!engine) return;
        WINDOW* was = engine->currentInterface;
        Engine_SelectInterface(engine, w, 0);
        if (was != w) Engine_SendCurrentInterface(engine);
        return;
    }
}

void TavikObject::OnSelect(void* item, int flag)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    if (!h) return;
    if (Kind_IsProjectRoot(h->window)) {
        Editor_ClearSelection();
        const EDITOR_TREE* tree = Editor_GetTree();
        if (h->treeItem && tree && tree->selectItem) tree->selectItem(Editor_Document.projectTree, h->treeItem, 1);
        EditorObject::OnSelect(item, flag);
        return;
    }
    if (Window_IsWindow(h->window)) Kind_BringForward(h->window);
    EditorObject::OnSelect(item, flag);
}

int TavikObject::OnUpdateInspector(WINDOW*, void*, const char*, u32) { return 0; }

TavikObject Tavik_ObjectKind;
InterfaceObject Tavik_InterfaceKind;
TabObject Tavik_TabKind;
AliasObject Tavik_AliasKind;
ParserHelpObject Tavik_ParserHelpKind;
ResourceObject Tavik_ResourceKind;

void TavikObject::OnAutoMap(void*) {}
void TavikObject::OnContextMenu(void* item, CURSOR* cursor) { EditorObject::OnContextMenu(item, cursor); }
void TavikObject::OnToggleSend(void*, int, string*, string*) {}
void ContainerObject::OnContextMenu(void* item, CURSOR* cursor) { EditorObject::OnContextMenu(item, cursor); }

int InterfaceObject::OnCheckName(const char*, WINDOW*) { return 1; }
void InterfaceObject::OnCreate(const char*, WINDOW*, string*, string*, i32, i32) {}
void InterfaceObject::OnSelect(void* item, int flag) { EditorObject::OnSelect(item, flag); }
void InterfaceObject::OnContextMenu(void* item, CURSOR* cursor) { EditorObject::OnContextMenu(item, cursor); }
int InterfaceObject::OnUpdateInspector(WINDOW*, void*, const char*, u32) { return 0; }

int TabObject::OnCheckName(const char*, WINDOW*) { return 1; }
void TabObject::OnCreate(const char*, WINDOW*, string*, string*, i32, i32) {}
void TabObject::OnSelect(void* item, int flag) { EditorObject::OnSelect(item, flag); }
void TabObject::OnContextMenu(void* item, CURSOR* cursor) { EditorObject::OnContextMenu(item, cursor); }
int TabObject::OnUpdateInspector(WINDOW*, void*, const char*, u32) { return 0; }

int AliasObject::OnCheckName(const char*, WINDOW*) { return 1; }
void AliasObject::OnCreate(const char*, WINDOW*, string*, string*, i32, i32) {}
void AliasObject::OnSelect(void* item, int flag) { EditorObject::OnSelect(item, flag); }
void AliasObject::OnContextMenu(void* item, CURSOR* cursor) { EditorObject::OnContextMenu(item, cursor); }
int AliasObject::OnUpdateInspector(WINDOW*, void*, const char*, u32) { return 0; }

void ResourceObject::OnDelete(void*, string*, string*) {}
void ResourceObject::OnSelect(void*, int) {}
void ResourceObject::OnDeselect() {}
void ResourceObject::OnContextMenu(void*, CURSOR*) {}
void ResourceObject::OnEdit(void*) {}

void ParserHelpObject::OnSelect(void*, int) {}
void ParserHelpObject::OnContextMenu(void*, CURSOR*) {}
void ParserHelpObject::OnCopy(void*, string*) {}

int TavikKinds_ObjectMenu(WINDOW*, EDITOR_MENU_ENTRY* entries) { return EditorObject_BaseMenu(entries); }
int TavikKinds_ContainerMenu(WINDOW*, EDITOR_MENU_ENTRY* entries) { return EditorObject_BaseMenu(entries); }
int TavikKinds_InterfaceMenu(EDITOR_MENU_ENTRY*) { return 0; }
int TavikKinds_TabMenu(EDITOR_MENU_ENTRY* entries) { return EditorObject_BaseMenu(entries); }
void TavikKinds_BringForward(WINDOW* window, int) { Kind_BringForward(window); }
