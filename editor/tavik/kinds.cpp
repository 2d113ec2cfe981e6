// What every control kind does: check and clean a new name, build the edit
// that creates an object (inside a new interface "Default" where nothing can
// hold it), delete an object with its aliases after a warning, and select an
// object after bringing its interface and tabs forward.
#include "editor/tavik/kinds.h"

#include <cstring>

#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/inspector/inspector.h"
#include "editor/mapping/edit_pairs.h"
#include "editor/mapping/mapping.h"
#include "editor/script_panel/script_panel.h"
#include "editor/tavik/items.h"
#include "editor/tavik/resource_editor.h"
#include "runtime/alias.h"
#include "runtime/project_resource.h"
#include "runtime/variable.h"
#include "runtime/afterload.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "runtime/object.h"
#include "runtime/schema.h"
#include "script/value.h"
#include "windows/window.h"
#include "windows/window_xml.h"

// Upper bound on the cleaned name's length in bytes, checked by OnCheckName. A 67-byte name is
// refused even when it is a valid, free identifier.
static constexpr int NAME_MAX_LENGTH = 66;

// Stores the size that OnCreate writes into the new object's tag. hiddenKind goes into the
// inherited hidden field; the Gesture descriptor passes 1.
TavikObject::TavikObject(const char* windowClass, i32 width, i32 height, u8 hiddenKind) : EditorObject(windowClass)
{
    defaultWidth = width;
    defaultHeight = height;
    hidden = hiddenKind;
}

// Leading blanks, tabs and commas skipped, trailing blanks removed.
static void Kind_CleanName(string* out, const char* name)
{
    // The output is emptied first, so a null name leaves an empty string rather than the buffer's
    // old contents.
    out->Clear();
    if (!name) return;
    while (*name == ' ' || *name == '\t' || *name == ',') name++;
    // Example: ", \tKnob 2  " loses the leading comma, space and tab, then its two trailing
    // spaces, and becomes "Knob 2". A trailing tab is kept because only spaces are trimmed at the
    // end.
    size_t n = std::strlen(name);
    while (n && name[n - 1] == ' ') n--;
    out->AppendBytes(name, i32(n));
}

static bool Kind_IsProjectRoot(WINDOW* window)
{
    // True only for the engine's own root object. A window with no engine, or an engine with no
    // root, is never the root.
    ENGINE* engine = Object_FindEngine(window);
    return engine && engine->rootObject && window == engine->rootObject;
}

// Returns nonzero only when the cleaned name fits NAME_MAX_LENGTH, passes EditText_Complete, is an
// identifier and is free in the scope of the window's owning object. A dead window or one with no
// owner gives 0.
int TavikObject::OnCheckName(const char* name, WINDOW* window)
{
    if (!Window_IsWindow(window)) return 0;
    OBJECT* owner = Object_FindOwner(window);
    if (!owner) return 0;
    dstring clean(256);
    Kind_CleanName(&clean, name);
    // Length is measured on the cleaned text, so leading commas or trailing spaces do not count
    // toward the limit.
    if (clean.length > NAME_MAX_LENGTH || !EditText_Complete(&clean) || !Parser_IsIdentifier(clean.text)) return 0;
    return Object_IsNameFree(&owner->scope, clean.text);
}

