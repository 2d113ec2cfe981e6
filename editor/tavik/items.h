// The items under an object in the project tree: its expressions, custom
// MIDI outputs and scripts, with their kinds (selection into the mapping
// panels, deletion, copying, the send flag, renaming), the mapping
// selection the panels show, item names, and the rows of the MIDI map list.
#pragma once

#include "editor/editor_object.h"
#include "foundation/base.h"
#include "foundation/str.h"

struct OBJECT;
struct VARIABLE;
struct CUSTOMMIDI;
struct SCRIPT;
struct SYMBOL;
struct ProjectResource;

// Expressions: the item is the VARIABLE.
class VariableObject : public EditorObject {
public:
    using EditorObject::EditorObject;
    void OnDelete(void* item, string* redo, string* undo) override;
    void OnSelect(void* item, int flag) override;
    void OnDeselect() override;
    void OnContextMenu(void* item, CURSOR* cursor) override;
    void OnRename(void* item) override;
    void OnEdit(void* item) override;
    void OnToggleSend(void* item, int on, string* redo, string* undo) override;
    void OnCopy(void* item, string* out) override;
};

// Custom MIDI outputs: the item is the CUSTOMMIDI.
class MidiObject : public EditorObject {
public:
    using EditorObject::EditorObject;
    void OnDelete(void* item, string* redo, string* undo) override;
    void OnSelect(void* item, int flag) override;
    void OnDeselect() override;
    void OnContextMenu(void* item, CURSOR* cursor) override;
    void OnToggleSend(void* item, int on, string* redo, string* undo) override;
    void OnCopy(void* item, string* out) override;
};

// Scripts: the item is the SCRIPT.
class ScriptObject : public EditorObject {
public:
    using EditorObject::EditorObject;
    void OnDelete(void* item, string* redo, string* undo) override;
    void OnSelect(void* item, int flag) override;
    void OnDeselect() override;
    void OnContextMenu(void* item, CURSOR* cursor) override;
    void OnRename(void* item) override;
    void OnEdit(void* item) override;
    void OnToggleSend(void* item, int on, string* redo, string* undo) override;
    void OnCopy(void* item, string* out) override;
};

extern VariableObject Tavik_VariableKind;
extern MidiObject Tavik_MidiKind;
extern ScriptObject Tavik_ScriptKind;

// ---- The mapping selection -----------------------------------------------------------------

// What the mapping panels show: at most one of the four is set.
struct MAPPING_SELECTION {
    VARIABLE* variable = nullptr;
    CUSTOMMIDI* customMidi = nullptr;
    SCRIPT* script = nullptr;
    ProjectResource* resource = nullptr;
    OBJECT* owner = nullptr; // of the record when it was selected
};
extern MAPPING_SELECTION Mapping_Selection;
// The item just created by a creation command and the item being renamed.
extern void* Mapping_NewItem;
extern void* Mapping_RenamedItem;

// Each makes its record the mapping selection (the others cleared) and shows
// it in the panels; the script panel is refreshed before and after.
void Mapping_SelectVariable(VARIABLE* expression);
void Mapping_SelectCustomMidi(CUSTOMMIDI* record);
void Mapping_SelectScript(SCRIPT* script);
void Mapping_SelectResource(ProjectResource* resource);
// The project-tree item of a record (expression, custom MIDI or script), null when it has none.
void* Mapping_RecordTreeItem(void* record);

// ---- Names ----------------------------------------------------------------------------------

// A usable name for an item of owner: text must be an identifier whose length
// plus suffixLength stays below maximum; a name taken by a child object or by
// another symbol of owner (own counts as free) moves to its next numbered
// successor, up to 1000 candidates. 1 with the name in out, else 0.
int Editor_MakeItemName(OBJECT* owner, const SYMBOL* own, const char* text, i32 maximum, i32 suffixLength, string* out);

// ---- MIDI map list --------------------------------------------------------------------------

// 0 when text holds one of ! % & * + - / : ? ^ | outside every (), [] and {}; else 1.
int Expr_IsSingleOperand(const char* text);
// The rows of one object: its mapped expressions, then its custom MIDI records.
void MidiMap_AddRows(OBJECT* object, WINDOW* list);
// Empties the list, adds the rows of every object of the project (children
// before parents) and selects the first row.
void MidiMap_Refresh(WINDOW* list);
