// The started engine's traffic: OSC made by liblo into the UDP socket, the
// engine's bundles into a liblo server, MIDI written from another thread into
// a "Tavik In" port, "Tavik Out" bytes decoded by libasound's MIDI coder, and
// host-name lookups of the OSC targets.
#include <alsa/asoundlib.h>
#include <lo/lo.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/error.h"
#include "foundation/socket.h"
#include "runtime/device_link.h"
#include "link/midi_ports.h"
#include "script/vm.h"
#include "tests/runtime/engine_net_fixture.h"
#include "tests/support/fake_clock.h"

// Runs the started engine against real peers: liblo sends OSC to the engine's UDP port and a liblo
// server receives its bundles, a second thread writes MIDI into an input port, libasound's MIDI
// coder parses what an output port carries, and a fake clock times host-name lookups.
// EngineTrafficTest adds F, which reads a float element, and TickUntil, which ticks with 2 ms
// gaps, up to 200 times, until a condition holds, because datagrams arrive asynchronously.
// OnMessage and OnBundleStart collect a liblo server's messages and bundles into Received, while
// OnMessageText and DecodedMidi turn OSC and MIDI into text for the comparisons. Each test sets
// variables and targets on the root, ticks and then polls the peers.
class EngineTrafficTest : public EngineNetTest {
protected:
    // Reads element i as a float; it suits only variables whose values are floats.
    float F(VARIABLE* v, int i = 0) { return static_cast<float*>(v->values)[i]; }
    // Ticks until the datagrams sent to the engine have been taken.
    void TickUntil(const std::function<bool()>& done)
    {
        // The cap of 200 ticks makes a lost datagram fail the checks instead of hanging the test.
        for (int i = 0; i < 200 && !done(); i++) {
            Engine_Tick(engine);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

TEST_F(EngineTrafficTest, LibloMessagesReachVariables)
{
    engine->editorMode = 1;
    ASSERT_TRUE(Start());
    VARIABLE* a = Object_CreateVariable(rootObject, "a", 1, VARIABLE_RUNTIME, 0);
    // xy's elements are read as SCRIPT_VALUE below, so one can hold an int and the other a string.
    VARIABLE* xy = Object_CreateVariable(rootObject, "xy", 2, VARIABLE_RUNTIME, 1);
    ASSERT_TRUE(a && xy);
    lo_address to = lo_address_new("127.0.0.1", "8003");
    // lo_send returns the bytes sent: "/a" pads to 4, ",f" to 4, and the float is 4, so 12.
    ASSERT_EQ(lo_send(to, "/a", "f", 0.5f), 12 + 4 - 4); // 12 bytes: the vector of one float
    lo_message m = lo_message_new();
    lo_message_add_int32(m, 7);
    lo_message_add_string(m, "seven");
    // An immediate time tag, so the bundle's message applies as soon as the engine takes the
    // bundle.
    lo_bundle b = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_bundle_add_message(b, "/xy", m);
    ASSERT_GT(lo_send_bundle(to, b), 0);
    TickUntil([&] {
        // Waits for both the single float and the two-element message of the bundle.
        return F(a) == 0.5f && xy->symbol.count == 2 && Parser_ToInt(&static_cast<SCRIPT_VALUE*>(xy->values)[0]) == 7;
    });
    EXPECT_EQ(F(a), 0.5f);
    SCRIPT_VALUE* v = static_cast<SCRIPT_VALUE*>(xy->values);
    EXPECT_EQ(Parser_ToInt(&v[0]), 7);
    EXPECT_STREQ(Parser_ValueText(&v[1]), "seven");
    lo_bundle_free_recursive(b);
    lo_address_free(to);
    // The same bytes given straight to the dispatcher give the same value.
    lo_message x = lo_message_new();
    lo_message_add_float(x, 0.25f);
    size_t size = 0;
    void* bytes = lo_message_serialise(x, "/a", nullptr, &size);
    // Bypasses the socket: the dispatcher takes one datagram's bytes straight from the buffer.
    Engine_DispatchOscDatagram(engine, static_cast<u8*>(bytes), u32(size));
    EXPECT_EQ(F(a), 0.25f);
    // lo_message_serialise allocated the buffer, so it is released with free.
    free(bytes);
    lo_message_free(x);
}

// Filled by the liblo handlers; bundles counts bundle starts.
struct Received {
    std::vector<std::string> paths;
    std::vector<float> values;
    int bundles = 0;
};

// Records each message's path and only its float arguments.
static int OnMessage(const char* path, const char* types, lo_arg** argv, int argc, lo_message, void* user)
{
    Received* r = static_cast<Received*>(user);
    r->paths.push_back(path);
    for (int i = 0; i < argc; i++)
        if (types[i] == 'f') r->values.push_back(argv[i]->f);
    return 0;
}
static int OnBundleStart(lo_timetag, void* user)
{
    static_cast<Received*>(user)->bundles++;
    return 0;
}
static int OnBundleEnd(void*) { return 0; }

TEST_F(EngineTrafficTest, TwoVariablesArriveInOneDatagram)
{
    engine->editorMode = 0;
    ASSERT_TRUE(Start());
    Received r;
    lo_server server = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
    ASSERT_NE(server, nullptr);
    lo_server_add_method(server, nullptr, nullptr, OnMessage, &r);
    lo_server_add_bundle_handlers(server, OnBundleStart, OnBundleEnd, &r);
    OSC_TARGET* target = &engine->oscTargets[2];
    // Target 2 points at the liblo server's port on loopback.
    target->ip = 0x7F000001;
    target->port = u32(lo_server_get_port(server));
    VARIABLE* one = Object_CreateVariable(rootObject, "one", 1, VARIABLE_RUNTIME | VARIABLE_SEND, 0);
    VARIABLE* two = Object_CreateVariable(rootObject, "two", 1, VARIABLE_RUNTIME | VARIABLE_SEND, 0);
    one->oscTargetResolved = two->oscTargetResolved = 2;
    one->midi.targetResolved = two->midi.targetResolved = -1;
    ASSERT_TRUE(Variable_SetExpression(one, "0.25"));
    ASSERT_TRUE(Variable_SetExpression(two, "0.75"));
    // The expressions supply 0.25 and 0.75; zeroed values flagged changed make the next tick send
    // both.
    static_cast<float*>(one->values)[0] = 0;
    static_cast<float*>(two->values)[0] = 0;
    one->flags |= VARIABLE_CHANGED;
    two->flags |= VARIABLE_CHANGED;
    Engine_Tick(engine);
    // Up to 100 receives of 20 ms each, stopping once two messages have arrived.
    for (int i = 0; i < 100 && r.paths.size() < 2; i++) lo_server_recv_noblock(server, 20);
    // One bundle start shows that both messages came in one datagram.
    EXPECT_EQ(r.bundles, 1);
    EXPECT_EQ(r.paths, (std::vector<std::string>{"/one", "/two"}));
    EXPECT_EQ(r.values, (std::vector<float>{0.25f, 0.75f}));
    lo_server_free(server);
}

TEST_F(EngineTrafficTest, MidiFromAnotherThreadWaitsForTheNextTick)
{
    engine->editorMode = 1;
    ASSERT_TRUE(Start());
    VARIABLE* cc = Object_CreateVariable(rootObject, "cc", 1, VARIABLE_RUNTIME, 0);
    cc->midi.firstStatus = cc->midi.lastStatus = 0xB2;
    cc->midi.firstNumber = cc->midi.lastNumber = 10;
    cc->midi.targetResolved = 3;
    // Rebuilt after the status, number and target are set, so input on port 3 reaches cc.
    Variable_RebuildMidiMapping(engine, &cc->midi, 1);
    void* writer = Midi_Ports.OpenPort(1, "Tavik In 3");
    ASSERT_NE(writer, nullptr);
    std::atomic<int> written{0};
    std::thread t([&] {
        for (int i = 1; i <= 100; i++) {
            // Control change on the third channel, 0xB2, for controller 10, with values 1 to 100.
            const u8 m[3] = {0xB2, 10, u8(i)};
            Midi_Ports.WritePort(writer, m, 3, 0);
            written++;
        }
    });
    // Joined before any tick, so all 100 messages wait in the queue when the frame runs.
    t.join();
    EXPECT_EQ(written.load(), 100);
    EXPECT_EQ(F(cc), 0.0f); // nothing before the frame
    Engine_Tick(engine);
    // One tick takes the whole queue, and the last value, 100, is the one kept.
    EXPECT_EQ(F(cc), 100.0f);
    Midi_Ports.ClosePort(writer);
}

TEST_F(EngineTrafficTest, MidiInputRacesTheFrame)
{
    engine->editorMode = 1;
    ASSERT_TRUE(Start());
    VARIABLE* cc = Object_CreateVariable(rootObject, "cc", 1, VARIABLE_RUNTIME, 0);
    cc->midi.firstStatus = cc->midi.lastStatus = 0xB0;
    cc->midi.firstNumber = cc->midi.lastNumber = 1;
    cc->midi.targetResolved = 0;
    Variable_RebuildMidiMapping(engine, &cc->midi, 1);
    void* writer = Midi_Ports.OpenPort(1, "Tavik In 0");
    std::atomic<bool> stop{false};
    std::thread t([&] {
        u8 v = 0;
        while (!stop) {
            // Each write is a whole control change, a real-time clock byte 0xF8, and a control
            // change that stops after two bytes.
            const u8 m[6] = {0xB0, 1, u8(v & 0x7F), 0xF8, 0xB0, 1};
            Midi_Ports.WritePort(writer, m, 6, 0); // the last message is cut short
            v++;
        }
    });
    // The ticks run while the thread is still writing, so reads overlap writes.
    for (int i = 0; i < 200; i++) Engine_Tick(engine);
    stop = true;
    t.join();
    // A final tick after the join. Whatever the cut messages did, the value must still be a data
    // byte, 0..127.
    Engine_Tick(engine);
    EXPECT_GE(F(cc), 0.0f);
    EXPECT_LE(F(cc), 127.0f);
    Midi_Ports.ClosePort(writer);
}

TEST_F(EngineTrafficTest, TavikOutDecodedByAlsa)
{
    engine->editorMode = 1;
    ASSERT_TRUE(Start());
    void* reader = Midi_Ports.OpenPort(0, "Tavik Out 1");
    ASSERT_NE(reader, nullptr);
    VARIABLE* pads = Object_CreateVariable(rootObject, "pads", 16, VARIABLE_RUNTIME | VARIABLE_SEND, 0);
    pads->midi.targetResolved = 1;
    pads->midi.firstStatus = 0x90;
    pads->midi.lastStatus = 0x91;
    pads->midi.firstNumber = 36;
    pads->midi.lastNumber = 43;
    // With sentOnce set, only changed elements go out and not all 16 of them.
    pads->midi.sentOnce = 1;
    pads->flags |= VARIABLE_MIDI_SCALE;
    // Element 9 maps to status 0x91 and note 37, as in the pad grid layout.
    for (int i = 0; i < 16; i++) static_cast<float*>(pads->pending)[i] = i == 9 ? 1.0f : 0.0f;
    pads->lastCount = 16;
    pads->flags |= VARIABLE_CHANGED;
    VARIABLE* bend = Object_CreateVariable(rootObject, "bend", 1, VARIABLE_RUNTIME | VARIABLE_SEND, 0);
    bend->midi.targetResolved = 1;
    bend->midi.firstStatus = bend->midi.lastStatus = 0xE0;
    bend->flags |= VARIABLE_MIDI_SCALE;
    static_cast<float*>(bend->pending)[0] = 1.0f;
    bend->lastCount = 1;
    bend->flags |= VARIABLE_CHANGED;
    Engine_SendOutputs(rootObject);
    snd_midi_event_t* coder = nullptr;
    ASSERT_EQ(snd_midi_event_new(256, &coder), 0);
    std::vector<snd_seq_event_t> events;
    u8 bytes[256];
    // Each read is one message. The coder is reset before every encode and must use up the whole
    // read.
    while (u32 n = Midi_Ports.ReadPort(reader, bytes, sizeof bytes, nullptr)) {
        snd_seq_event_t ev;
        snd_midi_event_reset_encode(coder);
        long used = snd_midi_event_encode(coder, bytes, long(n), &ev);
        ASSERT_EQ(used, long(n));
        events.push_back(ev);
    }
    snd_midi_event_free(coder);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, SND_SEQ_EVENT_NOTEON);
    // ALSA numbers channels from 0, so 1 is the second channel, 0x91.
    EXPECT_EQ(events[0].data.note.channel, 1);
    EXPECT_EQ(events[0].data.note.note, 37);
    EXPECT_EQ(events[0].data.note.velocity, 127);
    EXPECT_EQ(events[1].type, SND_SEQ_EVENT_PITCHBEND);
    EXPECT_EQ(events[1].data.control.value, 8191); // 0x7F 0x7F, centred at 8192
    Midi_Ports.ClosePort(reader);
}

TEST_F(EngineTrafficTest, HostNamesResolveAndFailuresRetryAfterTenSeconds)
{
    // Installed before Start so that the engine's lookup timing runs on the fake clock.
    FakeClock_Install(50'000'000);
    engine->editorMode = 1;
    ASSERT_TRUE(Start());
    OSC_TARGET* local = &engine->oscTargets[0];
    OSC_TARGET* bad = &engine->oscTargets[1];
    OscTarget_SetHostName(local, "localhost");
    OscTarget_SetHostName(bad, "nothing.invalid");
    // The tick starts the lookups for both names.
    Engine_Tick(engine);
    EXPECT_NE(local->lookup, nullptr);
    // Polls the resolver up to 500 times at 10 ms until both lookups have finished.
    for (int i = 0; i < 500 && (local->lookup || bad->lookup); i++) {
        Net_PollResolves();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(local->ip, 0x7F000001u);
    // A failed lookup leaves the address at 0.
    EXPECT_EQ(bad->ip, 0u);
    // Not again within 10 s; then once more.
    FakeClock_AdvanceMs(9000);
    Engine_Tick(engine);
    EXPECT_EQ(bad->lookup, nullptr);
    // 1.5 s more makes 10.5 s, so the next tick starts a new lookup.
    FakeClock_AdvanceMs(1500);
    Engine_Tick(engine);
    EXPECT_NE(bad->lookup, nullptr);
    // Clearing the name also drops the pending lookup.
    OscTarget_SetHostName(bad, nullptr);
    EXPECT_EQ(bad->lookup, nullptr);
    Stop();
    // The clock is removed only after Stop.
    FakeClock_Remove();
}

// Each message liblo decodes, as "/path ,types arg arg".
static int OnMessageText(const char* path, const char* types, lo_arg** argv, int argc, lo_message, void* user)
{
    std::string text = std::string(path) + " ," + types;
    for (int i = 0; i < argc; i++) {
        // liblo's arguments are only 4-byte aligned: read the bytes.
        char arg[32] = "?";
        i32 n;
        float f;
        std::memcpy(&n, argv[i], 4);
        std::memcpy(&f, argv[i], 4);
        // Only 'i' and 'f' are formatted; arguments of any other type stay "?".
        if (types[i] == 'i') std::snprintf(arg, sizeof arg, "%d", n);
        if (types[i] == 'f') std::snprintf(arg, sizeof arg, "%g", double(f));
        text += std::string(" ") + arg;
    }
    static_cast<std::vector<std::string>*>(user)->push_back(text);
    return 0;
}

// The "Tavik Out" bytes read so far, decoded by libasound's coder as "90 3C 40".
static std::vector<std::string> DecodedMidi(void* reader)
{
    std::vector<std::string> out;
    snd_midi_event_t* coder = nullptr;
    if (snd_midi_event_new(256, &coder) != 0) return out;
    // With running status turned off in decoding, each decoded message carries its own status
    // byte.
    snd_midi_event_no_status(coder, 1);
    u8 bytes[256];
    while (u32 n = Midi_Ports.ReadPort(reader, bytes, sizeof bytes, nullptr)) {
        // A read may hold several messages, and each encode call uses bytes up to the end of one
        // event.
        for (u32 at = 0; at < n;) {
            snd_seq_event_t ev;
            long used = snd_midi_event_encode(coder, bytes + at, long(n - at), &ev);
            // A return of zero or less stops work on this read.
            if (used <= 0) break;
            at += u32(used);
            // NONE means the bytes so far do not yet make a whole event.
            if (ev.type == SND_SEQ_EVENT_NONE) continue;
            u8 decoded[16];
            // Decoding the event again gives its bytes, e.g. 90 3C 40 for note 60 at velocity 64.
            snd_midi_event_reset_decode(coder);
            long m = snd_midi_event_decode(coder, decoded, sizeof decoded, &ev);
            std::string text;
            for (long i = 0; i < m; i++) {
                char hex[4];
                std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", decoded[i]);
                text += hex;
            }
            out.push_back(text);
        }
    }
    snd_midi_event_free(coder);
    return out;
}

// Values an expression computes go out in the first frame after they are
// set: at load, and when a constant expression is edited.
TEST_F(EngineTrafficTest, ComputedValuesGoOutInTheFirstFrame)
{
    engine->editorMode = 0;
    ASSERT_TRUE(Start());
    std::vector<std::string> got;
    lo_server server = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
    ASSERT_NE(server, nullptr);
    lo_server_add_method(server, nullptr, nullptr, OnMessageText, &got);
    engine->oscTargets[0].ip = 0x7F000001;
    engine->oscTargets[0].port = u32(lo_server_get_port(server));
    void* reader = Midi_Ports.OpenPort(0, "Tavik Out 0");
    ASSERT_NE(reader, nullptr);
    // One tick, then every waiting datagram drained with 50 ms waits, then the MIDI written during
    // the tick decoded.
    auto frame = [&] {
        got.clear();
        Engine_Tick(engine);
        while (lo_server_recv_noblock(server, 50) > 0) {}
        return DecodedMidi(reader);
    };
    struct CASE {
        const char* text;
        std::vector<std::string> osc, midi;
    };
    // At load, a is not sent. n goes out once on OSC as an int and a float, and once as notes 60
    // (3C) and 61 (3D), one per element.
    const CASE cases[] = {
        {"<VARIABLE name=\"a=0\" send=\"0\"/>"
         "<VARIABLE name=\"n={a, 0.5}\" send=\"17\" osc_target=\"0\" midi_target=\"0\" "
         "midi_message=\"0x90,0x90,60,61\"/>",
         {"/n ,if 0 0.5"},
         {"90 3C 00", "90 3D 40"}},
        {"<VARIABLE name=\"k=0.25\" send=\"1\" osc_target=\"0\" midi_target=\"-1\"/>", {"/k ,f 0.25"}, {}},
        // The settled constant edited: the new value goes out once.
        {"<VARIABLE name=\"k=0.75\"/>", {"/k ,f 0.75"}, {}},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.text);
        // Engine_ReadText returns 1 on success; otherwise the last error is shown.
        ASSERT_EQ(Engine_ReadText(engine, k.text), 1) << Sys_GetLastError();
        std::vector<std::string> midi = frame();
        EXPECT_EQ(got, k.osc);
        EXPECT_EQ(midi, k.midi);
        // Nothing again while nothing changes.
        midi = frame();
        EXPECT_EQ(got, std::vector<std::string>{});
        EXPECT_EQ(midi, std::vector<std::string>{});
    }
    Midi_Ports.ClosePort(reader);
    lo_server_free(server);
}