// Appends one XML copy edit to redo and never touches the undo string. Nothing is appended when
// the parent is not a window or has no owner, when the holder is locked, when the path can't be
// written, or when the piece is incomplete.
void TavikObject::OnCreate(const char* name, WINDOW* parent, string* redo, string*, i32 x, i32 y)
{
    WINDOW* design = Editor_Document.rootDesign;
    if (!Window_IsWindow(parent) || !redo || !Object_FindOwner(parent)) return;
    // On the canvas itself the shown interface takes the object.
    if (parent == design && parent->first) {
        // Takes the first visible child, so with several interfaces the shown one receives the
        // object. If none is visible, the canvas stays the parent.
        for (WINDOW* c = parent->first; c; c = c->next)
            if (c->flags & WINDOW_VISIBLE) {
                parent = c;
                break;
            }
    }
    WINDOW* holder = nullptr;
    // Climbs from the parent to the nearest window that can hold children and stops at the canvas.
    // The canvas itself is never the holder, so with no container above the drop point the holder
    // stays null.
    for (WINDOW* w = parent; Window_IsWindow(w) && w != design; w = Window_GetParent(w))
        if (Object_CanHoldChildren(w)) {
            holder = w;
            break;
        }
    // When Object_FindTopmostMarked finds a marked window from the holder, the user gets an alert
    // and no edit is produced.
    if (holder && Object_FindTopmostMarked(holder)) {
        Editor_Alert("Locked Container", "Unlock the container before adding objects.", ALERT_OK);
        return;
    }
    dstring clean(256), identifier(256);
    Kind_CleanName(&clean, name);
    // The cleaned name is made into an identifier, which is passed to the tag writer with
    // WINDOW_XML_TEXT set.
    Parser_MakeIdentifier(&identifier, clean.text);

    dstring piece(1024);
    int depth = 0;
    if (holder) {
        // Writes the opening tags from the canvas down to the holder and returns how many were
        // opened. Window_XmlWriteCloseTags closes that same number after the COPY block, so the
        // copy lands inside the holder. A negative depth means the path failed and no edit is
        // made.
        depth = Window_XmlWritePath(holder, &piece, design);
        if (depth < 0) return;
    }
    piece.Append("<COPY>\n");
    // Its closing tag must come before </COPY> so the new object stays inside the wrapper
    // interface.
    if (!holder) piece.Append("<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n");
    // x and y are the drop point. Width and height are the descriptor's defaults, for example 60
    // by 120 for the Fader kind.
    WINDOWRECT r = {x, y, defaultWidth, defaultHeight};
    Window_XmlWriteTag(&piece, className.text, &identifier, &r, 0, 0, 0, nullptr, nullptr,
                       WINDOW_XML_TEXT | WINDOW_XML_X | WINDOW_XML_Y | WINDOW_XML_WIDTH | WINDOW_XML_HEIGHT |
                           WINDOW_XML_GROUP | WINDOW_XML_SELF_CLOSE);
    if (!holder) piece.Append("</WINDOW>\n");
    piece.Append("</COPY>\n");
    Window_XmlWriteCloseTags(&piece, depth);
    // An incomplete piece is dropped, so redo never receives half an element.
    if (EditText_Complete(&piece)) redo->AppendString(&piece);
}

// The aliases are deleted first and the object afterwards through EditorObject::OnDelete, so their
// redo and undo text comes before the object's. The project root is never deleted.
void TavikObject::OnDelete(void* item, string* redo, string* undo)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    if (!h || !Window_IsWindow(h->window) || !redo || !undo || Kind_IsProjectRoot(h->window)) return;
    OBJECT* object = Object_Cast(h->window);
    if (object && object->aliases.count > 0) {
        cstring<512> question;
        question.Format("Object \"%s\" has %d aliases. Deleting will delete all its aliases. Are you sure ?",
                        h->window->text.text, int(object->aliases.count));
        // Any answer other than OK, including Cancel, abandons the whole deletion and leaves redo
        // and undo unchanged.
        if (Editor_Alert("Warning", question.text, ALERT_OK | ALERT_CANCEL) != ALERT_OK) return;
        // Selected aliases are deleted by the caller's own loop.
        for (ALIAS_LINK* link = object->aliases.first; link; link = link->next) {
            EditorWindowHandle* a = Editor_GetHandle(link->alias);
            // Handles with no kind are skipped; every other unselected alias is deleted through
            // its own kind's OnDelete.
            if (a && !a->selected && a->kind) a->kind->OnDelete(a, redo, undo);
        }
    }
    EditorObject::OnDelete(item, redo, undo);
}

// These are built with the constructor's defaults: an empty window class and hidden 0.
TavikObject Tavik_ObjectKind;
InterfaceObject Tavik_InterfaceKind;
TabObject Tavik_TabKind;
AliasObject Tavik_AliasKind;
ParserHelpObject Tavik_ParserHelpKind;
ResourceObject Tavik_ResourceKind;

// ---- Bringing an item forward ---------------------------------------------------------------

