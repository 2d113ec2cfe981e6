/*
 * Fills the combos of the mapping pages: numbered OSC or MIDI targets with items that show what an
 * inherited or project target resolves to, MIDI status types, trigger kinds as images, and an
 * object's expressions and custom MIDI records. Every fill first clears the combo and its compare
 * callback, so refilling replaces the items instead of adding to them. Record items carry the
 * record's pointer as their value and a tag for its kind. Mapping_SelectProperty checks that the
 * pointer is still in the object's lists before it uses it, then makes the record the mapping
 * selection and mirrors it in the project tree.
 */
#include <cstdio>

#include "controls/combo.h"
#include "editor/editor_document.h"
#include "editor/mapping/mapping.h"
#include "link/midi_tables.h"
#include "render/resources/resource_manager.h"
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "runtime/variable.h"

// Indexed by trigger kind 0..6, in the same order as the hints below.
static const char* const Mapping_TriggerImages[7] = {
    "tavikplugin/trigger_none", "tavikplugin/trigger_any", "tavikplugin/trigger_up",  "tavikplugin/trigger_down",
    "tavikplugin/trigger_both", "tavikplugin/trigger_inc", "tavikplugin/trigger_dec",
};

static const char* const Mapping_TriggerHints[7] = {
    "Change of value doesn't trigger message sending",
    "Message sent any time value changes",
    "Message sent when value goes from 0 to positive",
    "Message sent when value goes from positive to 0",
    "Message sent when value reaches or leaves 0",
    "Message sent when value increases",
    "Message sent when value decreases",
};

const char* Mapping_TriggerHint(i32 kind) { return kind >= 0 && kind < 7 ? Mapping_TriggerHints[kind] : nullptr; }

RESOURCE_ENTRY* Mapping_Image(const char* name)
{
    RESOURCE_ENTRY* entry = Resource_GetBitmap(&Resource_Manager, name);
    // An entry that has no loaded data counts as missing: its reference is dropped here, so
    // callers get null and release only what they were given.
    if (entry && !entry->data) {
        Resource_Release(&Resource_Manager, entry);
        return nullptr;
    }
    return entry;
}

// An image item; the combo keeps its own reference to the image.
static COMBOITEM* Mapping_AddImageItem(WINDOW* combo, const char* text, const char* image, u64 data, u64 tag)
{
    RESOURCE_ENTRY* entry = Mapping_Image(image);
    COMBOITEM* item = Combo_AddImageItem(combo, text, entry, data, tag);
    // The combo took its own reference, so this one is released. A missing image still adds the
    // item, just without a picture.
    if (entry) Resource_Release(&Resource_Manager, entry);
    return item;
}

// Without an object or its engine, falls back to the engine of the document's root design. Null
// when neither gives an engine.
static OBJECT* Mapping_RootOf(OBJECT* object)
{
    if (object && object->engine) return object->engine->rootObject;
    ENGINE* engine = Object_FindEngine(Editor_Document.rootDesign);
    return engine ? engine->rootObject : nullptr;
}

static i32 Mapping_Resolved(OBJECT* object, int midi)
{
    return midi ? object->midiTargetResolved : object->oscTargetResolved;
}

// "<lead>(None)" or "<lead>(<prefix><n>)".
static void Mapping_AddDerivedItem(WINDOW* combo, const char* lead, const char* prefix, i32 resolved, i64 value)
{
    // Example: lead "Parent ", prefix "MIDI " and resolved 3 give "Parent (MIDI 3)". Any negative
    // resolved value gives "Parent (None)".
    char text[64];
    if (resolved < 0)
        std::snprintf(text, sizeof text, "%s(None)", lead);
    else
        std::snprintf(text, sizeof text, "%s(%s%d)", lead, prefix, resolved);
    Combo_AddItem(combo, text, nullptr, u64(value), 0);
}

static void Mapping_AddNumberedTargets(WINDOW* combo, const char* prefix)
{
    // Nine items: TARGET_NONE first, then values 0..7 shown with the prefix, e.g. "OSC 0" to "OSC
    // 7".
    Combo_AddItem(combo, "None", nullptr, u64(i64(TARGET_NONE)), 0);
    for (int i = 0; i < 8; i++) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%d", prefix, i);
        Combo_AddItem(combo, text, nullptr, u64(i), 0);
    }
}

