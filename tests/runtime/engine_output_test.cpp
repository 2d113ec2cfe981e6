// The output pass and MIDI output: change rules per element type, what a
// variable sends by mode and trigger, keyboard/mouse records and the MIDI
// messages of variables and MIDI output records.
#include <cmath>
#include <string>
#include <vector>

#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"
#include "script/vm.h"
#include "tests/runtime/engine_test_util.h"

// Checks the per-element change rules and what the output pass, Engine_SendOutputs, writes for
// each kind of target. The trigger test feeds one table of rule, new value, old value and expected
// result to the float, u16, u8 and script-value comparers; the float comparer must also set the
// element's mask byte. EngineOutputTest connects an in-process MIDI output port, with a reader
// opened on it, and a keyboard/mouse port to target 0 of the engine. Its tests put values in a
// variable's pending buffer, flag it changed, run the pass and compare what reaches the OSC
// bundle, the MIDI reader or the keyboard/mouse port.
TEST(EngineTriggerTest, RulesPerElementType)
{
    // One row: rule number, new and old element value, and whether that rule reports a change for
    // them.
    struct Case {
        i32 mode;
        float next, old;
        bool fires;
    };
    // Under == a negative zero equals +0.0f, so the loop below must also test the sign bit to find
    // this row.
    const float nz = -0.0f;
    // -0.0 equals 0.0 under rule 1 but counts as non-zero under rule 4.
    const Case cases[] = {
        {1, 1, 0, true},  {1, nz, 0, false}, {2, 1, 0, true},  {2, 1, 2, false}, {3, 0, 1, true},
        {3, 1, 1, false}, {4, nz, 0, true},  {4, 0, 1, true},  {4, 2, 1, false}, {5, 2, 1, true},
        {5, 1, 2, false}, {6, 1, 2, true},   {6, 2, 1, false}, {7, 1, 0, false}, {0, 1, 0, false},
    };
    // Each row runs on floats with a mask, then on u16, u8 and integer script values with a null
    // mask.
    for (const Case& c : cases) {
        // The mask starts at 0, so a firing element has to set it to exactly 1.
        u8 mask[1] = {0};
        EXPECT_EQ(Trigger_Floats(&c.next, &c.old, 1, mask, c.mode), c.fires) << c.mode << " " << c.next;
        EXPECT_EQ(mask[0], c.fires ? 1 : 0);
        // The == test alone is true for +0 too. The sign bit limits the skip to the -0 row,
        // because -0 converts to integer 0 and would turn rule 4's expected result around.
        if (c.next == -0.0f && std::signbit(c.next)) continue; // the integer rules have no -0
        // Conversion truncates; every table value is 0, 1 or 2, so the integers equal the floats.
        u16 n16 = u16(c.next), o16 = u16(c.old);
        u8 n8 = u8(c.next), o8 = u8(c.old);
        EXPECT_EQ(Trigger_U16(&n16, &o16, 1, nullptr, c.mode), c.fires) << c.mode;
        EXPECT_EQ(Trigger_U8(&n8, &o8, 1, nullptr, c.mode), c.fires) << c.mode;
        // Script values are initialised before the setters run and hold the same numbers as
        // integers.
        SCRIPT_VALUE nv, ov;
        Parser_InitValue(&nv);
        Parser_InitValue(&ov);
        Parser_SetInt(&nv, i32(c.next));
        Parser_SetInt(&ov, i32(c.old));
        EXPECT_EQ(Trigger_Values(&nv, &ov, 1, nullptr, c.mode), c.fires) << c.mode;
    }
    // Texts compare by content, not by where they are kept.
    SCRIPT_VALUE a, b;
    Parser_InitValue(&a);
    Parser_InitValue(&b);
    Parser_SetCString(&a, "same");
    Parser_SetCString(&b, "same");
    // Two values built apart with the same text must not fire rule 1.
    EXPECT_FALSE(Trigger_Values(&a, &b, 1, nullptr, 1));
    Parser_SetCString(&b, "other");
    EXPECT_TRUE(Trigger_Values(&a, &b, 1, nullptr, 1));
    // Both text values are reset before they go out of scope.
    Parser_ResetValue(&a);
    Parser_ResetValue(&b);
}