static void Kind_MakeCurrent(WINDOW* interface)
{
    ENGINE* engine = Object_FindEngine(interface);
    if (!engine) return;
    // The previous interface is read before selecting, so the device is told only on a real
    // change. Selecting the same interface again sends nothing.
    WINDOW* was = engine->currentInterface;
    Engine_SelectInterface(engine, interface, 0);
    if (was != interface) Engine_SendCurrentInterface(engine);
}

void TavikKinds_BringForward(WINDOW* window, int showTabs)
{
    // The walk starts at the parent, so a window that is itself an interface does not make itself
    // current. It ends at the first interface ancestor; when there is none, nothing becomes
    // current.
    for (WINDOW* w = Window_GetParent(window); Window_IsWindow(w); w = Window_GetParent(w)) {
        if (Window_IsClass(w, TAB_TAG)) {
            // The tab is passed as the message argument so its container can show that tab.
            if (WINDOW* container = Window_GetParent(w); showTabs && container)
                Window_SendMessage(container, MSG_ITEM_SELECTED, long(w), 0, 0);
            continue;
        }
        if (!Window_IsClass(w, INTERFACE_TAG)) continue;
        Kind_MakeCurrent(w);
        return;
    }
}

// Clears the expression, custom MIDI, script and resource the panels show.
static void Kind_ClearMappingSelection()
{
    // The variable selection is cleared, the whole selection struct is reset, and the script panel
    // is refreshed so it no longer shows the old script.
    Mapping_SelectVariable(nullptr);
    Mapping_Selection = MAPPING_SELECTION{};
    ScriptPanel_Refresh();
}

static void Kind_ShowMenu(const EDITOR_MENU_ENTRY* entries, int count, CURSOR* cursor)
{
    const EDITOR_SHELL* shell = Editor_GetShell();
    // Nothing is shown for an empty menu or when the shell has no menu callback.
    if (count > 0 && shell && shell->showMenu) shell->showMenu(entries, count, cursor);
}

// ---- TavikObject ----------------------------------------------------------------------------

// Shows the object's targets in the mapping panels and, unless the shown
// expression is already one of the object's, the object's first expression.
static void Kind_ShowObjectMapping(OBJECT* object)
{
    // Both mapping inspectors are pointed at the object even when it is null.
    if (MIDIMappingInspector* midi = Mapping_MidiInspector()) midi->setObject(object);
    if (OSCMappingInspector* osc = Mapping_OscInspector()) osc->updateTarget(object);
    VARIABLE* shown = Mapping_Selection.variable;
    // A live variable of the same object stays shown, so reselecting the object does not replace
    // an expression the user picked.
    if (shown && Mapping_IsLiveVariable(object, shown)) return;
    VARIABLE* first = object ? object->variables.first : nullptr;
    // With no variables, a previously shown expression is cleared so it doesn't appear under an
    // unrelated object.
    if (!first) {
        if (Mapping_Selection.variable) Mapping_SelectVariable(nullptr);
        return;
    }
    // The variable is selected and the script panel refreshed before the "expr" dock group is
    // raised, so the panel comes into view already filled.
    Mapping_SelectVariable(first);
    ScriptPanel_Refresh();
    const EDITOR_SHELL* shell = Editor_GetShell();
    if (shell && shell->showDockGroup) shell->showDockGroup(FOURCC("expr"));
}

// Holds the last window selected while the inspector hold is on. A later selection overwrites an
// earlier one.
static WINDOW* Kind_PendingMapping;

static void Kind_ShowPendingMapping()
{
    // The window is taken and cleared first. A window destroyed in the meantime fails
    // Window_IsWindow and shows nothing.
    WINDOW* w = Kind_PendingMapping;
    Kind_PendingMapping = nullptr;
    if (Window_IsWindow(w)) Kind_ShowObjectMapping(Object_Cast(w));
}

