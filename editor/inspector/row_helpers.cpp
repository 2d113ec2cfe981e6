// Rows several kinds share: alignment, font size, "Transparent", expression
// fields, combos whose hint follows their value, and the combo of project
// images; and the edits behind them (window state, font, one attribute).
#include <cstring>

#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/rgb_color.h"
#include "controls/text_field.h"
#include "editor/edit_text.h"
#include "editor/inspector/inspector.h"
#include "editor/mapping/edit_pairs.h"
#include "render/bridge/font_metrics.h"
#include "render/resources/resource_manager.h"
#include "runtime/engine.h"
#include "runtime/object.h"
#include "runtime/object_xml.h"
#include "runtime/project_resource.h"
#include "runtime/variable.h"
#include "script/compile.h"
#include "script/value.h"
#include "windows/hint.h"
#include "windows/window_xml.h"

namespace {

// The nine labels match AlignValues by index, and Inspector_FillAlignmentCombo adds them in this
// order.
const char* const AlignTexts[] = {"Top Left", "Top",         "Top Right", "Left",        "Center",
                                  "Right",    "Bottom Left", "Bottom",    "Bottom Right"};
// Each value has its low four bits clear, so it comes out unchanged under the 0xF0 mask that
// Inspector_SelectAlignment and Inspector_FillRow apply to the owner's flags. That lets the combo
// lookup by data find the matching item.
const i64 AlignValues[] = {0x50, 0x70, 0x60, 0xD0, 0xF0, 0xE0, 0x90, 0xB0, 0xA0};

// Typed sizes are clamped to this range, and Inspector_FontSizeHint prints it.
constexpr i32 FONT_MIN = 8, FONT_MAX = 24;

// Returns an empty string when the class or its name is missing, so the tag writer always gets a
// string.
const char* ClassOf(WINDOW* w) { return w->klass && w->klass->text.text ? w->klass->text.text : ""; }

// A self-closing tag of the owner inside its path, into out.
int OwnerTag(string* out, WINDOW* owner, u32 flags, const RESOURCE_ENTRY* font, u32 mask)
{
    // The parent path's opening tags come first, then the owner's own self-closing tag, then one
    // closing tag per ancestor. The result is a complete fragment that places the owner inside its
    // path.
    dstring piece(1024);
    int depth = EditText_ParentPath(&piece, owner);
    // A negative depth means no path could be written, and out is left unchanged.
    if (depth < 0) return 0;
    // The mask chooses which attributes are written, and the text and self-close bits are always
    // added.
    Window_XmlWriteTag(&piece, ClassOf(owner), &owner->text, &owner->rect, owner->id, flags, 0, nullptr, font,
                       mask | WINDOW_XML_TEXT | WINDOW_XML_SELF_CLOSE);
    Window_XmlWriteCloseTags(&piece, depth);
    out->AppendString(&piece);
    return 1;
}

// The state edit: the low 8 bits of the new (redo) and current (undo) flags.
int StateEdit(WINDOW* owner, u32 flags, string* redo, string* undo)
{
    // Redo gets the tag with the new flags, undo the tag with the owner's present flags. With &&,
    // a failed redo tag skips the undo tag.
    if (!Window_IsWindow(owner)) return 0;
    return OwnerTag(redo, owner, flags, nullptr, WINDOW_XML_STATE) &&
           OwnerTag(undo, owner, owner->flags, nullptr, WINDOW_XML_STATE);
}

// The binding's value pointer carries a bit mask rather than an address. Inspector_BindAlignment
// stores 0xF0 in it and Inspector_BindTransparent stores WINDOW_TRANSPARENT.
u32 MaskOf(const PARAM_BINDING* b) { return u32(uintptr_t(b->value)); }

// A control id, up to four hint texts indexed by the control's value, and whether that value is a
// checkbox state or a combo item's data. Slots not given in the table are null and get no hint.
struct CHOICE {
    u32 id;
    const char* texts[4];
    bool checkbox;
};
// Searched by control id in Inspector_UpdateChoiceHint, where the first matching entry decides.
const CHOICE Choices[] = {
    {FOURCC("beha"), {"Button behaves as a Switch", "Button behaves as a Pad"}, false},
    {FOURCC("cdis"),
     {"Emulate control surface LCD screen", "Display timecode", "Display current control surface assignement mode"},
     false},
    {FOURCC("jcap"),
     {"Off : Cursors are lost after leaving the object", "On : Cursors control the object until raised"},
     true},
    {FOURCC("jcum"),
     {"Skip new cursors", "Average position of cursors", "New cursor takes control of oldest ball",
      "New cursor takes control of closest ball"},
     false},
    {FOURCC("jcur"),
     {"Skip new cursors", "Average position of cursors", "Forget old cursors", "Ignore cursors outside of fader cap"},
     false},
    {FOURCC("jphn"),
     {"New cursor spawns new ball", "New cursor takes control of oldest ball",
      "New cursor takes control of closest ball"},
     false},
    {FOURCC("jphy"), {"Instant jump to new value", "Interpolate towards new value", "Oscillate around cursors"}, false},
    {FOURCC("mode"),
     {"Knob controlled by vertical coordinates of cursors", "Knob controlled by polar coordinates of cursors"},
     false},
};

} // namespace

