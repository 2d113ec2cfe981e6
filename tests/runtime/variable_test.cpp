/*
 * Tests VARIABLE records: resizing within budget limits, write-back from scripts, clamping of
 * built-in values, the MIDI mapping table, OSC addresses, expressions, text limits, and budget
 * refusals. Variables are created on the fixture's root object or a TestObject, then changed
 * directly or through scripts compiled in the object's scope. Every test restores the budget
 * capacity to 0x8000000 after lowering it.
 */
#include "foundation/error.h"
#include "script/compile.h"
#include "script/vm.h"
#include "tests/runtime/runtime_fixture.h"

class VariableTest : public RuntimeTest {
protected:
    // Reads element i of the current or the pending array. Float storage is read as raw floats,
    // and SCRIPT_VALUE storage is converted with Parser_ToFloat.
    float F(VARIABLE* v, int i, bool pending = false)
    {
        void* a = pending ? v->pending : v->values;
        if (v->symbol.valueKind == SYMBOL_FLOATS) return static_cast<float*>(a)[i];
        return Parser_ToFloat(&static_cast<SCRIPT_VALUE*>(a)[i]);
    }
    // Compiles and runs a script in the object's scope.
    void Run(OBJECT* o, const char* text)
    {
        CODE_BLOCK block;
        ASSERT_TRUE(Parser_CompileScript(&engine->vm, &o->scope, &block, text, nullptr, nullptr, nullptr))
            << Str(&engine->vm.error);
        u32 n = 0;
        Parser_Run(&engine->vm, &block, &n, nullptr, nullptr, 0);
        Parser_FreeCode(&block);
    }
};

// Shrinking from 4 to 2 keeps values 1 and 2 and pending value 6 and marks the variable changed. A
// size of 0 clamps to a capacity of 1, and 1000 clamps to 256. The symbol's value pointer follows
// the new block.
TEST_F(VariableTest, SetSizeClampsAndKeepsValues)
{
    VARIABLE* v = Object_CreateVariable(rootObject, "v", 4, VARIABLE_RUNTIME, 0);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 4; i++)
        static_cast<float*>(v->values)[i] = float(i + 1), static_cast<float*>(v->pending)[i] = float(i + 5);
    Variable_SetSize(v, 2, 1);
    EXPECT_EQ(v->symbol.capacity, 2u);
    EXPECT_EQ(v->symbol.count, 2u);
    EXPECT_EQ(F(v, 0), 1.0f);
    EXPECT_EQ(F(v, 1), 2.0f);
    EXPECT_EQ(F(v, 1, true), 6.0f);
    EXPECT_TRUE(v->flags & VARIABLE_CHANGED);
    Variable_SetSize(v, 0, 0);
    EXPECT_EQ(v->symbol.capacity, 1u);
    Variable_SetSize(v, 1000, 0);
    EXPECT_EQ(v->symbol.capacity, 256u);
    EXPECT_EQ(v->symbol.values, v->values);
}

// A resize the budget refuses keeps the old block, capacity and values.
TEST_F(VariableTest, RefusedResizeLosesNothing)
{
    // Created with last argument 1, so its values are SCRIPT_VALUEs holding text.
    VARIABLE* v = Object_CreateVariable(rootObject, "t", 4, VARIABLE_RUNTIME, 1);
    ASSERT_NE(v, nullptr);
    Parser_SetCString(&static_cast<SCRIPT_VALUE*>(v->values)[3], "kept");
    void* before = v->values;
    // Only 16 bytes of headroom, far too little for 200 values, so the resize must fail.
    engine->budgetCapacity = engine->budgetUsed + 16;
    Variable_SetSize(v, 200, 1);
    engine->budgetCapacity = 0x8000000;
    EXPECT_EQ(v->values, before);
    EXPECT_EQ(v->symbol.values, before);
    EXPECT_EQ(v->symbol.capacity, 4u);
    EXPECT_STREQ(Parser_ValueText(&static_cast<SCRIPT_VALUE*>(v->values)[3]), "kept");
    // A script still reads and writes it safely.
    Run(rootObject, "t[3] = 'new';");
    EXPECT_STREQ(Parser_ValueText(&static_cast<SCRIPT_VALUE*>(v->values)[3]), "new");
}

