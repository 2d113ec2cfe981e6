// Expressions, custom MIDI outputs and scripts as project items, the mapping
// selection the panels show, item names and the rename dialogs.
#include "editor/tavik/items.h"

#include <cstring>

#include "controls/dock.h"
#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/mapping/edit_pairs.h"
#include "editor/mapping/mapping.h"
#include "editor/script_panel/script_panel.h"
#include "editor/tavik/kinds.h"
#include "editor/tavik/project_browser.h"
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "runtime/script.h"
#include "runtime/variable.h"
#include "script/symbol.h"
#include "script/value.h"
#include "windows/window.h"
#include "windows/window_xml.h"

// Single instances of the three kinds. Their addresses serve as item tags, and the errors panel
// compares tags against them.
VariableObject Tavik_VariableKind;
MidiObject Tavik_MidiKind;
ScriptObject Tavik_ScriptKind;

// Reset to empty before each selection, so at most one record field is set at a time.
MAPPING_SELECTION Mapping_Selection;
void* Mapping_NewItem = nullptr;
void* Mapping_RenamedItem = nullptr;

// ---- The mapping selection -----------------------------------------------------------------

static bool Item_IsRoot(OBJECT* owner)
{
    // Without an engine, no owner counts as the root.
    ENGINE* engine = Object_FindEngine(Editor_Document.rootDesign);
    return owner && engine && owner == engine->rootObject;
}

static void Mapping_ShowTargets(OBJECT* owner)
{
    // Both inspectors receive the owner as given, null included.
    if (MIDIMappingInspector* midi = Mapping_MidiInspector()) midi->setObject(owner);
    if (OSCMappingInspector* osc = Mapping_OscInspector()) osc->updateTarget(owner);
}

void Mapping_SelectVariable(VARIABLE* expression)
{
    ScriptPanel_Refresh();
    Mapping_Selection = MAPPING_SELECTION{};
    Mapping_Selection.variable = expression;
    Mapping_Selection.owner = expression ? expression->owner : nullptr;
    // A user-defined expression whose symbol is a function is passed to the OSC inspector as null,
    // so it gets no OSC row. A builtin variable is passed on even when its symbol carries the
    // function flag.
    bool function =
        expression && !(expression->flags & VARIABLE_BUILTIN) && (expression->symbol.flags & SYMBOL_FUNCTION);
    if (OSCMappingInspector* osc = Mapping_OscInspector()) osc->setVariable(function ? nullptr : expression);
    Mapping_ShowExpressionMidi(expression);
    Mapping_ShowTargets(expression ? expression->owner : nullptr);
    ScriptPanel_Refresh();
}

void Mapping_SelectCustomMidi(CUSTOMMIDI* record)
{
    ScriptPanel_Refresh();
    Mapping_Selection = MAPPING_SELECTION{};
    Mapping_Selection.customMidi = record;
    Mapping_Selection.owner = record ? record->owner : nullptr;
    if (OSCMappingInspector* osc = Mapping_OscInspector()) osc->setVariable(nullptr);
    Mapping_ShowCustomMidi(record);
    Mapping_ShowTargets(record ? record->owner : nullptr);
    ScriptPanel_Refresh();
}

// Scripts and resources have no MIDI or OSC rows: the panels show nothing.
static void Mapping_ShowNoRecord()
{
    if (OSCMappingInspector* osc = Mapping_OscInspector()) osc->setVariable(nullptr);
    // The expression page would keep showing the last expression.
    Mapping_ShowExpressionMidi(nullptr);
    Mapping_ShowCustomMidi(nullptr);
    Mapping_ShowTargets(nullptr);
}

void Mapping_SelectScript(SCRIPT* script)
{
    ScriptPanel_Refresh();
    Mapping_Selection = MAPPING_SELECTION{};
    Mapping_Selection.script = script;
    Mapping_Selection.owner = script ? script->owner : nullptr;
    Mapping_ShowNoRecord();
    ScriptPanel_Refresh();
}