// --- Alignment

void Inspector_FillAlignmentCombo(WINDOW* combo)
{
    if (!combo) return;
    Combo_SetCompareCallback(combo, nullptr);
    // Adds all nine entries of the parallel AlignTexts and AlignValues tables.
    Inspector_AddComboItems(combo, AlignTexts, AlignValues, 9);
}

void Inspector_BindAlignment(EDITOR_DOCUMENT* document, WINDOW* control, WINDOW* owner)
{
    // Empty attribute name. The 0xF0 mask travels in the value pointer and is read back by MaskOf
    // in the filter.
    Inspector_BindExpression(document, control, "", reinterpret_cast<void*>(uintptr_t(0xF0)), 0,
                             Inspector_AlignmentFilter, owner);
}

long Inspector_AlignmentFilter(PARAM_BINDING* binding, WINDOW*, int message, long id, long a, long b, string* redo,
                               string* undo)
{
    WINDOW* owner = binding->target;
    // Only the bits under the mask change. For example, flags 0x1234 with selected data 0xD0 give
    // (0x1234 & ~0xF0) | 0xD0 = 0x12D4.
    u32 mask = MaskOf(binding), flags = owner->flags;
    switch (message) {
    case MSG_ITEM_SELECTED: {
        COMBOITEM* item = ComboItem_Check(reinterpret_cast<void*>(a));
        if (!item) return 0;
        flags = (flags & ~mask) | (u32(item->data) & mask);
        break;
    }
    case MSG_BUTTON_PUSHED: flags = (flags & ~mask) | (u32(id) & mask); break;
    // b is the new check state: checked sets every mask bit and unchecked clears them all.
    case MSG_ITEM_CHECKED: flags = b ? flags | mask : flags & ~mask; break;
    default: return 0;
    }
    // Returns 1 for each handled message whatever StateEdit managed to write into redo and undo.
    StateEdit(owner, flags, redo, undo);
    return 1;
}

void Inspector_SelectAlignment(WINDOW* combo, WINDOW* owner)
{
    // Clears the combo's selection when the owner's flags match no item.
    if (Window_IsWindow(owner)) Inspector_SelectComboData(combo, i64(owner->flags & 0xF0));
}

// --- Font size

const char* Inspector_FontSizeHint()
{
    static cstring<64> hint;
    // Formatted once, on first use, into a static. Empty length means it has not been formatted
    // yet. With the range above it reads "Set font size (8pt - 24pt)".
    if (!hint.length) hint.Format("Set font size (%dpt - %dpt)", FONT_MIN, FONT_MAX);
    return hint.text;
}

void Inspector_BindFontSize(EDITOR_DOCUMENT* document, WINDOW* control, WINDOW* owner)
{
    // No value pointer: the filter reads the current font from the owner window itself.
    Inspector_BindExpression(document, control, "", nullptr, 0, Inspector_FontSizeFilter, owner);
}

