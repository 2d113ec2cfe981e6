// The mapping dock: the combos the mapping pages share, the MIDI and OSC
// panels with their expression and custom MIDI pages, the OSC address check
// and the MIDI map list. Every change a page makes is an edit pair
// (editor/mapping/edit_pairs.h) committed as one action.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"
#include "editor/tavik/items.h"
#include "windows/custom_window.h"

struct OBJECT;
struct VARIABLE;
struct CUSTOMMIDI;
struct SCRIPT;
struct COMBOITEM;
struct CODE_BLOCK;
struct RESOURCE_ENTRY;

// 32-bit FNV-1a over the bytes of a name.
constexpr u32 Mapping_Hash(const char* name)
{
    u32 h = 0x811C9DC5u;
    while (*name) h = (h ^ u8(*name++)) * 0x01000193u;
    return h;
}

enum : u32 {
    MAPPING_ID_MIDI_INSPECTOR = Mapping_Hash("MIDIMappingInspector"),
    MAPPING_ID_OSC_INSPECTOR = Mapping_Hash("OSCMappingInspector"),
    MAPPING_ID_OBJECT_TARGET_ROW = Mapping_Hash("ObjectTargetRow"),
    MAPPING_ID_OBJECT_TARGET_LABEL = Mapping_Hash("ObjectTargetLabel"),
    MAPPING_ID_OBJECT_TARGET_COMBO = Mapping_Hash("ObjectTargetCombo"),
    MAPPING_ID_TRIGGER_RULE_ROW = Mapping_Hash("ProjectTriggerRuleRow"),
    MAPPING_ID_TRIGGER_RULE_LABEL = Mapping_Hash("ProjectTriggerRuleLabel"),
    MAPPING_ID_TRIGGER_RULE_COMBO = Mapping_Hash("ProjectTriggerRuleCombo"),
    MAPPING_ID_EXPRESSION_PAGE = Mapping_Hash("Expression"),
    MAPPING_ID_CUSTOM_MIDI_PAGE = Mapping_Hash("CustomMIDI"),
};

// Item tags of the record combo: what the item's value points at.
enum : u64 {
    MAPPING_ITEM_EXPRESSION = FOURCC("expr"),
    MAPPING_ITEM_CUSTOM_MIDI = FOURCC("midi"),
};

// ---- Combos --------------------------------------------------------------------------------

void Mapping_FillMidiTargetCombo(WINDOW* combo, OBJECT* object);
void Mapping_FillOscTargetCombo(WINDOW* combo, OBJECT* object);
void Mapping_FillDefaultMidiTargetCombo(WINDOW* combo, OBJECT* owner);
void Mapping_FillDefaultOscTargetCombo(WINDOW* combo, VARIABLE* record);
void Mapping_FillMidiStatusCombo(WINDOW* combo);
// The object's expressions (FUNCTIONs left out) and custom MIDI records.
void Mapping_FillRecordCombo(WINDOW* combo, OBJECT* object);
void Mapping_FillTriggerCombo(WINDOW* combo, int withNone);
// Selects the item whose value is value, without notification; none when there is no such item.
void Mapping_SelectComboValue(WINDOW* combo, u64 value);
// The hint of a trigger kind 0..6, else null.
const char* Mapping_TriggerHint(i32 kind);
// A plug-in image by resource name (a new reference), null when missing.
RESOURCE_ENTRY* Mapping_Image(const char* name);
// A record still listed by object.
int Mapping_IsLiveVariable(OBJECT* object, const VARIABLE* record);
int Mapping_IsLiveCustomMidi(OBJECT* object, const CUSTOMMIDI* record);
// What choosing an item of a record combo filled for object does: the record
// becomes the mapping selection. 1; nothing happens for a record that is gone.
int Mapping_SelectProperty(OBJECT* object, COMBOITEM* item);

// ---- Shared numbers ------------------------------------------------------------------------

// The message type of a status: the high nibble below 0xF0, else the byte.
u32 Mapping_MessageType(u32 status);
// 1 for the 18 types the message combo offers.
int Mapping_IsKnownType(u32 type);
// The shift between stored 14-bit scales and the shown values: 7 for one value byte, 0 for two.
i32 Mapping_ScaleShift(u32 type);
// A shown scale value v stored in 14 bits: low bits filled for one-byte types only.
i32 Mapping_StoreScale(i32 v, i32 shift);
// The whole text as an integer or a number without exponent; 0 when it is not one.
int Mapping_ParseInt(const char* text, i32* out);
int Mapping_ParseFloat(const char* text, float* out);
// Refuses the field's text: nothing is committed, the field shows its reason.
void Mapping_Refuse(WINDOW* field, const char* reason);

