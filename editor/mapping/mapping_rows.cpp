/*
 * Lays out and updates the rows of the mapping pages and carries their edits to the editor. Row
 * builders put a fixed label column, sized to the widest page label, beside flexible fields and
 * combos in a StackBuilder. Helpers find controls by id to show, enable or set them, and parse
 * fields into clamped numbers. Scale rows rely on consecutive ids: the checkbox, the first field
 * at +1, "to" at +2 and the last field at +3. An edit starts with Mapping_BeginEdit emptying the
 * pair texts and ends with Mapping_Commit, which commits one action only when both texts were
 * filled.
 */
#include "editor/mapping/mapping_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/checkbox.h"
#include "controls/text_field.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "foundation/error.h"
#include "render/bridge/font_metrics.h"
#include "windows/hint.h"

// Every label any page uses, so the label column has the same width on all pages.
const std::initializer_list<const char*> Mapping_PageLabels = {
    "Default Target", "Target", "Message", "Mapping", "Controller", "Value", "Program", "Bend", "Sysex", "Trigger"};

MAPPING_METRICS Mapping_Measure(std::initializer_list<const char*> labels)
{
    zvOskelBridge::FontMetrics metrics(12u);
    // The label width starts at 0 and grows to the widest label. The "to" column is exactly as
    // wide as that word.
    MAPPING_METRICS m = {0, metrics.lineMetrics(), metrics.measure("to").width};
    for (const char* l : labels) m.label = std::max(m.label, i32(metrics.measure(l).width));
    return m;
}

// The pages lie on their frame's dark skin, which shows through a combo's
// field: the caption is light there, as on the toolbar, to stay readable.
constexpr COLOR COMBO_CAPTION = 0x707070;

void MappingRow_LightCaption(WINDOW* combo) { Window_SetStyle(combo, COMBO_CAPTION); }

// The label takes the fixed column and the combo takes the rest. The row height is fixed at
// m.row().
void MappingRow_LabelCombo(StackBuilder& b, const MAPPING_METRICS& m, u32 row, u32 label, const char* text, u32 combo)
{
    b.horizontalStack(i32(row), [&](StackBuilder& r) {
        r.staticText(i32(label), text).fixed(m.label);
        r.combo(i32(combo), MappingRow_LightCaption).flexible(1);
    });
    b.fixed(m.row());
}

// With checkbox set, the label column holds a checkbox, which lets a page switch the range on and
// off. The two fields share the remaining width equally.
void MappingRow_Range(StackBuilder& b, const MAPPING_METRICS& m, u32 row, u32 label, const char* text, bool checkbox,
                      u32 first, u32 to, u32 last)
{
    b.horizontalStack(i32(row), [&](StackBuilder& r) {
        if (checkbox)
            r.checkbox(i32(label), text).fixed(m.label);
        else
            r.staticText(i32(label), text).fixed(m.label);
        r.textField(i32(first)).flexible(1);
        r.staticText(i32(to), "to").fixed(m.to);
        r.textField(i32(last)).flexible(1);
    });
    b.fixed(m.row());
}

void MappingRow_FieldCombo(StackBuilder& b, const MAPPING_METRICS& m, u32 row, u32 label, const char* text, u32 field,
                           u32 combo, i32 comboWidth)
{
    b.horizontalStack(i32(row), [&](StackBuilder& r) {
        // A null text leaves the label out, so the field starts at the row's left edge.
        if (text) r.staticText(i32(label), text).fixed(m.label);
        r.textField(i32(field)).flexible(1);
        r.combo(i32(combo), MappingRow_LightCaption).fixed(comboWidth);
    });
    b.fixed(m.row());
}

void MappingRow_Separator(StackBuilder& b) { b.separator(0, COLOR(0x282828)); }

WINDOW* Mapping_Find(WINDOW* page, u32 id) { return Window_FindById(page, id); }

void Mapping_Show(WINDOW* page, u32 id, bool show)
{
    if (WINDOW* w = Mapping_Find(page, id)) Window_Show(w, show ? 1 : 0, 0);
}

void Mapping_Enable(WINDOW* page, u32 id, bool enable)
{
    if (WINDOW* w = Mapping_Find(page, id)) Window_Enable(w, enable ? 1 : 0);
}

bool Mapping_IsTextField(WINDOW* w)
{
    // Text fields are recognised by their class name because they need TextField_SetText instead
    // of Window_SetText.
    return w && w->klass && w->klass->text.text && std::strcmp(w->klass->text.text, "TEXTFIELD") == 0;
}

void Mapping_SetText(WINDOW* page, u32 id, const char* text)
{
    WINDOW* w = Mapping_Find(page, id);
    if (!w) return;
    if (Mapping_IsTextField(w))
        TextField_SetText(w, text);
    else
        Window_SetText(w, text);
}

void Mapping_SetInt(WINDOW* page, u32 id, i32 value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    Mapping_SetText(page, id, text);
}

void Mapping_SetTriggerHint(WINDOW* combo, i32 kind)
{
    if (!combo) return;
    const char* hint = Mapping_TriggerHint(kind);
    Window_SetHint(combo, hint ? hint : "");
}

int Mapping_FieldInt(WINDOW* field, const char* text, i32 min, i32 max, i32 def, i32* out, bool refuse)
{
    i32 v = def;
    // Text that does not parse is refused and returns 0 when refuse is set, so nothing is
    // committed. Otherwise it becomes def. The result is always clamped: "300" with 0..127 stores
    // 127.
    if (!Mapping_ParseInt(text, &v)) {
        if (refuse) {
            Mapping_Refuse(field, "Not a number");
            return 0;
        }
        v = def;
    }
    *out = std::clamp(v, min, max);
    return 1;
}

void MappingRow_ShowScale(WINDOW* page, u32 check, u32 style, bool on, i32 minimum, i32 maximum, u32 type)
{
    i32 s = Mapping_ScaleShift(type);
    WINDOW* box = Mapping_Find(page, check);
    Checkbox_SetStyle(box, style);
    Checkbox_SetCheck(box, on);
    // Shown values are stored values shifted down. With a one-byte type the shift is 7, so a
    // stored 16383 shows as 127.
    Mapping_SetInt(page, check + 1, minimum >> s);
    Mapping_SetInt(page, check + 3, maximum >> s);
    for (u32 id = check + 1; id <= check + 3; id++) Mapping_Enable(page, id, on);
}

int Mapping_ScaleValue(const char* text, u32 type, i32* out)
{
    i32 s = Mapping_ScaleShift(type), v;
    if (!Mapping_ParseInt(text, &v)) return 0;
    *out = Mapping_StoreScale(std::clamp(v, 0, 16383 >> s), s);
    return 1;
}

void Mapping_BeginEdit()
{
    EditRedoText.Clear();
    EditUndoText.Clear();
}

void Mapping_Commit(const char* label)
{
    // An empty redo or undo text means the edit failed to build. No action is committed, and the
    // last system error is shown if there is one.
    if (!EditRedoText.length || !EditUndoText.length) {
        const char* why = Sys_GetLastError();
        if (why && *why) Editor_ShowError(why);
        return;
    }
    Editor_CommitAction(&Editor_Document, label, &EditRedoText, &EditUndoText);
}