long Inspector_FontSizeFilter(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long, string* redo,
                              string* undo)
{
    WINDOW* owner = binding->target;
    i32 size = 0;
    // A combo item's data is used as the size as it stands and is not clamped. Only typed text
    // goes through parsing and clamping.
    if (message == MSG_ITEM_SELECTED) {
        COMBOITEM* item = ComboItem_Check(reinterpret_cast<void*>(a));
        if (!item) return 0;
        size = i32(item->data);
    } else if (message == MSG_CHANGE_END) {
        // A commit with a null text writes nothing.
        if (!a) return 0;
        WINDOW* field = Window_FindById(frame, u32(id));
        double d = 0;
        // Fractions fail too, because d != i64(d), so "12.5" is refused like letters.
        if (!Inspector_ParseNumber(reinterpret_cast<const char*>(a), &d) || d != i64(d)) {
            // Letters would write the smallest size: refuse them instead.
            Inspector_ShowFontSize(field, owner);
            Inspector_Refuse(field, "Not a number");
            return 0;
        }
        // Out-of-range numbers are clamped rather than refused. For example, 30 becomes 24 and 5
        // becomes 8, and both cases queue a note such as "8..24: 24 written". A typed 12 writes 12
        // with no note.
        size = d < FONT_MIN ? FONT_MIN : d > FONT_MAX ? FONT_MAX : i32(d);
        if (size != d) {
            cstring<64> note;
            note.Format("%d..%d: %d written", FONT_MIN, FONT_MAX, size);
            Inspector_SetPendingNote(field, note.text);
        }
    } else {
        return 0;
    }
    RESOURCE_ENTRY* current = Window_GetFont(owner);
    // Only the size changes. The name and style come from the current font, and the name is null
    // when there is no font or it has an empty name.
    const char* name = current && current->name.length ? current->name.text : nullptr;
    u32 style = current ? current->request.style : 0;
    RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, name, size, int(style));
    // Handles both a missing entry and an entry without data. In the second case the reference
    // just taken is released before refusing.
    if (!font || !font->data) {
        // The window keeps its font when the size cannot be had: say so.
        if (font) Resource_Release(&Resource_Manager, font);
        WINDOW* field = Window_FindById(frame, u32(id));
        cstring<64> reason;
        reason.Format("No font at %dpt", size);
        // Drops any clamp note queued above, so it is not shown on top of the refusal.
        Inspector_SetPendingNote(nullptr, nullptr);
        Inspector_ShowFontSize(field, owner);
        Inspector_Refuse(field, reason.text);
        return 0;
    }
    // Redo carries the new font and undo the current one, both with the owner's unchanged flags
    // and only the id and font attributes.
    int ok = OwnerTag(redo, owner, owner->flags, font, WINDOW_XML_ID | WINDOW_XML_FONT) &&
             OwnerTag(undo, owner, owner->flags, current, WINDOW_XML_ID | WINDOW_XML_FONT);
    // The reference taken by Resource_GetFont is released once both tags are written, on success
    // as well.
    Resource_Release(&Resource_Manager, font);
    return ok;
}

void Inspector_ShowFontSize(WINDOW* field, WINDOW* owner)
{
    if (!Inspector_IsClass(field, "TEXTFIELD") || !Window_IsWindow(owner)) return;
    RESOURCE_ENTRY* font = Window_GetFont(owner);
    // Shows 0 when the owner has no font.
    TextField_SetInt(field, font ? i32(font->request.size) : 0);
}

// --- Transparent

void Inspector_BindTransparent(EDITOR_DOCUMENT* document, WINDOW* control, WINDOW* owner)
{
    // The WINDOW_TRANSPARENT bit travels in the value pointer, as with the alignment mask.
    Inspector_BindExpression(document, control, "", reinterpret_cast<void*>(uintptr_t(WINDOW_TRANSPARENT)), 0,
                             Inspector_StateFlagFilter, owner);
}