// Count 2 in a capacity of 8. Writing w[5] raises the count to 6 (index + 1) and puts 3 in
// pending, while writing w[1] below the count leaves it at 6.
TEST_F(VariableTest, ScriptWriteBack)
{
    VARIABLE* v = Object_CreateVariable(rootObject, "w", 8, VARIABLE_RUNTIME, 1);
    ASSERT_NE(v, nullptr);
    Variable_SetCount(v, 2);
    Run(rootObject, "w[5] = 3;");
    EXPECT_EQ(v->symbol.count, 6u);
    EXPECT_EQ(F(v, 5, true), 3.0f);
    Run(rootObject, "w[1] = 4;");
    EXPECT_EQ(v->symbol.count, 6u);
    // Past the capacity nothing is written and nothing breaks.
    Variable_Evaluator(&v->symbol, 8, 1);
    Variable_Evaluator(&v->symbol, 100, 3);
    EXPECT_EQ(v->symbol.count, 6u);
}

// A script write to the built-in x is clamped from 1.7 to 1.0 in both value and pending. The
// unlimited wide keeps 1.7. The object is flagged OBJECT_PARAM_FROM_OUTSIDE.
TEST_F(VariableTest, BuiltInClampsScriptWrites)
{
    TESTOBJECT* o = CreateTest("Pad");
    ASSERT_NE(o, nullptr);
    Run(o, "x = 1.7; wide = 1.7;");
    EXPECT_EQ(F(&o->x, 0), 1.0f);
    EXPECT_EQ(F(&o->x, 0, true), 1.0f);
    EXPECT_EQ(F(&o->wide, 0), 1.7f);
    EXPECT_TRUE(o->objectFlags & OBJECT_PARAM_FROM_OUTSIDE);
    EXPECT_TRUE(o->x.flags & VARIABLE_CHANGED);
    // The low byte holds the default flags: x sends with MIDI scaling, wide only sends.
    EXPECT_EQ(o->x.flags & 0xFF, VARIABLE_SEND | VARIABLE_MIDI_SCALE);
    EXPECT_EQ(o->wide.flags & 0xFF, VARIABLE_SEND);
    // Built-ins never change their count; a start past it does nothing.
    Variable_Evaluator(&o->x.symbol, 1, 1);
    EXPECT_EQ(o->x.symbol.count, 1u);
}

// The entries are statuses times numbers. 0x90 to 0x93 with 60 to 62 gives 4*3 = 12. 0x40 is a
// MIDI data byte, not a status, so it gives 0. The reversed range 10 to 7 still spans 4 numbers.
// 0xC0 to 0xC2 gives one entry per status, 3, and 0xF8 gives 1.
TEST_F(VariableTest, MidiMapping)
{
    struct CASE {
        u16 first, last, n1, n2;
        u32 entries;
    } cases[] = {{0x90, 0x93, 60, 62, 12},
                 {0x40, 0x40, 0, 0, 0},
                 {0xB0, 0xB0, 10, 7, 4},
                 {0xC0, 0xC2, 0, 0, 3},
                 {0xF8, 0xF8, 0, 0, 1}};
    for (const CASE& c : cases) {
        VARIABLE* v = Object_CreateVariable(rootObject, "m", 1, VARIABLE_RUNTIME, 1);
        ASSERT_NE(v, nullptr);
        v->midi.firstStatus = c.first;
        v->midi.lastStatus = c.last;
        v->midi.firstNumber = c.n1;
        v->midi.lastNumber = c.n2;
        Variable_RebuildMidiMapping(engine, &v->midi, 1);
        EXPECT_EQ(v->midi.mapping ? u32(v->midi.mapping->count) : 0u, c.entries) << c.first;
        // Each variable is freed inside the loop, so the name "m" can be defined again.
        Variable_Free(v);
    }
    VARIABLE* v = Object_CreateVariable(rootObject, "m", 1, VARIABLE_RUNTIME, 1);
    v->midi.firstStatus = 0x90;
    v->midi.lastStatus = 0x93;
    v->midi.firstNumber = 60;
    v->midi.lastNumber = 62;
    Variable_RebuildMidiMapping(engine, &v->midi, 1);
    // The slot for the last status, 0x93, and the last number, 62, points back to the variable.
    // Freeing the variable empties that slot.
    EXPECT_EQ(engine->midiMap.voice[1][3][62].first->owner, v);
    Variable_Free(v);
    EXPECT_EQ(engine->midiMap.voice[1][3][62].count, 0u);
}

