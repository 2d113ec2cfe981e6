// The execution-mode row and its settings pages: the trigger kinds, the page
// of each kind, and what every page writes.
#include <string>

#include "runtime/engine.h"
#include "editor/inspector/inspector.h"
#include "tests/editor/script_panel_fixture.h"

namespace {

const char* const NewScriptFader = R"X(<WINDOW class="Fader" text="G" x="400" y="20" width="40" height="100">
<SCRIPT name="g()"/>
</WINDOW>)X";

// Joins the item texts with "|" in list order, with no separator before the first item: items a,
// b, c give "a|b|c", and an empty combo gives "".
std::string Texts(WINDOW* combo)
{
    std::string out;
    for (COMBOITEM* i = Combo_GetFirstItem(combo); i; i = ComboItem_GetNext(i))
        out += std::string(out.empty() ? "" : "|") + i->text.text;
    return out;
}

// A choice the user makes again: the combo sends nothing for its selected item, so the message goes directly.
void ChooseAgain(WINDOW* combo, u64 value)
{
    // The assertion stops the helper before a null item could be sent for a value that has no
    // item.
    COMBOITEM* item = Combo_FindItemByData(combo, value);
    ASSERT_NE(item, nullptr);
    // The combo's id goes in the first argument and the item pointer in the second, the same form
    // the parent receives from a real selection.
    Window_SendMessage(Window_GetParent(combo), MSG_ITEM_SELECTED, long(combo->id), long(item), 0);
}

// A window without a hint yields "" so that comparisons never see a null string.
std::string Hint(WINDOW* w) { return w->hint.text ? w->hint.text : ""; }

} // namespace

TEST_F(ScriptPanelTest, TriggerKindsInOrderAndANewScriptIsManual)
{
    // This script has no trigger_type, so the panel must show it as Manual, with Manual's hint and
    // no settings page.
    Paste(NewScriptFader);
    SelectScript(Script("g()", "G"));
    EXPECT_EQ(Texts(TriggerCombo()), "On Expression|On Frame|On Clock|On OSC|On MIDI|On Load|Manual");
    EXPECT_EQ(SelectedText(TriggerCombo()), "Manual");
    EXPECT_EQ(Hint(TriggerCombo()), "Script must be executed manually via function call");
    EXPECT_EQ(Page(), nullptr);
    // A named trigger without its hook matches no item: no selection, and nothing written.
    SCRIPT* s = Script("g", "G");
    // The count is taken before selecting, so any write made while loading a hook-typed script
    // without its hook would show up.
    u32 actions = UndoCount();
    s->triggerType = TRIGGER_HOOK;
    SelectScript(s);
    EXPECT_EQ(SelectedText(TriggerCombo()), "<none>");
    EXPECT_EQ(Hint(TriggerCombo()), "");
    EXPECT_EQ(Page(), nullptr);
    EXPECT_EQ(UndoCount(), actions);
    // Nothing selected: the combo is empty and disabled.
    SelectScript(nullptr);
    // Clearing the selection empties the combo of all items, not just of its selection.
    EXPECT_EQ(ItemCount(TriggerCombo()), 0);
    EXPECT_FALSE(Enabled(TriggerCombo()));
}

TEST_F(ScriptPanelTest, ChoosingAKindWritesItAndShowsItsPage)
{
    SelectScript(Script("manual()"));
    // The Pads' hooks follow the seven kinds.
    EXPECT_NE(Texts(TriggerCombo()).find("Manual|On Pad pressed"), std::string::npos) << Texts(TriggerCombo());
    // Choose writes triggerType under "Script Trigger". The page that appears has the trigger
    // constant as its id, so pages are keyed by kind.
    Choose(TriggerCombo(), TRIGGER_MIDI);
    EXPECT_EQ(LastLabel(), "Script Trigger");
    EXPECT_EQ(Script("manual()")->triggerType, u32(TRIGGER_MIDI));
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Page()->id, u32(TRIGGER_MIDI));
    // Switching to a kind without a page removes the MIDI page instead of leaving it in place.
    Choose(TriggerCombo(), TRIGGER_LOAD);
    EXPECT_EQ(Page(), nullptr) << "On Load has no page";
    // The same kind again is still an action.
    u32 n = UndoCount();
    // The panel does not filter a reselection of the current item; it still records an entry.
    ChooseAgain(TriggerCombo(), TRIGGER_LOAD);
    EXPECT_EQ(UndoCount(), n + 1);
    EXPECT_EQ(LastLabel(), "Script Trigger");
}

