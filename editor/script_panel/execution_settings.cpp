// The settings pages of the execution-mode row: what an On OSC, On MIDI, On
// Expression or On Clock script listens to. Each page shows the script it is
// given and writes every change as one edit pair of the selected script.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/text_field.h"
#include "editor/editor_document.h"
#include "editor/inspector/inspector.h"
#include "editor/mapping/edit_pairs.h"
#include "editor/mapping/mapping.h"
#include "editor/mapping/mapping_rows.h"
#include "editor/script_panel/script_panel.h"
#include "link/midi_tables.h"
#include "render/bridge/font_metrics.h"
#include "runtime/engine.h"
#include "runtime/script.h"
#include "script/compile.h"
#include "windows/hint.h"

using Panel = MultilineScriptInspectorWindow;

// Each row pairs an "1/n" caption with n. The row with a null name ends the table for the division
// combo's loop.
const TIME_DIVISION TimeDivision_Table[] = {
    {"1/1", 1},   {"1/2", 2},   {"1/3", 3},   {"1/4", 4},   {"1/6", 6},   {"1/8", 8},   {"1/12", 12},
    {"1/16", 16}, {"1/24", 24}, {"1/32", 32}, {"1/48", 48}, {"1/64", 64}, {nullptr, 0},
};

namespace {

WINDOWLAYOUT PageLayout() { return Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH); }

i32 Width(const char* text)
{
    // Widths are measured at font size 12u, the same size the execution-mode row uses.
    zvOskelBridge::FontMetrics metrics(12u);
    return metrics.measure(text).width;
}

i32 Widest(const char* const* texts, int count)
{
    zvOskelBridge::FontMetrics metrics(12u);
    i32 w = 0;
    for (int i = 0; i < count; i++) w = std::max(w, metrics.measure(texts[i]).width);
    return w;
}

// The page's script: the selected one, and only while it still has the page's kind.
SCRIPT* PageScript(u32 kind)
{
    SCRIPT* s = ScriptPanel_SelectedScript();
    // Null once the selected script has another kind. A page left over after a kind change then
    // writes nothing.
    return s && s->triggerType == kind ? s : nullptr;
}

void EmptyCombo(WINDOW* combo)
{
    Combo_Clear(combo);
    // Clearing the items and resetting the compare callback are done together each time a combo is
    // refilled.
    Combo_SetCompareCallback(combo, nullptr);
}

// A new combo: empty, its caption light on the panel's dark ground.
void NewCombo(WINDOW* combo)
{
    EmptyCombo(combo);
    MappingRow_LightCaption(combo);
}

} // namespace

// ---- On OSC --------------------------------------------------------------------------------

void Panel::OnOSCSettingsWindow::OnCreate()
{
    // The id is the page's trigger kind. showSettings compares it with triggerType to decide
    // whether the page can be reused.
    Window_SetId(this, TRIGGER_OSC);
    StackBuilder b = StackBuilder::horizontal(this, 0, PageLayout());
    b.textField(i32(SCRIPT_PANEL_ID_OSC_ADDRESS)).flexible(1).capture(&address);
    b.checkbox(i32(SCRIPT_PANEL_ID_OSC_CUSTOM), "Custom Address").fixed(Width("Custom Address XXX")).capture(&custom);
    // The script stores at most 255 characters of an address.
    TextField_SetMaxLength(address, 255);
}

void Panel::OnOSCSettingsWindow::update(SCRIPT* script)
{
    if (!script) return;
    TextField_SetText(address, script->oscAddress.text);
    // The address can be edited only while the script's custom-address flag is set.
    bool on = (script->flag & SCRIPT_CUSTOM_OSC) != 0;
    Checkbox_SetCheck(custom, on);
    Window_Enable(address, on);
}

int Panel::OnOSCSettingsWindow::commitAddress(SCRIPT* script, const char* text)
{
    if (!script) return 1;
    if (!text) text = "";
    // Text equal to the stored address writes nothing.
    if (std::strcmp(text, script->oscAddress.text) == 0) return 1;
    const char* reason = nullptr;
    // A rejected address puts the stored one back in the field, then shows the reason
    // Osc_CheckAddress gave.
    if (!Osc_CheckAddress(text, &reason)) {
        update(script);
        Inspector_Refuse(address, reason);
        return 1;
    }
    Mapping_BeginEdit();
    Undo_RecordScriptOscMessage(&EditRedoText, &EditUndoText, script, text);
    Mapping_Commit("Edit Script Address");
    return 1;
}