// The Parent item appears only when the object's scope has a parent object other than the object
// itself. The Project item appears only when the object is not the root and its parent scope is
// not the root's scope. So a direct child of the root gets only the Parent item, which then shows
// the root's resolved target.
static void Mapping_FillObjectTargets(WINDOW* combo, OBJECT* object, int midi)
{
    Combo_Clear(combo);
    Combo_SetCompareCallback(combo, nullptr);
    if (!object) return;
    const char* prefix = midi ? "MIDI " : "OSC ";
    Mapping_AddNumberedTargets(combo, prefix);
    OBJECT* root = Mapping_RootOf(object);
    SCOPE* parentScope = Scope_Parent(&object->scope);
    OBJECT* parent = parentScope ? Object_FromScope(parentScope) : nullptr;
    if (parent && parent != object)
        Mapping_AddDerivedItem(combo, "Parent ", prefix, Mapping_Resolved(parent, midi), TARGET_INHERIT);
    if (root && object != root && parentScope != &root->scope)
        Mapping_AddDerivedItem(combo, "Project ", prefix, Mapping_Resolved(root, midi), TARGET_DEFAULT);
}

void Mapping_FillMidiTargetCombo(WINDOW* combo, OBJECT* object) { Mapping_FillObjectTargets(combo, object, 1); }

void Mapping_FillOscTargetCombo(WINDOW* combo, OBJECT* object) { Mapping_FillObjectTargets(combo, object, 0); }

// When any is false the combo stays empty. With no owner it holds only the numbered items. The
// Default item inherits the owner's target, and the Project item is added only when the owner is
// not the root.
static void Mapping_FillRecordTargets(WINDOW* combo, OBJECT* owner, int midi, bool any)
{
    Combo_Clear(combo);
    Combo_SetCompareCallback(combo, nullptr);
    if (!any) return;
    const char* prefix = midi ? "MIDI " : "OSC ";
    Mapping_AddNumberedTargets(combo, prefix);
    if (!owner) return;
    Mapping_AddDerivedItem(combo, "Default ", prefix, Mapping_Resolved(owner, midi), TARGET_INHERIT);
    OBJECT* root = Mapping_RootOf(owner);
    if (root && owner != root)
        Mapping_AddDerivedItem(combo, "Project ", prefix, Mapping_Resolved(root, midi), TARGET_DEFAULT);
}

void Mapping_FillDefaultMidiTargetCombo(WINDOW* combo, OBJECT* owner)
{
    Mapping_FillRecordTargets(combo, owner, 1, owner != nullptr);
}

void Mapping_FillDefaultOscTargetCombo(WINDOW* combo, VARIABLE* record)
{
    // The combo is filled whenever a record exists. If that record has no owner, only the numbered
    // items appear.
    Mapping_FillRecordTargets(combo, record ? record->owner : nullptr, 0, record != nullptr);
}

void Mapping_FillMidiStatusCombo(WINDOW* combo)
{
    Combo_Clear(combo);
    Combo_SetCompareCallback(combo, nullptr);
    // Walks the 19 table indices and skips 0xF7 and entries without a long name, matching the
    // types Mapping_IsKnownType accepts. The status is shown in decimal, so 0x90 reads "144 - "
    // followed by its name.
    for (u32 i = 0; i < 19; i++) {
        u32 status = Midi_StatusByIndex(i);
        const char* name = Midi_StatusLongName(status);
        if (status == 0xF7 || !name || !*name) continue;
        char text[64];
        std::snprintf(text, sizeof text, "%u - %s", status, name);
        Combo_AddItem(combo, text, nullptr, status, 0);
    }
}