TEST_F(ScriptPanelTest, AHookOfTheObjectIsANamedTrigger)
{
    SelectScript(Script("manual()"));
    // Choosing a hook rewrites the script: the header gains the hook's "(indices)" list,
    // triggerType becomes TRIGGER_HOOK, and trigger_name holds "onPressed". The combo then selects
    // that item, which carries no hint.
    COMBOITEM* item = Combo_FindItemByText(TriggerCombo(), "On Pad pressed");
    ASSERT_NE(item, nullptr);
    Combo_Choose(Combo_Cast(TriggerCombo()), item);
    // The lookup uses the bare name, while Script_Header returns the name together with the
    // argument list.
    SCRIPT* s = Script("manual");
    EXPECT_EQ(std::string(Script_Header(s)), "manual(indices)");
    EXPECT_EQ(s->triggerType, u32(TRIGGER_HOOK));
    EXPECT_EQ(Attr(Tag(s), "trigger_name"), "onPressed");
    EXPECT_EQ(SelectedText(TriggerCombo()), "On Pad pressed");
    EXPECT_EQ(Hint(TriggerCombo()), "");
}

TEST_F(ScriptPanelTest, TheSameKindKeepsItsPage)
{
    // midi1 and midi2 share the MIDI kind, so selecting midi2 refills the same page window. Its
    // min channel then shows midi2's 3 in place of midi1's 1.
    SelectScript(Script("midi1()"));
    WINDOW* page = Page();
    ASSERT_NE(page, nullptr);
    SelectScript(Script("midi2()"));
    EXPECT_EQ(Page(), page);
    EXPECT_EQ(FieldText(PageControl(SCRIPT_PANEL_ID_MIDI_MIN_CHANNEL)), "3");
}

TEST_F(ScriptPanelTest, MidiPageShowsAndWritesItsRanges)
{
    SelectScript(Script("midi1()"));
    // midi1 loads as Note On with no target and channels 1..1, and its type combo lists 18 message
    // types.
    EXPECT_EQ(SelectedText(PageControl(SCRIPT_PANEL_ID_MIDI_TYPE)), "90 - Note On");
    EXPECT_EQ(SelectedText(PageControl(SCRIPT_PANEL_ID_MIDI_TARGET)), "None");
    EXPECT_EQ(FieldText(PageControl(SCRIPT_PANEL_ID_MIDI_MIN_CHANNEL)), "1");
    EXPECT_EQ(FieldText(PageControl(SCRIPT_PANEL_ID_MIDI_MAX_CHANNEL)), "1");
    EXPECT_EQ(ItemCount(PageControl(SCRIPT_PANEL_ID_MIDI_TYPE)), 18);
    struct {
        const char* name;
        u32 field;
        const char* text;
        const char* message; // midi_message after the commit; null: no action
    } cases[] = {
        {"max value clamps", SCRIPT_PANEL_ID_MIDI_MAX_VALUE, "200", "0x90,0x90,0,127"},
        {"min over max", SCRIPT_PANEL_ID_MIDI_MIN_VALUE, "3", "0x90,0x90,3,127"},
        {"max under min", SCRIPT_PANEL_ID_MIDI_MAX_VALUE, "1", "0x90,0x90,1,1"},
        {"min 3 over max 1", SCRIPT_PANEL_ID_MIDI_MIN_VALUE, "3", "0x90,0x90,3,3"},
        {"channel 0", SCRIPT_PANEL_ID_MIDI_MIN_CHANNEL, "0", "0x90,0x90,3,3"},
        {"max channel", SCRIPT_PANEL_ID_MIDI_MAX_CHANNEL, "5", "0x90,0x94,3,3"},
        {"min channel over max", SCRIPT_PANEL_ID_MIDI_MIN_CHANNEL, "9", "0x98,0x98,3,3"},
        {"not a number", SCRIPT_PANEL_ID_MIDI_MIN_VALUE, "abc", nullptr},
    };
    // Cases run in order on one script, each starting from the previous result. midi_message reads
    // "min status, max status, min value, max value". Traced: 200 clamps to 127; min 3 gives
    // 3,127; max 1 pulls min down to 1,1; min 3 pushes max up to 3,3; channel 0 stays at channel 1
    // (0x90); max channel 5 gives 0x94; min channel 9 lifts both to 0x98.
    for (auto& c : cases) {
        u32 n = UndoCount();
        EndEdit(PageControl(c.field), c.text);
        std::string tag = Tag(Script("midi1()"));
        if (c.message) {
            EXPECT_EQ(UndoCount(), n + 1) << c.name;
            EXPECT_EQ(LastLabel(), "MIDI Mapping") << c.name;
            EXPECT_EQ(Attr(tag, "midi_message"), c.message) << c.name;
        } else {
            // "abc" is refused: no entry is made, and the field is marked.
            EXPECT_EQ(UndoCount(), n) << c.name;
            EXPECT_TRUE(Inspector_IsRefused(PageControl(c.field))) << c.name;
        }
    }
}

