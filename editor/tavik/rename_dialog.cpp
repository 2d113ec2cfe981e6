// The "Rename Expression" and "Rename Script" dialogs. The runtime keeps
// running under a modal dialog, so the item is never held by pointer across
// the dialog: it is found again by its owner and its old name.
#include <cstring>

#include "controls/alert.h"
#include "controls/text_field.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/mapping/edit_pairs.h"
#include "editor/tavik/items.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "runtime/script.h"
#include "runtime/variable.h"
#include "script/symbol.h"
#include "windows/modal.h"
#include "windows/window_xml.h"

// edit_commit.h and controls/alert.h both name the alert buttons.
void Editor_CommitAction(EDITOR_DOCUMENT* document, const char* label, const string* redo, const string* undo);

namespace {

// Id of the dialog's only text field; the message procedure ignores text and end-of-edit messages
// from any other id.
constexpr u32 FIELD_ID = 10;
// Text color that marks a refused name; Refuse sets it, and so does each text change the name
// check rejects.
constexpr u32 REFUSED = 0x800000;

// One dialog's state, reset by RenameDialog_Run. The owner and old full name let FindVariable and
// FindScript find the item again after events have run; bare and suffix are the old name split at
// its first '('. committed turns 1 only after Editor_CommitAction, and RenameDialog_Run returns
// it.
struct RENAME_STATE {
    OBJECT* owner = nullptr;
    bool script = false;
    cstring<72> oldName; // the full name
    cstring<72> bare, suffix;
    int committed = 0;
};
// A single global, read by the message procedure and the field's setup lambda, so one rename
// dialog is served at a time.
RENAME_STATE Rename;

// The owner counts as live if it is the engine's root object (the engine found from the root
// design) or is still a window; a null owner never does.
bool OwnerIsLive(OBJECT* owner)
{
    ENGINE* engine = Object_FindEngine(Editor_Document.rootDesign);
    return owner && ((engine && owner == engine->rootObject) || Window_IsWindow(owner));
}

// Null for a script dialog or a dead owner; otherwise the owner's first variable whose full name,
// suffix included, equals the old name.
VARIABLE* FindVariable()
{
    if (Rename.script || !OwnerIsLive(Rename.owner)) return nullptr;
    for (VARIABLE* v = Rename.owner->variables.first; v; v = v->next)
        if (std::strcmp(v->name.text, Rename.oldName.text) == 0) return v;
    return nullptr;
}

// Same search as FindVariable, over the owner's scripts, comparing each script's header with the
// old name.
SCRIPT* FindScript()
{
    if (!Rename.script || !OwnerIsLive(Rename.owner)) return nullptr;
    for (SCRIPT* s = Rename.owner->scripts.first; s; s = s->next)
        if (std::strcmp(Script_Header(s), Rename.oldName.text) == 0) return s;
    return nullptr;
}

// The item's own symbol in its owner's scope: its name counts as free.
const SYMBOL* OwnSymbol(void* record)
{
    // Looks up the bare old name in the owner's scope; a null record gives null.
    SYMBOL* symbol = record ? Scope_FindSymbol(&Rename.owner->scope, Rename.bare.text) : nullptr;
    if (!symbol) return nullptr;
    // The symbol is returned only if it still belongs to this item, so a name held by another item
    // is not counted as free.
    if (Rename.script) return Script_FromSymbol(symbol) == record ? symbol : nullptr;
    return symbol->owner == record || symbol == &static_cast<VARIABLE*>(record)->symbol ? symbol : nullptr;
}

// Passed to Editor_MakeItemName with the suffix's length; the field's own limit in
// RenameDialog_Run is one less than this, minus the suffix's length.
i32 Maximum() { return Rename.script ? 64 : 68; }

// Nonzero means the text was accepted and the name it yields is in out; callers treat zero as a
// refusal.
int MakeName(void* record, const char* text, string* out)
{
    return Editor_MakeItemName(Rename.owner, OwnSymbol(record), text, Maximum(), i32(Rename.suffix.length), out);
}

// The element with its name attribute (the full name, possibly followed by
// "=" and the expression) changed from the old to the new full name.
bool Renamed(const string* element, const char* newName, string* out)
{
    // The key stops before the closing quote, so the character after a match decides whether the
    // whole name matched.
    dstring key(128);
    key.Format(" name=\"%s", Rename.oldName.text);
    const char* at = std::strstr(element->text, key.text);
    if (!at) return false;
    const char* rest = at + key.length;
    // Only '"' or '=' may follow, so an old name "Gain" does not match inside name="Gain2".
    if (*rest != '"' && *rest != '=') return false;
    // out is appended to. The text after the old name is kept, so name="Gain=x*2" renamed to Level
    // becomes name="Level=x*2".
    out->AppendBytes(element->text, i32(at - element->text));
    out->Append(" name=\"");
    out->Append(newName);
    out->Append(rest);
    return true;
}

template <class T>
bool WritePair(T* record, string* (*write)(T*, string*, u32), const char* newName, string* redo, string* undo)
{
    dstring path(512), oldOnly(256), oldAll(4096), newOnly(256), newAll(4096);
    // A negative depth means the owner's path could not be written; depth is how many tags the
    // path opens.
    int depth = Undo_WriteOwnerPath(&path, record->owner);
    if (depth < 0) return false;
    // The element is written in two forms: the flag-0 form goes into DELETE, the XMLMASK_ALL form
    // into COPY.
    write(record, &oldOnly, 0);
    write(record, &oldAll, XMLMASK_ALL);
    // Both forms must hold the old name, or nothing is written.
    if (!Renamed(&oldOnly, newName, &newOnly) || !Renamed(&oldAll, newName, &newAll)) return false;
    auto pair = [&](string* out, const string* deleted, const string* copied) {
        out->AppendString(&path);
        out->Append("<DELETE>\n");
        out->AppendString(deleted);
        out->Append("</DELETE>\n<COPY>\n");
        out->AppendString(copied);
        out->Append("</COPY>\n");
        Window_XmlWriteCloseTags(out, depth);
    };
    // Redo deletes the old element and copies in the renamed one; undo does the reverse with the
    // old full element.
    pair(redo, &oldOnly, &newAll);
    pair(undo, &newOnly, &oldAll);
    return true;
}

// The dialog stays open with the field refused and focused.
void Refuse(WINDOW* field)
{
    TextField_SetTextColor(field, REFUSED);
    Window_SetFocus(field, 0);
}

// Reached from the OK button and from Return in the field.
void Ok(WINDOW* frame)
{
    WINDOW* field = Window_FindById(frame, FIELD_ID);
    // If the item or the field is gone, the dialog ends with 0 and nothing is renamed.
    void* record = Rename.script ? static_cast<void*>(FindScript()) : static_cast<void*>(FindVariable());
    if (!record || !field) {
        Window_EndModal(frame, 0);
        return;
    }
    dstring name(128);
    if (!MakeName(record, TextField_GetText(field), &name)) {
        Refuse(field);
        return;
    }
    // Only the bare part is compared: an unchanged bare name ends the dialog without an edit.
    if (name.Compare(Rename.bare.text) == 0) {
        Window_EndModal(frame, 0);
        return;
    }
    dstring full(128), redo(4096), undo(4096);
    // The old suffix is kept: old "Gain(a,b)" renamed to "Level" becomes "Level(a,b)".
    full.Format("%s%s", name.text, Rename.suffix.text);
    bool written = Rename.script
                       ? WritePair(static_cast<SCRIPT*>(record), Script_WriteXml, full.text, &redo, &undo)
                       : WritePair(static_cast<VARIABLE*>(record), Variable_WriteXml, full.text, &redo, &undo);
    // Both texts must complete before anything is committed; otherwise the name is refused.
    if (!written || !EditText_Complete(&redo) || !EditText_Complete(&undo)) {
        Refuse(field);
        return;
    }
    OBJECT* owner = Rename.owner;
    Editor_CommitAction(&Editor_Document, Rename.script ? "Rename Script" : "Rename Expression", &redo, &undo);
    // Set right after the commit, so it stays 1 even if the item is not found for selection below.
    Rename.committed = 1;
    // The renamed item as the runtime now holds it.
    SYMBOL* symbol = OwnerIsLive(owner) ? Scope_FindSymbol(&owner->scope, name.text) : nullptr;
    if (symbol && Rename.script && symbol->kind == SYMBOL_KIND_SCRIPT) {
        if (SCRIPT* s = Script_FromSymbol(symbol)) Mapping_SelectScript(s);
    } else if (symbol && !Rename.script && symbol->kind == SYMBOL_KIND_VARIABLE && symbol->owner) {
        VARIABLE* v = static_cast<VARIABLE*>(symbol->owner);
        Mapping_SelectVariable(v);
        const EDITOR_TREE* tree = Editor_GetTree();
        void* item = Mapping_RecordTreeItem(v);
        if (item && tree && tree->selectItem) tree->selectItem(Editor_Document.projectTree, item, 1);
    }
    // The frame is checked again before the dialog ends with 1.
    if (Window_IsWindow(frame)) Window_EndModal(frame, 1);
}

} // namespace

