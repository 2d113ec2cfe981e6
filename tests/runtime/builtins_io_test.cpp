// The output built-ins, read back where they arrive: MIDI from the in-process
// "Tavik Out 0" port through a reading handle (and libasound's MIDI coder),
// keyboard/mouse events from the "KbMouse 0" port, OSC from target 0's
// bundle through liblo.
#include <alsa/asoundlib.h>
#include <lo/lo.h>

#include <string>
#include <vector>

#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"
#include "tests/runtime/builtins_fixture.h"

// One MIDI message as raw bytes; a vector of these compares whole message sequences, order
// included, in a single EXPECT_EQ.
typedef std::vector<u8> BYTES;

// Wires the engine's MIDI port 0 and keyboard/mouse target 0 to in-process ports that the test can
// read back. Built-ins given index 0 write here; the indexes 8 and -1 used in the cases have
// nothing to write to.
class BuiltinsIoTest : public BuiltinsTest {
protected:
    void SetUp() override
    {
        BuiltinsTest::SetUp();
        midiOut = Midi_Ports.CreatePort(0, "Tavik Out 0", nullptr, nullptr, 0);
        // The reader opens the port by the name just created, so what the engine writes through
        // midiOut comes back through midiReader.
        midiReader = Midi_Ports.OpenPort(0, "Tavik Out 0");
        kbMouse = KbMouse_Ports.CreatePort(0, "KbMouse 0", nullptr, nullptr, 0);
        // All three handles must exist before the engine is given them, so no built-in ever writes
        // to a null port.
        ASSERT_TRUE(midiOut && midiReader && kbMouse);
        engine->midiPorts[0].output = midiOut;
        engine->kbMouseTargets[0].port = kbMouse;
    }
    void TearDown() override
    {
        // The reading handle is closed before the port it reads.
        Midi_Ports.ClosePort(midiReader);
        Midi_Ports.ClosePort(midiOut);
        KbMouse_Ports.DeletePort(kbMouse);
        BuiltinsTest::TearDown();
    }
    // The MIDI messages written since the last call.
    std::vector<BYTES> Midi()
    {
        std::vector<BYTES> out;
        u8 bytes[512];
        // Each nonzero ReadPort result becomes one message, and the loop ends when nothing is
        // queued, so every call drains the port and the next case starts empty.
        while (u32 n = Midi_Ports.ReadPort(midiReader, bytes, sizeof bytes, nullptr))
            out.emplace_back(bytes, bytes + n);
        return out;
    }
    // The keyboard/mouse words written since the last call.
    std::vector<i32> Events()
    {
        std::vector<i32> out;
        u8 bytes[1024];
        // A single read of the queue is grouped into big-endian 32-bit words, and a trailing
        // partial word is dropped. For example, bytes 00 00 00 05 give 5, and FF FF FF C8 give
        // -56.
        u32 n = KbMouse_Ports.ReadPort(kbMouse, bytes, sizeof bytes, nullptr);
        for (u32 i = 0; i + 4 <= n; i += 4)
            out.push_back(i32(u32(bytes[i]) << 24 | u32(bytes[i + 1]) << 16 | u32(bytes[i + 2]) << 8 | bytes[i + 3]));
        return out;
    }

    // Raw port handles owned by the fixture: created in SetUp and released in TearDown.
    void* midiOut = nullptr;
    void* midiReader = nullptr;
    void* kbMouse = nullptr;
};