long Inspector_StateFlagFilter(PARAM_BINDING* binding, WINDOW*, int message, long, long, long b, string* redo,
                               string* undo)
{
    // Only check messages are handled, and b is the new check state.
    if (message != MSG_ITEM_CHECKED) return 0;
    WINDOW* owner = binding->target;
    u32 mask = MaskOf(binding);
    StateEdit(owner, b ? owner->flags | mask : owner->flags & ~mask, redo, undo);
    return 1;
}

// --- Expression fields

u32 Inspector_ExpressionColor(const CODE_BLOCK* code) { return TavikPlugin_ExpressionTextColor(code); }

u32 Inspector_CompileColor(VARIABLE* record, const char* text)
{
    // Returns 0 without a record or an owner. The engine is the owner's own, or else the one found
    // for the owner.
    if (!record || !record->owner) return 0;
    ENGINE* engine = record->owner->engine ? record->owner->engine : Object_FindEngine(record->owner);
    // Empty text or no engine gives the colour for no code, without compiling.
    if (!engine || !text || !*text) return Inspector_ExpressionColor(nullptr);
    CODE_BLOCK block;
    // The expression is compiled into a temporary block only to choose the text colour. The block
    // is freed right after, and the record is not changed.
    Parser_InitCode(&block);
    Parser_ParsePrototype(&engine->vm, record->name.text, nullptr);
    Parser_CompileExpression(&engine->vm, &record->owner->scope, &block, text, nullptr);
    u32 color = Inspector_ExpressionColor(&block);
    Parser_FreeCode(&block);
    return color;
}

void Inspector_BindEditableExpression(WINDOW* field, VARIABLE* record)
{
    if (!record) return;
    // Uses the binding name "name", the record itself as the value and the record's owner as the
    // target. The filter is UpdateEditableExpression.
    Inspector_BindExpression(&Editor_Document, field, "name", record, FOURCC("exp "), UpdateEditableExpression,
                             record->owner);
}

void Inspector_ShowExpressionField(WINDOW* field, VARIABLE* record)
{
    if (!Inspector_IsClass(field, "TEXTFIELD") || !record) return;
    // One below the expression buffer's size, then the text and colour are filled.
    TextField_SetMaxLength(field, i32(record->expression.Size) - 1);
    Inspector_FillExpressionField(field, record);
}

void Inspector_FillExpressionField(WINDOW* field, VARIABLE* record)
{
    if (!Inspector_IsClass(field, "TEXTFIELD") || !record) return;
    TextField_SetText(field, record->expression.text);
    // The colour comes from the record's stored compiled code, not from recompiling the text.
    TextField_SetTextColor(field, Inspector_ExpressionColor(&record->symbol.code));
}

long UpdateEditableExpression(PARAM_BINDING* binding, WINDOW* frame, int message, long id, long a, long, string* redo,
                              string* undo)
{
    // Two messages: text changes while typing only recolour the field, and the end of a change
    // records the edit.
    if (message != MSG_CHANGE_END && message != MSG_TEXT_CHANGED) return 0;
    VARIABLE* record = static_cast<VARIABLE*>(binding->value);
    if (!record) return 0;
    // A static scratch buffer shared by every call, holding the input with tabs removed by
    // Parser_StripTabs.
    static cstring<256> scratch;
    Parser_StripTabs(&scratch, a ? reinterpret_cast<const char*>(a) : "");
    if (message == MSG_CHANGE_END) {
        // A commit equal to the stored expression after tab stripping writes no undo step.
        if (std::strcmp(scratch.text, record->expression.text) == 0) return 0;
        Undo_RecordVariableExpression(redo, undo, record, &scratch);
        return 1;
    }
    u32 color = Inspector_CompileColor(record, scratch.text);
    WINDOW* field = Window_FindById(frame, u32(id));
    if (Inspector_IsClass(field, "TEXTFIELD")) TextField_SetTextColor(field, color);
    // While typing, returns 0 when the compile colour is the error colour and 1 otherwise.
    return color != INSPECTOR_ERROR_COLOR;
}

// --- Choice hints

