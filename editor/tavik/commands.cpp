// The product plug-in's commands: the name dialogs that create interfaces,
// expressions, custom MIDI records, scripts and resources, and the dispatch
// of every command id. Tabs and aliases are in commands_tabs.cpp, the device
// and window commands in commands_device.cpp.
#include "editor/tavik/commands.h"

#include <cstring>

#include "controls/text_field.h"
#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/tavik/items.h"
#include "editor/tavik/commands_local.h"
#include "editor/tavik/import.h"
#include "editor/tavik/plugin.h"
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "runtime/project_resource.h"
#include "runtime/script.h"
#include "runtime/variable.h"
#include "windows/modal.h"
#include "windows/window_xml.h"

namespace {

constexpr i32 NAME_FIELD = 10;
constexpr i32 RESULT_OK = 1;
constexpr i32 RESULT_CANCEL = 2;
constexpr u32 LOAD_BUTTON = FOURCC("load");
constexpr COLOR REFUSED = 0x800000;
// Expressions and scripts: longest name; custom MIDI: first refused length.
constexpr u32 EXPRESSION_NAME_MAX = 67;
constexpr u32 MIDI_NAME_REFUSED = 68;

// How a name dialog reads its field and what its OK does.
struct NAME_DIALOG {
    const char* title;
    const char* initial;
    i32 maxLength;   // 0: the field's own
    bool enterIsOk;  // the field's end with Return counts as OK
    bool cancelEnds; // every MSG_CHANGE_CANCEL closes it like Cancel
    COLOR (*check)(const char* text);
    // 1 ends the dialog with 1; 0 keeps it open.
    int (*ok)(WINDOW* dialog, WINDOW* field);
    bool loadButton;
};

// The dialog running now (they are modal, one at a time).
const NAME_DIALOG* Running = nullptr;

WINDOW* Field(WINDOW* dialog) { return Window_FindById(dialog, NAME_FIELD); }

void Ok(WINDOW* dialog)
{
    WINDOW* field = Field(dialog);
    if (!Running || !field) return;
    if (Running->ok(dialog, field) && Window_IsWindow(dialog)) Window_EndModal(dialog, RESULT_OK);
}

long NameDialog_Message(WINDOW* dialog, int message, long a, long b, long c)
{
    const NAME_DIALOG* d = Running;
    switch (message) {
    case MSG_TEXT_CHANGED:
        if (a != NAME_FIELD || !d) break;
        if (d->check)
            if (WINDOW* field = Field(dialog)) TextField_SetTextColor(field, d->check(TextField_GetText(field)));
        return 1;
    case MSG_CHANGE_END:
    case MSG_CHANGE_CANCEL:
        if (a != NAME_FIELD || !d) break;
        if (message == MSG_CHANGE_CANCEL && d->cancelEnds) {
            Window_EndModal(dialog, 0);
            return 1;
        }
        if (d->enterIsOk && c == TEXTFIELD_END_RETURN) Ok(dialog);
        return 1;
    case MSG_BUTTON_PUSHED:
        if (a == RESULT_OK) {
            Ok(dialog);
            return 1;
        }
        if (a == RESULT_CANCEL) {
            Window_EndModal(dialog, 0);
            return 1;
        }
        if (a == long(LOAD_BUTTON) && d && d->loadButton) {
            if (TavikPlugin_ImportDialog(&Tavik_Plugin) && Window_IsWindow(dialog)) Window_EndModal(dialog, RESULT_OK);
            return 1;
        }
        break;
    case MSG_CLOSE: Window_EndModal(dialog, 0); return 1;
    default: break;
    }
    return Window_CallClassMessage(dialog, message, a, b, c);
}

int NameDialog_Run(const NAME_DIALOG* d)
{
    const NAME_DIALOG* outer = Running;
    Running = d;
    int result = TavikCommand_RunNameDialog(d->title, d->initial, d->maxLength, NameDialog_Message, d->loadButton);
    Running = outer;
    return result;
}

// ---- The owner and its records ---------------------------------------------------------------

// The owner of new records: of the first selected window, else of the design window.
OBJECT* Owner()
{
    WINDOW* from = TavikCommand_FirstSelected();
    return Object_FindOwner(from ? from : Editor_Document.rootDesign);
}

// The name of a prototype ("f(a, b)" gives "f"); false when it does not parse.
bool PrototypeName(OBJECT* owner, const char* text, string* name)
{
    ENGINE* engine = owner ? Object_FindEngine(owner) : nullptr;
    if (!engine) return false;
    SYMBOL probe;
    bool parsed = Parser_ParsePrototype(&engine->vm, text, &probe) && probe.length;
    // The parameters must not become the next compile's locals.
    engine->vm.paramCount = 0;
    if (parsed) name->AssignString(&probe);
    return parsed;
}

// Expressions and scripts share their owner's names with its child objects.
COLOR CheckSymbolName(const char* text)
{
    OBJECT* owner = Owner();
    cstring<256> name;
    if (std::strlen(text) > EXPRESSION_NAME_MAX || !PrototypeName(owner, text, &name)) return REFUSED;
    return Object_IsNameFree(&owner->scope, name.text) ? 0 : REFUSED;
}

COLOR CheckMidiName(const char* text)
{
    OBJECT* owner = Owner();
    if (std::strlen(text) >= MIDI_NAME_REFUSED) return REFUSED;
    return Object_FindCustomMidi(owner, text) ? REFUSED : 0;
}

COLOR CheckResourceName(const char* text)
{
    cstring<256> name;
    name.Assign(text);
    return ProjectResource_Lookup(&TavikCommand_Engine()->resourceSource, &name) ? REFUSED : 0;
}

// Commits the creation of a record of the owner: redo = the owner's path,
// "<COPY>\n", the element, "</COPY>\n", the closing tags (the project root
// needs no path). The mapping selection is cleared first. Nothing when the
// owner cannot be named.
void CommitInOwner(OBJECT* owner, const string* element, void (*clearSelection)(), const char* label)
{
    WINDOW* design = Editor_Document.rootDesign;
    ENGINE* engine = TavikCommand_Engine();
    dstring* redo = &EditRedoText;
    redo->Clear();
    EditUndoText.Clear();
    int depth = 0;
    if (owner && owner != engine->rootObject) {
        depth = Window_XmlWritePath(owner, redo, design);
        if (depth < 0) return;
    }
    redo->Append("<COPY>\n");
    redo->AppendString(element);
    redo->Append("</COPY>\n");
    Window_XmlWriteCloseTags(redo, depth);
    if (!EditText_Complete(redo)) return;
    clearSelection();
    TavikCommand_Commit(label, false);
}

// The typed text; null, with the field focused again, when it is empty.
const char* TypedName(WINDOW* field)
{
    const char* text = TextField_GetText(field);
    if (*text) return text;
    Window_SetFocus(field, 0);
    return nullptr;
}

// ---- The dialogs -----------------------------------------------------------------------------

int OkInterface(WINDOW*, WINDOW* field)
{
    dstring name(256);
    TavikCommand_CleanName(&name, TextField_GetText(field));
    if (!name.length) return 0;
    // Walking up from any window ends at the design window: interfaces are
    // its children, so the text needs no path.
    EditRedoText.Clear();
    EditUndoText.Clear();
    EditRedoText.Append("<COPY>\n");
    Window_XmlWriteTag(&EditRedoText, "VONDINTERFACE", &name, nullptr, 0, 0, 0, nullptr, nullptr,
                       WINDOW_XML_TEXT | WINDOW_XML_SELF_CLOSE);
    EditRedoText.Append("</COPY>\n");
    if (!EditText_Complete(&EditRedoText)) return 1;
    Editor_ClearSelection();
    TavikCommand_Commit("Create Interface", false);
    return 1;
}

const NAME_DIALOG InterfaceDialog = {"Create Interface", "Interface", 63, true, false, nullptr, OkInterface, false};

// The creation texts hold a temporary record with its name only.
int OkExpression(WINDOW*, WINDOW* field)
{
    const char* text = TypedName(field);
    if (!text) return 0;
    VARIABLE probe;
    probe.name.Assign(text);
    dstring element(256);
    Variable_WriteXml(&probe, &element, 0);
    CommitInOwner(
        Owner(), &element, [] { Mapping_SelectVariable(nullptr); }, "Create Expression");
    return 1;
}

const NAME_DIALOG ExpressionDialog = {"Create Expression", "", 0, true, true, CheckSymbolName, OkExpression, false};

int OkMidi(WINDOW*, WINDOW* field)
{
    const char* text = TypedName(field);
    if (!text) return 0;
    // In place: the budget's allocator is not for it.
    alignas(CUSTOMMIDI) unsigned char storage[sizeof(CUSTOMMIDI)];
    CUSTOMMIDI* probe = reinterpret_cast<CUSTOMMIDI*>(storage);
    CustomMidi_Construct(probe);
    probe->Assign(text);
    dstring element(256);
    CustomMidi_WriteXml(probe, &element, 0);
    probe->~CUSTOMMIDI();
    CommitInOwner(
        Owner(), &element, [] { Mapping_SelectCustomMidi(nullptr); }, "Create Custom MIDI");
    return 1;
}

const NAME_DIALOG MidiDialog = {"Create Custom MIDI", "", 0, true, false, CheckMidiName, OkMidi, false};

int OkScript(WINDOW*, WINDOW* field)
{
    const char* text = TypedName(field);
    if (!text) return 0;
    // SCRIPT holds its whole source: too large for the stack.
    void* storage = ::operator new(sizeof(SCRIPT), std::align_val_t(alignof(SCRIPT)));
    SCRIPT* probe = static_cast<SCRIPT*>(storage);
    Script_Construct(probe);
    probe->Assign(text);
    dstring element(256);
    Script_WriteXml(probe, &element, 0);
    probe->~SCRIPT();
    ::operator delete(storage, std::align_val_t(alignof(SCRIPT)));
    CommitInOwner(
        Owner(), &element, [] { Mapping_SelectScript(nullptr); }, "Create Script");
    return 1;
}

const NAME_DIALOG ScriptDialog = {"Create Script", "", 63, true, true, CheckSymbolName, OkScript, false};

int OkResource(WINDOW*, WINDOW* field)
{
    const char* text = TypedName(field);
    if (!text) return 0;
    EditRedoText.Clear();
    EditUndoText.Clear();
    EditRedoText.Append("<COPY><RESOURCE name=\"");
    ObjectXml_AppendEscaped(&EditRedoText, text);
    EditRedoText.Append("\"/></COPY>");
    TavikCommand_ClearResourceSelection();
    TavikCommand_Commit("Create resource", false);
    return 1;
}

const NAME_DIALOG ResourceDialog = {"Create Resource", "", 0, false, false, CheckResourceName, OkResource, true};

// ---- The commands ----------------------------------------------------------------------------

void NewInterface() { NameDialog_Run(&InterfaceDialog); }

void NewExpression()
{
    OBJECT* owner = Owner();
    VARIABLE* before = owner ? owner->variables.last : nullptr;
    NameDialog_Run(&ExpressionDialog);
    // The expression the edit made, if any: the new last one of its owner
    // (which a device's text may have removed while the dialog ran).
    bool alive = owner && (owner == TavikCommand_Engine()->rootObject || Window_IsWindow(owner));
    VARIABLE* made = alive && owner->variables.last != before ? owner->variables.last : nullptr;
    if (!made) return;
    Mapping_SelectVariable(made);
    TavikCommand_SelectTreeItem(Mapping_RecordTreeItem(made));
}

void NewMidi()
{
    NameDialog_Run(&MidiDialog);
    if (CUSTOMMIDI* record = Mapping_Selection.customMidi) {
        TavikCommand_SelectTreeItem(Mapping_RecordTreeItem(record));
        TavikCommand_ShowMidiPanel();
    }
}

void NewScript()
{
    NameDialog_Run(&ScriptDialog);
    if (SCRIPT* script = Mapping_Selection.script) TavikCommand_SelectTreeItem(Mapping_RecordTreeItem(script));
}

void NewResource()
{
    if (!NameDialog_Run(&ResourceDialog)) return;
    ProjectResource* made = TavikCommand_SelectedResource();
    if (!made) return;
    TavikCommand_SelectTreeItem(made->treeItem);
    if (!made->bytes) TavikCommand_EditResource();
}

} // namespace

