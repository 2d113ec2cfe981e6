// OSC input and OSC targets: parsing in place with every read bounded,
// bundles, interface selection, variables, scripts and object attributes,
// and the bundles the targets build.
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/error.h"
#include "link/osc_codec.h"
#include "runtime/builtins.h"
#include "runtime/device_link.h"
#include "script/vm.h"
#include "tests/runtime/engine_test_util.h"

// Shared helpers for the OSC tests: every datagram goes straight into the engine's dispatch, and
// values are read back whether the variable stores plain floats or script values.
class EngineOscTest : public RuntimeTest {
protected:
    // Variables created with a last argument of 0 keep a plain float array (SYMBOL_FLOATS); the
    // others keep SCRIPT_VALUEs, converted here with Parser_ToFloat so both kinds compare as
    // floats.
    float F(VARIABLE* v, int i)
    {
        if (v->symbol.valueKind == SYMBOL_FLOATS) return static_cast<float*>(v->values)[i];
        return Parser_ToFloat(&static_cast<SCRIPT_VALUE*>(v->values)[i]);
    }
    // The whole byte vector is handed over as one datagram.
    void Feed(const Bytes& b) { Engine_DispatchOscDatagram(engine, b.data(), u32(b.size())); }
};

TEST_F(EngineOscTest, VectorOfOneFloat)
{
    OscMsg m("/a", ",f");
    m.F32(0.5f);
    // OSC layout: "/a" and ",f" are each null-padded to 4 bytes, then 0.5f as a big-endian IEEE
    // float (0x3F000000).
    const Bytes expected = {0x2F, 0x61, 0, 0, 0x2C, 0x66, 0, 0, 0x3F, 0, 0, 0};
    EXPECT_EQ(m.bytes, expected);
    VARIABLE* v = Object_CreateVariable(rootObject, "a", 1, VARIABLE_RUNTIME, 0);
    ASSERT_NE(v, nullptr);
    Feed(m.bytes);
    EXPECT_EQ(F(v, 0), 0.5f);
}

