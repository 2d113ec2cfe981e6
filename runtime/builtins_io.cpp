// The output built-ins: MIDI bytes to the engine's MIDI output ports, OSC
// messages into its OSC targets' bundles, keyboard and mouse events to its
// keyboard/mouse ports. Each gives 1 in place of its target argument when the
// message was handed on, else 0 and nothing is sent. Messages are assembled
// in fixed buffers; nothing is allocated per call.
#include <cmath>
#include <cstring>

#include "foundation/numeric.h"
#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"
#include "runtime/builtins_local.h"
#include "runtime/engine.h"

// ---- MIDI -----------------------------------------------------------------------------------

constexpr u32 MIDI_RAW_MAX = 256;
constexpr u32 SYSEX_DATA_MAX = 128;

static void Io_SendMidi(PARSER* ctx, i32 target, const u8* bytes, u32 count)
{
    Engine_WriteMidi(&Builtin_Engine(ctx)->midiPorts[target], bytes, count, 0);
}

static inline u8 Io_Byte(const SCRIPT_VALUE* v) { return u8(Vm_ToInt(v)); }

// The checks of the typed MIDI messages, in this order: target numeric,
// channel numeric, channel (low 8 bits) 1 to 16, target 0 to 7. The status
// byte, or -1 with *target untouched.
static i32 Io_ChannelStatus(PARSER* ctx, const u64* ops, u32 channelArg, u32 kind, i32* target)
{
    const SCRIPT_VALUE* t = Builtin_Arg(ctx, ops, 0);
    const SCRIPT_VALUE* c = Builtin_Arg(ctx, ops, channelArg);
    if (!Builtin_IsNumber(t) || !Builtin_IsNumber(c)) return -1;
    i32 channel = Parser_ToInt(c) & 0xFF;
    if (channel < 1 || channel > 16) return -1;
    i32 n = Parser_ToInt(t);
    if (n < 0 || n > 7) return -1;
    *target = n;
    return i32(kind) + channel - 1;
}

void Builtin_MidiOut(PARSER* ctx, u64* ops, u64)
{
    i32 target = Builtin_Target(Builtin_Arg(ctx, ops, 0));
    if (target < 0) return Builtin_ResultInPlace(ctx, ops, 0);
    u32 n;
    const SCRIPT_VALUE* msg = Builtin_Arg(ctx, ops, 1, &n);
    if (n > MIDI_RAW_MAX) n = MIDI_RAW_MAX; // the rest does not fit the message buffer
    u8 bytes[MIDI_RAW_MAX];
    for (u32 i = 0; i < n; i++) bytes[i] = Io_Byte(&msg[i]);
    Io_SendMidi(ctx, target, bytes, n);
    Builtin_ResultInPlace(ctx, ops, 1);
}

// A three-byte channel message: status, argument 1, argument 2; channel argument 3.
static void Io_ChannelMessage3(PARSER* ctx, const u64* ops, u32 kind)
{
    i32 target;
    i32 status = Io_ChannelStatus(ctx, ops, 3, kind, &target);
    if (status < 0) return Builtin_ResultInPlace(ctx, ops, 0);
    u8 bytes[3] = {u8(status), Io_Byte(Builtin_Arg(ctx, ops, 1)), Io_Byte(Builtin_Arg(ctx, ops, 2))};
    Io_SendMidi(ctx, target, bytes, 3);
    Builtin_ResultInPlace(ctx, ops, 1);
}

// A two-byte channel message: status, argument 1; channel argument 2.
static void Io_ChannelMessage2(PARSER* ctx, const u64* ops, u32 kind)
{
    i32 target;
    i32 status = Io_ChannelStatus(ctx, ops, 2, kind, &target);
    if (status < 0) return Builtin_ResultInPlace(ctx, ops, 0);
    u8 bytes[2] = {u8(status), Io_Byte(Builtin_Arg(ctx, ops, 1))};
    Io_SendMidi(ctx, target, bytes, 2);
    Builtin_ResultInPlace(ctx, ops, 1);
}

void Builtin_NoteOut(PARSER* ctx, u64* ops, u64) { Io_ChannelMessage3(ctx, ops, 0x90); }
void Builtin_CtlOut(PARSER* ctx, u64* ops, u64) { Io_ChannelMessage3(ctx, ops, 0xB0); }
void Builtin_PolyPressureOut(PARSER* ctx, u64* ops, u64) { Io_ChannelMessage3(ctx, ops, 0xA0); }
void Builtin_ProgramChangeOut(PARSER* ctx, u64* ops, u64) { Io_ChannelMessage2(ctx, ops, 0xC0); }
void Builtin_ChannelPressureOut(PARSER* ctx, u64* ops, u64) { Io_ChannelMessage2(ctx, ops, 0xD0); }