long Panel::OnOSCSettingsWindow::OnMessage(int message, long a, long b, long c)
{
    switch (message) {
    case MSG_TEXT_CHANGED:
    // Typing and cancelling are consumed here and never reach CUSTOMWINDOW.
    case MSG_CHANGE_CANCEL: return 1;
    case MSG_ITEM_CHECKED:
        if (u32(a) == SCRIPT_PANEL_ID_OSC_CUSTOM) {
            SCRIPT* s = PageScript(TRIGGER_OSC);
            if (!s) return 1;
            // Only the custom-address bit changes: it is cleared, then set again when c is
            // nonzero. All other flag bits are kept.
            u32 flag = (s->flag & ~SCRIPT_CUSTOM_OSC) | (c ? u32(SCRIPT_CUSTOM_OSC) : 0u);
            Mapping_BeginEdit();
            Undo_RecordScriptFlag(&EditRedoText, &EditUndoText, s, flag);
            Mapping_Commit("OSC Custom Address");
            // The commit may have replaced this page; the field is ours only while we live.
            if (Window_IsWindow(this)) Window_Enable(address, Checkbox_GetCheck(custom));
            return 1;
        }
        break;
    case MSG_CHANGE_END:
        if (u32(a) == SCRIPT_PANEL_ID_OSC_ADDRESS)
            return commitAddress(PageScript(TRIGGER_OSC), reinterpret_cast<const char*>(b));
        break;
    }
    return CUSTOMWINDOW::OnMessage(message, a, b, c);
}

// ---- On MIDI -------------------------------------------------------------------------------

void Panel::OnMIDISetingsWindow::OnCreate()
{
    Window_SetId(this, TRIGGER_MIDI);
    StackBuilder b = StackBuilder::horizontal(this, 0, PageLayout());
    b.spacing(3);
    // These captions only size the type combo. Its items are built from Midi_StatusByIndex.
    static const char* const typeTexts[] = {
        "80 - Note Off",       "90 - Note On",          "A0 - Key Pressure",  "B0 - Control Change",
        "C0 - Program Change", "D0 - Channel Pressure", "E0 - Pitch Bend",    "F0 - System Exclusive",
        "F2 - Song Position",  "F3 - Song Select",      "F5 - Bus Select",    "F6 - Tune Request",
        "F8 - Timing Tick",    "FA - Start Song",       "FB - Continue Song", "FC - Stop Song",
        "FE - Active Sensing", "FF - Sytem Reset",
    };
    static const char* const targetTexts[] = {"None", "Project (MIDI 999)", "Parent (MIDI 999)",
                                              "Project (Unassigneed)"};
    i32 typeWidth = Widest(typeTexts, 18), targetWidth = Widest(targetTexts, 4);
    i32 fieldWidth = Width("16384"), toWidth = Width("to") + 8;
    auto toLabel = [&] { b.staticText(0, "to", [](WINDOW* w) { Window_SetTextAlign(w, 0xF0); }).fixed(toWidth); };
    auto field = [&](u32 id, const char* hint, WINDOW** out) {
        // Each number field starts at "0" and is as wide as "16384".
        b.textField(i32(id), [](WINDOW* w) { TextField_SetText(w, "0"); }).fixed(fieldWidth).hint(hint).capture(out);
    };
    b.combo(i32(SCRIPT_PANEL_ID_MIDI_TYPE),
            [](WINDOW* combo) {
                NewCombo(combo);
                char text[64];
                // Indexes 0..18 are asked for a status. Status 0xF7 and any status without a long
                // name are skipped. Each item's data is the status, shown as two hex digits before
                // its name.
                for (u32 i = 0; i < 19; i++) {
                    u32 status = Midi_StatusByIndex(i);
                    const char* name = Midi_StatusLongName(status);
                    if (status == 0xF7 || !name || !*name) continue;
                    std::snprintf(text, sizeof text, "%02X - %s", status, name);
                    Combo_AddItem(combo, text, nullptr, status, 0);
                }
            })
        .fixed(typeWidth + 32)
        .hint("MIDI message type")
        .capture(&type);
    b.combo(i32(SCRIPT_PANEL_ID_MIDI_TARGET),
            [](WINDOW* combo) {
                NewCombo(combo);
                char text[16];
                // Placeholder items for the target combo. fillTargetCombo replaces them every time
                // update runs.
                for (int i = 0; i < 8; i++) {
                    std::snprintf(text, sizeof text, "MIDI %d", i);
                    Combo_AddItem(combo, text, nullptr, u64(i), 0);
                }
            })
        .fixed(targetWidth + 32)
        .hint("Tavik target")
        .capture(&target);
    b.separator(0, COLOR(0x282828));
    field(SCRIPT_PANEL_ID_MIDI_MIN_VALUE, "Min value", &minValue);
    toLabel();
    field(SCRIPT_PANEL_ID_MIDI_MAX_VALUE, "Max value", &maxValue);
    b.separator(0, COLOR(0x282828));
    field(SCRIPT_PANEL_ID_MIDI_MIN_CHANNEL, "Min channel", &minChannel);
    toLabel();
    field(SCRIPT_PANEL_ID_MIDI_MAX_CHANNEL, "Max channel", &maxChannel);
}