void Mapping_SelectResource(ProjectResource* resource)
{
    ScriptPanel_Refresh();
    // The owner stays null because a resource selection records no owner.
    Mapping_Selection = MAPPING_SELECTION{};
    Mapping_Selection.resource = resource;
    Mapping_ShowNoRecord();
    ScriptPanel_Refresh();
}

// Null returns null without asking the browser.
void* Mapping_RecordTreeItem(void* record) { return record ? ProjectBrowser_ItemOf(record) : nullptr; }

static void Item_SelectTreeItem(void* record)
{
    const EDITOR_TREE* tree = Editor_GetTree();
    void* item = Mapping_RecordTreeItem(record);
    // Nothing is selected when the record has no tree item or the editor tree offers no selectItem
    // hook.
    if (item && tree && tree->selectItem) tree->selectItem(Editor_Document.projectTree, item, 1);
}

// ---- Shared item steps ----------------------------------------------------------------------

// Step 1 of selecting an item: the owner's interface comes forward and the
// owner becomes the editor's selection; for the project root the selection is cleared.
static void Item_SelectOwner(OBJECT* owner)
{
    if (!owner) return;
    // The project root, and any owner that is not a live window, only clear the editor's
    // selection.
    if (Item_IsRoot(owner) || !Window_IsWindow(owner)) {
        Editor_ClearSelection();
        return;
    }
    TavikKinds_BringForward(owner, 0);
    EDITOR_DOCUMENT* d = &Editor_Document;
    // The selection is kept when the owner is already the only selected window; otherwise it is
    // cleared, so the owner ends up as the single selection.
    if (d->selectionCount != 1 || d->selection[0]->window != owner) Editor_ClearSelection();
    Editor_Select(owner, 1);
}

static void Item_ShowDockGroup(u32 group)
{
    const EDITOR_SHELL* shell = Editor_GetShell();
    // Both shell hooks are optional; a missing hook makes these helpers do nothing.
    if (shell && shell->showDockGroup) shell->showDockGroup(group);
}

static void Item_ShowMenu(const EDITOR_MENU_ENTRY* entries, int count, CURSOR* cursor)
{
    const EDITOR_SHELL* shell = Editor_GetShell();
    if (count > 0 && shell && shell->showMenu) shell->showMenu(entries, count, cursor);
}

// The deleting pair of a record: redo names it inside "<DELETE>", undo
// writes it back whole, both inside the owner's path.
template <class T>
static void Item_WriteDelete(T* record, string* (*write)(T*, string*, u32), string* redo, string* undo)
{
    if (!record || !redo || !undo) return;
    // Both texts are built in local buffers and appended only after both pass EditText_Complete,
    // so any failure leaves redo and undo unchanged.
    dstring r(512), u(4096);
    int depth = Undo_WriteOwnerPath(&r, record->owner);
    // A negative depth means no owner path could be written; nothing is recorded.
    if (depth < 0) return;
    // Undo starts with a copy of the owner path, taken before "<DELETE>" is added to redo.
    u.AppendString(&r);
    r.Append("<DELETE>\n");
    // Mask 0 writes only enough to name the record; undo below writes it with XMLMASK_ALL so it
    // can be rebuilt whole.
    write(record, &r, 0);
    r.Append("</DELETE>\n");
    Window_XmlWriteCloseTags(&r, depth);
    write(record, &u, XMLMASK_ALL);
    Window_XmlWriteCloseTags(&u, depth);
    if (!EditText_Complete(&r) || !EditText_Complete(&u)) return;
    redo->AppendString(&r);
    undo->AppendString(&u);
}

static bool Variable_IsUserDefined(const VARIABLE* v)
{
    // The runtime flag must be set and the builtin flag clear.
    return v && (v->flags & VARIABLE_RUNTIME) && !(v->flags & VARIABLE_BUILTIN);
}

// ---- Expressions ----------------------------------------------------------------------------

void VariableObject::OnDelete(void* item, string* redo, string* undo)
{
    VARIABLE* v = static_cast<VARIABLE*>(item);
    // Only user-defined expressions get a delete pair; for any other expression, redo and undo are
    // left untouched.
    if (Variable_IsUserDefined(v)) Item_WriteDelete(v, Variable_WriteXml, redo, undo);
}

