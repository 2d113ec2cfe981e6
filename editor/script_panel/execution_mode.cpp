// The execution-mode row of the script panel: a combo of the kinds that run
// the script (the runtime's seven and the script hooks of its object) and, to
// its right, the settings page of the chosen kind.
#include <algorithm>
#include <climits>

#include "controls/combo.h"
#include "editor/editor_document.h"
#include "editor/mapping/edit_pairs.h"
#include "editor/mapping/mapping.h"
#include "editor/mapping/mapping_rows.h"
#include "editor/script_panel/script_panel.h"
#include "render/bridge/font_metrics.h"
#include "runtime/script.h"
#include "windows/hint.h"

using Panel = MultilineScriptInspectorWindow;
using ExecutionModeRow = Panel::ExecutionModeInspectorWindow;

namespace {

struct TRIGGER_KIND {
    const char* text;
    u32 kind;
    const char* hint;
};

// Seven fixed kinds. setScript appends one item per script hook after them, each with TRIGGER_HOOK
// as its data.
const TRIGGER_KIND TriggerKinds[7] = {
    {"On Expression", TRIGGER_EXPRESSION, "Script executes when the expression value changes"},
    {"On Frame", TRIGGER_FRAME, "Script executes once per screen refresh"},
    {"On Clock", TRIGGER_CLOCK, "Script executes on MIDI clock"},
    {"On OSC", TRIGGER_OSC, "Script executes when OSC input is received"},
    {"On MIDI", TRIGGER_MIDI, "Script executes when MIDI input is received"},
    {"On Load", TRIGGER_LOAD, "Script executes when the project first loads"},
    {"Manual", TRIGGER_MANUAL, "Script must be executed manually via function call"},
};

const char* KindHint(u32 kind)
{
    for (const TRIGGER_KIND& k : TriggerKinds)
        if (k.kind == kind) return k.hint;
    // Any kind not in the table, TRIGGER_HOOK included, gets an empty hint.
    return "";
}

// The owner's hook whose function name is this very string, or null: an item
// may outlive the hooks it was filled from.
SCRIPT_HOOK* HookOfName(OBJECT* owner, const string* name)
{
    if (!owner || !name) return nullptr;
    // Compared by pointer, not by text, because a hook item's tag holds the functionName pointer
    // itself.
    for (SCRIPT_HOOK* h = owner->hooks.first; h; h = h->next)
        if (h->functionName == name) return h;
    return nullptr;
}

Panel::ExecutionModeSettingsWindow* NewPage(u32 kind)
{
    // Only four kinds have a settings page. Every other kind returns null, and showSettings then
    // leaves the holder empty.
    switch (kind) {
    case TRIGGER_EXPRESSION: return new Panel::OnExpressionSettingsWindow;
    case TRIGGER_CLOCK: return new Panel::OnClockSettingsWindow;
    case TRIGGER_OSC: return new Panel::OnOSCSettingsWindow;
    case TRIGGER_MIDI: return new Panel::OnMIDISetingsWindow;
    }
    return nullptr;
}

} // namespace