void Panel::OnMIDISetingsWindow::fillTargetCombo(SCRIPT* script)
{
    EmptyCombo(target);
    // "None" is stored as -1 through i64. update selects with u64(i64(m->target)), so the negative
    // codes here, -1, -2 and -3, match by the same conversion.
    Combo_AddItem(target, "None", nullptr, u64(i64(-1)), 0);
    char text[32];
    for (int i = 0; i < 8; i++) {
        std::snprintf(text, sizeof text, "MIDI %d", i);
        Combo_AddItem(target, text, nullptr, u64(i), 0);
    }
    OBJECT* owner = script ? script->owner : nullptr;
    if (!owner) return;
    auto add = [&](const char* prefix, OBJECT* object, i64 value) {
        // The caption shows the object's resolved target. For example, 3 gives "Parent (MIDI 3)",
        // and any negative value gives "(None)".
        i32 t = object->midiTargetResolved;
        if (t < 0)
            std::snprintf(text, sizeof text, "%s (None)", prefix);
        else
            std::snprintf(text, sizeof text, "%s (MIDI %d)", prefix, t);
        Combo_AddItem(target, text, nullptr, u64(value), 0);
    };
    add("Parent", owner, -2);
    ENGINE* engine = owner->engine ? owner->engine : Object_FindEngine(owner);
    OBJECT* root = engine ? engine->rootObject : nullptr;
    // The Project entry is added only when a root exists and differs from the owner.
    if (root && owner != root) add("Project", root, -3);
}

void Panel::OnMIDISetingsWindow::update(SCRIPT* script)
{
    if (!script) return;
    const MIDI_ROUTE* m = &script->midi;
    fillTargetCombo(script);
    // A stored value that no item stands for shows no selection.
    Mapping_SelectComboValue(type, Mapping_MessageType(m->firstStatus));
    Mapping_SelectComboValue(target, u64(i64(m->target)));
    TextField_SetInt(minValue, m->firstNumber);
    TextField_SetInt(maxValue, m->lastNumber);
    // Channels are shown 1-based from the low nibble; for example, a low nibble of 3 shows 4.
    TextField_SetInt(minChannel, (m->firstStatus & 0x0F) + 1);
    TextField_SetInt(maxChannel, (m->lastStatus & 0x0F) + 1);
}