// Each case gives an expression, the text it must evaluate to, and the messages the port must then
// hold. For noteout(0, 60, 100, 1): status 0x90 for channel 1, note 0x3C, velocity 0x64. Channel
// 16 gives 0x9F, and fractional arguments are cut (0.9 to 0, 60.7 to 60, 1.2 to 1). The pitch-bend
// bytes match a value scaled to 0..16383 and rounded: 64 of 0..128 gives 8191.5, then 8192 =
// 0x2000, sent LSB 0x00 and MSB 0x40.
TEST_F(BuiltinsIoTest, MidiMessages)
{
    struct CASE {
        const char* expression;
        const char* result;
        std::vector<BYTES> sent;
    } cases[] = {
        {"noteout(0, 60, 100, 1)", "1", {{0x90, 0x3C, 0x64}}},
        {"noteout(0, 60, 100, 16)", "1", {{0x9F, 0x3C, 0x64}}},
        {"noteout(0, 60, 100, 0)", "0", {}},
        {"noteout(0, 60, 100, 17)", "0", {}},
        {"noteout(0, 60, 100, 257)", "1", {{0x90, 0x3C, 0x64}}},
        {"noteout(0.9, 60.7, 100, 1.2)", "1", {{0x90, 0x3C, 0x64}}},
        {"noteout(8, 60, 100, 1)", "0", {}},
        {"noteout(-1, 60, 100, 1)", "0", {}},
        {"noteout('0', 60, 100, 1)", "0", {}},
        {"noteout(0, 60, 100, '1')", "0", {}},
        // In place: an array target keeps its other elements.
        {"noteout({0, 5}, 60, 100, 1)", "1,5", {{0x90, 0x3C, 0x64}}},
        {"ctlout(0, 7, 200, 1)", "1", {{0xB0, 0x07, 0xC8}}},
        {"polypressureout(0, 60, 10, 3)", "1", {{0xA2, 0x3C, 0x0A}}},
        {"programchangeout(0, 5, 2)", "1", {{0xC1, 0x05}}},
        {"channelpressureout(0, 9, 1)", "1", {{0xD0, 0x09}}},
        {"pitchbendout(0, 0.5, 0, 1, 1)", "0", {}},
        {"pitchbendout(0, 64, 0, 128, 1)", "1", {{0xE0, 0x00, 0x40}}},
        {"pitchbendout(0, 128, 0, 128, 1)", "1", {{0xE0, 0x7F, 0x7F}}},
        {"pitchbendout(0, 1.01, 0, 1.01, 1)", "1", {{0xE0, 0x7F, 0x7F}}},
        {"pitchbendout(0, 0, 0, 128, 2)", "1", {{0xE1, 0x00, 0x00}}},
        {"pitchbendout(0, 129, 0, 128, 1)", "0", {}},
        {"pitchbendout(0, 5, 10, 0, 1)", "0", {}},
        {"pitchbendout(0, 'a', 0, 128, 1)", "0", {}},
        {"sysexout(0, {67, 247, 300, -5})", "1", {{0xF0, 0x43, 0x7F, 0x00, 0xF7}}},
        {"sysexout(0, 240)", "1", {{0xF0, 0xF7}}},
        {"sysexout(8, 1)", "0", {}},
        {"midiout(0, {144, 60, 100})", "1", {{0x90, 0x3C, 0x64}}},
        {"midiout(0, {248})", "1", {{0xF8}}},
        {"midiout('x', {248})", "0", {}},
    };
    // Reading the port after every case checks that refused calls send nothing and that no bytes
    // are carried into the next case.
    for (const CASE& c : cases) {
        EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
        EXPECT_EQ(Midi(), c.sent) << c.expression;
    }
}

// The bytes the built-ins wrote are fed one at a time through libasound's MIDI coder, which turns
// a byte stream into sequencer events. This shows the messages are well formed MIDI and not just
// the expected arrays.
TEST_F(BuiltinsIoTest, MidiBytesDecodeAsMidi)
{
    ASSERT_EQ(Run("noteout(0, 37, 127, 2); pitchbendout(0, 3, 0, 4, 1); ctlout(0, 7, 64, 4); return 1;").values, "1");
    snd_midi_event_t* coder = nullptr;
    // 64 is the size of the coder's buffer.
    ASSERT_EQ(snd_midi_event_new(64, &coder), 0);
    std::vector<snd_seq_event_t> events;
    for (const BYTES& m : Midi())
        for (u8 b : m) {
            snd_seq_event_t ev;
            snd_seq_ev_clear(&ev);
            // encode_byte returns 1 only when a byte completes an event; partial messages are held
            // inside the coder.
            if (snd_midi_event_encode_byte(coder, b, &ev) == 1) events.push_back(ev);
        }
    snd_midi_event_free(coder);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, SND_SEQ_EVENT_NOTEON);
    // ALSA channels count from 0, so noteout's channel 2 reads back as 1, and ctlout's channel 4
    // as 3.
    EXPECT_EQ(events[0].data.note.channel, 1);
    EXPECT_EQ(events[0].data.note.note, 37);
    EXPECT_EQ(events[1].type, SND_SEQ_EVENT_PITCHBEND);
    // ALSA gives pitch bend centred on 0. The value 3 of 0..4 scales to 12287.25 and rounds to
    // 12287, from which 8192 is taken.
    EXPECT_EQ(events[1].data.control.value, 12287 - 8192);
    EXPECT_EQ(events[2].type, SND_SEQ_EVENT_CONTROLLER);
    EXPECT_EQ(events[2].data.control.channel, 3);
}