// Each row: a datagram and the value the variable "/v" holds afterwards (it
// starts at 7); malformed messages leave it alone.
TEST_F(EngineOscTest, EdgeCases)
{
    // Four slots of script values; only slot 0 is checked, and it is reset to 7 before each row so
    // a rejected datagram shows as 7.
    VARIABLE* v = Object_CreateVariable(rootObject, "v", 4, VARIABLE_RUNTIME, 1);
    ASSERT_NE(v, nullptr);
    auto msg = [](const char* addr, const char* tags, std::vector<float> fs) {
        OscMsg m(addr, tags);
        for (float f : fs) m.F32(f);
        return m.bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        float expected;
    };
    // No null byte anywhere, so the address never ends inside the datagram.
    Bytes unterminated = {'/', 'v', 'v', 'v'};
    Bytes noComma = msg("/v", "xf", {1.0f});
    Bytes missingData = msg("/v", ",f", {});
    // Each 'h' tag asks for 8 bytes of data and none follow, so the first read already runs past
    // the end.
    OscMsg h("/v", (std::string(",") + std::string(368, 'h')).c_str());
    OscMsg openString("/v", ",s");
    openString.Raw({'a', 'b', 'c', 'd'});
    OscMsg hClamp("/v", ",h");
    // INT64_MAX as an 'h' argument; the variable gets INT32_MAX, not a wrapped value.
    hClamp.Raw({0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // 18 bytes: the 16-byte bundle header plus only part of the 4-byte size of the first element.
    Bytes shortBundle = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    Bytes zeroThenMessage = Bundle({Bytes(), msg("/v", ",f", {3.0f})});
    Bytes hugeSize = Bundle({msg("/v", ",f", {4.0f})});
    // Byte 16 is the high byte of the first element's big-endian size, so setting it makes the
    // size at least 0x80000000 and the bundle is abandoned.
    hugeSize[16] = 0x80;
    std::vector<Case> cases = {
        {"plain message", msg("/v", ",f", {2.0f}), 2.0f},
        {"unterminated address", unterminated, 7.0f},
        {"tags without comma", noComma, 7.0f},
        {"argument past the end", missingData, 7.0f},
        {"368 h tags without data", h.bytes, 7.0f},
        {"unterminated string argument", openString.bytes, 7.0f},
        {"int64 clamps to int32", hClamp.bytes, 2147483647.0f},
        {"bundle under 20 bytes", shortBundle, 7.0f},
        {"empty element then message", zeroThenMessage, 3.0f},
        {"size 0x80000000 ends the bundle", hugeSize, 7.0f},
    };
    for (const Case& c : cases) {
        // Reset first, so each row is judged alone.
        Parser_SetFloat(&static_cast<SCRIPT_VALUE*>(v->values)[0], 7.0f);
        Feed(c.bytes);
        EXPECT_EQ(F(v, 0), c.expected) << c.what;
    }
}

// The script appends each argument as a decimal digit, so the order bundle elements are handled in
// shows in v: 1, 2, 3 give 123.
TEST_F(EngineOscTest, BundleOrderAndOversizedElement)
{
    VARIABLE* v = Object_CreateVariable(rootObject, "v", 1, VARIABLE_RUNTIME, 1);
    ASSERT_NE(v, nullptr);
    SCRIPT* s = Object_AddScript(rootObject, "took(OSC_ARGS)");
    ASSERT_NE(s, nullptr);
    s->triggerType = TRIGGER_OSC;
    s->source.Assign("v = v * 10 + OSC_ARGS[0];");
    ASSERT_TRUE(Script_Compile(s)) << Str(&engine->vm.error);
    Parser_SetFloat(&static_cast<SCRIPT_VALUE*>(v->values)[0], 0.0f);
    auto m = [](float f) {
        OscMsg x("/took", ",f");
        x.F32(f);
        return x.bytes;
    };
    Feed(Bundle({m(1), m(2), m(3)}));
    EXPECT_EQ(F(v, 0), 123.0f);
    Parser_SetFloat(&static_cast<SCRIPT_VALUE*>(v->values)[0], 0.0f);
    Bytes b = Bundle({m(4), m(5)});
    // Offset 20 is where the first element starts (16-byte header, 4-byte size); past it, +3 hits
    // the low byte of the second size, now larger than what is left. The first message still
    // counts, so v ends at 4.
    b[20 + m(4).size() + 3] = 200; // the second size runs past the datagram
    Feed(b);
    EXPECT_EQ(F(v, 0), 4.0f);
}

// The variable holds 256 slots and starts with a count of 1; 300 true tags raise the count only to
// 256, and the last slot holds 1.
TEST_F(EngineOscTest, ThreeHundredTrueTagsGiveTwoHundredFiftySix)
{
    VARIABLE* v = Object_CreateVariable(rootObject, "v", 256, VARIABLE_RUNTIME, 1);
    ASSERT_NE(v, nullptr);
    Variable_SetSize(v, 256, 0);
    Variable_SetCount(v, 1);
    OscMsg m("/v", (std::string(",") + std::string(300, 'T')).c_str());
    Feed(m.bytes);
    EXPECT_EQ(v->symbol.count, 256u);
    EXPECT_EQ(F(v, 255), 1.0f);
}

// A lone argument to /interface selects a window by index or name: -3 gives the first, 1.9 the
// second, a name its window, and index 5, past the end, leaves the selection as it was.
TEST_F(EngineOscTest, InterfaceSelection)
{
    WINDOW* a = Window_Create("VONDINTERFACE", "first", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 100, 100, 0));
    WINDOW* b = Window_Create("VONDINTERFACE", "second", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 100, 100, 0));
    ASSERT_TRUE(a && b);
    OscMsg i("/interface", ",i");
    i.I32(-3);
    Feed(i.bytes);
    EXPECT_EQ(engine->currentInterface, a);
    OscMsg f("/interface", ",f");
    f.F32(1.9f);
    Feed(f.bytes);
    EXPECT_EQ(engine->currentInterface, b);
    EXPECT_EQ(Parser_ToInt(&engine->currentInterfaceValue), Window_GetIndex(b));
    OscMsg s("/interface", ",s");
    s.Str(a->text.text);
    Feed(s.bytes);
    EXPECT_EQ(engine->currentInterface, a);
    OscMsg far("/interface", ",i");
    far.I32(5);
    Feed(far.bytes);
    EXPECT_EQ(engine->currentInterface, a);
    // Any other form goes by address, like every other message.
    VARIABLE* v = Object_CreateVariable(rootObject, "interface", 2, VARIABLE_RUNTIME, 1);
    ASSERT_NE(v, nullptr);
    OscMsg two("/interface", ",ii");
    two.I32(1);
    two.I32(0);
    Feed(two.bytes);
    EXPECT_EQ(engine->currentInterface, a);
    EXPECT_EQ(Parser_ToInt(&static_cast<SCRIPT_VALUE*>(v->values)[0]), 1);
    EXPECT_EQ(Engine_DispatchOscAddress(engine, two.bytes.data(), u32(two.bytes.size())), 1);
    OscMsg nobody("/nobody", ",i");
    nobody.I32(1);
    EXPECT_EQ(Engine_DispatchOscAddress(engine, nobody.bytes.data(), u32(nobody.bytes.size())), 0);
}