TEST_F(ScriptPanelTest, MidiMessageTypesKeepOrResetChannels)
{
    SelectScript(Script("midi2()"));
    // midi2 starts as Control Change on channels 3..5 (0xB2..0xB4) with values 5..9.
    EXPECT_EQ(SelectedText(PageControl(SCRIPT_PANEL_ID_MIDI_TYPE)), "B0 - Control Change");
    struct {
        u32 type;
        const char* message;
    } steps[] = {
        {0xB0, "0xB2,0xB4,5,9"}, // channels 3..5 kept
        {0x90, "0x92,0x94,5,9"},
        {0xF8, "0xF8,0xF8,5,9"},
        {0x90, "0x90,0x90,5,9"}, // from a system status: channel 1 to 1
    };
    // Channel types keep the low nibble when the type changes. 0xF8 has no channel, so both
    // statuses become 0xF8. Returning to 0x90 from it resets the channels to 1..1. The values 5,9
    // survive every step.
    for (auto& s : steps) {
        ChooseAgain(PageControl(SCRIPT_PANEL_ID_MIDI_TYPE), s.type);
        EXPECT_EQ(LastLabel(), "MIDI Message");
        EXPECT_EQ(Attr(Tag(Script("midi2()")), "midi_message"), s.message) << std::hex << s.type;
    }
    // A system message: the channel fields no longer change the statuses, the values still go.
    Choose(PageControl(SCRIPT_PANEL_ID_MIDI_TYPE), 0xF8);
    u32 n = UndoCount();
    // With status 0xF8, a channel edit still records a "MIDI Mapping" entry even though the
    // message text stays the same.
    EndEdit(PageControl(SCRIPT_PANEL_ID_MIDI_MAX_CHANNEL), "7");
    EXPECT_EQ(UndoCount(), n + 1);
    EXPECT_EQ(LastLabel(), "MIDI Mapping");
    EXPECT_EQ(Attr(Tag(Script("midi2()")), "midi_message"), "0xF8,0xF8,5,9");
    // Target item 3 is stored as midi_target "3" under its own "MIDI Target" label.
    Choose(PageControl(SCRIPT_PANEL_ID_MIDI_TARGET), 3);
    EXPECT_EQ(LastLabel(), "MIDI Target");
    EXPECT_EQ(Attr(Tag(Script("midi2()")), "midi_target"), "3");
}