// The project root is not brought forward: the selection is cleared, its tree item is selected,
// and its mapping is shown at once. Any other object brings its interface and tabs forward, and
// its mapping waits for the inspector hold to end.
void TavikObject::OnSelect(void* item, int flag)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    if (!h) return;
    if (Kind_IsProjectRoot(h->window)) {
        Editor_ClearSelection();
        const EDITOR_TREE* tree = Editor_GetTree();
        if (h->treeItem && tree && tree->selectItem) tree->selectItem(Editor_Document.projectTree, h->treeItem, 1);
        EditorObject::OnSelect(item, flag);
    } else {
        if (Window_IsWindow(h->window)) TavikKinds_BringForward(h->window, 1);
        EditorObject::OnSelect(item, flag);
    }
    if (Kind_IsProjectRoot(h->window)) {
        Kind_ShowObjectMapping(Object_Cast(h->window));
    } else if (Window_IsWindow(h->window)) {
        // A paste selects each window it reads: the mapping panels show the
        // last one once the read is done, not each in turn.
        Kind_PendingMapping = h->window;
        Editor_AfterInspectorHold(Kind_ShowPendingMapping);
    }
}

// Copies the base menu and inserts "Create Alias" plus a separator just before the "fron" entry
// when at most one object is selected. The result holds at most the base count plus 2 entries.
int TavikKinds_ObjectMenu(WINDOW*, EDITOR_MENU_ENTRY* entries)
{
    EDITOR_MENU_ENTRY base[16];
    int n = EditorObject_BaseMenu(base), out = 0;
    for (int i = 0; i < n; i++) {
        if (Editor_Document.selectionCount <= 1 && base[i].command == FOURCC("fron")) {
            entries[out++] = {"Create Alias", FOURCC("alis")};
            entries[out++] = {"-", 0};
        }
        entries[out++] = base[i];
    }
    return out;
}

void TavikObject::OnContextMenu(void* item, CURSOR* cursor)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    if (!h || Kind_IsProjectRoot(h->window)) return;
    EDITOR_MENU_ENTRY entries[24];
    // The project root gets no menu. The entries live in this local array and are shown during the
    // call.
    Kind_ShowMenu(entries, TavikKinds_ObjectMenu(h->window, entries), cursor);
}

// With several objects selected only the base menu is returned. Otherwise a separator and tab
// commands follow: a WINDOW_META window gets "Add tab" and "Untab", any other window "Make
// tabbed".
int TavikKinds_ContainerMenu(WINDOW* window, EDITOR_MENU_ENTRY* entries)
{
    int n = EditorObject_BaseMenu(entries);
    if (Editor_Document.selectionCount > 1) return n;
    entries[n++] = {"-", 0};
    if (Window_IsWindow(window) && (window->flags & WINDOW_META)) {
        entries[n++] = {"Add tab", FOURCC("atab")};
        entries[n++] = {"Untab", FOURCC("utab")};
    } else {
        entries[n++] = {"Make tabbed", FOURCC("tabd")};
    }
    return n;
}

void ContainerObject::OnContextMenu(void* item, CURSOR* cursor)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    if (!h) return;
    EDITOR_MENU_ENTRY entries[24];
    Kind_ShowMenu(entries, TavikKinds_ContainerMenu(h->window, entries), cursor);
}

// Redo sets the send attribute with bit 0 replaced by on, and undo restores the current value;
// only the 0x81 bits go into the attribute. Example: with both bits set and on = 0, redo gets
// send="128" and undo gets send="129".
void TavikObject::OnToggleSend(void* item, int on, string* redo, string* undo)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    OBJECT* object = h ? Object_Cast(h->window) : nullptr;
    if (!object || !Window_IsWindow(object) || !redo || !undo) return;
    u32 now = object->objectFlags & 0x81;
    cstring<32> next, current;
    next.Format("send=\"%u\"", (now & ~1u) | (on ? 1u : 0u));
    current.Format("send=\"%u\"", now);
    dstring r(512), u(512);
    // If either element can't be written, neither string is appended, so redo and undo stay
    // paired.
    if (!EditText_Element(&r, object, EDIT_IDENTITY_ATTRS, nullptr, 0, next.text)) return;
    if (!EditText_Element(&u, object, EDIT_IDENTITY_ATTRS, nullptr, 0, current.text)) return;
    redo->AppendString(&r);
    undo->AppendString(&u);
}