// ---- Panels --------------------------------------------------------------------------------

class ExpressionMIDIMappingInspector;
class CustomMIDIMappingInspector;

class MIDIMappingInspector : public CUSTOMWINDOW {
public:
    CUSTOMWINDOW* container = nullptr;
    ExpressionMIDIMappingInspector* expressionPage = nullptr;
    CustomMIDIMappingInspector* customMidiPage = nullptr;
    i32 rowsHeight = 0;
    OBJECT* shownObject = nullptr;

    MIDIMappingInspector();
    void OnCreate() override;
    int OnPaint(int width, int height) override;
    long OnMessage(int message, long a, long b, long c) override;

    // The object's rows (none: emptied and disabled).
    void setVariable(OBJECT* object);
    void setObject(OBJECT* object) { setVariable(object); }
    void updateTarget(OBJECT* object);
    int onItemSelected(u32 id, COMBOITEM* item);
    // Scroll height: rows, the taller page and 16.
    i32 scrollHeight() const;
};

class ExpressionMIDIMappingInspector : public CUSTOMWINDOW {
public:
    i32 height = 0;
    OBJECT* shownOwner = nullptr;

    void OnCreate() override;
    long OnMessage(int message, long a, long b, long c) override;
    void setVariable(VARIABLE* expression);
    int onItemSelected(u32 id, COMBOITEM* item);
    int onTextChanged(u32 id, const char* text);
    int onChangeEnd(u32 id, const char* text);
};

class CustomMIDIMappingInspector : public CUSTOMWINDOW {
public:
    i32 height = 0;
    OBJECT* shownOwner = nullptr;

    void OnCreate() override;
    long OnMessage(int message, long a, long b, long c) override;
    void setRecord(CUSTOMMIDI* record);
    int onItemSelected(u32 id, COMBOITEM* item);
    int onTextChanged(u32 id, const char* text);
    int onChangeEnd(u32 id, const char* text);
};

class OSCMappingInspector : public CUSTOMWINDOW {
public:
    OBJECT* shownOwner = nullptr;

    void OnCreate() override;
    int OnPaint(int width, int height) override;
    long OnMessage(int message, long a, long b, long c) override;
    void setVariable(VARIABLE* expression);
    void updateTarget(OBJECT* object);
    int onItemSelected(u32 id, COMBOITEM* item);
    int onChangeEnd(u32 id, const char* text);
};

// The panel frames' procedures; MSG_INIT builds the inspector in the frame.
long MidiMapping_Message(WINDOW* frame, int message, long a, long b, long c);
long OscMapping_Message(WINDOW* frame, int message, long a, long b, long c);
// The inspectors of the live panel frames, or null.
MIDIMappingInspector* Mapping_MidiInspector();
OSCMappingInspector* Mapping_OscInspector();
// Shows an expression (or none) on the MIDI panel's expression page.
void Mapping_ShowExpressionMidi(VARIABLE* expression);
void Mapping_ShowCustomMidi(CUSTOMMIDI* record);
// Shows the mapping selection again (after a commit, an undo or a redo).
void Mapping_Refresh();
// Appends the pair that sets an object's three default targets; nothing for the root object.
void Mapping_RecordObjectTargets(OBJECT* object, i32 oscTarget, i32 midiTarget, i32 kbMouseTarget);
// Appends the PROJECT pair that sets the root object's three targets.
void Mapping_RecordProjectTargets(i32 oscTarget, i32 midiTarget, i32 kbMouseTarget);

// ---- OSC addresses -------------------------------------------------------------------------

// 1 when the text is an address to store as typed: 1 to 255 printable ASCII
// characters starting with '/', without blank, '#' or ','. Else 0 with the reason.
int Osc_CheckAddress(const char* text, const char** reason);

// ---- MIDI map list -------------------------------------------------------------------------

long MidiMap_Message(WINDOW* window, int message, long a, long b, long c);
// The remembered size of the list window.
void MidiMap_GetSize(i32* width, i32* height);

// The mapping selection (Mapping_Selection, Mapping_Select*) and MidiMap_Refresh
// come with the product's item kinds.
