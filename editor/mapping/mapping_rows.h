// Building and filling the rows of the mapping pages (inside editor/mapping only).
#pragma once

#include <initializer_list>

#include "editor/mapping/mapping.h"
#include "windows/builder.h"

struct MAPPING_METRICS {
    i32 label; // the widest label of the page
    i32 line;  // the line height
    i32 to;    // the width of "to"
    i32 row() const { return line + 8; }
};
MAPPING_METRICS Mapping_Measure(std::initializer_list<const char*> labels);

// The labels of the MIDI pages.
extern const std::initializer_list<const char*> Mapping_PageLabels;

// A combo's caption colour on the pages' dark ground.
void MappingRow_LightCaption(WINDOW* combo);
// A row: a label of the label width, then a flexible combo.
void MappingRow_LabelCombo(StackBuilder& b, const MAPPING_METRICS& m, u32 row, u32 label, const char* text, u32 combo);
// A row: a label (or checkbox) of the label width, a flexible field, "to", a flexible field.
void MappingRow_Range(StackBuilder& b, const MAPPING_METRICS& m, u32 row, u32 label, const char* text, bool checkbox,
                      u32 first, u32 to, u32 last);
// A row: a label, a flexible field, a combo of the given width.
void MappingRow_FieldCombo(StackBuilder& b, const MAPPING_METRICS& m, u32 row, u32 label, const char* text, u32 field,
                           u32 combo, i32 comboWidth);
void MappingRow_Separator(StackBuilder& b);

WINDOW* Mapping_Find(WINDOW* page, u32 id);
bool Mapping_IsTextField(WINDOW* window);
void Mapping_Show(WINDOW* page, u32 id, bool show);
void Mapping_Enable(WINDOW* page, u32 id, bool enable);
void Mapping_SetText(WINDOW* page, u32 id, const char* text);
void Mapping_SetInt(WINDOW* page, u32 id, i32 value);
// A trigger combo's hint for the kind (cleared beyond 0..6).
void Mapping_SetTriggerHint(WINDOW* combo, i32 kind);

// The clamping integer read of a field's text: the default when the text is
// no number. refuse: a text that is not wholly a number is refused (0).
int Mapping_FieldInt(WINDOW* field, const char* text, i32 min, i32 max, i32 def, i32* out, bool refuse);
// The scale row of a MIDI page whose check box has id check and whose minimum,
// "to" and maximum follow it: the stored 14-bit scale shown for the type.
void MappingRow_ShowScale(WINDOW* page, u32 check, u32 style, bool on, i32 minimum, i32 maximum, u32 type);
// The 14-bit value a scale field's text stores for the type (clamped); 0 when the text is no number.
int Mapping_ScaleValue(const char* text, u32 type, i32* out);
// Commits the edit texts under the label when the builders wrote them.
void Mapping_Commit(const char* label);
// Empties the two edit texts.
void Mapping_BeginEdit();