TEST_F(ScriptPanelTest, MidiTargetItemsForRootAndOtherScripts)
{
    // For a script on the root object, the target combo has 10 items and none for -3, so the
    // stored -3 selects nothing. An ordinary script's combo has 11 items, including -2 and -3.
    ENGINE* engine = Object_FindEngine(Editor_Document.rootDesign);
    ASSERT_TRUE(engine && engine->rootObject);
    SCRIPT* rootScript = Object_AddScript(engine->rootObject, "rootMidi()");
    ASSERT_NE(rootScript, nullptr);
    rootScript->triggerType = TRIGGER_MIDI;
    rootScript->midi.target = -3;
    SelectScript(rootScript);
    WINDOW* target = PageControl(SCRIPT_PANEL_ID_MIDI_TARGET);
    EXPECT_EQ(ItemCount(target), 10);
    EXPECT_EQ(Combo_FindItemByData(target, u64(i64(-3))), nullptr);
    EXPECT_EQ(SelectedText(target), "<none>") << "a stored value without an item shows no selection";
    SelectScript(Script("midi1()"));
    target = PageControl(SCRIPT_PANEL_ID_MIDI_TARGET);
    EXPECT_EQ(ItemCount(target), 11);
    EXPECT_NE(Combo_FindItemByData(target, u64(i64(-2))), nullptr);
    EXPECT_NE(Combo_FindItemByData(target, u64(i64(-3))), nullptr);
    // Selecting scripts and filling their pages never writes.
    EXPECT_EQ(UndoCount(), 0u);
    // The panel is pointed at nothing before the script is deleted, so it is not left showing a
    // freed record.
    SelectScript(nullptr);
    delete rootScript;
}

TEST_F(ScriptPanelTest, OscPageAddressAndCustomFlag)
{
    SelectScript(Script("osc1()"));
    WINDOW* address = PageControl(SCRIPT_PANEL_ID_OSC_ADDRESS);
    WINDOW* custom = PageControl(SCRIPT_PANEL_ID_OSC_CUSTOM);
    ASSERT_TRUE(address && custom);
    // osc1 starts without SCRIPT_CUSTOM_OSC, and its address field is disabled until the box is
    // checked.
    EXPECT_FALSE(Checkbox_GetCheck(custom));
    EXPECT_FALSE(Enabled(address));
    Check(custom, 1);
    EXPECT_EQ(LastLabel(), "OSC Custom Address");
    EXPECT_EQ(Script("osc1()")->flag & SCRIPT_CUSTOM_OSC, u32(SCRIPT_CUSTOM_OSC));
    address = PageControl(SCRIPT_PANEL_ID_OSC_ADDRESS);
    EXPECT_TRUE(Enabled(address));
    std::string shown = FieldText(address);
    u32 n = UndoCount();
    // Committing the shown address unchanged makes no entry, and text without a slash is refused
    // and marked. Only "/x/y" is written, under "Edit Script Address".
    EndEdit(address, shown.c_str());
    EXPECT_EQ(UndoCount(), n) << "an unchanged address makes no action";
    EndEdit(address, "no slash");
    EXPECT_EQ(UndoCount(), n);
    EXPECT_TRUE(Inspector_IsRefused(PageControl(SCRIPT_PANEL_ID_OSC_ADDRESS)));
    EndEdit(PageControl(SCRIPT_PANEL_ID_OSC_ADDRESS), "/x/y");
    EXPECT_EQ(LastLabel(), "Edit Script Address");
    EXPECT_EQ(std::string(Script("osc1()")->oscAddress.text), "/x/y");
    // Unchecking disables the address field again.
    Check(PageControl(SCRIPT_PANEL_ID_OSC_CUSTOM), 0);
    EXPECT_FALSE(Enabled(PageControl(SCRIPT_PANEL_ID_OSC_ADDRESS)));
}

