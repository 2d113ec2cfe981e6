// The expression page of the MIDI panel: rows by message type, the range and
// channel arithmetic, the refusals, System Exclusive lists and scales.
#include <cstring>
#include <functional>

#include "link/midi_ports.h"
#include "objects/fader.h"
#include "runtime/variable.h"
#include "tests/editor/mapping_fixture.h"

namespace {

// Ids of the expression page's controls as ExprField looks them up; a test's edit sends one of
// them to the page in the notification, and ROW_ ids name the rows whose visibility
// RowsAndLabelsByType reads.
enum : u32 {
    TARGET_COMBO = 3,
    PROPERTY_COMBO = 9,
    MESSAGE_COMBO = 12,
    ROW_VALUE = 13,
    VALUE_LABEL = 14,
    VALUE_FIRST = 15,
    VALUE_LAST = 17,
    ROW_TRIGGER = 18,
    TRIGGER_LABEL = 19,
    TRIGGER_FIELD = 20,
    TRIGGER_COMBO = 21,
    ROW_SCALE = 22,
    SCALE_CHECK = 23,
    SCALE_MIN = 24,
    SCALE_MAX = 26,
    ROW_CHANNEL = 27,
    CHANNEL_FIRST = 29,
    CHANNEL_LAST = 31,
    ROW_DATA = 32,
    DATA_FIELD = 34,
};

// Adds Show, which puts a variable's MIDI message straight into the record and reselects it, so
// each test starts from a known page without an undo entry.
class ExpressionPageTest : public MappingTest {
protected:
    // A run-time variable of F with n elements and the given message, shown on the page.
    VARIABLE* Show(const char* name, int n, u16 first, u16 last, u16 d0, u16 d1)
    {
        // A variable of that name already on F is reused, so a second Show with the same name
        // overwrites its message instead of adding a variable.
        VARIABLE* v = Var(name);
        if (!v) v = Object_CreateVariable(Object_Cast(Find("F")), name, u32(n), VARIABLE_RUNTIME, 1);
        EXPECT_NE(v, nullptr);
        // The message is written before Mapping_SelectVariable so that the page loads these values
        // when the variable is selected.
        v->midi.firstStatus = first;
        v->midi.lastStatus = last;
        v->midi.firstNumber = d0;
        v->midi.lastNumber = d1;
        Mapping_SelectVariable(v);
        return v;
    }
    std::string Message(VARIABLE* v) { return Attr(Tag(v), "midi_message"); }
};

TEST_F(ExpressionPageTest, RowsAndLabelsByType)
{
    // rows lists the visible rows in the fixed order V, T, S, C, D in which the loop builds its
    // string, so the order of the letters matters.
    struct {
        u16 status;
        const char* rows; // V value, T trigger, S scale, C channel, D data
        const char* value;
        const char* trigger;
    } cases[] = {
        {0x80, "VTSC", "Pitch", "Velocity"},
        {0x90, "VTSC", "Pitch", "Velocity"},
        {0xA0, "VTSC", "Key", "Pressure"},
        {0xB0, "VTSC", "Controller", "Value"},
        {0xC0, "TSC", "", "Program"},
        {0xD0, "TSC", "", "Pressure"},
        {0xE0, "TSC", "", "Bend"},
        {0xF0, "TD", "", "Trigger"},
        {0xF2, "TS", "", "Position"},
        {0xF3, "TS", "", "Song"},
        {0xF5, "TS", "", "Bus"},
        {0xF6, "T", "", "Trigger"},
        {0xF8, "T", "", "Trigger"},
        {0xFA, "T", "", "Trigger"},
        {0xFB, "T", "", "Trigger"},
        {0xFC, "T", "", "Trigger"},
        {0xFE, "T", "", "Trigger"},
        {0xFF, "T", "", "Trigger"},
        // Not one of the offered types: no selection, the trigger row alone.
        {0xF1, "T", "", "Trigger"},
        {0x40, "T", "", "Trigger"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Every case reuses the variable "x" with a one-status range and zero numbers, so only the
        // type changes between iterations.
        Show("x", 1, c.status, c.status, 0, 0);
        std::string rows;
        if (Shown(ExprField(ROW_VALUE))) rows += "V";
        if (Shown(ExprField(ROW_TRIGGER))) rows += "T";
        if (Shown(ExprField(ROW_SCALE))) rows += "S";
        if (Shown(ExprField(ROW_CHANNEL))) rows += "C";
        if (Shown(ExprField(ROW_DATA))) rows += "D";
        EXPECT_EQ(rows, c.rows);
        if (*c.value) {
            EXPECT_STREQ(ExprField(VALUE_LABEL)->text.text, c.value);
        }
        EXPECT_STREQ(ExprField(TRIGGER_LABEL)->text.text, c.trigger);
        bool known = c.status >= 0x80 && c.status != 0xF1;
        EXPECT_EQ(SelectedText(ExprField(MESSAGE_COMBO)) != "<none>", known);
    }
    // Checked after the loop, so this is the trigger combo for the last case, status 0x40.
    EXPECT_EQ(ItemCount(ExprField(TRIGGER_COMBO)), 6);
    // One element shows as the name with [0]; the eight-element variable below shows the range
    // [0..7].
    EXPECT_EQ(FieldText(ExprField(TRIGGER_FIELD)), "x[0]");
    Show("eight", 8, 0x90, 0x90, 0, 7);
    EXPECT_EQ(FieldText(ExprField(TRIGGER_FIELD)), "eight[0..7]");
    // The trigger field is disabled and only shows which elements the message covers.
    EXPECT_FALSE(Enabled(ExprField(TRIGGER_FIELD)));
}

TEST_F(ExpressionPageTest, RangesAndChannels)
{
    // 16 elements over channels 1..2 from 36: 8 values each, 36..43.
    VARIABLE* v = Show("sixteen", 16, 0x90, 0x91, 0, 0);
    // 16 elements over 0x90..0x91 (two channels) gives 16 / 2 = 8 values per channel, so a first
    // value of 36 yields a last value of 36 + 8 - 1 = 43.
    EndEdit(ExprField(VALUE_FIRST), "36");
    EXPECT_EQ(Message(v), "0x90,0x91,36,43");
    EXPECT_EQ(LastLabel(), "MIDI Mapping");
    EXPECT_EQ(FieldText(ExprField(VALUE_LAST)), "43") << "the page shows the stored values";
    // 4 elements on one controller from channel 3: channels 3..6.
    v = Show("four", 4, 0xB0, 0xB0, 10, 10);
    EndEdit(ExprField(CHANNEL_FIRST), "3");
    EXPECT_EQ(Message(v), "0xB2,0xB5,10,10");
    // Editing the last channel keeps the first channel: channels 3..4 are stored as 0xB2..0xB3.
    EndEdit(ExprField(CHANNEL_LAST), "4");
    EXPECT_EQ(Message(v), "0xB2,0xB3,10,10");
    // Editing the last value stores it as typed (20) and leaves the channels at 0xB2..0xB3.
    EndEdit(ExprField(VALUE_LAST), "20");
    EXPECT_EQ(Message(v), "0xB2,0xB3,10,20");
}

TEST_F(ExpressionPageTest, RefusalsCommitNothing)
{
    // 16 elements on one channel occupy values 0..15.
    VARIABLE* v = Show("sixteen", 16, 0x90, 0x90, 0, 15);
    // Each refusal is checked against this snapshot: the project text must stay byte for byte the
    // same.
    std::string project = ProjectText();
    struct {
        VARIABLE* (ExpressionPageTest::*setup)();
        u32 field;
        const char* text;
        const char* reason;
    } cases[] = {
        {nullptr, VALUE_FIRST, "120", "values 120 to 135: at most 127"},
        {nullptr, VALUE_FIRST, "abc", "Not a number"},
        {nullptr, VALUE_FIRST, "1e5", "Not a number"},
        {nullptr, VALUE_LAST, "", "Not a number"},
        {nullptr, SCALE_MIN, "12abc", "Not a number"},
    };
    // Each refused edit must put its reason in the field's hint and must not add an undo entry or
    // change the project.
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EndEdit(ExprField(c.field), c.text);
        EXPECT_STREQ(ExprField(c.field)->hint.text, c.reason);
        EXPECT_EQ(UndoCount(), 0u);
        EXPECT_EQ(ProjectText(), project);
    }
    // After the refusals the field shows the stored first value, 0, and not the last text that was
    // refused.
    EXPECT_EQ(FieldText(ExprField(VALUE_FIRST)), "0") << "the stored value is shown again";
    // 4 elements, one value per channel: channels 14 to 17 leave MIDI.
    v = Show("four", 4, 0xB0, 0xB0, 10, 10);
    project = ProjectText();
    // With one value per channel, a first channel of 14 would need channels 14..17, which is past
    // 16, so the edit is refused.
    EndEdit(ExprField(CHANNEL_FIRST), "14");
    EXPECT_STREQ(ExprField(CHANNEL_FIRST)->hint.text, "channels 14 to 17: at most 16");
    EXPECT_EQ(ProjectText(), project);
    // A first channel of 13 fits as 13..16, stored as 0xBC..0xBF.
    EndEdit(ExprField(CHANNEL_FIRST), "13");
    EXPECT_EQ(Message(v), "0xBC,0xBF,10,10");
    EXPECT_STREQ(ExprField(CHANNEL_FIRST)->hint.text, "") << "a commit clears the refusal";
}

TEST_F(ExpressionPageTest, TypeChangesKeepValuesAndDropExtras)
{
    VARIABLE* v = Show("sys", 1, 0xF0, 0xF0, 3, 4);
    // System Exclusive data is stored after the four message fields.
    EndEdit(ExprField(DATA_FIELD), "1,2,3");
    EXPECT_EQ(Message(v), "0xF0,0xF0,3,4,1,2,3");
    // The field shows the stored list again, separated by ", ".
    EXPECT_EQ(FieldText(ExprField(DATA_FIELD)), "1, 2, 3");
    // A change to Control Change keeps the numbers 3,4 and drops the System Exclusive data.
    Choose(ExprField(MESSAGE_COMBO), 0xB0);
    EXPECT_EQ(Message(v), "0xB0,0xB0,3,4");
    EXPECT_EQ(LastLabel(), "MIDI Message");
    // From a system type the channel fields hold stale text: channels 1..1.
    v = Show("tick", 1, 0xF8, 0xF8, 5, 6);
    // Text typed without a commit into the channel fields of a system type is ignored: the new
    // Note On message goes on channel 1 only (0x90..0x90).
    TextField_SetText(ExprField(CHANNEL_FIRST), "5");
    TextField_SetText(ExprField(CHANNEL_LAST), "9");
    Choose(ExprField(MESSAGE_COMBO), 0x90);
    EXPECT_EQ(Message(v), "0x90,0x90,5,6");
}

TEST_F(ExpressionPageTest, SystemExclusiveLists)
{
    VARIABLE* v = Show("sys", 1, 0xF0, 0xF0, 0, 0);
    std::string list254, list255;
    // Builds 254 comma-terminated values (i % 200 keeps each one at 199 or below); the line after
    // it turns these into a 255-value list, and then the trailing comma is removed to leave the
    // 254-value list.
    for (int i = 0; i < 255; i++) (i < 254 ? list254 : list255) += std::to_string(i % 200) + ",";
    list255 = list254 + "9";
    list254.pop_back();
    std::string list1000;
    // 1000 ones, a list longer than the data compiler accepts.
    for (int i = 0; i < 1000; i++) list1000 += i ? ",1" : "1";
    struct {
        std::string text;
        const char* reason; // null: accepted
    } cases[] = {
        {"0/0", "System Exclusive data holds numbers only"},
        {"'a'", "System Exclusive data holds numbers only"},
        {"1,(", "The list does not compile"},
        {list255, "System Exclusive data holds at most 254 bytes"},
        {list1000, "The list does not compile"}, // longer than the compiler takes
        {"-5, 300, 1.4, 1.5", nullptr},
        {list254, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        u32 before = UndoCount();
        std::string message = Message(v);
        // Typing colours the field: blue for a list that compiles, red for one that does not.
        Window_SendMessage(Window_GetParent(ExprField(DATA_FIELD)), MSG_TEXT_CHANGED, DATA_FIELD, long("1,2"), 0);
        u32 blue = ExprField(DATA_FIELD)->style;
        Window_SendMessage(Window_GetParent(ExprField(DATA_FIELD)), MSG_TEXT_CHANGED, DATA_FIELD, long(c.text.c_str()),
                           0);
        EXPECT_EQ(ExprField(DATA_FIELD)->style != blue, c.reason && std::strstr(c.reason, "compile") != nullptr);
        // Commits the text, so a refusal must leave the undo count and the message as they were,
        // and an accepted list must add exactly one undo entry.
        EndEdit(ExprField(DATA_FIELD), c.text.c_str());
        if (c.reason) {
            EXPECT_EQ(UndoCount(), before);
            EXPECT_EQ(Message(v), message);
            if (*c.reason) {
                EXPECT_STREQ(ExprField(DATA_FIELD)->hint.text, c.reason);
            } else {
                EXPECT_STRNE(ExprField(DATA_FIELD)->hint.text, "");
            }
        } else {
            EXPECT_EQ(UndoCount(), before + 1);
        }
    }
    // The last accepted case is the 254-value list, so 254 extra bytes are stored.
    EXPECT_EQ(v->midi.extraCount, 254);
    Show("sys", 1, 0xF0, 0xF0, 0, 0);
    // Values are clamped to 0..127 and rounded: -5 becomes 0, 300 becomes 127, 1.4 becomes 1 and
    // 1.5 becomes 2.
    EndEdit(ExprField(DATA_FIELD), "-5, 300, 1.4, 1.5");
    EXPECT_EQ(Message(v), "0xF0,0xF0,0,0,0,127,1,2");
}

TEST_F(ExpressionPageTest, ScalesByValueBytes)
{
    struct {
        u16 status;
        const char* text;
        u32 field;
        const char* scale;
    } cases[] = {
        {0xE0, "8192", SCALE_MIN, "8192,16383"}, {0xE0, "16383", SCALE_MAX, "0,16383"},
        {0xB0, "127", SCALE_MAX, "0,16383"},     {0xB0, "64", SCALE_MIN, "8256,16383"},
        {0xB0, "500", SCALE_MIN, "16383,16383"}, {0xF2, "100", SCALE_MAX, "0,100"},
    };
    // Each case starts from a scale of 0..16383 with scaling on; the variable is reselected so the
    // page loads these values.
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Pitch bend (0xE0) and Song Position (0xF2) store the typed value as is; for Control
        // Change one byte v is stored as v << 7 | v, so 64 gives 8256, 127 gives 16383, and 500 is
        // clamped to 127, which gives 16383.
        VARIABLE* v = Show("scaled", 1, c.status, c.status, 0, 0);
        v->midi.scaleMin = 0;
        v->midi.scaleMax = 16383;
        v->flags |= VARIABLE_MIDI_SCALE;
        Mapping_SelectVariable(v);
        EndEdit(ExprField(c.field), c.text);
        EXPECT_EQ(Attr(Tag(v), "midi_scale"), c.scale);
        EXPECT_EQ(LastLabel(), "MIDI Scale");
    }
    // Reuses "scaled" with scaling still on, so for Control Change a maximum of 16383 is shown in
    // one-byte units as 127.
    VARIABLE* v = Show("scaled", 1, 0xB0, 0xB0, 0, 0);
    v->midi.scaleMax = 16383;
    Mapping_SelectVariable(v);
    EXPECT_EQ(FieldText(ExprField(SCALE_MIN)), "0");
    EXPECT_EQ(FieldText(ExprField(SCALE_MAX)), "127");
    // Unchecking the box turns scaling off in a single "MIDI AutoScale" step and disables the
    // minimum field.
    Check(ExprField(SCALE_CHECK), 0);
    EXPECT_EQ(LastLabel(), "MIDI AutoScale");
    EXPECT_EQ(v->flags & VARIABLE_MIDI_SCALE, 0u);
    EXPECT_FALSE(Enabled(ExprField(SCALE_MIN)));
}

// After an edit, its undo and its redo, the fields show what is stored.
TEST_F(ExpressionPageTest, FieldsFollowUndoAndRedo)
{
    VARIABLE* x = Var("x");
    Show("x", 1, 0xB0, 0xB0, 7, 7);
    struct {
        std::function<void()> edit;
        u32 field;
        const char* before;
        const char* after;
    } cases[] = {
        {[&] { EndEdit(ExprField(VALUE_FIRST), "9"); }, VALUE_FIRST, "7", "9"},
        {[&] { EndEdit(ExprField(CHANNEL_LAST), "3"); }, CHANNEL_LAST, "1", "3"},
        {[&] { EndEdit(ExprField(SCALE_MAX), "100"); }, SCALE_MAX, "127", "100"},
    };
    // Each edit is undone, redone and undone again, so every case starts from the original
    // message: controller 7, channel 1, scale maximum 127.
    for (auto& c : cases) {
        c.edit();
        EXPECT_EQ(FieldText(ExprField(c.field)), c.after);
        ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
        EXPECT_EQ(FieldText(ExprField(c.field)), c.before);
        ASSERT_EQ(Editor_Redo(&Editor_Document), 1);
        EXPECT_EQ(FieldText(ExprField(c.field)), c.after);
        ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    }
    // The target combo item with data 5 shows as "MIDI 5"; undoing the choice brings back "None".
    Choose(ExprField(TARGET_COMBO), 5);
    EXPECT_EQ(SelectedText(ExprField(TARGET_COMBO)), "MIDI 5");
    EXPECT_EQ(LastLabel(), "MIDI Target");
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(SelectedText(ExprField(TARGET_COMBO)), "None");
    Choose(ExprField(TRIGGER_COMBO), 3);
    EXPECT_EQ(x->midi.trigger, 3);
    EXPECT_STREQ(ExprField(TRIGGER_COMBO)->hint.text, "Message sent when value goes from positive to 0");
    EXPECT_EQ(LastLabel(), "MIDI Trigger");
    // Escape shows the stored text again.
    TextField_SetText(ExprField(VALUE_FIRST), "99");
    // MSG_CHANGE_CANCEL throws away the typed "99" and shows the stored 7 again.
    Window_SendMessage(Window_GetParent(ExprField(VALUE_FIRST)), MSG_CHANGE_CANCEL, VALUE_FIRST, 0, 0);
    EXPECT_EQ(FieldText(ExprField(VALUE_FIRST)), "7");
}

} // namespace

