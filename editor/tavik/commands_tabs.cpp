// The tab and alias commands: "Add Tab", "Make tabbed", "Untab" and
// "Create Alias". Each writes its edit in the window-tree dialect around the
// selected container or object and commits it in load mode "paste".
#include <cstring>

#include "controls/text_field.h"
#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/tavik/commands_local.h"
#include "runtime/engine.h"
#include "runtime/object.h"
#include "runtime/object_xml.h"
#include "runtime/schema.h"
#include "script/symbol.h"
#include "windows/modal.h"
#include "windows/window_xml.h"

namespace {

constexpr i32 NAME_FIELD = 10;
constexpr COLOR REFUSED = 0x800000;
constexpr u32 ALL_ALONE = 0xFFF; // every attribute, no children

// Locked containers keep their contents: 1 (and the alert shown) when the
// window lies in one.
bool RefusedByLock(WINDOW* window, const char* message)
{
    if (!Object_FindTopmostMarked(window)) return false;
    Editor_Alert("Locked Container", message, ALERT_OK);
    return true;
}

const char* ClassName(WINDOW* window) { return window->klass ? window->klass->text.text : ""; }

// A window's own start tag with the extra attribute meta="0" or "1".
void WriteMetaTag(string* out, WINDOW* window, int meta, u32 mask)
{
    cstring<16> extras;
    extras.Format("meta=\"%d\"", meta);
    Window_XmlWriteTag(out, ClassName(window), &window->text, &window->rect, window->id, 0, 0, &extras, nullptr,
                       mask | WINDOW_XML_CLASS_HOOKS);
}

void WriteChildren(string* out, WINDOW* parent, u32 mask)
{
    for (WINDOW* c = parent->first; c; c = c->next) Window_WriteXml(c, out, mask, 0, 0);
}

// The container's tabs, or (contents) the children of every tab.
void WriteTabs(string* out, WINDOW* container, u32 mask, bool contents)
{
    for (WINDOW* tab = container->first; tab; tab = tab->next) {
        if (!Window_IsClass(tab, TAB_TAG)) continue;
        if (contents)
            WriteChildren(out, tab, mask);
        else
            Window_WriteXml(tab, out, mask, 0, 0);
    }
}

// Both texts of a tab change start at the container's parent: the number of
// levels, or -1 (the reason shown) when the container cannot be named.
int StartPair(WINDOW* container)
{
    EditRedoText.Clear();
    EditUndoText.Clear();
    int depth = EditText_ParentPath(&EditRedoText, container);
    if (depth < 0 || EditText_ParentPath(&EditUndoText, container) < 0) {
        Editor_ShowError();
        return -1;
    }
    return depth;
}

// ---- Add Tab ---------------------------------------------------------------------------------

// The container the tab goes into; it lives only as long as the dialog, and
// the runtime may destroy it meanwhile (a device text read in the modal loop).
WINDOW* TabHolder = nullptr;

WINDOW* LiveHolder() { return Window_IsWindow(TabHolder) ? TabHolder : nullptr; }

bool HasTab(WINDOW* holder, const char* name)
{
    for (WINDOW* c = holder->first; c; c = c->next)
        if (Window_IsClass(c, TAB_TAG) && !std::strcmp(c->text.text, name)) return true;
    return false;
}

void AddTab(WINDOW* holder, const string* name)
{
    WINDOW* design = Editor_Document.rootDesign;
    EditRedoText.Clear();
    EditUndoText.Clear();
    int depth = Window_XmlWritePath(holder, &EditRedoText, design);
    if (depth < 0) {
        Editor_ShowError();
        return;
    }
    EditRedoText.Append("<COPY>\n");
    Window_XmlWriteTag(&EditRedoText, "Tab", name, nullptr, 0, 0, 0, nullptr, nullptr,
                       WINDOW_XML_TEXT | WINDOW_XML_SELF_CLOSE);
    EditRedoText.Append("</COPY>\n");
    Window_XmlWriteCloseTags(&EditRedoText, depth);
    if (!EditText_Complete(&EditRedoText)) return;
    Editor_ClearSelection();
    TavikCommand_Commit("Add Tab", false);
}

// 1 ends the dialog: an empty name keeps it open.
int AddTabOk(WINDOW* field)
{
    dstring name(256);
    TavikCommand_CleanName(&name, TextField_GetText(field));
    if (!name.length) return 0;
    // Gone while the dialog was open: nothing to add it to.
    if (WINDOW* holder = LiveHolder()) AddTab(holder, &name);
    return 1;
}

long AddTab_Message(WINDOW* dialog, int message, long a, long b, long c)
{
    WINDOW* field = Window_FindById(dialog, NAME_FIELD);
    switch (message) {
    case MSG_TEXT_CHANGED: {
        if (a != NAME_FIELD || !field) break;
        WINDOW* holder = LiveHolder();
        dstring name(256);
        TavikCommand_CleanName(&name, TextField_GetText(field));
        TextField_SetTextColor(field, holder && HasTab(holder, name.text) ? REFUSED : 0);
        return 1;
    }
    case MSG_CHANGE_CANCEL:
        if (a != NAME_FIELD) break;
        Window_EndModal(dialog, 0);
        return 1;
    case MSG_CHANGE_END:
        if (a != NAME_FIELD || !field) break;
        if (c == TEXTFIELD_END_RETURN && AddTabOk(field)) Window_EndModal(dialog, 1);
        return 1;
    case MSG_BUTTON_PUSHED:
        if (a == 1 && field) {
            if (AddTabOk(field)) Window_EndModal(dialog, 1);
            return 1;
        }
        if (a == 2) {
            Window_EndModal(dialog, 0);
            return 1;
        }
        break;
    case MSG_CLOSE: Window_EndModal(dialog, 0); return 1;
    default: break;
    }
    return Window_CallClassMessage(dialog, message, a, b, c);
}

} // namespace