// Cleaning drops spaces, control bytes and non-ASCII bytes and puts a leading slash in front: "
// fader x" becomes "/faderx" and "" becomes "/". A custom address is registered with the engine
// and removed again when the variable is freed.
TEST_F(VariableTest, OscAddressCleaning)
{
    struct CASE {
        const char* text;
        const char* address;
    } cases[] = {{" fader x", "/faderx"}, {"", "/"}, {"/a/b", "/a/b"}, {"\t\x01z\xC3\xA9", "/z"}};
    for (const CASE& c : cases) {
        cstring<256> out;
        Osc_CleanAddress(&out, c.text);
        EXPECT_EQ(Str(&out), c.address);
    }
    VARIABLE* v = Object_CreateVariable(rootObject, "o", 1, VARIABLE_RUNTIME | VARIABLE_CUSTOM_OSC, 1);
    Variable_SetOscAddress(v, " my addr");
    EXPECT_EQ(Str(&v->oscAddress), "/myaddr");
    EXPECT_EQ(engine->oscAddresses.count, 1u);
    Variable_Free(v);
    EXPECT_EQ(engine->oscAddresses.count, 0u);
}

// "2*3" compiles to 6. The invalid "2*" returns false but its text is kept. A second "a" is
// refused with an "already exist" error. A 256-value variable refused by a 10-byte headroom gives
// back everything it took, so budgetUsed is unchanged.
TEST_F(VariableTest, ExpressionAndRefusedDefinitions)
{
    VARIABLE* a = Object_CreateVariable(rootObject, "a", 1, VARIABLE_RUNTIME, 1);
    ASSERT_TRUE(Variable_SetExpression(a, "2*3"));
    EXPECT_EQ(F(a, 0), 6.0f);
    EXPECT_FALSE(Variable_SetExpression(a, "2*"));
    EXPECT_EQ(Str(&a->expression), "2*");
    EXPECT_EQ(Object_CreateVariable(rootObject, "a", 1, VARIABLE_RUNTIME, 1), nullptr);
    EXPECT_NE(std::string(Sys_GetLastError() ? Sys_GetLastError() : "").find("already exist"), std::string::npos);
    u32 used = engine->budgetUsed;
    engine->budgetCapacity = used + 10;
    EXPECT_EQ(Object_CreateVariable(rootObject, "big", 256, VARIABLE_RUNTIME, 1), nullptr);
    engine->budgetCapacity = 0x8000000;
    EXPECT_EQ(engine->budgetUsed, used);
}