namespace {

// From the page to the wire: a Fader's x mapped to Control Change 7 on "Tavik
// Out 0" sends B0 07 7F after a frame with x = 1.
TEST_F(ExpressionPageTest, EditedMappingReachesThePort)
{
    // The reader opens the port the test has just created, so the bytes the engine sends on output
    // 0 can be read back.
    void* out = Midi_Ports.CreatePort(0, "Tavik Out 0", nullptr, nullptr, 0);
    void* reader = Midi_Ports.OpenPort(0, "Tavik Out 0");
    ASSERT_TRUE(out && reader);
    // The port is routed to output 0 and editorMode is set to 0 for the tick; both are restored at
    // the end.
    engine->midiPorts[0].output = out;
    engine->editorMode = 0;
    VARIABLE* x = Var("x");
    Mapping_SelectVariable(x);
    Choose(ExprField(TARGET_COMBO), 0);
    Choose(ExprField(MESSAGE_COMBO), 0xB0);
    EndEdit(ExprField(VALUE_FIRST), "7");
    EXPECT_EQ(Attr(Tag(x), "midi_message"), "0xB0,0xB0,7,7");
    EXPECT_EQ(x->midi.targetResolved, 0);
    u8 b[64];
    // Drains anything already queued, so that the bytes read later come only from the tick.
    while (Midi_Ports.ReadPort(reader, b, sizeof b, nullptr)) {}
    // The fader rests at 1: its target and its x.
    static_cast<FADER*>(Find("F"))->target = 1;
    static_cast<float*>(x->values)[0] = 1;
    Variable_SetHeld(x, 1, 0);
    Engine_Tick(engine);
    std::vector<u8> bytes;
    while (u32 n = Midi_Ports.ReadPort(reader, b, sizeof b, nullptr)) bytes.insert(bytes.end(), b, b + n);
    EXPECT_EQ(bytes, (std::vector<u8>{0xB0, 0x07, 0x7F}));
    // Restores the shared engine state and closes both ports so that later tests do not send to
    // them.
    engine->editorMode = 1;
    engine->midiPorts[0].output = nullptr;
    Midi_Ports.ClosePort(reader);
    Midi_Ports.ClosePort(out);
}

} // namespace