ENGINE* TavikCommand_Engine()
{
    ENGINE* engine = Object_FindEngine(Editor_Document.rootDesign);
    return engine ? engine : TavikPlugin_Engine();
}

WINDOW* TavikCommand_FirstSelected()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    WINDOW* w = d->selectionCount && d->selection[0] ? d->selection[0]->window : nullptr;
    return Window_IsWindow(w) ? w : nullptr;
}

void TavikCommand_SelectTreeItem(void* item)
{
    const EDITOR_TREE* tree = Editor_GetTree();
    if (item && tree && tree->selectItem) tree->selectItem(Editor_Document.projectTree, item, 1);
}

void TavikCommand_FocusDesign()
{
    if (Window_IsWindow(Editor_Document.rootDesign)) Window_SetFocus(Editor_Document.rootDesign, 0);
}

void TavikCommand_Commit(const char* label, bool withUndo)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    d->loadMode = 1;
    Editor_CommitAction(d, label, &EditRedoText, withUndo ? &EditUndoText : nullptr);
    d->loadMode = 0;
}

void TavikCommand_CleanName(string* out, const char* text)
{
    out->Clear();
    if (!text) return;
    while (*text == ' ' || *text == '\t' || *text == ',') text++;
    size_t n = std::strlen(text);
    while (n && text[n - 1] == ' ') n--;
    out->AppendBytes(text, i32(n));
}