void Inspector_UpdateChoiceHint(WINDOW* control)
{
    if (!Window_IsWindow(control)) return;
    for (const CHOICE& c : Choices) {
        // Only the first entry with this control's id is used. A control of the wrong class, or a
        // combo without a selection, keeps its hint.
        if (c.id != control->id) continue;
        i64 value = -1;
        if (c.checkbox) {
            if (!Inspector_IsClass(control, "CHECKBOX")) return;
            value = Checkbox_GetCheck(control) ? 1 : 0;
        } else {
            if (!Inspector_IsClass(control, "COMBO")) return;
            COMBOITEM* item = Combo_GetSelectedItem(control);
            if (!item) return;
            value = i64(item->data);
        }
        // Values outside 0..3, or a slot with no text, keep the current hint. For example, "jcap"
        // checked gives value 1 and the "On : ..." text, and "jphy" with data 2 gives "Oscillate
        // around cursors".
        if (value >= 0 && value < 4 && c.texts[value]) Window_SetHint(control, c.texts[value]);
        return;
    }
}

// --- Resource combo

void Inspector_FillResourceCombo(TavikResourceSource* resources, const char* current, WINDOW* combo)
{
    if (!Inspector_IsClass(combo, "COMBO")) return;
    bool found = false;
    if (resources)
        for (ProjectResource* r = ProjectResource_First(resources); r; r = r->next) {
            // Every project resource becomes an item with data 0, so only the placeholders below
            // have negative data.
            Combo_AddItem(combo, r->name.text ? r->name.text : "", nullptr, 0, 0);
            if (current && r->name.text && std::strcmp(r->name.text, current) == 0) found = true;
        }
    // When the current name is a project resource, no placeholder is added.
    if (found) return;
    if (!current || !*current) {
        // Data -2 marks the "(empty)" placeholder for a null or empty current name. For a missing
        // name such as "a.png" the item below reads "a.png (not found)" with data -1.
        Combo_AddItem(combo, "(empty)", nullptr, u64(i64(-2)), 0);
    } else {
        cstring<256> text;
        text.Format("%s (not found)", current);
        Combo_AddItem(combo, text.text, nullptr, u64(i64(-1)), 0);
    }
}

void Inspector_ShowResourceCombo(WINDOW* combo, WINDOW* owner, const char* current)
{
    if (!Inspector_IsClass(combo, "COMBO")) return;
    // No engine means no project resources, so the combo holds only a placeholder.
    ENGINE* engine = Object_FindEngine(owner);
    TavikResourceSource* resources = engine ? &engine->resourceSource : nullptr;
    // The combo is refilled when the project's names or the current name changed.
    dstring key(256);
    // The key is the current name followed by every resource name, each ending in a newline. A
    // change to any of them changes the key.
    key.AppendFormat("%s\n", current ? current : "");
    if (resources)
        for (ProjectResource* r = ProjectResource_First(resources); r; r = r->next)
            key.AppendFormat("%s\n", r->name.text ? r->name.text : "");
    static cstring<16> property;
    // The property name is assigned once, on first use.
    if (!property.length) property.Assign("RESNAMES");
    u64 hash = Inspector_Hash(key.text);
    // The stored value is hash + 1, compared with the same offset. The combo is also refilled when
    // it has no items.
    if (Window_GetProperty(combo, &property) != hash + 1 || !Combo_GetFirstItem(combo)) {
        Combo_Clear(combo);
        Combo_SetCompareCallback(combo, nullptr);
        Inspector_FillResourceCombo(resources, current, combo);
        Window_SetProperty(combo, &property, hash + 1);
    }
    // The placeholders (negative data) never stand for a resource.
    COMBOITEM* item = current && *current ? Combo_FindItemByText(combo, current) : nullptr;
    if (item && i64(item->data) < 0) item = nullptr;
    // The fallbacks follow the order in which Inspector_FillResourceCombo adds placeholders:
    // "(empty)" first, then "(not found)".
    if (!item) item = Combo_FindItemByData(combo, u64(i64(-2)));
    if (!item) item = Combo_FindItemByData(combo, u64(i64(-1)));
    ComboItem_Select(item);
}

