// MIDI input. The "Tavik In" ports call Engine_MidiInput on the writer's
// thread; it only queues the bytes with their time. The frame drains the
// queues on the main thread, splits the bytes into messages, routes each to
// the variables and scripts mapped to it, feeds timing messages to the
// port's clock and keeps the control-surface display texts.
#include <cstdlib>
#include <cstring>

#include "foundation/clock.h"
#include "link/midi_ring.h"
#include "link/midi_tables.h"
#include "runtime/engine.h"
#include "runtime/script.h"
#include "script/vm.h"

// These hold per-port control-surface texts. The LCD text has 112 characters plus a terminator;
// the timecode (10) and assignment (2) texts have no terminator.
char SurfaceLcdText[8][113];
char SurfaceTimecodeText[8][10];
char SurfaceAssignmentText[8][2];

// Every character is set to a blank. Engine_Start calls this on each start.
void Engine_ClearSurfaceTexts()
{
    for (u32 p = 0; p < 8; p++) {
        std::memset(SurfaceLcdText[p], ' ', 112);
        SurfaceLcdText[p][112] = 0;
        std::memset(SurfaceTimecodeText[p], ' ', 10);
        std::memset(SurfaceAssignmentText[p], ' ', 2);
    }
}

// This runs on the port's thread. A time of 0 is replaced by the current clock in microseconds.
void Engine_MidiInput(void*, void* context, const u8* bytes, u32 count, u64 time, void*)
{
    MIDI_PORT_PAIR* pair = static_cast<MIDI_PORT_PAIR*>(context);
    if (!pair || !pair->inputQueue || !bytes || !count) return;
    // Only the queue is touched here: variables, scripts, clocks and the
    // display belong to the main thread. A full queue drops the newest write.
    MidiRing_Write(pair->inputQueue, bytes, count, time ? time : Time_Microseconds(), 0);
}

void Engine_DrainMidiInput(ENGINE* engine)
{
    if (!engine) return;
    // The buffer is static and shared by all ports, so draining must stay on one thread.
    static u8 buffer[MIDIRING_CAPACITY];
    for (u32 port = 0; port < 8; port++) {
        MIDIRING* ring = engine->midiPorts[port].inputQueue;
        if (!ring) continue;
        // What was queued when the frame came; later writes wait for the next one.
        u32 budget = MidiRing_Used(ring);
        while (budget > MIDIRING_ENTRY_HEADER) {
            u64 time = 0;
            u32 n = MidiRing_Read(ring, buffer, sizeof buffer, &time);
            if (!n) break;
            // Each read costs its n bytes plus an entry header. The subtraction is clamped at
            // zero, so the loop ends once the snapshot is used up, even if more was written since.
            budget -= n + MIDIRING_ENTRY_HEADER < budget ? n + MIDIRING_ENTRY_HEADER : budget;
            Engine_HandleMidi(engine, port, buffer, n, time);
        }
    }
}

static void Surface_Display(u32 port, const u8* m, u32 length)
{
    // Control change on channel 1: controllers 64..73 fill timecode characters right to left (64 →
    // index 9, 73 → index 0), and controllers 75 and 74 fill assignment indexes 0 and 1.
    if (m[0] == 0xB0 && length >= 3) {
        u32 controller = m[1];
        if (controller >= 64 && controller <= 73) SurfaceTimecodeText[port][73 - controller] = char(m[2]);
        if (controller == 74 || controller == 75) SurfaceAssignmentText[port][75 - controller] = char(m[2]);
        return;
    }
    // System exclusive is accepted only with header bytes 00 00 66. Byte 4 is not checked, and
    // byte 5 selects the command.
    if (m[0] != 0xF0 || length < 6 || m[1] != 0x00 || m[2] != 0x00 || m[3] != 0x66) return;
    i32 len = i32(length);
    switch (m[5]) {
    case 0x10:
        // Messages of 8 to 17 bytes carry len − 7 characters (1 to 10), written from index 9
        // downward. For example, len 10 writes three characters into indexes 9, 8 and 7.
        if (len >= 8 && len <= 17)
            for (i32 k = 0; k < len - 7; k++) SurfaceTimecodeText[port][9 - k] = char(m[6 + k]);
        break;
    case 0x11:
        // An 8-byte message sets the right assignment character only; a 9-byte message sets both,
        // right first.
        if (len == 8 || len == 9) {
            SurfaceAssignmentText[port][1] = char(m[6]);
            if (len == 9) SurfaceAssignmentText[port][0] = char(m[7]);
        }
        break;
    case 0x12: {
        if (len < 8) break;
        i32 offset = m[6];
        // count = min(len, 120 − offset) − 8, so the last index written is at most offset + 111 −
        // offset = 111. For example, offset 110 and len 20 give 10 − 8 = 2 characters at 110 and
        // 111, and offsets above 112 give none. Zero bytes are shown as blanks.
        i32 count = (len < 120 - offset ? len : 120 - offset) - 8;
        for (i32 k = 0; k < count; k++) SurfaceLcdText[port][offset + k] = m[7 + k] ? char(m[7 + k]) : ' ';
        break;
    }
    default: break;
    }
}