void TavikCommand_AddTab()
{
    WINDOW* first = TavikCommand_FirstSelected();
    if (!first) return;
    if (RefusedByLock(first, "Unlock the container before adding objects.")) return;
    WINDOW* holder = first;
    while (Window_IsWindow(holder) && !Object_IsMetaObject(holder)) holder = Window_GetParent(holder);
    if (!holder) return;
    TabHolder = holder;
    TavikCommand_RunNameDialog("Add Tab", "Tab", 63, AddTab_Message);
    TabHolder = nullptr;
}

// ---- Make tabbed and Untab -------------------------------------------------------------------

void TavikCommand_MakeTabbed()
{
    WINDOW* w = TavikCommand_FirstSelected();
    if (!w || !Window_IsClass(w, OBJECT_TAG) || !Object_CanHoldChildren(w)) return;
    if (RefusedByLock(w, "Unlock the container before modifying its contents.")) return;
    dstring* redo = &EditRedoText;
    dstring* undo = &EditUndoText;
    int depth = StartPair(w);
    if (depth < 0) return;
    // Redo: every child moves into one new tab "Default".
    WriteMetaTag(redo, w, 1, WINDOW_XML_TEXT | WINDOW_XML_ID);
    redo->Append("<DELETE>\n");
    WriteChildren(redo, w, ALL_ALONE);
    redo->Append("</DELETE>\n<COPY>\n<WINDOW class=\"Tab\" text=\"Default\">\n");
    WriteChildren(redo, w, WINDOW_XML_ALL);
    redo->Append("</WINDOW>\n</COPY>\n</WINDOW>\n");
    Window_XmlWriteCloseTags(redo, depth);
    // Undo: the tab goes and the children come back as they were.
    WriteMetaTag(undo, w, 0, WINDOW_XML_TEXT | WINDOW_XML_WIDTH | WINDOW_XML_HEIGHT | WINDOW_XML_ID);
    undo->Append("<DELETE>\n<WINDOW class=\"TAB\" text=\"Default\"/>\n</DELETE>\n<COPY>\n");
    WriteChildren(undo, w, WINDOW_XML_ALL);
    undo->Append("</COPY>\n</WINDOW>\n");
    Window_XmlWriteCloseTags(undo, depth);
    if (!EditText_Complete(redo) || !EditText_Complete(undo)) return;
    TavikCommand_Commit("Make tabbed", true);
}