void Inspector_BindResourceCombo(EDITOR_DOCUMENT* document, WINDOW* control, const char* name, string* current,
                                 WINDOW* owner)
{
    // The bound value is the string that holds the current resource name, and name is the
    // attribute the edit writes.
    Inspector_BindExpression(document, control, name, current, 0, Inspector_ResourceComboFilter, owner);
}

long Inspector_ResourceComboFilter(PARAM_BINDING* binding, WINDOW*, int message, long, long a, long, string* redo,
                                   string* undo)
{
    // Returns 1 for every message, including those it ignores and placeholder selections, which
    // write nothing.
    if (message != MSG_ITEM_SELECTED) return 1;
    COMBOITEM* item = ComboItem_Check(reinterpret_cast<void*>(a));
    if (!item || i64(item->data) < 0) return 1;
    const string* current = static_cast<const string*>(binding->value);
    // Redo sets the attribute to the chosen item's text, and undo to the current name, or empty
    // when there is none.
    Inspector_WriteAttributeEdit(binding->target, binding->name.text, item->text.text,
                                 current && current->text ? current->text : "", redo, undo);
    return 1;
}

int Inspector_WriteAttributeEdit(WINDOW* owner, const char* name, const char* redoValue, const char* undoValue,
                                 string* redo, string* undo)
{
    if (!Window_IsWindow(owner)) return 0;
    dstring r(256), u(256);
    // Each side is a single name="value" attribute with its value escaped for XML, and a null
    // value becomes empty.
    r.AppendFormat("%s=\"", name);
    ObjectXml_AppendEscaped(&r, redoValue ? redoValue : "");
    r.AppendChar('"');
    u.AppendFormat("%s=\"", name);
    ObjectXml_AppendEscaped(&u, undoValue ? undoValue : "");
    u.AppendChar('"');
    dstring redoTag(512), undoTag(512);
    // Both elements must be built before anything is appended, so redo and undo are either both
    // extended or both left unchanged.
    if (!EditText_Element(&redoTag, owner, EDIT_IDENTITY_ATTRS, nullptr, 0, r.text) ||
        !EditText_Element(&undoTag, owner, EDIT_IDENTITY_ATTRS, nullptr, 0, u.text))
        return 0;
    redo->AppendString(&redoTag);
    undo->AppendString(&undoTag);
    return 1;
}

int Inspector_WriteStateEdit(WINDOW* owner, u32 flags, string* redo, string* undo)
{
    // Public entry to the same state edit the alignment and transparency filters write.
    return StateEdit(owner, flags, redo, undo);
}

// --- Small fill helpers

void Inspector_SelectComboData(WINDOW* combo, i64 data)
{
    if (!Inspector_IsClass(combo, "COMBO")) return;
    // Clears the selection when no item carries the data. Inspector_KeepComboData in row_table.cpp
    // leaves it as it is instead.
    if (COMBOITEM* item = Combo_FindItemByData(combo, u64(data)))
        ComboItem_Select(item);
    else
        Combo_ClearSelection(combo);
}

void Inspector_AddComboItems(WINDOW* combo, const char* const* texts, const i64* data, int count)
{
    if (!Inspector_IsClass(combo, "COMBO")) return;
    Combo_SetCompareCallback(combo, nullptr);
    // texts and data are parallel arrays of count entries, and each item's data is its value.
    for (int i = 0; i < count; i++) Combo_AddItem(combo, texts[i], nullptr, u64(data[i]), 0);
}

// These setters do nothing when the id is not found or the control has another class.
void Inspector_CheckById(WINDOW* frame, u32 id, int on)
{
    WINDOW* w = Window_FindById(frame, id);
    if (Inspector_IsClass(w, "CHECKBOX")) Checkbox_SetCheck(w, on);
}

void Inspector_SetIntById(WINDOW* frame, u32 id, i32 value)
{
    WINDOW* w = Window_FindById(frame, id);
    if (Inspector_IsClass(w, "TEXTFIELD")) TextField_SetInt(w, value);
}