// Expressions and OSC addresses keep every text up to 255 characters and cut
// longer ones there, whether the text stays in the record or grows into a
// block; copies and destruction give every block back (the leak check).
TEST_F(VariableTest, TextsGrowToTheirLimits)
{
    // The lengths sit on both sides of 16, 32 and 255, plus one well past the limit at 400.
    const u32 lengths[] = {0, 15, 16, 31, 32, 100, 254, 255, 256, 400};
    for (u32 length : lengths) {
        SCOPED_TRACE(length);
        std::string text(length, '1');
        VARIABLE* v = Object_CreateVariable(rootObject, "t", 1, VARIABLE_RUNTIME | VARIABLE_CUSTOM_OSC, 1);
        ASSERT_NE(v, nullptr);
        Variable_SetExpression(v, text.c_str());
        std::string address = "/" + text;
        Variable_SetOscAddress(v, address.c_str());
        // The expression keeps at most 255 characters, so 400 keeps 255.
        u32 kept = length < 255 ? length : 255;
        EXPECT_EQ(Str(&v->expression), text.substr(0, kept));
        // The address is "/" plus the text, so at most 254 ones survive. Zero fill runs up to
        // (length + 4) & ~3: a length of 16 zeroes bytes 16 to 19, and 255 zeroes byte 255.
        EXPECT_EQ(Str(&v->oscAddress), address.substr(0, 255));
        // The address is sent with its zero fill to the next 4-byte boundary.
        for (u32 i = v->oscAddress.length; i < ((v->oscAddress.length + 4) & ~3u); i++)
            EXPECT_EQ(v->oscAddress.text[i], 0) << i;
        // The copy is built in aligned raw storage and destroyed by hand. Changing v's expression
        // afterwards must leave the copy's text alone.
        alignas(VARIABLE) unsigned char storage[sizeof(VARIABLE)];
        VARIABLE* copy = reinterpret_cast<VARIABLE*>(storage);
        Variable_CopyConstruct(copy, v);
        EXPECT_EQ(Str(&copy->expression), text.substr(0, kept));
        Variable_SetExpression(v, "2");
        EXPECT_EQ(Str(&copy->expression), text.substr(0, kept));
        copy->owner = nullptr;
        copy->~VARIABLE();
        Variable_Free(v);
    }
}

// A block the budget refuses leaves no half-written text or value array
// behind, and says why.
TEST_F(VariableTest, RefusedTextAndMidiBlocks)
{
    VARIABLE* v = Object_CreateVariable(rootObject, "r", 1, VARIABLE_RUNTIME, 0);
    ASSERT_NE(v, nullptr);
    std::string longText = "1";
    // A 101-character text that evaluates to 101, too long to stay in the record.
    for (int i = 0; i < 50; i++) longText += "+2";
    // Only 8 bytes of headroom: enough for "1+2", which stays in the record, but not for a block.
    engine->budgetCapacity = engine->budgetUsed + 8;
    EXPECT_TRUE(Variable_SetExpression(v, "1+2")); // stays in the record
    EXPECT_EQ(F(v, 0), 3.0f);
    // The refused text leaves the expression empty and uncompiled, with a message naming r.
    EXPECT_FALSE(Variable_SetExpression(v, longText.c_str()));
    EXPECT_EQ(Str(&v->expression), "");
    EXPECT_NE(v->symbol.code.state, CODE_COMPILED);
    EXPECT_STREQ(Sys_GetLastError(), "Not enough memory for the expression of r");
    // The refused extra count leaves the count at 0, and the MIDI send returns 0 with its own
    // message, leaving sentOnce unset.
    EXPECT_EQ(MidiRoute_SetExtraCount(&v->midi, 5), nullptr);
    EXPECT_EQ(v->midi.extraCount, 0);
    v->midi.firstStatus = 0xF0;
    EXPECT_EQ(Variable_SendMidi(&engine->midiPorts[0], v, nullptr), 0);
    EXPECT_EQ(v->midi.sentOnce, 0);
    EXPECT_STREQ(Sys_GetLastError(), "Not enough memory for the MIDI output");
    engine->budgetCapacity = 0x8000000;
    EXPECT_TRUE(Variable_SetExpression(v, longText.c_str()));
    // With the budget restored, a request for 300 extra entries is cut to MIDI_EXTRA_MAX, and the
    // send now succeeds.
    u16* extra = MidiRoute_SetExtraCount(&v->midi, 300);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(v->midi.extraCount, MIDI_EXTRA_MAX);
    EXPECT_EQ(Variable_SendMidi(&engine->midiPorts[0], v, nullptr), 1);
    Variable_Free(v);
}