void Builtin_PitchBendOut(PARSER* ctx, u64* ops, u64)
{
    i32 target;
    i32 status = Io_ChannelStatus(ctx, ops, 4, 0xE0, &target);
    const SCRIPT_VALUE* v = Builtin_Arg(ctx, ops, 1);
    const SCRIPT_VALUE* lo = Builtin_Arg(ctx, ops, 2);
    const SCRIPT_VALUE* hi = Builtin_Arg(ctx, ops, 3);
    if (status < 0 || !Builtin_IsNumber(v) || !Builtin_IsNumber(lo) || !Builtin_IsNumber(hi))
        return Builtin_ResultInPlace(ctx, ops, 0);
    float value = Parser_ToFloat(v), min = Parser_ToFloat(lo), max = Parser_ToFloat(hi);
    // The span must exceed 1.0: a span of exactly 1 (0 to 1) sends nothing.
    if (!(min < max) || !(min <= value && value <= max) || !(max - min > 1.0f))
        return Builtin_ResultInPlace(ctx, ops, 0);
    float r = (value - min) / (max - min);
    float off = r - 0.5f;
    i32 bend = double(off < 0 ? -off : off) < double(0.01f) ? 8192 : Parser_FloatToInt(std::floor(r * 16383.0f));
    u8 bytes[3] = {u8(status), u8(bend & 127), u8((bend >> 7) & 127)};
    Io_SendMidi(ctx, target, bytes, 3);
    Builtin_ResultInPlace(ctx, ops, 1);
}

void Builtin_SysexOut(PARSER* ctx, u64* ops, u64)
{
    // Any value counts as a number here.
    i32 target = Parser_ToInt(Builtin_Arg(ctx, ops, 0));
    if (target < 0 || target > 7) return Builtin_ResultInPlace(ctx, ops, 0);
    u32 n;
    const SCRIPT_VALUE* data = Builtin_Arg(ctx, ops, 1, &n);
    u8 bytes[SYSEX_DATA_MAX + 2];
    u32 count = 0;
    bytes[count++] = 0xF0;
    for (u32 i = 0; i < n && count < SYSEX_DATA_MAX + 1; i++) {
        i32 b = Parser_ToInt(&data[i]);
        if (b == 240 || b == 247) continue;
        bytes[count++] = u8(b < 0 ? 0 : b > 127 ? 127 : b);
    }
    bytes[count++] = 0xF7;
    Io_SendMidi(ctx, target, bytes, count);
    Builtin_ResultInPlace(ctx, ops, 1);
}

// ---- OSC ------------------------------------------------------------------------------------

// The message buffer is one datagram; a bundle holds its 16-byte head and each
// element's 4-byte size beside the message, so no message above
// OSC_MESSAGE_MAX (engine.h) fits one.
constexpr u32 OSC_BUNDLE_MESSAGE_MAX = OSC_MESSAGE_MAX;

static inline u32 Osc_Padded(u32 textLength) { return (textLength + 4) & ~3u; }

static inline char Osc_Tag(const SCRIPT_VALUE* v)
{
    return v->type == VALUE_FLOAT ? 'f' : v->type == VALUE_TEXT ? 's' : 'i';
}

static inline void Osc_PutWord(u8* p, u32 word)
{
    u32 be = Mac_Swap32(word);
    std::memcpy(p, &be, 4);
}

void Builtin_OscOut(PARSER* ctx, u64* ops, u64)
{
    const SCRIPT_VALUE* t = Builtin_Arg(ctx, ops, 0);
    const SCRIPT_VALUE* address = Builtin_Arg(ctx, ops, 1);
    if (!Builtin_IsNumber(t) || address->type != VALUE_TEXT) return Builtin_ResultInPlace(ctx, ops, 0);
    u32 n;
    const SCRIPT_VALUE* args = Builtin_Arg(ctx, ops, 2, &n);
    // Every size is known before a byte is written.
    const char* text = Parser_ValueText(address);
    u32 addressLength = u32(std::strlen(text));
    u64 head = u64(Osc_Padded(addressLength)) + Osc_Padded(1 + n);
    i32 target = Parser_ToInt(t);
    if (head > OSC_DATAGRAM_MAX || target < 0 || target > 7) return Builtin_ResultInPlace(ctx, ops, 0);
    u64 size = head;
    for (u32 i = 0; i < n && size <= OSC_DATAGRAM_MAX; i++)
        size += args[i].type == VALUE_TEXT ? Osc_Padded(u32(std::strlen(Parser_ValueText(&args[i])))) : 4;
    if (size > OSC_BUNDLE_MESSAGE_MAX) return Builtin_ResultInPlace(ctx, ops, 0);

    alignas(4) u8 message[OSC_DATAGRAM_MAX];
    std::memset(message, 0, size);
    u8* p = message;
    std::memcpy(p, text, addressLength);
    p += Osc_Padded(addressLength);
    p[0] = ',';
    for (u32 i = 0; i < n; i++) p[1 + i] = u8(Osc_Tag(&args[i]));
    p += Osc_Padded(1 + n);
    for (u32 i = 0; i < n; i++) {
        const SCRIPT_VALUE* v = &args[i];
        if (v->type == VALUE_TEXT) {
            const char* s = Parser_ValueText(v);
            u32 length = u32(std::strlen(s));
            std::memcpy(p, s, length);
            p += Osc_Padded(length);
        } else {
            // Values of custom types hold addresses of this process: they go out as 0.
            Osc_PutWord(p, v->handler ? 0u : u32(v->payload));
            p += 4;
        }
    }
    OscTarget_AddMessage(&Builtin_Engine(ctx)->oscTargets[target], message, u32(size));
    Builtin_ResultInPlace(ctx, ops, 1);
}