// ---- Automatic MIDI mapping -----------------------------------------------------------------

// Values taken by this pass: one flag per value, channel and voice type 0x80..0xB0.
static u8 Kind_AutoMapTaken[4][16][128];

// A value nothing but the parameter itself is mapped to.
static bool Kind_AutoMapFree(ENGINE* engine, u32 type, u32 channel, u32 value, VARIABLE* parameter)
{
    // A value counts as taken by this pass or by any engine entry owned by another parameter.
    // Entries owned by the parameter itself don't block, so a remap can reuse its own values.
    if (Kind_AutoMapTaken[type][channel][value]) return false;
    MIDI_MAP_LIST* list = &engine->midiMap.voice[type][channel][value];
    for (MIDI_MAP_ENTRY* e = list->first; e; e = e->next)
        if (e->owner != parameter) return false;
    return true;
}

// The first free run of count values (channel by channel, values rising), or false.
static bool Kind_AutoMapFindRun(ENGINE* engine, u32 type, VARIABLE* parameter, i32 count, u32* channel, u32* first)
{
    // Example: count 3 with value 1 taken. Start 0 stops at n = 1, start jumps to 1 and then to 2,
    // and values 2 to 4 form the run.
    for (u32 ch = 0; ch < 16; ch++) {
        // start + count <= 128 keeps every run inside the values 0 to 127.
        for (i32 start = 0; start + count <= 128; start++) {
            i32 n = 0;
            while (n < count && Kind_AutoMapFree(engine, type, ch, u32(start + n), parameter)) n++;
            if (n == count) {
                *channel = ch;
                *first = u32(start);
                return true;
            }
            start += n; // the value at start + n is taken: no run starts before it
        }
    }
    return false;
}

// Gives each built-in variable a free run of values under the engine's auto-map status, all
// committed as one action. Nothing happens without an engine or with automap[0] zero. Only status
// kinds 0x90 and 0xB0 produce mappings.
void TavikObject::OnAutoMap(void* item)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    OBJECT* object = h ? Object_Cast(h->window) : nullptr;
    ENGINE* engine = object ? Object_FindEngine(object) : nullptr;
    if (!object || !Window_IsWindow(object) || !engine || !engine->automap[0]) return;
    // The taken table is cleared on each call, so it only keeps this pass's parameters from
    // overlapping one another.
    std::memset(Kind_AutoMapTaken, 0, sizeof Kind_AutoMapTaken);
    // These buffers are shared, so they are cleared to keep earlier text out of this action.
    EditRedoText.Clear();
    EditUndoText.Clear();
    u32 status = engine->automap[2] & 0xFF;
    u32 kind = status & 0xF0;
    if (kind == 0x90 || kind == 0xB0) {
        // This is the row in the taken table and in the engine map: 0x90 gives 1 and 0xB0 gives 3.
        u32 type = (kind - 0x80) / 16;
        for (VARIABLE* v = object->variables.first; v; v = v->next) {
            if (!(v->flags & VARIABLE_BUILTIN)) continue;
            // A parameter with no values or more than one channel holds stays unmapped.
            i32 count = i32(v->symbol.capacity);
            if (count < 1 || count > 128) continue;
            u32 channel = 0, first = 0;
            if (!Kind_AutoMapFindRun(engine, type, v, count, &channel, &first)) continue;
            // The run is marked before the next parameter searches. Its first and last values are
            // recorded: first 2 with count 3 gives 2 and 4.
            std::memset(&Kind_AutoMapTaken[type][channel][first], 1, size_t(count));
            u16 values[2] = {u16(first), u16(first + u32(count) - 1)};
            // automap[1] is recorded as the target, and kind | channel as the status: 0xB0 on
            // channel 2 gives 0xB2.
            Undo_RecordVariableMidiTarget(&EditRedoText, &EditUndoText, v, i32(engine->automap[1]));
            Undo_RecordVariableMidiMessage(&EditRedoText, &EditUndoText, v, kind | channel, kind | channel, values, 2);
        }
    }
    // When no parameter got a run, no empty action is committed.
    if (!EditRedoText.length || !EditUndoText.length) return;
    u32 before = Editor_Document.history.undoList.count;
    Editor_CommitAction(&Editor_Document, "AutoMap Object", &EditRedoText, &EditUndoText);
    // One Undo takes back the object and its mapping.
    if (Editor_Document.history.undoList.count > before) Undo_MergeLast(&Editor_Document.history, 2);
    Editor_UpdateTitle();
}