void ExecutionModeRow::OnCreate()
{
    StackBuilder b = StackBuilder::horizontal(this, 0, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
    zvOskelBridge::FontMetrics metrics(12u);
    i32 widest = 0;
    // The combo is sized from the widest of the seven captions measured at font size 12u, plus 64.
    for (const char* t : {"Manual", "On Expression", "On MIDI", "On OSC", "On Frame", "On Clock", "On Load"})
        widest = std::max(widest, metrics.measure(t).width);
    b.combo(i32(SCRIPT_PANEL_ID_TRIGGER_COMBO), MappingRow_LightCaption).fixed(widest + 64).capture(&combo);
    b.separator(0, COLOR(0x282828));
    // The holder is the flexible area whose first child is the current settings page.
    b.custom(0).flexible(1).capture(&holder);
}

void ExecutionModeRow::setScript(SCRIPT* script)
{
    Combo_Clear(combo);
    // Without a script, the combo stays empty and disabled.
    Window_Enable(combo, 0);
    if (!script) return;
    Window_Enable(combo, 1);
    Combo_SetCompareCallback(combo, nullptr);
    for (const TRIGGER_KIND& k : TriggerKinds) Combo_AddItem(combo, k.text, nullptr, k.kind, 0);
    // Each hook item has TRIGGER_HOOK as data and its functionName pointer as tag. A hook with no
    // label gets an empty caption.
    if (OBJECT* owner = script->owner)
        for (SCRIPT_HOOK* h = owner->hooks.first; h; h = h->next)
            Combo_AddItem(combo, h->label ? h->label->text : "", nullptr, TRIGGER_HOOK,
                          u64(uintptr_t(h->functionName)));
    COMBOITEM* selected = nullptr;
    // A hook item matches only when its data equals triggerType and its tag is the subscribed
    // hook's functionName pointer. With no subscribed hook, nothing is selected.
    if (script->triggerType >= TRIGGER_HOOK) {
        SCRIPT_HOOK* hook = Script_GetSubscribedHook(script);
        for (COMBOITEM* i = Combo_GetFirstItem(combo); hook && i; i = ComboItem_GetNext(i))
            if (ComboItem_GetData(i) == script->triggerType &&
                ComboItem_GetTag(i) == u64(uintptr_t(hook->functionName))) {
                selected = i;
                break;
            }
    } else {
        selected = Combo_FindItemByData(combo, script->triggerType);
    }
    // A kind that no item stands for shows no selection; nothing is written until the user chooses.
    if (selected)
        ComboItem_Select(selected);
    else
        Combo_ClearSelection(combo);
    Window_SetHint(combo, KindHint(script->triggerType));
}

Panel::ExecutionModeSettingsWindow* ExecutionModeRow::page() const
{
    // The page is the holder's first child, taken only while Window_IsWindow accepts it.
    WINDOW* child = holder ? holder->first : nullptr;
    return Window_IsWindow(child) ? static_cast<ExecutionModeSettingsWindow*>(child) : nullptr;
}

void ExecutionModeRow::showSettings(SCRIPT* script)
{
    if (!script) {
        Window_DestroyChildren(holder);
        return;
    }
    // Each page sets its id to its kind in OnCreate. A page whose id still equals triggerType is
    // reused and just refreshed.
    if (ExecutionModeSettingsWindow* p = page(); p && p->id == script->triggerType) {
        p->update(script);
        return;
    }
    Window_DestroyChildren(holder);
    ExecutionModeSettingsWindow* p = NewPage(script->triggerType);
    if (!p) return;
    // When no window could be created, the page object is deleted here.
    if (!CustomWindow_Create(p, "", holder, 0, {}, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH))) {
        delete p;
        return;
    }
    p->update(script);
}

int ExecutionModeRow::commitTrigger(SCRIPT* script, COMBOITEM* item)
{
    // Returns 1 in every case, so the selection counts as handled even when nothing is written.
    if (!script || !item) return 1;
    u32 kind = u32(ComboItem_GetData(item));
    const char* name = nullptr;
    if (kind == TRIGGER_HOOK) {
        SCRIPT_HOOK* hook =
            HookOfName(script->owner, reinterpret_cast<const string*>(uintptr_t(ComboItem_GetTag(item))));
        // A hook whose name pointer no longer belongs to the owner's hooks writes nothing.
        if (!hook) return 1;
        name = hook->functionName->text;
    }
    // Every choice writes an action, the same kind as well.
    Mapping_BeginEdit();
    // name stays null for every kind except TRIGGER_HOOK.
    Undo_RecordScriptTriggerType(&EditRedoText, &EditUndoText, script, kind, name);
    Mapping_Commit("Script Trigger");
    return 1;
}

long ExecutionModeRow::OnMessage(int message, long a, long b, long c)
{
    if (message == MSG_ITEM_SELECTED && u32(a) == SCRIPT_PANEL_ID_TRIGGER_COMBO)
        return commitTrigger(ScriptPanel_SelectedScript(), reinterpret_cast<COMBOITEM*>(b));
    return CUSTOMWINDOW::OnMessage(message, a, b, c);
}