// ---- Keyboard and mouse ---------------------------------------------------------------------

constexpr u32 KEY_CTRL = 2, KEY_ALT = 4, KEY_SHIFT = 1;

struct IO_EVENTS {
    u8 bytes[120];
    u32 length = 0;
    void Word(i32 w)
    {
        Osc_PutWord(bytes + length, u32(w));
        length += 4;
    }
    void Event(u32 type, i32 a, i32 b)
    {
        Word(i32(type));
        Word(a);
        Word(b);
    }
};

static void Io_SendEvents(PARSER* ctx, const u64* ops, i32 target, const IO_EVENTS& events)
{
    KbMouse_Ports.WritePort(Builtin_Engine(ctx)->kbMouseTargets[target].port, events.bytes, events.length, 0);
    Builtin_ResultInPlace(ctx, ops, 1);
}

// event(a, b) with both operands converted as the caller says.
template <u32 TYPE, i32 (*A)(const SCRIPT_VALUE*), i32 (*B)(const SCRIPT_VALUE*)>
static void Io_MouseEvent(PARSER* ctx, const u64* ops)
{
    i32 target = Builtin_Target(Builtin_Arg(ctx, ops, 0));
    if (target < 0) return Builtin_ResultInPlace(ctx, ops, 0);
    IO_EVENTS events;
    events.Event(TYPE, A(Builtin_Arg(ctx, ops, 1)), B(Builtin_Arg(ctx, ops, 2)));
    Io_SendEvents(ctx, ops, target, events);
}

static i32 Io_Int(const SCRIPT_VALUE* v) { return Parser_ToInt(v); }
static i32 Io_State(const SCRIPT_VALUE* v) { return Builtin_Flag(v) ? 1 : 0; }
// The first character of a text, else the low 8 bits of the number; both
// sign-extended from 8 bits.
static i32 Io_Key(const SCRIPT_VALUE* v)
{
    return v->type == VALUE_TEXT ? i32(i8(Parser_ValueText(v)[0])) : i32(i8(u8(Parser_ToInt(v))));
}

void Builtin_MouseOut(PARSER* ctx, u64* ops, u64) { Io_MouseEvent<KBMOUSE_MOVE_TO, Io_Int, Io_Int>(ctx, ops); }
void Builtin_MouseDeltaOut(PARSER* ctx, u64* ops, u64) { Io_MouseEvent<KBMOUSE_MOVE_BY, Io_Int, Io_Int>(ctx, ops); }
void Builtin_ClickOut(PARSER* ctx, u64* ops, u64) { Io_MouseEvent<KBMOUSE_BUTTON, Io_Int, Io_State>(ctx, ops); }
void Builtin_KeyOut(PARSER* ctx, u64* ops, u64) { Io_MouseEvent<KBMOUSE_KEY, Io_Key, Io_State>(ctx, ops); }

void Builtin_KeyComboOut(PARSER* ctx, u64* ops, u64)
{
    i32 target = Builtin_Target(Builtin_Arg(ctx, ops, 0));
    if (target < 0) return Builtin_ResultInPlace(ctx, ops, 0);
    const u32 codes[3] = {KEY_CTRL, KEY_ALT, KEY_SHIFT};
    bool set[3];
    for (u32 i = 0; i < 3; i++) set[i] = Builtin_Flag(Builtin_Arg(ctx, ops, 1 + i));
    const SCRIPT_VALUE* k = Builtin_Arg(ctx, ops, 4);
    i32 key = k->type == VALUE_TEXT ? i32(i8(Parser_ValueText(k)[0])) : Parser_ToInt(k);
    IO_EVENTS events;
    for (u32 i = 0; i < 3; i++)
        if (set[i]) {
            events.Event(KBMOUSE_KEY, i32(codes[i]), 1);
            events.Word(KBMOUSE_PAUSE);
        }
    events.Event(KBMOUSE_KEY, key, 1);
    events.Event(KBMOUSE_KEY, key, 0);
    for (u32 i = 3; i-- > 0;)
        if (set[i]) {
            events.Word(KBMOUSE_PAUSE);
            events.Event(KBMOUSE_KEY, i32(codes[i]), 0);
        }
    Io_SendEvents(ctx, ops, target, events);
}