int Panel::OnMIDISetingsWindow::commitMessageType(SCRIPT* script, u32 t)
{
    if (!script) return 1;
    const MIDI_ROUTE* m = &script->midi;
    u32 first = t, last = t;
    // A channel type keeps the existing channel nibbles. For example, t 0x90 over first 0xB2 and
    // last 0xB5 gives 0x92 and 0x95. A system type stores t as both first and last.
    if (t < 0xF0) {
        // The low nibble of a system status is no channel: such a message starts again at channel 1.
        bool channels = Mapping_MessageType(m->firstStatus) < 0xF0;
        first = (t & 0xF0) | (channels ? m->firstStatus & 0x0F : 0);
        last = (t & 0xF0) | (channels ? m->lastStatus & 0x0F : 0);
    }
    // The number range is kept as stored.
    const u16 values[2] = {m->firstNumber, m->lastNumber};
    Mapping_BeginEdit();
    Undo_RecordScriptMidiMessage(&EditRedoText, &EditUndoText, script, first, last, values, 2);
    Mapping_Commit("MIDI Message");
    return 1;
}

int Panel::OnMIDISetingsWindow::commitRanges(SCRIPT* script, u32 changed)
{
    if (!script) return 1;
    const MIDI_ROUTE* m = &script->midi;
    struct FIELD {
        WINDOW* window;
        i32 minimum, maximum, current;
        i32 value;
    } f[4] = {
        {minValue, 0, 127, m->firstNumber, 0},
        {maxValue, 0, 127, m->lastNumber, 0},
        {minChannel, 1, 16, i32(m->firstStatus & 0x0F) + 1, 0},
        {maxChannel, 1, 16, i32(m->lastStatus & 0x0F) + 1, 0},
    };
    for (FIELD& x : f) {
        // Only the edited field refuses a text that is no number; the others show stored values.
        bool edited = x.window && x.window->id == changed;
        if (!Mapping_FieldInt(nullptr, TextField_GetText(x.window), x.minimum, x.maximum, x.current, &x.value,
                              edited)) {
            update(script);
            Inspector_Refuse(x.window, "Not a number");
            return 1;
        }
    }
    i32 &v0 = f[0].value, &v1 = f[1].value, &c0 = f[2].value, &c1 = f[3].value;
    // Raising the minimum above the maximum pulls the maximum up, and lowering the maximum below
    // the minimum pulls the minimum down. For example, 10..20 with 30 typed as the minimum becomes
    // 30..30; channels work the same way.
    if (changed == SCRIPT_PANEL_ID_MIDI_MIN_VALUE) v1 = std::max(v0, v1);
    if (changed == SCRIPT_PANEL_ID_MIDI_MAX_VALUE && v0 > v1) v0 = v1;
    if (changed == SCRIPT_PANEL_ID_MIDI_MIN_CHANNEL) c1 = std::max(c0, c1);
    if (changed == SCRIPT_PANEL_ID_MIDI_MAX_CHANNEL && c1 < c0) c0 = c1;
    u32 first = m->firstStatus, last = m->lastStatus;
    // Channel nibbles are rewritten only for a channel status; a system status is kept as stored.
    // For example, firstStatus 0x90 with channels 2..5 gives 0x91 and 0x94. Both ends take their
    // high nibble from firstStatus.
    if ((first & 0xF0) < 0xF0) {
        first = (first & 0xF0) + u32(c0) - 1;
        last = (m->firstStatus & 0xF0) + u32(c1) - 1;
    }
    const u16 values[2] = {u16(v0), u16(v1)};
    Mapping_BeginEdit();
    Undo_RecordScriptMidiMessage(&EditRedoText, &EditUndoText, script, first, last, values, 2);
    Mapping_Commit("MIDI Mapping");
    return 1;
}

long Panel::OnMIDISetingsWindow::OnMessage(int message, long a, long b, long c)
{
    switch (message) {
    // Typing is consumed here; values are read and written only on MSG_CHANGE_END.
    case MSG_TEXT_CHANGED: return 1;
    case MSG_CHANGE_END:
        switch (u32(a)) {
        case SCRIPT_PANEL_ID_MIDI_MIN_VALUE:
        case SCRIPT_PANEL_ID_MIDI_MAX_VALUE:
        case SCRIPT_PANEL_ID_MIDI_MIN_CHANNEL:
        case SCRIPT_PANEL_ID_MIDI_MAX_CHANNEL: return commitRanges(PageScript(TRIGGER_MIDI), u32(a));
        }
        break;
    case MSG_ITEM_SELECTED: {
        COMBOITEM* item = reinterpret_cast<COMBOITEM*>(b);
        SCRIPT* s = PageScript(TRIGGER_MIDI);
        if (u32(a) == SCRIPT_PANEL_ID_MIDI_TYPE) {
            // A null item writes nothing, and commitMessageType itself returns early without a
            // script.
            if (item) commitMessageType(s, u32(ComboItem_GetData(item)));
            return 1;
        }
        if (u32(a) == SCRIPT_PANEL_ID_MIDI_TARGET) {
            if (!item || !s) return 1;
            Mapping_BeginEdit();
            // The item data goes back through i64 to i32, so the codes -1, -2 and -3 keep their
            // sign.
            Undo_RecordScriptMidiTarget(&EditRedoText, &EditUndoText, s, i32(i64(ComboItem_GetData(item))));
            Mapping_Commit("MIDI Target");
            return 1;
        }
        break;
    }
    }
    return CUSTOMWINDOW::OnMessage(message, a, b, c);
}