// Text before the first '(' is the bare name, the rest from '(' on is the suffix: "Mix(a)" gives
// "Mix" and "(a)". With no '(' the suffix is empty; a null name gives two empty strings.
void Item_SplitName(const char* fullName, string* bare, string* suffix)
{
    const char* open = fullName ? std::strchr(fullName, '(') : nullptr;
    size_t n = fullName ? (open ? size_t(open - fullName) : std::strlen(fullName)) : 0;
    bare->Clear();
    bare->AppendBytes(fullName ? fullName : "", i32(n));
    suffix->Assign(open ? open : "");
}

long RenameDialog_Message(WINDOW* frame, int message, long a, long b, long c)
{
    switch (message) {
    // b, when nonzero, carries the new text; otherwise the field's text is read. A missing item
    // also shows the refused color.
    case MSG_TEXT_CHANGED:
        if (u32(a) != FIELD_ID) break;
        if (WINDOW* field = Window_FindById(frame, FIELD_ID)) {
            void* record = Rename.script ? static_cast<void*>(FindScript()) : static_cast<void*>(FindVariable());
            dstring name(128);
            const char* text = b ? reinterpret_cast<const char*>(b) : TextField_GetText(field);
            TextField_SetTextColor(field, record && MakeName(record, text, &name) ? 0 : REFUSED);
        }
        return 1;
    case MSG_CHANGE_END:
        // Only an edit ended by Return commits; other endings go on to Alert_Message.
        if (u32(a) != FIELD_ID || c != TEXTFIELD_END_RETURN) break;
        Ok(frame);
        return 1;
    case MSG_BUTTON_PUSHED:
        if (a == ALERT_OK) {
            Ok(frame);
            return 1;
        }
        if (a == ALERT_CANCEL) {
            Window_EndModal(frame, 0);
            return 1;
        }
        break;
    }
    return Alert_Message(frame, message, a, b, c);
}