TEST_F(ScriptPanelTest, ExpressionPageRuleAndTriggerExpression)
{
    SelectScript(Script("expr1()"));
    WINDOW* rule = PageControl(SCRIPT_PANEL_ID_TRIGGER_RULE);
    WINDOW* field = PageControl(SCRIPT_PANEL_ID_TRIGGER_EXPRESSION);
    ASSERT_TRUE(rule && field);
    // The rule combo has six items, none with data 0, and expr1 loads with rule 2 and that rule's
    // hint.
    EXPECT_EQ(ItemCount(rule), 6);
    EXPECT_EQ(Combo_FindItemByData(rule, 0), nullptr) << "no rule item 0";
    EXPECT_EQ(ComboItem_GetData(Combo_GetSelectedItem(rule)), 2u);
    EXPECT_EQ(Hint(rule), "Message sent when value goes from 0 to positive");
    // Like the expression field, this field recolours on MSG_TEXT_CHANGED without writing; "x"
    // equals the stored trigger expression, so committing it makes no entry.
    TextField_SetText(field, "x+");
    Window_SendMessage(Window_GetParent(field), MSG_TEXT_CHANGED, long(field->id), long("x+"), 0);
    EXPECT_EQ(field->style & 0xFFFFFF, 0x7F2C2Cu);
    EXPECT_EQ(UndoCount(), 0u);
    EndEdit(field, "x");
    EXPECT_EQ(UndoCount(), 0u);
    EndEdit(field, "x*2");
    EXPECT_EQ(LastLabel(), "Edit Script");
    EXPECT_EQ(std::string(Script("expr1()")->triggerScript.text), "x*2");
    Choose(PageControl(SCRIPT_PANEL_ID_TRIGGER_RULE), 5);
    EXPECT_EQ(LastLabel(), "Script Trigger");
    std::string tag = Tag(Script("expr1()"));
    // Choosing rule 5 writes trigger "5", while trigger_type 0 and the clock defaults 0 and 4 stay
    // in the tag.
    EXPECT_EQ(Attr(tag, "trigger"), "5");
    EXPECT_EQ(Attr(tag, "trigger_type"), "0");
    EXPECT_EQ(Attr(tag, "clock"), "0");
    EXPECT_EQ(Attr(tag, "clock_div"), "4");
}

TEST_F(ScriptPanelTest, ClockPageDefaultsAndEditsKeepTheOtherValues)
{
    SelectScript(Script("clock1()"));
    // clock1 loads as Clock 0 on a 1/4 note, and the division combo has 12 items.
    EXPECT_EQ(SelectedText(PageControl(SCRIPT_PANEL_ID_CLOCK)), "Clock 0");
    EXPECT_EQ(SelectedText(PageControl(SCRIPT_PANEL_ID_CLOCK_DIVISION)), "On 1/4-Note");
    EXPECT_EQ(ItemCount(PageControl(SCRIPT_PANEL_ID_CLOCK_DIVISION)), 12);
    Choose(PageControl(SCRIPT_PANEL_ID_CLOCK), 5);
    EXPECT_EQ(LastLabel(), "Script Clock");
    Choose(PageControl(SCRIPT_PANEL_ID_CLOCK_DIVISION), 16);
    EXPECT_EQ(LastLabel(), "Script Clock division");
    // Each choice has its own label, and the tag keeps trigger_type 6 and trigger 1 next to clock
    // 5 and division 16, so neither edit resets the other values.
    std::string tag = Tag(Script("clock1()"));
    EXPECT_EQ(Attr(tag, "trigger_type"), "6");
    EXPECT_EQ(Attr(tag, "trigger"), "1");
    EXPECT_EQ(Attr(tag, "clock"), "5");
    EXPECT_EQ(Attr(tag, "clock_div"), "16");
    // Values that no item stands for show no selection.
    SCRIPT* s = Script("clock1()");
    // These are written straight to the record, bypassing the combos, to reach values that no item
    // has.
    s->clock = 9;
    s->clockDiv = 5;
    SelectScript(s);
    EXPECT_EQ(SelectedText(PageControl(SCRIPT_PANEL_ID_CLOCK)), "<none>");
    EXPECT_EQ(SelectedText(PageControl(SCRIPT_PANEL_ID_CLOCK_DIVISION)), "<none>");
}