// ---- On Expression -------------------------------------------------------------------------

void Panel::OnExpressionSettingsWindow::OnCreate()
{
    Window_SetId(this, TRIGGER_EXPRESSION);
    StackBuilder b = StackBuilder::horizontal(this, 0, PageLayout());
    b.textField(i32(SCRIPT_PANEL_ID_TRIGGER_EXPRESSION)).flexible(1).capture(&expression);
    b.combo(i32(SCRIPT_PANEL_ID_TRIGGER_RULE),
            [](WINDOW* combo) {
                MappingRow_LightCaption(combo);
                // The rule combo is filled by Mapping_FillTriggerCombo rather than here.
                Mapping_FillTriggerCombo(combo, 0);
            })
        .fixed(Width("any") + 36)
        .capture(&rule);
    // A trigger expression holds at most 255 characters.
    TextField_SetMaxLength(expression, SCRIPT_PANEL_EXPRESSION_LIMIT);
}

u32 Panel::OnExpressionSettingsWindow::expressionColor(SCRIPT* script, const char* text)
{
    OBJECT* owner = script ? script->owner : nullptr;
    ENGINE* engine = owner ? (owner->engine ? owner->engine : Object_FindEngine(owner)) : nullptr;
    // With no engine or no text, the color is the one given for no compiled code.
    if (!engine || !text || !*text) return Inspector_ExpressionColor(nullptr);
    CODE_BLOCK block;
    Parser_InitCode(&block);
    // The text is compiled in the owner's scope only to pick a color. The block is freed right
    // after.
    Parser_CompileExpression(&engine->vm, &owner->scope, &block, text, nullptr);
    u32 color = Inspector_ExpressionColor(&block);
    Parser_FreeCode(&block);
    return color;
}

void Panel::OnExpressionSettingsWindow::update(SCRIPT* script)
{
    if (!script) return;
    TextField_SetText(expression, script->triggerScript.text);
    TextField_SetTextColor(expression, expressionColor(script, script->triggerScript.text));
    Mapping_SelectComboValue(rule, script->trigger);
    // The hint changes only when Mapping_TriggerHint returns one.
    if (const char* hint = Mapping_TriggerHint(i32(script->trigger))) Window_SetHint(rule, hint);
}

int Panel::OnExpressionSettingsWindow::commitTriggerScript(SCRIPT* script, const char* text)
{
    if (!script) return 1;
    if (!text) text = "";
    if (std::strcmp(text, script->triggerScript.text) == 0) return 1;
    // Text past the limit is refused and nothing is written.
    if (std::strlen(text) > size_t(SCRIPT_PANEL_EXPRESSION_LIMIT)) {
        Inspector_Refuse(expression, "A trigger expression holds at most 255 characters");
        return 1;
    }
    cstring<256> value;
    value.Assign(text);
    Mapping_BeginEdit();
    Undo_RecordScriptTriggerScript(&EditRedoText, &EditUndoText, script, &value);
    Mapping_Commit("Edit Script");
    return 1;
}