u32 TavikPlugin_ButtonPushed(TavikPlugin* plugin, i64 id)
{
    switch (u32(id)) {
    case TAVIK_CMD_ALIAS: TavikCommand_CreateAlias(); break;
    case TAVIK_CMD_ADD_TAB: TavikCommand_AddTab(); break;
    case TAVIK_CMD_CONNECT: TavikCommand_Connect(); break;
    case TAVIK_CMD_HELP: TavikCommand_Help(); break;
    case TAVIK_CMD_MIDI_MAP: TavikCommand_MidiMap(); break;
    case TAVIK_CMD_NEW_EXPR: NewExpression(); break;
    case TAVIK_CMD_NEW_INT: NewInterface(); break;
    case TAVIK_CMD_NEW_MIDI: NewMidi(); break;
    case TAVIK_CMD_NEW_RESO: NewResource(); break;
    case TAVIK_CMD_NEW_SCRIPT: NewScript(); break;
    case TAVIK_CMD_EDIT_RESO: TavikCommand_EditResource(); break;
    case TAVIK_CMD_RELOAD: TavikCommand_ReloadResources(); break;
    case TAVIK_CMD_IMPORT: TavikPlugin_ImportDialog(plugin); break;
    case TAVIK_CMD_SYNC: TavikCommand_Synchro(); break;
    case TAVIK_CMD_TABBED: TavikCommand_MakeTabbed(); break;
    case TAVIK_CMD_UNTAB: TavikCommand_Untab(); break;
    default: return 0;
    }
    return 1;
}