void Inspector_SetTextById(WINDOW* frame, u32 id, const char* text)
{
    WINDOW* w = Window_FindById(frame, id);
    if (Inspector_IsClass(w, "TEXTFIELD")) TextField_SetText(w, text ? text : "");
}

void Inspector_SetColorById(WINDOW* frame, u32 id, i32 color)
{
    WINDOW* w = Window_FindById(frame, id);
    // The stored i32 is converted to COLOR for the control.
    if (Inspector_IsClass(w, "RGBCOLOR")) RGBColor_SetValue(w, COLOR(color));
}

// --- Layout

INSPECTOR_METRICS Inspector_Metrics(const char* const* texts, int count)
{
    // Measured with a 12-point font. A row is one line plus 8 pixels, and the label column is as
    // wide as the widest of the texts, or 0 when count is 0.
    zvOskelBridge::FontMetrics metrics(12);
    INSPECTOR_METRICS m;
    m.rowHeight = metrics.lineMetrics() + 8;
    m.labelWidth = count ? metrics.measureLines(texts, count).width : 0;
    return m;
}

// Margins of 8 on every side, with children stretched.
WINDOWLAYOUT Inspector_StackLayout() { return Window_MakeLayout(8, 8, 8, 8, LAYOUT_STRETCH); }

void Inspector_LabelRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* label,
                        const std::function<void(StackBuilder&)>& control, u32 labelId, u32 rowId)
{
    // The label takes the fixed label width, the control callback adds the row's controls after
    // it, and the whole row is one row high. rowId lets Inspector_ShowRow hide the row together
    // with its label.
    b.horizontalStack(i32(rowId), [&](StackBuilder& row) {
         row.staticText(i32(labelId), label).fixed(m.labelWidth);
         control(row);
     }).fixed(m.rowHeight);
}

void Inspector_CheckboxRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* id, const char* text,
                           const char* hint, const std::function<void(WINDOW*)>& bind)
{
    // The hint is set on the checkbox just added, before its height is fixed. Checkbox rows have
    // no label column.
    b.checkbox(i32(Inspector_Id(id)), text, bind);
    if (hint) b.hint(hint);
    b.fixed(m.rowHeight);
}

void Inspector_ExpressionRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* label, const char* id,
                             VARIABLE* record, const char* hint, u32 border)
{
    Inspector_LabelRow(b, m, label, [&](StackBuilder& r) {
        // The field is bound before it is filled. The border is applied only when it is nonzero.
        r.textField(i32(Inspector_Id(id)), [&](WINDOW* w) {
            Inspector_BindEditableExpression(w, record);
            Inspector_ShowExpressionField(w, record);
            if (border) TextField_SetBorderColor(w, border);
        });
        if (hint) r.hint(hint);
        r.flexible(1);
    });
}

void Inspector_ColorRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* label, const char* id,
                        const char* hint, i32* values, i32* live, i32 index, i32 count, WINDOW* owner)
{
    Inspector_LabelRow(b, m, label, [&](StackBuilder& r) {
        r.rgbColor(i32(Inspector_Id(id)),
                   [&](WINDOW* w) {
                       // Both the colours array and the live array are addressed by index within
                       // count elements.
                       RGBColor_SetStyle(w, 3);
                       Inspector_BindIntPair(&Editor_Document, w, "color", values, live, index, count, owner);
                   })
            .hint(hint)
            .fixed(m.rowHeight);
    });
}

void Inspector_UnitRow(StackBuilder& b, const INSPECTOR_METRICS& m, string* unit, WINDOW* owner)
{
    Inspector_LabelRow(b, m, "Unit", [&](StackBuilder& r) {
        r.textField(i32(FOURCC("juni")),
                    [&](WINDOW* w) {
                        // One below the unit buffer's capacity.
                        TextField_SetMaxLength(w, i32(unit->capacity) - 1);
                        Inspector_BindText(&Editor_Document, w, "unit", unit, owner);
                    })
            .hint("Text to be appended to displayed value")
            .flexible(1);
    });
}