// A "@name" string followed by a value writes that attribute of the object addressed by its text;
// the name without a value leaves the attribute untouched.
TEST_F(EngineOscTest, ObjectAttributeNeedsAtAndValue)
{
    TESTOBJECT* t = CreateTest("knob");
    ASSERT_NE(t, nullptr);
    OscMsg m((std::string("/") + t->text.text).c_str(), ",sf");
    m.Str("@weights");
    m.F32(0.75f);
    Feed(m.bytes);
    EXPECT_EQ(t->weights[0], 0.75f);
    OscMsg alone((std::string("/") + t->text.text).c_str(), ",s");
    alone.Str("@weights");
    t->weights[0] = 0.1f;
    Feed(alone.bytes);
    EXPECT_EQ(t->weights[0], 0.1f);
}

// Rectangles from the network and from scripts are held to the window
// system's limits on the way in (UBSan stops on the overflow they once made).
TEST_F(EngineOscTest, RectsFromOutsideStayWithinTheLimits)
{
    Engine_RegisterCatalogue(engine);
    const i32 L = WINDOW_COORD_LIMIT, MAX = INT32_MAX;
    // With named set, the four numbers follow an "@rect" string and go to the object's attribute;
    // without it they are the arguments of the script below.
    auto rect = [](const char* address, const char* tags, std::vector<i32> v, bool named) {
        OscMsg m(address, tags);
        if (named) m.Str("@rect");
        for (i32 x : v) m.I32(x);
        return m.bytes;
    };
    struct CASE {
        const char* what;
        Bytes osc;           // a datagram, or
        const char* text;    // a text as the device link hands it over
        WINDOWRECT expected; // ANY: not compared
    };
    // INT32_MIN marks fields the test does not compare; the bounds checks after the loop still
    // apply to them.
    const i32 ANY = INT32_MIN;
    const CASE cases[] = {
        {"OSC @rect", rect("/Fader", ",siiii", {0, 0, MAX, 100}, true), nullptr, {0, 0, L, 100}},
        {"OSC @rect, negative", rect("/Fader", ",siiii", {-MAX - 1, -5, -1, MAX}, true), nullptr, {-L, -5, 0, L}},
        {"OSC @rect, floats",
         [] {
             OscMsg m("/Fader", ",sffff");
             m.Str("@rect");
             // 3e9 and -3e9 end at the limits, NaN gives 0, and 12.5 becomes 12.
             for (float f : {3e9f, -3e9f, std::numeric_limits<float>::quiet_NaN(), 12.5f}) m.F32(f);
             return m.bytes;
         }(),
         nullptr,
         {L, -L, 0, 12}},
        {"setobjectrect, x", rect("/place", ",iiii", {MAX, 0, 10, 10}, false), nullptr, {L, 0, 10, 10}},
        {"setobjectrect, width", rect("/place", ",iiii", {1, 2, MAX, 10}, false), nullptr, {1, 2, L, 10}},
        // The object class keeps itself inside its page: within the limits is all.
        {"link width",
         {},
         "<WINDOW class=\"TestObject\" text=\"Fader\" x=\"0\" width=\"2147483647\"/>",
         {0, ANY, ANY, ANY}},
        {"link x", {}, "<WINDOW class=\"TestObject\" text=\"Fader\" x=\"2147483647\"/>", {ANY, ANY, ANY, ANY}},
        {"link plain x, width", {}, "<WINDOW x=\"2147483647\" width=\"2147483647\"/>", {L, ANY, L, ANY}},
        {"link y alone", {}, "<WINDOW y=2147483647>", {ANY, L, ANY, ANY}},
    };
    // Each case starts from a host without children, so host->first is the window the case made.
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.what);
        Window_DestroyChildren(host);
        WINDOW* target = nullptr;
        if (k.text) {
            ASSERT_EQ(Engine_ReadText(engine, k.text), 1) << Sys_GetLastError();
            target = host->first;
        } else {
            TESTOBJECT* t = CreateTest("Fader");
            ASSERT_NE(t, nullptr);
            SCRIPT* s = Object_AddScript(rootObject, "place(OSC_ARGS)");
            ASSERT_NE(s, nullptr);
            s->triggerType = TRIGGER_OSC;
            // OSC_ARGS, the four integers, go to setobjectrect, the path a script takes to set a
            // rectangle.
            s->source.Assign("setobjectrect(findobject('Fader'), OSC_ARGS);");
            ASSERT_TRUE(Script_Compile(s)) << Str(&engine->vm.error);
            Feed(k.osc);
            delete s;
            target = t;
        }
        ASSERT_NE(target, nullptr);
        const WINDOWRECT& r = target->rect;
        const int got[4] = {r.x, r.y, r.width, r.height};
        const int want[4] = {k.expected.x, k.expected.y, k.expected.width, k.expected.height};
        // Whatever the expected values, position stays within ±L and size within 0..L.
        EXPECT_TRUE(r.x >= -L && r.x <= L && r.y >= -L && r.y <= L);
        EXPECT_TRUE(r.width >= 0 && r.width <= L && r.height >= 0 && r.height <= L);
        for (int i = 0; i < 4; i++)
            if (want[i] != ANY) {
                EXPECT_EQ(got[i], want[i]) << "field " << i;
            }
        // The screen rectangle, derived from the clamped one, must not come out with a negative
        // width either.
        WINDOWRECT screen;
        Window_GetScreenRect(target, &screen);
        EXPECT_GE(screen.width, 0);
    }
}