void VariableObject::OnSelect(void* item, int)
{
    VARIABLE* v = static_cast<VARIABLE*>(item);
    if (!v) return;
    // The order matters. The owner becomes the editor selection first, then the tree item is
    // selected, then the mapping panels are filled, and finally the "expr" dock group is shown.
    Item_SelectOwner(v->owner);
    Mapping_ShowTargets(v->owner);
    Item_SelectTreeItem(v);
    Mapping_SelectVariable(v);
    Item_ShowDockGroup(FOURCC("expr"));
}

void VariableObject::OnDeselect()
{
    Mapping_Selection = MAPPING_SELECTION{};
    if (OSCMappingInspector* osc = Mapping_OscInspector()) osc->setVariable(nullptr);
    Mapping_ShowExpressionMidi(nullptr);
}

void VariableObject::OnContextMenu(void* item, CURSOR* cursor)
{
    VARIABLE* v = static_cast<VARIABLE*>(item);
    // Builtin expressions get no menu.
    if (!v || (v->flags & VARIABLE_BUILTIN)) return;
    static const EDITOR_MENU_ENTRY menu[] = {
        {"Copy", FOURCC("copy")},   {"Cut", FOURCC("cut ")},       {"Paste", FOURCC("past")},
        {"Delete", FOURCC("del ")}, {"Duplicate", FOURCC("dupl")}, {"-", 0},
        {"Rename", FOURCC("rena")},
    };
    Item_ShowMenu(menu, int(sizeof menu / sizeof menu[0]), cursor);
}

void VariableObject::OnEdit(void* item)
{
    VARIABLE* v = static_cast<VARIABLE*>(item);
    // The text is edited in the script panel; the inspector's 'text' is the object's name.
    if (v && !(v->flags & VARIABLE_BUILTIN)) ScriptPanel_FocusRecord(v);
}

void VariableObject::OnToggleSend(void* item, int on, string* redo, string* undo)
{
    VARIABLE* v = static_cast<VARIABLE*>(item);
    // Only the VARIABLE_SEND bit changes. For example, flags of VARIABLE_SEND|VARIABLE_RUNTIME
    // with on=0 become VARIABLE_RUNTIME alone, and that new value is recorded as an undoable pair.
    if (v) Undo_RecordVariableSend(redo, undo, v, (v->flags & ~VARIABLE_SEND) | (on ? VARIABLE_SEND : 0));
}

void VariableObject::OnCopy(void* item, string* out)
{
    VARIABLE* v = static_cast<VARIABLE*>(item);
    if (Variable_IsUserDefined(v) && out) Variable_WriteXml(v, out, XMLMASK_ALL);
}

// ---- Custom MIDI records --------------------------------------------------------------------

void MidiObject::OnDelete(void* item, string* redo, string* undo)
{
    Item_WriteDelete(static_cast<CUSTOMMIDI*>(item), CustomMidi_WriteXml, redo, undo);
}

void MidiObject::OnSelect(void* item, int)
{
    CUSTOMMIDI* m = static_cast<CUSTOMMIDI*>(item);
    if (!m) return;
    Item_SelectOwner(m->owner);
    Item_SelectTreeItem(m);
    Mapping_SelectCustomMidi(m);
    // The project's own records have no target rows to show.
    Mapping_ShowTargets(Item_IsRoot(m->owner) ? nullptr : m->owner);
    // The MIDI inspector's parent frame is brought forward in the dock.
    if (MIDIMappingInspector* midi = Mapping_MidiInspector())
        if (WINDOW* frame = Window_GetParent(midi)) Dock_ActivateWindow(frame);
}

void MidiObject::OnDeselect()
{
    Mapping_Selection = MAPPING_SELECTION{};
    if (OSCMappingInspector* osc = Mapping_OscInspector()) osc->setVariable(nullptr);
    Mapping_ShowCustomMidi(nullptr);
}

// Custom MIDI records have no context menu.
void MidiObject::OnContextMenu(void*, CURSOR*) {}