void Mapping_FillRecordCombo(WINDOW* combo, OBJECT* object)
{
    Combo_Clear(combo);
    Combo_SetCompareCallback(combo, nullptr);
    if (!object) return;
    // Builtin parameters are kept even when their symbol is a function. Other functions are left
    // out. A variable whose icon cannot be loaded gets no item at all, unlike custom MIDI records,
    // which are added without a picture.
    for (VARIABLE* v = object->variables.first; v; v = v->next) {
        bool param = (v->flags & VARIABLE_BUILTIN) != 0;
        if (!param && (v->symbol.flags & SYMBOL_FUNCTION)) continue;
        const char* icon = param                           ? "tavikplugin/vond_param"
                           : (v->flags & VARIABLE_RUNTIME) ? "tavikplugin/vond_variable"
                                                           : "tavikplugin/vond_internal_variable";
        RESOURCE_ENTRY* image = Mapping_Image(icon);
        if (!image) continue;
        Combo_AddImageItem(combo, v->name.text, image, u64(uintptr_t(v)), MAPPING_ITEM_EXPRESSION);
        Resource_Release(&Resource_Manager, image);
    }
    for (CUSTOMMIDI* m = object->midiOutputs.first; m; m = m->next)
        Mapping_AddImageItem(combo, m->text, "tavikplugin/vond_midi", u64(uintptr_t(m)), MAPPING_ITEM_CUSTOM_MIDI);
}

void Mapping_FillTriggerCombo(WINDOW* combo, int withNone)
{
    Combo_Clear(combo);
    Combo_SetCompareCallback(combo, nullptr);
    // With withNone at 0 the list starts at kind 1. The item value is the kind itself, so
    // Mapping_SelectComboValue can select a stored kind directly.
    for (i32 kind = withNone ? 0 : 1; kind < 7; kind++)
        Mapping_AddImageItem(combo, "", Mapping_TriggerImages[kind], u64(kind), 0);
}

void Mapping_SelectComboValue(WINDOW* combo, u64 value)
{
    COMBOITEM* item = Combo_FindItemByData(combo, value);
    if (item)
        ComboItem_Select(item);
    else
        Combo_ClearSelection(combo);
}

int Mapping_IsLiveVariable(OBJECT* object, const VARIABLE* record)
{
    // Window_IsWindow rejects an object that no longer exists. The scan compares pointers only and
    // never reads through record.
    if (!record || !Window_IsWindow(object)) return 0;
    for (VARIABLE* v = object->variables.first; v; v = v->next)
        if (v == record) return 1;
    return 0;
}

int Mapping_IsLiveCustomMidi(OBJECT* object, const CUSTOMMIDI* record)
{
    if (!record || !Window_IsWindow(object)) return 0;
    for (CUSTOMMIDI* m = object->midiOutputs.first; m; m = m->next)
        if (m == record) return 1;
    return 0;
}

// Returns 1 in every case. Any tag other than the custom MIDI tag is treated as an expression.
int Mapping_SelectProperty(OBJECT* object, COMBOITEM* item)
{
    if (!item) return 1;
    void* record = reinterpret_cast<void*>(uintptr_t(ComboItem_GetData(item)));
    // An undo may have deleted the record since the combo was filled.
    if (ComboItem_GetTag(item) == MAPPING_ITEM_CUSTOM_MIDI) {
        CUSTOMMIDI* m = static_cast<CUSTOMMIDI*>(record);
        if (!Mapping_IsLiveCustomMidi(object, m)) return 1;
        Mapping_SelectCustomMidi(m);
    } else {
        VARIABLE* v = static_cast<VARIABLE*>(record);
        if (!Mapping_IsLiveVariable(object, v)) return 1;
        Mapping_SelectVariable(v);
    }
    // The project tree follows the selection: it selects the record's tree item, or clears its
    // selection when the record has none, so it never keeps showing an earlier item.
    const EDITOR_TREE* tree = Editor_GetTree();
    WINDOW* projectTree = Editor_Document.projectTree;
    if (tree) {
        void* treeItem = Mapping_RecordTreeItem(record);
        if (treeItem && tree->selectItem)
            tree->selectItem(projectTree, treeItem, 1);
        else if (!treeItem && tree->clearSelection)
            tree->clearSelection(projectTree);
    }
    return 1;
}