// More than 256 values: the first 256 go out, nothing is written past the buffer.
TEST_F(BuiltinsIoTest, MidiOutSendsAtMost256Bytes)
{
    // The handler is called directly on hand-built VM state. Registers start at the index stack,
    // run 0 holds the target 0, run 1 holds 300 values, and ops names registers 0 and 1 as the two
    // arguments.
    PARSER* ctx = &engine->vm;
    ctx->registerBase = ctx->indexStack;
    ctx->registerCount = 0;
    ctx->valueTop = 0;
    Parser_SetInt(Vm_NewRun(ctx, 1), 0);
    SCRIPT_VALUE* msg = Vm_NewRun(ctx, 300);
    for (u32 i = 0; i < 300; i++) Parser_SetInt(&msg[i], i32(i));
    u64 ops[2] = {0, 1};
    Scope_FindSymbol(&ctx->global, "midiout")->handler(ctx, ops, 2);
    // The handler leaves three registers, and the result is read from value 0, where the target
    // argument was.
    ASSERT_EQ(ctx->registerCount, 3u);
    EXPECT_EQ(Parser_ToInt(&ctx->values[0]), 1);
    std::vector<BYTES> sent = Midi();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 256u);
    // Values 0..255 each fit a byte unchanged, so byte i must equal i.
    for (u32 i = 0; i < 256; i++) EXPECT_EQ(sent[0][i], u8(i));
}

// The leading word of each event tells its kind: 0 for mouseout, 3 for mousedeltaout, 4 for
// clickout, 5 for keyout, followed by two ints. keyout turns 300 into 44 and 200 into -56, and
// 'down' is taken as 1. In keycomboout each set flag presses a key (2, 4, 1) in turn, then the
// key, then releases them in reverse order, with a 7 between the events. Its key 300 goes out as
// 300.
TEST_F(BuiltinsIoTest, KeyboardAndMouseEvents)
{
    struct CASE {
        const char* expression;
        const char* result;
        std::vector<i32> words;
    } cases[] = {
        {"mouseout(0, 10, 20.7)", "1", {0, 10, 20}},
        {"mousedeltaout(0, -3, 4)", "1", {3, -3, 4}},
        {"clickout(0, 1, 1)", "1", {4, 1, 1}},
        {"clickout(0, 0, 0)", "1", {4, 0, 0}},
        {"keyout(0, 'Q', 1)", "1", {5, 81, 1}},
        {"keyout(0, 300, 0)", "1", {5, 44, 0}},
        {"keyout(0, 200, 'down')", "1", {5, -56, 1}},
        {"keyout(8, 'Q', 1)", "0", {}},
        {"mouseout('0', 1, 1)", "0", {}},
        {"keycomboout(0, 1, 0, 1, 'a')", "1", {5, 2, 1, 7, 5, 1, 1, 7, 5, 97, 1, 5, 97, 0, 7, 5, 1, 0, 7, 5, 2, 0}},
        {"keycomboout(0, 0, 0, 0, 300)", "1", {5, 300, 1, 5, 300, 0}},
        {"keycomboout(0, 1, 1, 1, 'b')", "1", {5, 2,  1, 7, 5, 4, 1, 7, 5, 1, 1, 7, 5, 98, 1,
                                               5, 98, 0, 7, 5, 1, 0, 7, 5, 4, 0, 7, 5, 2,  0}},
        {"keycomboout(-1, 1, 1, 1, 'b')", "0", {}},
    };
    // Events() is read after every case, so refused calls must leave the queue empty.
    for (const CASE& c : cases) {
        EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
        EXPECT_EQ(Events(), c.words) << c.expression;
    }
}