long Panel::OnExpressionSettingsWindow::OnMessage(int message, long a, long b, long c)
{
    switch (message) {
    case MSG_TEXT_CHANGED:
        if (u32(a) == SCRIPT_PANEL_ID_TRIGGER_EXPRESSION) {
            // While typing, the text is only recolored against the page's script. The commit waits
            // for MSG_CHANGE_END.
            TextField_SetTextColor(expression,
                                   expressionColor(PageScript(TRIGGER_EXPRESSION), reinterpret_cast<const char*>(b)));
            return 1;
        }
        break;
    case MSG_CHANGE_END:
        if (u32(a) == SCRIPT_PANEL_ID_TRIGGER_EXPRESSION)
            return commitTriggerScript(PageScript(TRIGGER_EXPRESSION), reinterpret_cast<const char*>(b));
        break;
    case MSG_ITEM_SELECTED:
        if (u32(a) == SCRIPT_PANEL_ID_TRIGGER_RULE) {
            COMBOITEM* item = reinterpret_cast<COMBOITEM*>(b);
            SCRIPT* s = PageScript(TRIGGER_EXPRESSION);
            if (!item || !s) return 1;
            Mapping_BeginEdit();
            Undo_RecordScriptTrigger(&EditRedoText, &EditUndoText, s, u32(ComboItem_GetData(item)));
            Mapping_Commit("Script Trigger");
            return 1;
        }
        break;
    }
    return CUSTOMWINDOW::OnMessage(message, a, b, c);
}

// ---- On Clock ------------------------------------------------------------------------------

void Panel::OnClockSettingsWindow::OnCreate()
{
    Window_SetId(this, TRIGGER_CLOCK);
    StackBuilder b = StackBuilder::horizontal(this, 0, PageLayout());
    b.combo(i32(SCRIPT_PANEL_ID_CLOCK),
            [](WINDOW* combo) {
                NewCombo(combo);
                char text[16];
                for (int i = 0; i < 8; i++) {
                    std::snprintf(text, sizeof text, "Clock %d", i);
                    Combo_AddItem(combo, text, nullptr, u64(i), 0);
                }
            })
        .fixed(Width("Clock 8") + 64)
        .capture(&clock);
    b.combo(i32(SCRIPT_PANEL_ID_CLOCK_DIVISION),
            [](WINDOW* combo) {
                NewCombo(combo);
                char text[32];
                for (const TIME_DIVISION* d = TimeDivision_Table; d->name; d++) {
                    std::snprintf(text, sizeof text, "On %s-Note", d->name);
                    Combo_AddItem(combo, text, nullptr, u64(d->value), 0);
                }
            })
        .fixed(Width("On 1-64 Note") + 64)
        .capture(&division);
}

void Panel::OnClockSettingsWindow::update(SCRIPT* script)
{
    if (!script) return;
    Mapping_SelectComboValue(clock, u64(i64(script->clock)));
    Mapping_SelectComboValue(division, u64(i64(script->clockDiv)));
}

int Panel::OnClockSettingsWindow::commitClock(SCRIPT* script, i32 value)
{
    // Only clocks 0..7 are written. A null script or any other value writes nothing.
    if (!script || value < 0 || value > 7) return 1;
    Mapping_BeginEdit();
    Undo_RecordScriptClock(&EditRedoText, &EditUndoText, script, value);
    Mapping_Commit("Script Clock");
    return 1;
}

long Panel::OnClockSettingsWindow::OnMessage(int message, long a, long b, long c)
{
    if (message == MSG_ITEM_SELECTED && (u32(a) == SCRIPT_PANEL_ID_CLOCK || u32(a) == SCRIPT_PANEL_ID_CLOCK_DIVISION)) {
        COMBOITEM* item = reinterpret_cast<COMBOITEM*>(b);
        SCRIPT* s = PageScript(TRIGGER_CLOCK);
        if (!item || !s) return 1;
        // Both combos carry their value as item data. The clock goes through the range check in
        // commitClock, while the division is written as it stands.
        i32 value = i32(i64(ComboItem_GetData(item)));
        if (u32(a) == SCRIPT_PANEL_ID_CLOCK) return commitClock(s, value);
        Mapping_BeginEdit();
        Undo_RecordScriptClockDiv(&EditRedoText, &EditUndoText, s, value);
        Mapping_Commit("Script Clock division");
        return 1;
    }
    return CUSTOMWINDOW::OnMessage(message, a, b, c);
}