void TavikCommand_Untab()
{
    WINDOW* w = TavikCommand_FirstSelected();
    // A tab's own menu offers it too: the tab stands for its container.
    if (w && Window_IsClass(w, TAB_TAG)) w = Window_GetParent(w);
    if (!Window_IsWindow(w) || !Object_IsMetaObject(w)) return;
    if (RefusedByLock(w, "Unlock the container before modifying its contents.")) return;
    WINDOW* firstTab = nullptr;
    for (WINDOW* c = w->first; c && !firstTab; c = c->next)
        if (Window_IsClass(c, TAB_TAG)) firstTab = c;
    if (firstTab && firstTab->first &&
        Editor_Alert("Warning",
                     "This will delete all existing tabs, and move all objects to the same level ! Are you sure ?",
                     ALERT_OK | ALERT_CANCEL) != ALERT_OK)
        return;
    dstring* redo = &EditRedoText;
    dstring* undo = &EditUndoText;
    int depth = StartPair(w);
    if (depth < 0) return;
    // Redo: the tabs go and their objects move up into the container.
    WriteMetaTag(redo, w, 0, WINDOW_XML_TEXT | WINDOW_XML_ID);
    redo->Append("<DELETE>\n");
    WriteTabs(redo, w, WINDOW_XML_IDENTITY, false);
    redo->Append("</DELETE>\n<COPY>\n");
    WriteTabs(redo, w, WINDOW_XML_ALL, true);
    redo->Append("</COPY>\n</WINDOW>\n");
    Window_XmlWriteCloseTags(redo, depth);
    // Undo: the reader cannot invert the deletion of the tabs, and the core
    // refuses an edit it cannot undo, so the inverse is written here: the
    // objects go and the tabs come back whole. The size is left out: turning
    // the container tabbed again adds the tab bar to the size it has then.
    WriteMetaTag(undo, w, 1, WINDOW_XML_TEXT | WINDOW_XML_ID);
    undo->Append("<DELETE>\n");
    WriteTabs(undo, w, ALL_ALONE, true);
    undo->Append("</DELETE>\n<COPY>\n");
    WriteTabs(undo, w, WINDOW_XML_ALL, false);
    undo->Append("</COPY>\n</WINDOW>\n");
    Window_XmlWriteCloseTags(undo, depth);
    if (!EditText_Complete(redo) || !EditText_Complete(undo)) return;
    TavikCommand_Commit("Untab", true);
}

// ---- Create Alias ----------------------------------------------------------------------------

void TavikCommand_CreateAlias()
{
    WINDOW* object = TavikCommand_FirstSelected();
    if (!object || !Window_IsClass(object, OBJECT_TAG)) return;
    WINDOW* design = Editor_Document.rootDesign;
    WINDOW* start = Window_GetParent(object);
    if (start == design) {
        start = nullptr;
        for (WINDOW* c = design->first; c && !start; c = c->next)
            if (Window_IsClass(c, INTERFACE_TAG) && (c->flags & WINDOW_VISIBLE)) start = c;
    }
    WINDOW* holder = start;
    while (Window_IsWindow(holder) && holder != design && !Object_CanHoldChildren(holder))
        holder = Window_GetParent(holder);
    if (!Window_IsWindow(holder) || holder == design) return;
    cstring<256> path, extras;
    Scope_BuildPath(&static_cast<OBJECT*>(object)->scope, nullptr, &path, '.', 0);
    extras.Assign("path=\"");
    ObjectXml_AppendEscaped(&extras, path.text);
    extras.AppendChar('"');
    EditRedoText.Clear();
    EditUndoText.Clear();
    int depth = Window_XmlWritePath(holder, &EditRedoText, design);
    if (depth < 0) {
        Editor_ShowError();
        return;
    }
    EditRedoText.Append("<COPY>\n");
    WINDOWRECT r = {20, 20, object->rect.width, object->rect.height};
    Window_XmlWriteTag(&EditRedoText, "ALIAS", &object->text, &r, 0, 0, 0, &extras, nullptr,
                       WINDOW_XML_TEXT | WINDOW_XML_X | WINDOW_XML_Y | WINDOW_XML_WIDTH | WINDOW_XML_HEIGHT |
                           WINDOW_XML_GROUP | WINDOW_XML_CLASS_HOOKS | WINDOW_XML_SELF_CLOSE);
    EditRedoText.Append("</COPY>\n");
    Window_XmlWriteCloseTags(&EditRedoText, depth);
    if (!EditText_Complete(&EditRedoText)) return;
    Editor_ClearSelection();
    Editor_RebuildInspector();
    TavikCommand_Commit("Create Alias", false);
}