// ---- Inspector pages ------------------------------------------------------------------------

int TavikObject::OnUpdateInspector(WINDOW*, void*, const char*, u32) { return 0; }

// Finds this descriptor's table entry and calls its class's registered builder: the behavior
// builder for "Behavior", the properties builder for any other page. Returns 0 when the kind is
// not in the table or has no builder, and 1 without building for "Behavior" on a kind without that
// page.
int TavikKinds_UpdateInspector(const TavikObject* kind, WINDOW* page, void* item, const char* pageName, u32 flag)
{
    const TAVIK_KIND_ENTRY* entry = nullptr;
    for (const TAVIK_KIND_ENTRY& e : TavikKinds_Table)
        if (e.kind == kind) entry = &e;
    if (!entry) return 0;
    bool behavior = pageName && std::strcmp(pageName, "Behavior") == 0;
    if (behavior && !entry->behaviorPage) return 1;
    const INSPECTOR_PAGES* pages = Inspector_PagesOf(entry->className);
    INSPECTOR_BUILDER builder = pages ? (behavior ? pages->behavior : pages->properties) : nullptr;
    return builder ? builder(page, static_cast<EditorWindowHandle*>(item), int(flag)) : 0;
}

// ---- Interfaces, tabs and aliases -----------------------------------------------------------

int InterfaceObject::OnCheckName(const char*, WINDOW*) { return 1; }
void InterfaceObject::OnCreate(const char*, WINDOW*, string*, string*, i32, i32) {}
int InterfaceObject::OnUpdateInspector(WINDOW*, void*, const char*, u32) { return 0; }

// Makes the interface current and clears the mapping selection, so the panels stop showing the
// previous object's expression, MIDI, script or resource.
void InterfaceObject::OnSelect(void* item, int flag)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    if (!h) return;
    if (Window_IsWindow(h->window)) Kind_MakeCurrent(h->window);
    Kind_ClearMappingSelection();
    EditorObject::OnSelect(item, flag);
}

// Fills eight fixed entries, so the caller's array must hold at least eight.
int TavikKinds_InterfaceMenu(EDITOR_MENU_ENTRY* e)
{
    static const EDITOR_MENU_ENTRY menu[] = {
        {"Copy", FOURCC("copy")},   {"Cut", FOURCC("cut ")},       {"Paste", FOURCC("past")},
        {"Delete", FOURCC("del ")}, {"Duplicate", FOURCC("dupl")}, {"-", 0},
        {"Import", FOURCC("mimp")}, {"Export", FOURCC("mexp")},
    };
    int n = 0;
    for (const EDITOR_MENU_ENTRY& m : menu) e[n++] = m;
    return n;
}

void InterfaceObject::OnContextMenu(void*, CURSOR* cursor)
{
    EDITOR_MENU_ENTRY entries[24];
    Kind_ShowMenu(entries, TavikKinds_InterfaceMenu(entries), cursor);
}

int TabObject::OnCheckName(const char*, WINDOW*) { return 1; }
void TabObject::OnCreate(const char*, WINDOW*, string*, string*, i32, i32) {}
int TabObject::OnUpdateInspector(WINDOW*, void*, const char*, u32) { return 0; }

// Ancestors are brought forward without showing their tabs. Then the tab itself is shown in its
// direct container with the same message BringForward uses.
void TabObject::OnSelect(void* item, int flag)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    if (!h) return;
    if (Window_IsWindow(h->window)) {
        TavikKinds_BringForward(h->window, 0);
        if (WINDOW* container = Window_GetParent(h->window))
            Window_SendMessage(container, MSG_ITEM_SELECTED, long(h->window), 0, 0);
    }
    Kind_ClearMappingSelection();
    EditorObject::OnSelect(item, flag);
}