// The bundle starts with a 16-byte head, "#bundle" and its NUL plus 8 more bytes. Each element is
// a 4-byte size word, here 0x18 = 24, then the message: "/a" padded to 4, ",ifs" padded to 8, int
// 1, float 2.5 (0x40200000) and "hi" padded to 4, which is 4+8+4+4+4 = 24.
TEST_F(BuiltinsIoTest, OscMessageBytes)
{
    OSC_TARGET* t = &engine->oscTargets[0];
    ASSERT_EQ(Eval("oscout(0, '/a', {1, 2.5, 'hi'})"), "1");
    const BYTES element = {0x00, 0x00, 0x00, 0x18, 0x2F, 0x61, 0x00, 0x00, 0x2C, 0x69, 0x66, 0x73, 0x00, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x40, 0x20, 0x00, 0x00, 0x68, 0x69, 0x00, 0x00};
    ASSERT_EQ(t->bundleLength, 16 + element.size());
    EXPECT_EQ(BYTES(t->bundle, t->bundle + 8), BYTES({'#', 'b', 'u', 'n', 'd', 'l', 'e', 0}));
    EXPECT_EQ(BYTES(t->bundle + 16, t->bundle + t->bundleLength), element);

    int error = 0;
    // Skips the 16-byte head and the 4-byte size word to hand liblo exactly the 24 message bytes.
    lo_message m = lo_message_deserialise(t->bundle + 20, 24, &error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_STREQ(lo_message_get_types(m), "ifs");
    // liblo's arguments are not aligned for its union: read them as bytes.
    lo_arg** argv = lo_message_get_argv(m);
    i32 i;
    float f;
    memcpy(&i, argv[0], 4);
    memcpy(&f, argv[1], 4);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(f, 2.5f);
    EXPECT_STREQ(reinterpret_cast<const char*>(argv[2]), "hi");
    lo_message_free(m);
}

// Every size is checked before a byte is written; a message must fit a bundle
// beside its head and size word; object references go out as 0.
TEST_F(BuiltinsIoTest, OscMessageLimits)
{
    OSC_TARGET* t = &engine->oscTargets[0];
    struct CASE {
        u32 addressLength;
        const char* result;
    } cases[] = {
        {1443, "1"}, // 1444 + 4 + 4 = 1452 bytes: the largest a bundle holds
        {1444, "0"}, // 1456
        {1464, "0"}, // what a message buffer alone would have taken
        {1600, "0"}, // the address alone is larger than the buffer
    };
    // Text literals are short: the address comes from a variable.
    VARIABLE* addr = Object_CreateVariable(rootObject, "addr", 1, 0, 1);
    ASSERT_NE(addr, nullptr);
    for (const CASE& c : cases) {
        // Each case starts from an empty bundle, so success must leave exactly one element in it.
        t->bundleLength = 0;
        // The address has addressLength characters in all, the leading slash included. 1443
        // characters plus a NUL pad to 1444, and ",i" with its padding and the int add 8, for
        // 1452.
        std::string address = "/" + std::string(c.addressLength - 1, 'a');
        // The variable's value is written in place, bypassing any expression, and its count is set
        // to that one value.
        Parser_SetCString(static_cast<SCRIPT_VALUE*>(addr->symbol.values), address.c_str());
        addr->symbol.count = 1;
        ASSERT_EQ(Eval("oscout(0, addr, 7)"), c.result) << c.addressLength;
        EXPECT_EQ(t->bundleLength, c.result[0] == '1' ? 16 + 4 + 1452 : 0u) << c.addressLength;
    }
    // A missing target, a text target and a non-text address are all refused without adding to the
    // bundle.
    t->bundleLength = 0;
    EXPECT_EQ(Eval("oscout(8, '/a', 1)"), "0");
    EXPECT_EQ(Eval("oscout('0', '/a', 1)"), "0");
    EXPECT_EQ(Eval("oscout(0, 5, 1)"), "0");
    EXPECT_EQ(t->bundleLength, 0u);

    OBJECT* a = CreateTest("A");
    // Evaluated as a script of A, so getobject() is A. Its reference goes out as an int 0 beside
    // the 3, under the type tag ",ii".
    ASSERT_EQ(Eval("oscout(0, '/o', {getobject(), 3})", a), "1");
    const BYTES element = {0x2F, 0x6F, 0, 0, 0x2C, 0x69, 0x69, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    ASSERT_EQ(t->bundleLength, 16 + 4 + element.size());
    EXPECT_EQ(BYTES(t->bundle + 20, t->bundle + t->bundleLength), element);
}