void Engine_HandleMidi(ENGINE* engine, u32 port, const u8* bytes, u32 count, u64 time)
{
    if (!engine || !bytes || port >= 8) return;
    u32 pos = 0;
    while (pos < count) {
        u32 status = bytes[pos];
        u32 length;
        if (status == 0xF0) {
            // A system exclusive message runs from F0 through the first F7. Its length includes
            // both bytes.
            const void* end = std::memchr(bytes + pos + 1, 0xF7, count - pos - 1);
            if (!end) return; // no closing byte: this and everything after it
            length = u32(static_cast<const u8*>(end) - (bytes + pos)) + 1;
        } else {
            length = Midi_MessageLength(status);
            // A message without enough bytes left stops the split.
            if (length > count - pos) return; // a truncated last message
        }
        const u8* m = bytes + pos;
        // Handlers receive the data bytes only, without the status byte.
        Engine_DispatchMidi(engine, port, status, m + 1, length - 1);
        // Song position (F2) and the timing messages F8..FC also go to this port's clock, after
        // the mapped handlers have run.
        if (status == 0xF2 || (status >= 0xF8 && status <= 0xFC))
            Clock_MidiInput(&engine->clocks[port], m, length, i64(time));
        Surface_Display(port, m, length);
        pos += length;
    }
}

// Arguments are written into engine->oscArgs and their count is returned. Note, aftertouch and
// control messages give data1, data2 and the channel. Program and channel pressure give one value
// and the channel, and pitch bend gives the 14-bit value, e.g. E0 00 40 → 0 + 128·64 = 8192.
// System exclusive gives up to 256 bytes, including the trailing F7. F1..F5 give one value (14-bit
// for F2), and F6 and above give 0.
static u32 Midi_ScriptArgs(ENGINE* engine, u32 status, const u8* data, u32 length)
{
    auto d = [&](u32 i) -> i32 { return i < length ? data[i] : 0; };
    SCRIPT_VALUE* a = engine->oscArgs;
    if (status < 0xC0) {
        Parser_SetInt(&a[0], d(0));
        Parser_SetInt(&a[1], d(1));
        Parser_SetInt(&a[2], i32(status & 0x0F));
        return 3;
    }
    if (status < 0xF0) {
        Parser_SetInt(&a[0], status >= 0xE0 ? d(0) + 128 * d(1) : d(0));
        Parser_SetInt(&a[1], i32(status & 0x0F));
        return 2;
    }
    if (status == 0xF0) {
        u32 n = length < 256 ? length : 256;
        for (u32 i = 0; i < n; i++) Parser_SetInt(&a[i], data[i]);
        return n;
    }
    if (status <= 0xF5) {
        Parser_SetInt(&a[0], status == 0xF2 ? d(0) + 128 * d(1) : d(0));
        return 1;
    }
    Parser_SetInt(&a[0], 0);
    return 1;
}