// Fixture whose ports stand behind MIDI target 0 and keyboard/mouse target 0 of the engine, so the
// tests can read back what the pass writes.
class EngineOutputTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        Engine_ClearSurfaceTexts();
        // The output port and a reader opened by the same name: every MIDI byte the pass sends to
        // target 0 can be read back through reader.
        out = Midi_Ports.CreatePort(0, "Output Test", nullptr, nullptr, 0);
        reader = Midi_Ports.OpenPort(0, "Output Test");
        engine->midiPorts[0].output = out;
        kb = KbMouse_Ports.CreatePort(0, "KbMouse Test", nullptr, nullptr, 0);
        engine->kbMouseTargets[0].port = kb;
    }
    void TearDown() override
    {
        // The engine's references are cleared before the ports close, so the engine keeps no
        // pointer to a closed port.
        engine->midiPorts[0].output = nullptr;
        engine->kbMouseTargets[0].port = nullptr;
        Midi_Ports.ClosePort(reader);
        Midi_Ports.ClosePort(out);
        KbMouse_Ports.DeletePort(kb);
        RuntimeTest::TearDown();
    }
    // Every MIDI message written since the last call.
    std::vector<Bytes> Midi()
    {
        // ReadPort is called until it returns 0, and each read becomes one element; the tests
        // compare each element as a single message.
        std::vector<Bytes> all;
        u8 b[300];
        while (u32 n = Midi_Ports.ReadPort(reader, b, sizeof b, nullptr)) all.push_back(Bytes(b, b + n));
        return all;
    }
    Bytes KbMouse()
    {
        u8 b[1024];
        // A single read of up to 1024 bytes; the key combination test expects 120 of them.
        u32 n = KbMouse_Ports.ReadPort(kb, b, sizeof b, nullptr);
        return Bytes(b, b + n);
    }
    // An expression variable of the root with a new value pending.
    VARIABLE* Make(const char* name, u32 n)
    {
        // VARIABLE_SEND puts the variable in the output pass.
        VARIABLE* v = Object_CreateVariable(rootObject, name, n, VARIABLE_RUNTIME | VARIABLE_SEND, 0);
        // -1 leaves OSC and MIDI unassigned, so a variable sends only to the targets a test sets
        // to 0.
        v->oscTargetResolved = -1;
        v->midi.targetResolved = -1;
        return v;
    }
    void Set(VARIABLE* v, std::vector<float> values)
    {
        // Values go to pending as floats; the variable must have at least values.size() elements.
        for (size_t i = 0; i < values.size(); i++) static_cast<float*>(v->pending)[i] = values[i];
        // lastCount carries the element count, so a list of a different length than before counts
        // as a count change.
        v->lastCount = i32(values.size());
        // Marks the variable for the next Engine_SendOutputs, which clears the flag after it
        // sends.
        v->flags |= VARIABLE_CHANGED;
    }
    void* out = nullptr;
    void* reader = nullptr;
    void* kb = nullptr;
};

TEST_F(EngineOutputTest, MovingParamSendsOncePerFrameAndNothingAtRest)
{
    TESTOBJECT* t = CreateTest("fader");
    ASSERT_NE(t, nullptr);
    VARIABLE* x = &t->x;
    x->oscTargetResolved = 0;
    x->midi.targetResolved = -1;
    Variable_SetOscAddress(x, "/fader/x");
    OSC_TARGET* target = &engine->oscTargets[0];
    for (float f : {0.25f, 0.5f}) {
        // The value is written straight to values and marked held, so each pass sends it again
        // while it moves.
        static_cast<float*>(x->values)[0] = f;
        Variable_SetHeld(x, 1, 0);
        Engine_SendOutputs(t);
        OscMsg m("/fader/x", ",f");
        m.F32(f);
        // 16 header bytes ("#bundle" and the time tag), a 4-byte size, then the message:
        // "/fader/x" pads to 12 bytes, ",f" to 4, the float is 4, so 20 message bytes and 40 in
        // all.
        ASSERT_EQ(target->bundleLength, 16 + 4 + m.bytes.size());
        // The header and size field are skipped so that only the message is compared.
        EXPECT_EQ(Bytes(target->bundle + 20, target->bundle + target->bundleLength), m.bytes);
        OscTarget_Flush(target); // no address: dropped
        EXPECT_EQ(target->bundleLength, 0u);
    }
    // With nothing new held, a further pass sends nothing and leaves the flag clear.
    Engine_SendOutputs(t);
    EXPECT_EQ(target->bundleLength, 0u);
    EXPECT_FALSE(x->flags & VARIABLE_CHANGED);
}

