// The custom MIDI page, the OSC panel, the MIDI panel's object rows and the
// OSC address check.
#include <algorithm>

#include "runtime/engine.h"
#include "runtime/variable.h"
#include "tests/editor/mapping_fixture.h"

namespace {

// Control ids of the custom MIDI page, as CustomField looks them up. The ids are not contiguous:
// 30 is skipped between the two scale fields, so each id is listed as it stands rather than
// counted from a neighbour.
enum : u32 {
    C_TARGET = 3,
    C_MESSAGE = 12,
    C_ROW_PARAM1 = 13,
    C_PARAM1_LABEL = 14,
    C_PARAM1 = 15,
    C_PARAM1_TRIGGER = 16,
    C_ROW_PARAM2 = 17,
    C_PARAM2_LABEL = 18,
    C_PARAM2 = 19,
    C_PARAM2_TRIGGER = 20,
    C_ROW_CHANNEL = 21,
    C_CHANNEL = 22,
    C_CHANNEL_TRIGGER = 23,
    C_ROW_TRIGGER = 24,
    C_TRIGGER = 25,
    C_TRIGGER_TRIGGER = 26,
    C_ROW_SCALE = 27,
    C_SCALE_CHECK = 28,
    C_SCALE_MIN = 29,
    C_SCALE_MAX = 31,
};

// Control ids of the OSC panel, as OscField looks them up. The row ids are not in step with the
// field ids, so each one is named as it stands.
enum : u32 {
    O_DEFAULT = 3,
    O_TARGET = 6,
    O_PROPERTY = 9,
    O_ROW_PROPERTY = 7,
    O_ROW_TARGET = 4,
    O_ROW_ADDRESS = 10,
    O_ADDRESS = 11,
    O_TRIGGER = 12,
    O_CUSTOM = 13,
    O_ROW_SCALE = 14,
    O_SCALE_CHECK = 15,
    O_SCALE_MIN = 16,
    O_SCALE_MAX = 18,
};

using CustomPageTest = MappingTest;
using OscPanelTest = MappingTest;
using MidiPanelTest = MappingTest;

TEST_F(CustomPageTest, RowsFollowTheMessageType)
{
    CUSTOMMIDI* m = Midi();
    Mapping_SelectCustomMidi(m);
    // Selecting a custom MIDI mapping swaps the inspector's pages, showing the custom page in
    // place of the expression page.
    EXPECT_TRUE(Shown(Inspector()->customMidiPage));
    EXPECT_FALSE(Shown(Inspector()->expressionPage));
    EXPECT_STREQ(CustomField(C_PARAM1_LABEL)->text.text, "Pitch");
    EXPECT_EQ(FieldText(CustomField(C_PARAM1)), "x*127");
    // For a Note On message, the first parameter's trigger combo offers seven choices.
    EXPECT_EQ(ItemCount(CustomField(C_PARAM1_TRIGGER)), 7);
    EXPECT_EQ(SelectedText(CustomField(C_MESSAGE)), "144 - Note On");
    // Combo items carry the status byte as their data. 192 is written back as the attribute 0xC0
    // (12*16), and the edit gets its own undo label.
    Choose(CustomField(C_MESSAGE), 192);
    EXPECT_EQ(Attr(Tag(m), "message"), "0xC0");
    EXPECT_EQ(LastLabel(), "MIDI Message");
    EXPECT_STREQ(CustomField(C_PARAM1_LABEL)->text.text, "Program");
    // With this message the second parameter row goes away while the channel row stays.
    EXPECT_FALSE(Shown(CustomField(C_ROW_PARAM2)));
    EXPECT_TRUE(Shown(CustomField(C_ROW_CHANNEL)));
    // 240 (0xF0) relabels both parameters and hides the channel, trigger and scale rows, while
    // both parameter rows stay shown.
    Choose(CustomField(C_MESSAGE), 240);
    EXPECT_STREQ(CustomField(C_PARAM1_LABEL)->text.text, "Trigger");
    EXPECT_STREQ(CustomField(C_PARAM2_LABEL)->text.text, "Data");
    for (u32 row : {C_ROW_CHANNEL, C_ROW_TRIGGER, C_ROW_SCALE}) EXPECT_FALSE(Shown(CustomField(row)));
    EXPECT_TRUE(Shown(CustomField(C_ROW_PARAM1)) && Shown(CustomField(C_ROW_PARAM2)));
    // A status the combo does not offer: nothing selected, nothing to edit.
    m->status = 0xF4;
    // Re-selecting reads the status that was set directly on the mapping above.
    Mapping_SelectCustomMidi(m);
    EXPECT_EQ(SelectedText(CustomField(C_MESSAGE)), "<none>");
    EXPECT_FALSE(Shown(CustomField(C_ROW_PARAM1)));
}

TEST_F(CustomPageTest, TriggersParamsScaleAndCancel)
{
    CUSTOMMIDI* m = Midi();
    Mapping_SelectCustomMidi(m);
    // Choosing data 0 in the channel trigger combo shows up as the third of the trigger
    // attribute's four values.
    Choose(CustomField(C_CHANNEL_TRIGGER), 0);
    EXPECT_EQ(Attr(Tag(m), "trigger"), "1,2,0,4");
    EXPECT_EQ(LastLabel(), "MIDI Trigger");
    // The redo text of this edit is the whole design, from the interface window down to the
    // mapping's tag, not just the changed attribute.
    EXPECT_EQ(Undo_TopUndo(&Editor_Document.history)->redo.text,
              std::string("<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n<WINDOW class=\"Fader\" text=\"F\">\n"
                          "<MIDIOUT name=\"m\" trigger=\"1,2,0,4\"/>\n</WINDOW>\n</WINDOW>\n"));
    // An unfinished expression is still committed as typed. Only the edited field's attribute
    // changes, so data1 keeps its text.
    EndEdit(CustomField(C_PARAM2), "x*(");
    EXPECT_EQ(Attr(Tag(m), "data2"), "x*(") << "committed as typed";
    EXPECT_EQ(LastLabel(), "MIDI Param");
    EXPECT_EQ(Attr(Tag(m), "data1"), "x*127");
    // Typing colours; Escape shows the stored text again.
    TextField_SetText(CustomField(C_PARAM1), "typed");
    // Cancel is sent to the field's parent, which puts the stored text back over what was typed
    // but never committed.
    Window_SendMessage(Window_GetParent(CustomField(C_PARAM1)), MSG_CHANGE_CANCEL, C_PARAM1, 0, 0);
    EXPECT_EQ(FieldText(CustomField(C_PARAM1)), "x*127");
    // This flag bit is set straight on the mapping and is read by the re-selection that follows.
    m->flag |= 0x10;
    Mapping_SelectCustomMidi(m);
    EndEdit(CustomField(C_SCALE_MAX), "64");
    // The stored scale is not the typed text: 64 in the field becomes 8256 in the attribute, with
    // the minimum at 0.
    EXPECT_EQ(Attr(Tag(m), "scale"), "0,8256");
    // Unchecking the scale box clears the bit set above, which leaves the flag attribute at 1.
    Check(CustomField(C_SCALE_CHECK), 0);
    EXPECT_EQ(Attr(Tag(m), "flag"), "1");
    EXPECT_EQ(LastLabel(), "MIDI AutoScale");
    // Undo refreshes the open page as well: the box is checked again and the maximum field shows
    // 64, not 8256.
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_TRUE(Checkbox_GetCheck(CustomField(C_SCALE_CHECK)));
    EXPECT_EQ(FieldText(CustomField(C_SCALE_MAX)), "64");
    EXPECT_EQ(int(TextField_GetText(CustomField(C_PARAM1)) != nullptr), 1);
}

TEST_F(OscPanelTest, AddressCheck)
{
    // Each case pairs an address with whether it passes. An empty text or one without the leading
    // slash fails, and so do blanks, tabs, '#', ',', DEL and non-ASCII bytes. 255 characters in
    // all pass, while 256 fail.
    struct {
        std::string text;
        bool ok;
    } cases[] = {
        {"/a/b", true},
        {"/", true},
        {"/x_1-2.3", true},
        {"", false},
        {"a/b", false},
        {"/a b", false},
        {"/a#b", false},
        {"/a,b", false},
        {"/a\tb", false},
        {"/\x7F", false},
        {"/caf\xC3\xA9", false},
        {"/" + std::string(254, 'a'), true},
        {"/" + std::string(255, 'a'), false},
    };
    // On success the check returns 1 and leaves reason null. On failure it returns 0 and sets a
    // reason.
    for (auto& c : cases) {
        const char* reason = nullptr;
        EXPECT_EQ(Osc_CheckAddress(c.text.c_str(), &reason), c.ok ? 1 : 0) << c.text;
        EXPECT_EQ(reason == nullptr, c.ok);
    }
    VARIABLE* x = Var("x");
    // The first select loads the variable. The second, after the custom flag is set, makes the
    // panel read that flag.
    Mapping_SelectVariable(x);
    x->flags |= VARIABLE_CUSTOM_OSC;
    Mapping_SelectVariable(x);
    std::string project = ProjectText();
    // A bad address is refused before any commit: the project text and the undo count stay as they
    // were, and the field's hint carries the reason.
    EndEdit(OscField(O_ADDRESS), "/a b");
    EXPECT_EQ(ProjectText(), project);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_STREQ(OscField(O_ADDRESS)->hint.text, "An OSC address holds printable ASCII characters without blanks");
    EndEdit(OscField(O_ADDRESS), "/fader/x");
    EXPECT_EQ(Attr(Tag(x), "osc_message"), "/fader/x");
    EXPECT_EQ(LastLabel(), "OSC Address");
}

TEST_F(OscPanelTest, RowsScaleAndCustomAddress)
{
    VARIABLE* x = Var("x");
    Mapping_SelectVariable(x);
    EXPECT_TRUE(Shown(OscField(O_ROW_SCALE)));
    EXPECT_TRUE(Shown(OscField(O_ROW_PROPERTY)));
    EXPECT_TRUE(Enabled(OscField(O_DEFAULT)));
    Mapping_SelectVariable(Var("v"));
    EXPECT_FALSE(Shown(OscField(O_ROW_SCALE))) << "not a PARAM";
    x->flags |= VARIABLE_UNLIMITED;
    Mapping_SelectVariable(x);
    EXPECT_FALSE(Shown(OscField(O_ROW_SCALE))) << "a PARAM without scale";
    x->flags &= ~u32(VARIABLE_UNLIMITED);
    Mapping_SelectVariable(Var("f(a)"));
    for (u32 row : {O_ROW_PROPERTY, O_ROW_TARGET, O_ROW_ADDRESS, O_CUSTOM, O_ROW_SCALE})
        EXPECT_FALSE(Shown(OscField(row))) << row;
    // Both scale values come from their own fields.
    Mapping_SelectVariable(x);
    x->flags |= VARIABLE_OSC_SCALE;
    Mapping_SelectVariable(x);
    // The minimum is only typed, not ended. Ending the maximum still reads both fields, giving
    // -2.5 and 7 in %f form.
    TextField_SetText(OscField(O_SCALE_MIN), "-2.5");
    EndEdit(OscField(O_SCALE_MAX), "7");
    EXPECT_EQ(Attr(Tag(x), "osc_scale"), "-2.500000,7.000000");
    EXPECT_EQ(LastLabel(), "OSC Scale");
    // 1e5 is refused as not a number, so the stored pair is unchanged and the hint says why.
    EndEdit(OscField(O_SCALE_MIN), "1e5");
    EXPECT_EQ(Attr(Tag(x), "osc_scale"), "-2.500000,7.000000");
    EXPECT_STREQ(OscField(O_SCALE_MIN)->hint.text, "Not a number");
    // Custom address on, a new address, off: the undo of "off" brings the address back.
    Check(OscField(O_CUSTOM), 1);
    EXPECT_EQ(LastLabel(), "OSC Custom Address");
    EndEdit(OscField(O_ADDRESS), "/mine");
    Check(OscField(O_CUSTOM), 0);
    EXPECT_NE(Undo_TopUndo(&Editor_Document.history)->undo.text, nullptr);
    EXPECT_NE(std::string(Undo_TopUndo(&Editor_Document.history)->undo.text).find("osc_message=\"/mine\""),
              std::string::npos);
    EXPECT_EQ(Attr(Tag(x), "osc_message"), "/F/x");
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(Attr(Tag(x), "osc_message"), "/mine");
    EXPECT_EQ(FieldText(OscField(O_ADDRESS)), "/mine");
    EXPECT_TRUE(Checkbox_GetCheck(OscField(O_CUSTOM)));
    Choose(OscField(O_TRIGGER), 5);
    EXPECT_EQ(LastLabel(), "OSC Trigger");
    // Choosing data 2 sets the variable's OSC target directly, and undo puts the combo back on OSC
    // 0.
    Choose(OscField(O_TARGET), 2);
    EXPECT_EQ(LastLabel(), "OSC Target");
    EXPECT_EQ(x->oscTarget, 2);
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(SelectedText(OscField(O_TARGET)), "OSC 0");
}

TEST_F(MidiPanelTest, ObjectTargetsAndTriggerRule)
{
    MIDIMappingInspector* inspector = Inspector();
    WINDOW* targets = Window_FindById(inspector, MAPPING_ID_OBJECT_TARGET_COMBO);
    WINDOW* ruleRow = Window_FindById(inspector, MAPPING_ID_TRIGGER_RULE_ROW);
    WINDOW* rule = Window_FindById(inspector, MAPPING_ID_TRIGGER_RULE_COMBO);
    // The object target combo starts disabled.
    EXPECT_FALSE(Enabled(targets));
    // Nothing selected, nothing shown: the project's targets.
    Editor_ClearSelection();
    // With the root object loaded, the trigger rule row shows and the combo offers nine targets. A
    // choice is stored on the root object under the project label.
    inspector->setVariable(rootObject);
    EXPECT_TRUE(Shown(ruleRow));
    EXPECT_EQ(ItemCount(targets), 9);
    Choose(targets, 2);
    EXPECT_EQ(LastLabel(), "Project MIDI Target");
    EXPECT_EQ(rootObject->midiTarget, 2);
    // The same rule again commits nothing; the other one does.
    u32 count = UndoCount();
    // Rule 0 is already current, so choosing it adds no undo step. Rule 1 commits, reaches the
    // engine and changes the combo's hint.
    Choose(rule, 0);
    EXPECT_EQ(UndoCount(), count);
    Choose(rule, 1);
    EXPECT_EQ(LastLabel(), "MIDI Mapping Trigger Rule");
    EXPECT_EQ(engine->midiMappingTriggerRule, 1u);
    EXPECT_STREQ(rule->hint.text,
                 "MIDI mappings evaluate trigger conditions using the scaled value, rather than the source expression");
    // A nested object keeps its OSC and keyboard/mouse targets.
    OBJECT* d = Object_Cast(Find("D"));
    SelectOnly({d});
    inspector->setVariable(d);
    // For a nested object the rule row hides and the combo offers eleven targets. Changing the
    // MIDI target writes the OSC and keyboard/mouse targets into the redo text unchanged.
    EXPECT_FALSE(Shown(ruleRow));
    EXPECT_EQ(ItemCount(targets), 11);
    Choose(targets, 6);
    EXPECT_EQ(LastLabel(), "Object MIDI Target");
    EXPECT_EQ(d->midiTarget, 6);
    EXPECT_EQ(d->oscTarget, 4);
    EXPECT_EQ(d->kbMouseTarget, 5);
    std::string redo = Undo_TopUndo(&Editor_Document.history)->redo.text;
    EXPECT_NE(redo.find("osc_target=\"4\" midi_target=\"6\" kbmouse_target=\"5\"/>"), std::string::npos) << redo;
    // A trigger rule choice for another object edits nothing.
    count = UndoCount();
    // Called directly while the nested object is loaded, a rule choice returns 0 and records
    // nothing.
    EXPECT_EQ(inspector->onItemSelected(MAPPING_ID_TRIGGER_RULE_COMBO, Combo_FindItemByData(rule, 0)), 0);
    EXPECT_EQ(UndoCount(), count);
    // The scroll height: rows, the taller page and 16, whichever page is shown.
    i32 expected =
        inspector->rowsHeight + std::max(inspector->expressionPage->height, inspector->customMidiPage->height) + 16;
    EXPECT_EQ(inspector->contentHeight, expected);
    // The expression page is more than 8/3 rows tall, so the page term in the sum is not a trivial
    // size.
    EXPECT_GT(inspector->expressionPage->height, 8 * inspector->rowsHeight / 3);
    Mapping_SelectCustomMidi(Midi());
    EXPECT_EQ(inspector->contentHeight, expected);
}

} // namespace