// Puts "Bring Up" and "Bring Down" right after "fron" and always ends with a separator, "Add tab"
// and "Untab". With "fron" present, the count is the base count plus 5.
int TavikKinds_TabMenu(EDITOR_MENU_ENTRY* entries)
{
    EDITOR_MENU_ENTRY base[16];
    int n = EditorObject_BaseMenu(base), out = 0;
    for (int i = 0; i < n; i++) {
        entries[out++] = base[i];
        if (base[i].command == FOURCC("fron")) {
            entries[out++] = {"Bring Up", FOURCC("up  ")};
            entries[out++] = {"Bring Down", FOURCC("down")};
        }
    }
    entries[out++] = {"-", 0};
    entries[out++] = {"Add tab", FOURCC("atab")};
    entries[out++] = {"Untab", FOURCC("utab")};
    return out;
}

void TabObject::OnContextMenu(void*, CURSOR* cursor)
{
    EDITOR_MENU_ENTRY entries[24];
    Kind_ShowMenu(entries, TavikKinds_TabMenu(entries), cursor);
}

int AliasObject::OnCheckName(const char*, WINDOW*) { return 1; }
void AliasObject::OnCreate(const char*, WINDOW*, string*, string*, i32, i32) {}
void AliasObject::OnContextMenu(void* item, CURSOR* cursor) { EditorObject::OnContextMenu(item, cursor); }

void AliasObject::OnSelect(void* item, int flag)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    if (!h) return;
    if (Window_IsWindow(h->window)) TavikKinds_BringForward(h->window, 0);
    Kind_ClearMappingSelection();
    EditorObject::OnSelect(item, flag);
}

// Gives the alias the target's inspector pages by calling the target's kind with the target's
// handle. Returns 0 when the window is not an alias, or when the target has no handle or kind.
int AliasObject::OnUpdateInspector(WINDOW* page, void* item, const char* pageName, u32 flag)
{
    EditorWindowHandle* h = static_cast<EditorWindowHandle*>(item);
    if (!h || !Window_IsWindow(h->window) || !Window_IsClass(h->window, ALIAS_TAG)) return 0;
    OBJECT* target = Alias_GetTarget(static_cast<OBJECTALIAS*>(h->window));
    EditorWindowHandle* t = target ? Editor_GetHandle(target) : nullptr;
    if (!t || !t->kind) return 0;
    return t->kind->OnUpdateInspector(page, t, pageName, flag);
}

// ---- Resources and help entries -------------------------------------------------------------

void ResourceObject::OnDelete(void* item, string* redo, string* undo)
{
    ProjectResource* resource = static_cast<ProjectResource*>(item);
    if (!resource || !redo || !undo) return;
    dstring r(256);
    r.Append("<DELETE><RESOURCE name=\"");
    EditText_AppendQuoted(&r, resource->name.text);
    r.Append("\"/></DELETE>");
    // Capacity starts at twice the resource size plus 256.
    dstring u(resource->size * 2 + 256);
    ProjectResource_WriteXml(resource, &u, PROJECT_RESOURCE_WRITE_SCALE | PROJECT_RESOURCE_WRITE_DATA);
    // Both texts must be complete before either is appended, keeping redo and undo paired.
    if (!EditText_Complete(&r) || !EditText_Complete(&u)) return;
    redo->AppendString(&r);
    undo->AppendString(&u);
}

void ResourceObject::OnSelect(void* item, int) { Mapping_SelectResource(static_cast<ProjectResource*>(item)); }
void ResourceObject::OnDeselect() { Mapping_SelectResource(nullptr); }

void ResourceObject::OnContextMenu(void*, CURSOR* cursor)
{
    static const EDITOR_MENU_ENTRY menu[] = {{"Edit", FOURCC("redi")}};
    Kind_ShowMenu(menu, 1, cursor);
}

// Edits the resource held in the mapping selection, which OnSelect sets, not the item passed in.
void ResourceObject::OnEdit(void*) { ResEdit_Run(Mapping_Selection.resource); }

void ParserHelpObject::OnSelect(void*, int) {}
void ParserHelpObject::OnContextMenu(void*, CURSOR*) {}
void ParserHelpObject::OnCopy(void*, string*) {}