TEST_F(EngineOutputTest, OscTriggerModesAndCountChange)
{
    VARIABLE* v = Make("b", 2);
    v->oscTargetResolved = 0;
    OSC_TARGET* target = &engine->oscTargets[0];
    // One send and a discarded bundle first, so the steps start from a sent value of 0.
    Set(v, {0});
    Engine_SendOutputs(rootObject);
    target->bundleLength = 0;
    struct Step {
        i32 trigger;
        std::vector<float> values;
        bool sent;
    };
    // Each step is compared with the step before, sent or not: trigger 3 does not send on 0 to 1
    // but does on the following 1 to 0.
    const Step steps[] = {
        {2, {1}, true}, {2, {2}, false}, {2, {0}, false}, {3, {1}, false},   {3, {0}, true},
        {4, {1}, true}, {4, {0}, true},  {1, {0}, false}, {0, {0, 0}, true}, // a count change always sends
    };
    for (const Step& s : steps) {
        v->oscTrigger = s.trigger;
        Set(v, s.values);
        Engine_SendOutputs(rootObject);
        // The bundle is emptied after each step so that only that step's output is seen.
        EXPECT_EQ(target->bundleLength != 0, s.sent) << s.trigger << " " << s.values[0];
        target->bundleLength = 0;
    }
}

TEST_F(EngineOutputTest, EditorModeSendsMidiOnly)
{
    VARIABLE* v = Make("m", 1);
    v->oscTargetResolved = 0;
    v->midi.targetResolved = 0;
    v->kbMouseTargetResolved = 0;
    // Control change status 0xB0 with the single number 7, so the message is B0 07 followed by the
    // value.
    v->midi.firstStatus = v->midi.lastStatus = 0xB0;
    v->midi.firstNumber = v->midi.lastNumber = 7;
    // Editor mode: the OSC and keyboard/mouse targets are resolved but get nothing.
    engine->editorMode = 1;
    Set(v, {100});
    Engine_SendOutputs(rootObject);
    EXPECT_EQ(engine->oscTargets[0].bundleLength, 0u);
    EXPECT_TRUE(KbMouse().empty());
    std::vector<Bytes> midi = Midi();
    ASSERT_EQ(midi.size(), 1u);
    // Unscaled, the value 100 goes out unchanged as the data byte.
    EXPECT_EQ(midi[0], (Bytes{0xB0, 7, 100}));
}

TEST_F(EngineOutputTest, KeyCombinationWithAllModifiersIs120Bytes)
{
    VARIABLE* v = Make("k", 1);
    v->kbMouseTargetResolved = 0;
    v->kbMouseMessage[0] = 1;
    v->kbMouseMessage[1] = 40;
    v->kbMouseMessage[2] = 0x7;
    Set(v, {1});
    Engine_SendOutputs(rootObject);
    Bytes b = KbMouse();
    ASSERT_EQ(b.size(), 120u);
    // Big-endian: the first byte of each group of four is the top of the word.
    auto word = [&](size_t i) { return u32(b[i]) << 24 | u32(b[i + 1]) << 16 | u32(b[i + 2]) << 8 | b[i + 3]; };
    std::vector<u32> words;
    for (size_t i = 0; i < b.size(); i += 4) words.push_back(word(i));
    const std::vector<u32> expected = {5, 2,  1, 7, 5, 4, 1, 7, 5, 1, 1, 7, 5, 40, 1,
                                       5, 40, 0, 7, 5, 1, 0, 7, 5, 4, 0, 7, 5, 2,  0};
    // 30 words make the 120 bytes. The presses 2, 4 and 1 come before key 40, and the releases
    // come after it in reverse order: 1, 4, 2.
    EXPECT_EQ(words, expected);
}