void Inspector_PrecisionRow(StackBuilder& b, const INSPECTOR_METRICS& m, i32* precision, WINDOW* owner)
{
    Inspector_LabelRow(b, m, "Precision", [&](StackBuilder& r) {
        r.textField(i32(FOURCC("jprc")),
                    [&](WINDOW* w) {
                        TextField_SetMaxLength(w, 3);
                        // Range 0..9 decimals on element 0 of one, and three characters allow for
                        // the typed number.
                        Inspector_BindInt(&Editor_Document, w, "precision", precision, 0, 9, owner, 0, 1);
                    })
            .hint("Displayed decimals in value")
            .flexible(1);
    });
}

void Inspector_GridRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* text, i32* grid, i32* steps,
                       WINDOW* owner, i32 fieldWidth)
{
    // The checkbox stands in place of the label and takes the label width. It edits bit 1 of grid.
    b.horizontalStack(0, [&](StackBuilder& r) {
         r.checkbox(i32(FOURCC("jgro")), text,
                    [&](WINDOW* w) {
                        Inspector_BindFlag(&Editor_Document, w, "grid", reinterpret_cast<u32*>(grid), 1, owner);
                    })
             .hint("Divide object in equal steps")
             .fixed(m.labelWidth);
         r.textField(i32(FOURCC("jgrv")), [&](WINDOW* w) {
              TextField_SetMaxLength(w, 3);
              // Steps are limited to 1..33.
              Inspector_BindInt(&Editor_Document, w, "grid_steps", steps, 1, 33, owner, 0, 1);
          }).hint("Number of steps in the grid");
         // A nonzero fieldWidth fixes the step field's width, and 0 lets it fill the rest of the
         // row.
         if (fieldWidth)
             r.fixed(fieldWidth);
         else
             r.flexible(1);
     }).fixed(m.rowHeight);
}

void Inspector_ValueRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* text, const char* checkboxHint,
                        const char* fieldHint, i32* value, VARIABLE* record, u32 border, WINDOW* owner)
{
    // Same shape as the grid row: a checkbox editing bit 1 of value in the label column, then an
    // expression field bound to record.
    b.horizontalStack(0, [&](StackBuilder& r) {
         r.checkbox(i32(FOURCC("jsva")), text, [&](WINDOW* w) {
             Inspector_BindFlag(&Editor_Document, w, "value", reinterpret_cast<u32*>(value), 1, owner);
         });
         if (checkboxHint) r.hint(checkboxHint);
         r.fixed(m.labelWidth);
         r.textField(i32(FOURCC("jval")), [&](WINDOW* w) {
             Inspector_BindEditableExpression(w, record);
             Inspector_ShowExpressionField(w, record);
             if (border) TextField_SetBorderColor(w, border);
         });
         if (fieldHint) r.hint(fieldHint);
         r.flexible(1);
     }).fixed(m.rowHeight);
}

void Inspector_FontSizeRow(StackBuilder& b, const INSPECTOR_METRICS& m, WINDOW* owner)
{
    Inspector_LabelRow(b, m, "Font Size", [&](StackBuilder& r) {
        // INSPECTOR_FONT_SIZE_ID is the shared id that the Text page and Inspector_FillRow use to
        // find this field again.
        r.textField(i32(INSPECTOR_FONT_SIZE_ID),
                    [&](WINDOW* w) {
                        // Two characters hold every size in the 8..24 range.
                        TextField_SetMaxLength(w, 2);
                        Inspector_BindFontSize(&Editor_Document, w, owner);
                    })
            .hint(Inspector_FontSizeHint())
            .flexible(1);
    });
}

void Inspector_AlignmentRow(StackBuilder& b, const INSPECTOR_METRICS& m, WINDOW* owner)
{
    Inspector_LabelRow(b, m, "Alignment", [&](StackBuilder& r) {
        r.combo(i32(INSPECTOR_ALIGNMENT_ID),
                [&](WINDOW* w) {
                    // Filled before binding, so the combo already holds its items when the binding
                    // is attached.
                    Inspector_FillAlignmentCombo(w);
                    Inspector_BindAlignment(&Editor_Document, w, owner);
                })
            .hint("Set text alignment")
            .flexible(1);
    });
}