// In editorMode 0 a variable with a custom address answers only to that address; in editorMode 1
// its plain name "/v" reaches it too.
TEST_F(EngineOscTest, CustomAddressAndModes)
{
    VARIABLE* v = Object_CreateVariable(rootObject, "v", 1, VARIABLE_RUNTIME | VARIABLE_CUSTOM_OSC, 0);
    ASSERT_NE(v, nullptr);
    Variable_SetOscAddress(v, "/custom");
    auto send = [&](const char* address, float f) {
        OscMsg m(address, ",f");
        m.F32(f);
        Feed(m.bytes);
    };
    engine->editorMode = 0;
    send("/v", 1.0f);
    EXPECT_EQ(F(v, 0), 0.0f);
    send("/custom", 2.0f);
    EXPECT_EQ(F(v, 0), 2.0f);
    engine->editorMode = 1;
    send("/v", 3.0f);
    EXPECT_EQ(F(v, 0), 3.0f);
}

TEST_F(EngineOscTest, ParamScaleAndClamp)
{
    TESTOBJECT* t = CreateTest("fader");
    ASSERT_NE(t, nullptr);
    VARIABLE* x = &t->x;
    OscMsg m((std::string("/") + t->text.text + "/x").c_str(), ",f");
    m.F32(2.0f);
    Feed(m.bytes);
    // Without scaling, parameter values from OSC are clamped to 0..1, so 2.0 gives 1.
    EXPECT_EQ(F(x, 0), 1.0f); // clamped to 0..1
    x->flags |= VARIABLE_OSC_SCALE;
    x->oscScaleMin = 0;
    x->oscScaleMax = 127;
    // With scaling, 63.5 × 1/127 gives 0.5; the object is then flagged as set from outside.
    x->oscScaleFactor = 1.0f / 127;
    OscMsg s((std::string("/") + t->text.text + "/x").c_str(), ",f");
    s.F32(63.5f);
    Feed(s.bytes);
    EXPECT_FLOAT_EQ(F(x, 0), 0.5f);
    EXPECT_TRUE(t->objectFlags & OBJECT_PARAM_FROM_OUTSIDE);
}