TEST_F(EngineOutputTest, MousePositionScaledAndSaturated)
{
    VARIABLE* v = Make("mouse", 2);
    v->kbMouseTargetResolved = 0;
    v->kbMouseMessage[0] = 2;
    v->flags |= VARIABLE_KBMOUSE_SCALE;
    // Elements 0 and 1 each take a pair of scale bounds: 0..1000 for the first, 0..500 for the
    // second.
    v->kbMouseScale[0] = 0;
    v->kbMouseScale[1] = 1000;
    v->kbMouseScale[2] = 0;
    v->kbMouseScale[3] = 500;
    Set(v, {0.5f, 1e30f});
    Engine_SendOutputs(rootObject);
    // 0.5 over 0..1000 gives 500 (0x1F4) in the second word. 1e30 over 0..500 overflows and is
    // held at 0x7FFFFFFF instead of wrapping.
    EXPECT_EQ(KbMouse(), (Bytes{0, 0, 0, 0, 0, 0, 0x01, 0xF4, 0x7F, 0xFF, 0xFF, 0xFF}));
}

TEST_F(EngineOutputTest, PadGridElementNineIsNote37OnTheSecondChannel)
{
    VARIABLE* v = Make("pads", 16);
    v->midi.targetResolved = 0;
    v->midi.firstStatus = 0x90;
    v->midi.lastStatus = 0x91;
    // Numbers 36..43 give eight per status, so the 16 elements cover 0x90 and then 0x91. Element 9
    // is status 0x90 + 9 / 8 = 0x91 and number 36 + 9 % 8 = 37.
    v->midi.firstNumber = 36;
    v->midi.lastNumber = 43;
    std::vector<float> values(16, 0.0f);
    Set(v, values);
    Engine_SendOutputs(rootObject);
    EXPECT_EQ(Midi().size(), 16u); // the first output sends every element
    // Only element 9 changes, so only its message goes out.
    values[9] = 1.0f;
    Set(v, values);
    v->flags |= VARIABLE_MIDI_SCALE;
    v->midi.scaleMin = 0;
    // The scale reaches 16383, beyond a note's data range, yet 1.0 still goes out as 127.
    v->midi.scaleMax = 16383;
    Engine_SendOutputs(rootObject);
    std::vector<Bytes> midi = Midi();
    ASSERT_EQ(midi.size(), 1u);
    EXPECT_EQ(midi[0], (Bytes{0x91, 37, 127}));
}

TEST_F(EngineOutputTest, MidiShapes)
{
    struct Case {
        const char* what;
        u16 status, lastStatus;
        i32 scale;
        float value;
        std::vector<Bytes> expected;
    };
    // Pitch bend 1.0 scales to 16383 and is sent low 7 bits first, 7F 7F. Song position 300 splits
    // into 44 and 2. 0x40 is below 0x80 and so is no status byte.
    const Case cases[] = {
        {"pitch bend 1.0", 0xE0, 0xE0, 1, 1.0f, {{0xE0, 0x7F, 0x7F}}},
        {"program change", 0xC3, 0xC3, 0, 5.0f, {{0xC3, 5}}},
        {"song position", 0xF2, 0xF2, 0, 300.0f, {{0xF2, 300 & 0x7F, 300 >> 7}}},
        {"start", 0xFA, 0xFA, 0, 1.0f, {{0xFA}}},
        {"not a status byte", 0x40, 0x40, 0, 1.0f, {}},
        {"tune request sends nothing", 0xF1, 0xF1, 0, 1.0f, {}},
    };
    for (const Case& c : cases) {
        VARIABLE* v = Make("shape", 1);
        v->midi.targetResolved = 0;
        v->midi.firstStatus = c.status;
        v->midi.lastStatus = c.lastStatus;
        // Only the pitch bend row scales; the others send their value as given.
        if (c.scale) v->flags |= VARIABLE_MIDI_SCALE;
        Set(v, {c.value});
        Engine_SendOutputs(rootObject);
        EXPECT_EQ(Midi(), c.expected) << c.what;
        // Each row frees its variable, so the rows do not share the one named "shape".
        Variable_Free(v);
    }
}