void MidiObject::OnToggleSend(void* item, int on, string* redo, string* undo)
{
    CUSTOMMIDI* m = static_cast<CUSTOMMIDI*>(item);
    // Bit 0 of flag is the only bit set or cleared; all other bits are kept.
    if (m) Undo_RecordCustomMidiFlag(redo, undo, m, (m->flag & ~1u) | (on ? 1u : 0u));
}

void MidiObject::OnCopy(void* item, string* out)
{
    CUSTOMMIDI* m = static_cast<CUSTOMMIDI*>(item);
    if (m && out) CustomMidi_WriteXml(m, out, XMLMASK_ALL);
}

// ---- Scripts --------------------------------------------------------------------------------

void ScriptObject::OnDelete(void* item, string* redo, string* undo)
{
    Item_WriteDelete(static_cast<SCRIPT*>(item), Script_WriteXml, redo, undo);
}

void ScriptObject::OnSelect(void* item, int)
{
    SCRIPT* s = static_cast<SCRIPT*>(item);
    if (!s) return;
    Item_SelectOwner(s->owner);
    Item_SelectTreeItem(s);
    Mapping_SelectScript(s);
}

// Selecting a null script clears the mapping selection and empties the panels.
void ScriptObject::OnDeselect() { Mapping_SelectScript(nullptr); }

void ScriptObject::OnContextMenu(void* item, CURSOR* cursor)
{
    static const EDITOR_MENU_ENTRY menu[] = {{"Rename", FOURCC("rena")}};
    // Rename is the only entry, and no menu is shown for a null item.
    if (item) Item_ShowMenu(menu, 1, cursor);
}

void ScriptObject::OnEdit(void* item)
{
    if (item) ScriptPanel_FocusRecord(item);
}

void ScriptObject::OnToggleSend(void* item, int on, string* redo, string* undo)
{
    SCRIPT* s = static_cast<SCRIPT*>(item);
    if (s) Undo_RecordScriptFlag(redo, undo, s, (s->flag & ~1u) | (on ? 1u : 0u));
}

void ScriptObject::OnCopy(void* item, string* out)
{
    SCRIPT* s = static_cast<SCRIPT*>(item);
    if (s && out) Script_WriteXml(s, out, XMLMASK_ALL);
}

// ---- Names ----------------------------------------------------------------------------------

int Editor_MakeItemName(OBJECT* owner, const SYMBOL* own, const char* text, i32 maximum, i32 suffixLength, string* out)
{
    // Null arguments, empty text and text that is not an identifier all give 0.
    if (!owner || !text || !out || !*text || !Parser_IsIdentifier(text)) return 0;
    // Room for the suffix is reserved. With maximum 32 and suffixLength 4, a 27-character text
    // passes (27+4=31) and a 28-character one fails (32).
    if (i32(std::strlen(text)) + suffixLength >= maximum) return 0;
    dstring candidate(256);
    candidate.Assign(text);
    for (i32 tries = 0; tries < OBJECT_NAME_TRIES; tries++) {
        SYMBOL* symbol = Scope_FindSymbol(&owner->scope, candidate.text);
        // A name is free when no child object uses it and no symbol of the owner uses it, unless
        // that symbol is own, so renaming a record to its current name succeeds.
        if (!Scope_FindChild(&owner->scope, candidate.text) && (!symbol || symbol == own)) {
            out->AssignString(&candidate);
            return 1;
        }
        Object_IncrementNameSuffix(&candidate, 0);
        // The grown candidate is checked against the same limit, so it fails once the suffix
        // pushes it too long.
        if (i32(candidate.length) + suffixLength >= maximum) return 0;
    }
    return 0;
}

// ---- Renaming -------------------------------------------------------------------------------

void VariableObject::OnRename(void* item)
{
    VARIABLE* v = static_cast<VARIABLE*>(item);
    // Builtin and non-runtime expressions cannot be renamed. The dialog takes either an expression
    // or a script, with the other argument null.
    if (Variable_IsUserDefined(v)) RenameDialog_Run(v, nullptr);
}

void ScriptObject::OnRename(void* item)
{
    if (SCRIPT* s = static_cast<SCRIPT*>(item)) RenameDialog_Run(nullptr, s);
}