static void Midi_SetVariable(VARIABLE* variable, u32 status, const u8* data, u32 length)
{
    auto d = [&](u32 i) -> i32 { return i < length ? data[i] : 0; };
    const MIDI_ROUTE* route = &variable->midi;
    i32 firstChannel = route->firstStatus & 0x0F, channel = i32(status & 0x0F);
    i32 firstNumber = route->firstNumber, lastNumber = route->lastNumber;
    i32 value, index;
    SCRIPT_VALUE v;
    Parser_InitValue(&v);
    // Messages from F6 up change only the first value, according to the route's trigger. Triggers
    // 1 and 4 toggle between 0 and 1, 2 sets 1, 3 sets 0, 5 adds 1 and 6 subtracts 1.
    if (status >= 0xF6) {
        if (variable->symbol.count < 1 || !variable->values) return;
        float x = variable->symbol.valueKind == SYMBOL_VALUES
                      ? Parser_ToFloat(&static_cast<SCRIPT_VALUE*>(variable->values)[0])
                      : static_cast<float*>(variable->values)[0];
        switch (route->trigger) {
        case 1:
        case 4: x = x == 0.0f ? 1.0f : 0.0f; break;
        case 2: x = 1.0f; break;
        case 3: x = 0.0f; break;
        case 5: x += 1.0f; break;
        case 6: x -= 1.0f; break;
        default: break;
        }
        Parser_SetFloat(&v, x);
        Variable_SetValues(variable, 0, &v, 1, 1);
        return;
    }
    if (status == 0xF0) return;
    if (status < 0xC0) {
        value = d(1);
        // Channels step over whole number ranges. For example, a route from 0x90 with numbers
        // 60..67 receiving 0x92 note 62 gives index 8·2 + 2 = 18.
        index =
            (std::abs(lastNumber - firstNumber) + 1) * std::abs(channel - firstChannel) + std::abs(d(0) - firstNumber);
    } else if (status < 0xF0) {
        value = status >= 0xE0 ? d(0) + 128 * d(1) : d(0);
        index = std::abs(channel - firstChannel);
    } else {
        value = status == 0xF2 ? d(0) + 128 * d(1) : d(0);
        index = 0;
    }
    if (variable->flags & VARIABLE_MIDI_SCALE) {
        // The scale bounds are kept in 14-bit terms. For a one-byte value they are shifted down 7
        // bits, so a scaleMax of 16383 becomes 127, and a value of 64 with range 0..127 gives
        // about 0.504.
        u32 shift = (2 - Midi_ValueByteCount(status)) * 7;
        i32 lo = route->scaleMin >> shift, hi = route->scaleMax >> shift;
        // An empty range gives 0, as the OSC scale does.
        float x = hi == lo ? 0.0f : float(value - lo) / float(hi - lo);
        Parser_SetFloat(&v, x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x);
    } else {
        Parser_SetInt(&v, value);
    }
    Variable_SetValues(variable, index, &v, 1, 1);
}

static MIDI_MAP_LIST* Midi_MapList(ENGINE* engine, u32 status, const u8* data, u32 length)
{
    if (status < 0xC0) {
        // Data bytes above 127 have no route list.
        if (length < 1 || data[0] > 127) return nullptr;
        // Voice messages are indexed by type (80..B0 → 0..3), then channel, then number. Channel
        // messages C0..E0 use types 0..2, and system messages use status − F0.
        return &engine->midiMap.voice[(status - 0x80) >> 4][status & 0x0F][data[0]];
    }
    if (status < 0xF0) return &engine->midiMap.channel[(status - 0xC0) >> 4][status & 0x0F];
    return &engine->midiMap.system[status - 0xF0];
}

int Engine_DispatchMidi(ENGINE* engine, u32 port, u32 status, const u8* data, u32 length)
{
    // Bytes that are not status bytes return 0; a status byte without a route list still returns
    // 1.
    if (!engine || status < 0x80 || status > 0xFF) return 0;
    MIDI_MAP_LIST* list = Midi_MapList(engine, status, data, length);
    if (!list) return 1;
    for (MIDI_MAP_ENTRY* e = list->first; e;) {
        // The next link is read before handling, so the walk does not read this entry's link after
        // a script or variable update has run.
        MIDI_MAP_ENTRY* next = e->next;
        // Entries of kind 1 are scripts and all others are variables. Each reacts only when its
        // resolved target is this port.
        if (e->owner && e->kind == 1) {
            SCRIPT* script = static_cast<SCRIPT*>(e->owner);
            if (script->midi.targetResolved == i32(port)) {
                u32 n = Midi_ScriptArgs(engine, status, data, length);
                Script_RunWithArgs(script, engine->oscArgs, n);
            }
        } else if (e->owner) {
            VARIABLE* variable = static_cast<VARIABLE*>(e->owner);
            if (variable->midi.targetResolved == i32(port)) Midi_SetVariable(variable, status, data, length);
        }
        e = next;
    }
    return 1;
}