TEST_F(EngineOutputTest, MidiOutputRecordRunsOfNotes)
{
    CUSTOMMIDI* m = Object_AddCustomMidi(rootObject, "notes");
    ASSERT_NE(m, nullptr);
    m->targetResolved = 0;
    // Three values from number 60 make notes 60, 61 and 62, one per value, on channel 1.
    CustomMidi_Set(m, 0x90, "60", "{100, 101, 102}", "1");
    CustomMidi_Send(m);
    EXPECT_EQ(Midi(), (std::vector<Bytes>{{0x90, 60, 100}, {0x90, 61, 101}, {0x90, 62, 102}}));
    CustomMidi_Send(m);
    EXPECT_TRUE(Midi().empty()); // nothing changed
    // From 126 only 126 and 127 go out; the third note, 128, would be past the data range.
    CustomMidi_Set(m, 0x90, "126", "{100, 101, 102}", "1");
    CustomMidi_Send(m);
    EXPECT_EQ(Midi(), (std::vector<Bytes>{{0x90, 126, 100}, {0x90, 127, 101}}));
    // A new channel sends everything again on it.
    CustomMidi_Set(m, 0x90, "126", "{100, 101, 102}", "2");
    // Channel 2 adds 1 to the status: 0x90 + 1 = 0x91.
    CustomMidi_Send(m);
    EXPECT_EQ(Midi(), (std::vector<Bytes>{{0x91, 126, 100}, {0x91, 127, 101}}));
    // A status that is not one sends nothing.
    CustomMidi_Set(m, 0x30, "1", "2", "1");
    CustomMidi_Send(m);
    EXPECT_TRUE(Midi().empty());
}

// A MIDI scale beyond the kind's range still sends a data byte, never a status byte.
TEST_F(EngineOutputTest, ScaleBeyondTheRangeStaysADataByte)
{
    // A control change holds at 127 and pitch bend at 16383, whatever the scale's top.
    EXPECT_EQ(Midi_ConvertValue(1.0f, 0xB0, 1, 0, 32767), 127u);
    EXPECT_EQ(Midi_ConvertValue(1.0f, 0xE0, 1, 0, 32767), 16383u);
    EXPECT_EQ(Midi_ConvertValue(0.5f, 0xB0, 1, 16383, 0), 63u); // 127 + trunc(-63.5 - 0.5)
    // Unscaled NaN becomes 0.
    EXPECT_EQ(Midi_ConvertValue(std::nanf(""), 0xB0, 0, 0, 0), 0u);
    // Unscaled 1e30 is held at 127.
    EXPECT_EQ(Midi_ConvertValue(1e30f, 0xB0, 0, 0, 0), 127u);
}

// The frame's MIDI leaves in the order it was made: a frame script's message
// first, then the output pass's in object order, with a message that an
// output record's expression sends during the pass between the variable's and
// the record's own.
TEST_F(EngineOutputTest, FrameMidiKeepsTheOrderItWasMadeIn)
{
    // Registers the builtins so the scripts and expressions below can call noteout.
    Engine_RegisterBuiltins(engine);
    VARIABLE* v = Make("v", 1);
    v->midi.targetResolved = 0;
    v->midi.firstStatus = v->midi.lastStatus = 0xB0;
    v->midi.firstNumber = v->midi.lastNumber = 7;
    SCRIPT* s = Object_AddScript(rootObject, "s()");
    // A frame script, so its note 40 is sent in the tick ahead of the output pass.
    s->triggerType = TRIGGER_FRAME;
    s->source.Assign("noteout(0, 40, 1, 1);");
    ASSERT_TRUE(Script_Compile(s)) << Str(&engine->vm.error);
    CUSTOMMIDI* m = Object_AddCustomMidi(rootObject, "notes");
    ASSERT_NE(m, nullptr);
    m->targetResolved = 0;
    // The channel expression sends note 50 as a side effect; times 0 plus 1 still leaves channel
    // 1.
    CustomMidi_Set(m, 0x90, "60", "100", "noteout(0, 50, 1, 1) * 0 + 1");
    Set(v, {64});
    Engine_Tick(engine);
    // Script note, then the variable's control change, then the expression's note, then the
    // record's own note.
    EXPECT_EQ(Midi(), (std::vector<Bytes>{{0x90, 40, 1}, {0xB0, 7, 64}, {0x90, 50, 1}, {0x90, 60, 100}}));
}