// A script takes precedence when both are given; with neither, nothing is shown and 0 is returned.
int RenameDialog_Run(VARIABLE* expression, SCRIPT* script)
{
    if (!expression && !script) return 0;
    Rename = RENAME_STATE{};
    Rename.script = script != nullptr;
    Rename.owner = script ? script->owner : expression->owner;
    Rename.oldName.Assign(script ? Script_Header(script) : expression->name.text);
    Item_SplitName(Rename.oldName.text, &Rename.bare, &Rename.suffix);
    // Mapping_RenamedItem points at the item only while the dialog is shown; it is cleared once
    // present returns.
    Mapping_RenamedItem = script ? static_cast<void*>(script) : static_cast<void*>(expression);
    // With the suffix "(a,b)" an expression's field takes at most 67 - 5 = 62 characters.
    i32 limit = (script ? 63 : 67) - i32(Rename.suffix.length);
    AlertBuilder dialog;
    dialog.parent = Editor_Document.mainWindow;
    dialog.title.Assign(script ? "Rename Script" : "Rename Expression");
    dialog.messageProc(RenameDialog_Message)
        .textField(FIELD_ID,
                   [limit](WINDOW* field) {
                       TextField_SetMaxLength(field, limit);
                       // The field starts with the bare name only; the suffix cannot be edited.
                       TextField_SetText(field, Rename.bare.text);
                   })
        .ok()
        .cancel();
    dialog.present();
    Mapping_RenamedItem = nullptr;
    return Rename.committed;
}