TEST_F(EngineOscTest, AddMessageRefusesWhatNoBundleHolds)
{
    OSC_TARGET* t = &engine->oscTargets[0];
    std::vector<u8> big(OSC_MESSAGE_MAX + 4, 0);
    // A message larger than OSC_MESSAGE_MAX is refused and leaves the bundle empty.
    EXPECT_EQ(OscTarget_AddMessage(t, big.data(), u32(big.size())), 0);
    EXPECT_EQ(t->bundleLength, 0u);
    EXPECT_EQ(OscTarget_AddMessage(t, big.data(), OSC_MESSAGE_MAX), 1);
    // One message of OSC_MESSAGE_MAX bytes plus the 16-byte header and its 4-byte size fills the
    // bundle exactly to OSC_DATAGRAM_MAX.
    EXPECT_EQ(t->bundleLength, OSC_DATAGRAM_MAX);
    const u8 header[16] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(t->bundle, header, 16), 0);
    // A full bundle without an address is dropped to make room.
    EXPECT_EQ(OscTarget_AddMessage(t, big.data(), 8), 1);
    // The new bundle holds only the 8-byte message: 16 + 4 + 8 = 28 bytes.
    EXPECT_EQ(t->bundleLength, 16u + 4 + 8);
}

TEST_F(EngineOscTest, SendVariableWritesTextsAsStrings)
{
    VARIABLE* v = Object_CreateVariable(rootObject, "mix", 3, VARIABLE_RUNTIME, 1);
    ASSERT_NE(v, nullptr);
    SCRIPT_VALUE* a = static_cast<SCRIPT_VALUE*>(v->values);
    Parser_SetInt(&a[0], 5);
    Parser_SetCString(&a[1], "hello");
    Parser_SetFloat(&a[2], 0.5f);
    OSC_TARGET* t = &engine->oscTargets[1];
    // Slot types pick the tags: an int, a text and a float become ",isf", with the message after
    // the header and its size at offset 20.
    ASSERT_EQ(OscTarget_SendVariable(t, v), 1);
    OscMsg m("/mix", ",isf");
    m.I32(5);
    m.Str("hello");
    m.F32(0.5f);
    ASSERT_EQ(t->bundleLength, 16 + 4 + m.bytes.size());
    EXPECT_EQ(Bytes(t->bundle + 20, t->bundle + t->bundleLength), m.bytes);
    // Read back by the input side, the text stays a text.
    Parser_SetInt(&a[1], 0);
    // The target's bundle is fed back as input; "/mix" reaches the same variable, and slot 1 turns
    // from 0 back into the text.
    Feed(Bytes(t->bundle, t->bundle + t->bundleLength));
    EXPECT_STREQ(Parser_ValueText(&a[1]), "hello");
    // A message above what a bundle holds writes nothing.
    v->flags |= VARIABLE_CUSTOM_OSC;
    Variable_SetOscAddress(v, ("/" + std::string(250, 'a')).c_str());
    Variable_SetSize(v, 256, 0);
    Variable_SetCount(v, 256);
    // 256 texts of 8 bytes under a 251-byte address make a message larger than a bundle holds, so
    // nothing is written.
    for (int i = 0; i < 256; i++) Parser_SetCString(&static_cast<SCRIPT_VALUE*>(v->values)[i], "abcdefgh");
    t->bundleLength = 0;
    EXPECT_EQ(OscTarget_SendVariable(t, v), 0);
    EXPECT_EQ(t->bundleLength, 0u);
}

TEST_F(EngineOscTest, NormalizeAddressAndByteSum)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"  a b", "/ab"}, {"/x\x01y", "/xy"}, {"\x80\x81", "/"}, {"", "/"}, {"//k", "//k"}};
    for (auto& c : cases) {
        cstring<64> s;
        Osc_NormalizeAddress(&s, c.in);
        EXPECT_STREQ(s.text, c.out) << c.in;
    }
    EXPECT_EQ(Str_ByteSum(""), 0);
    // The cases show twice the sum of the bytes read as signed chars: "a" gives 194 and 0xFF gives
    // -2.
    EXPECT_EQ(Str_ByteSum("a"), 2 * 'a');
    EXPECT_EQ(Str_ByteSum("\xff"), -2);
}
