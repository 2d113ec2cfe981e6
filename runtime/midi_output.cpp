// MIDI output: a variable's elements as a run of channel or system messages,
// and the MIDI output records whose bytes come from expressions. Both write
// to the output port of one of the engine's "Tavik Out" pairs.
#include <cmath>
#include <cstring>

#include "foundation/numeric.h"
#include "link/midi_ports.h"
#include "link/midi_tables.h"
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "script/vm.h"

// Drops the channel from a channel-voice status and keeps a system status whole: 0x93 gives 0x90,
// 0xF8 stays 0xF8.
static u32 Midi_Kind(u32 status) { return status < 0xF0 ? status & 0xF0 : status; }
// Bits that a 14-bit range loses for the kind: two value bytes give 0 (range 0..16383), one gives
// 7 (range 0..127).
static u32 Midi_Shift(u32 kind) { return (2 - Midi_ValueByteCount(kind)) * 7; }

// v clamped to lo..hi; NaN gives lo.
static float Midi_Clamp(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

// Maps v, clamped to 0..1, onto base..base+range. The half added in the range's direction makes
// truncation round to nearest, and a negative sum becomes 0. Example: v 0.5, base 0, range 127
// gives 63.5+0.5 = 64.
static u32 Midi_Scaled(float v, i32 base, i32 range)
{
    float x = Midi_Clamp(v, 0.0f, 1.0f) * float(range) + (range < 0 ? -0.5f : 0.5f);
    i32 r = base + Mac_TruncToI32(x);
    return r < 0 ? 0 : u32(r);
}

// With scale, the 14-bit min..max is narrowed to the kind's range and v in 0..1 is spread over it.
// Without scale, v is taken as the raw value, clamped and rounded. Example: a one-byte kind (shift
// 7) and v 200 unscaled gives 127.
u32 Midi_ConvertValue(float v, u32 status, int scale, i32 min, i32 max)
{
    u32 shift = Midi_Shift(Midi_Kind(status));
    if (scale) {
        // A scale beyond the kind's range still gives a data value, never a status byte.
        i32 base = min >> shift;
        u32 r = Midi_Scaled(v, base, (max >> shift) - base);
        return r < u32(16383 >> shift) ? r : u32(16383 >> shift);
    }
    return u32(Mac_TruncToI32(Midi_Clamp(v, 0.0f, float(16383 >> shift)) + 0.5f));
}

// Element i as a float, read either from script values or from a plain float array, as the
// symbol's valueKind says.
static float Variable_ElementFloat(const VARIABLE* variable, u32 i)
{
    if (variable->symbol.valueKind == SYMBOL_VALUES)
        return Parser_ToFloat(&static_cast<const SCRIPT_VALUE*>(variable->values)[i]); // texts give 0
    return static_cast<const float*>(variable->values)[i];
}

// Writes straight to the port when the pair has no engine or its engine is not buffering.
// Otherwise it queues an entry in frameOutput: the 8-byte time, then the 4-byte length, then the
// bytes. Engine_FlushMidiOutput hands the queue on.
void Engine_WriteMidi(MIDI_PORT_PAIR* pair, const u8* bytes, u32 n, u64 time)
{
    if (!pair || !pair->output) return;
    if (!pair->engine || !pair->engine->midiBuffered) {
        Midi_Ports.WritePort(pair->output, bytes, n, time);
        return;
    }
    // A mutex and a wake-up per message cost more than the rest of sending it.
    std::vector<u8>& out = pair->frameOutput;
    u8 header[MIDIRING_ENTRY_HEADER];
    std::memcpy(header, &time, 8);
    std::memcpy(header + 8, &n, 4);
    out.insert(out.end(), header, header + MIDIRING_ENTRY_HEADER);
    out.insert(out.end(), bytes, bytes + n);
}

// Clears midiBuffered first, so later writes go straight to the port until buffering is set again.
// Each pair's queue goes out in one WriteEntries call. A pair without an output port still has its
// queue dropped.
void Engine_FlushMidiOutput(ENGINE* engine)
{
    if (!engine) return;
    engine->midiBuffered = 0;
    for (MIDI_PORT_PAIR& pair : engine->midiPorts) {
        if (pair.frameOutput.empty()) continue;
        if (pair.output) Midi_Ports.WriteEntries(pair.output, pair.frameOutput.data(), u32(pair.frameOutput.size()));
        pair.frameOutput.clear();
    }
}

static void Midi_Write(MIDI_PORT_PAIR* pair, const u8* bytes, u32 n, u64 time)
{
    Engine_WriteMidi(pair, bytes, n, time);
}

// Element values become numbers, each element is marked fired, the numbers become lastSent, and
// then one message per fired element is written. Returns 0 only when no lastSent store exists;
// every other path returns 1.
int Variable_SendMidi(MIDI_PORT_PAIR* pair, VARIABLE* variable, const u8* mask)
{
    if (!pair || !variable || !variable->values) return 1;
    MIDI_ROUTE* route = &variable->midi;
    u16* lastSent = route->lastSent ? route->lastSent : MidiRoute_LastSent(route);
    // Without a store of last values there is nothing to compare or update.
    if (!lastSent) return 0;
    // 1.
    bool force;
    // The first send fires every element; later sends are forced only while the symbol carries
    // SYMBOL_HELD.
    if (!route->sentOnce) {
        route->sentOnce = 1;
        force = true;
    } else {
        force = (variable->symbol.flags & SYMBOL_HELD) != 0;
    }
    u32 status = route->firstStatus;
    u32 kind = Midi_Kind(status);
    bool scale = (variable->flags & VARIABLE_MIDI_SCALE) != 0;
    u32 n = variable->symbol.count;
    // Keeps values, fired and lastSent within their VARIABLE_MAX_VALUES slots.
    if (n > VARIABLE_MAX_VALUES) n = VARIABLE_MAX_VALUES;
    // 3. System messages decide on element 0 with their own value range.
    u16 values[VARIABLE_MAX_VALUES];
    bool system = kind == 0xF0 || kind >= 0xF6;
    for (u32 i = 0; i < n; i++) {
        float v = Variable_ElementFloat(variable, i);
        if (system) {
            // Scaled system values span base..base+127; unscaled ones are clamped to 0..32767.
            i32 base = route->scaleMin >> Midi_Shift(kind);
            values[i] =
                scale ? u16(Midi_Scaled(v, base, 127)) : u16(Mac_TruncToI32(Midi_Clamp(v, 0.0f, 32767.0f) + 0.5f));
        } else {
            values[i] = u16(Midi_ConvertValue(v, status, scale, route->scaleMin, route->scaleMax));
        }
    }
    u8 fired[VARIABLE_MAX_VALUES];
    if (force) {
        // All elements fire; a mask given by the caller is used as it stands.
        std::memset(fired, 1, n);
    } else if (mask) {
        std::memcpy(fired, mask, n);
    } else {
        std::memset(fired, 0, n);
        // Trigger_U16 fills fired by comparing the new values with lastSent under the route's
        // trigger mode.
        Trigger_U16(values, lastSent, n, fired, route->trigger);
    }
    // Stored even when nothing is sent below, so the next comparison starts from these values.
    for (u32 i = 0; i < n; i++) lastSent[i] = values[i];
    // A first number that is not a status byte sends nothing.
    if (status < 0x80 || status > 0xFF || n == 0) return 1;
    // Every message of this call carries the variable's holder as its time.
    u64 time = variable->holder;
    // 2.
    i32 c = i32(status & 0x0F), firstChannel = c, lastChannel = i32(route->lastStatus & 0x0F);
    // A last channel below the first walks the channels downward; numbers do the same below.
    i32 channelStep = lastChannel >= firstChannel ? 1 : -1;
    i32 num = route->firstNumber, firstNumber = num, lastNumber = route->lastNumber;
    i32 numberStep = lastNumber >= firstNumber ? 1 : -1;
    // Wraps to the first channel after the last one.
    auto nextChannel = [&] { c = c == lastChannel ? firstChannel : c + channelStep; };
    // Fits the longest message: 0xF0, 254 extra bytes, 0xF7.
    u8 bytes[258];
    // 4.
    if (kind >= 0x80 && kind <= 0xB0) {
        for (u32 i = 0; i < n; i++) {
            if (fired[i]) {
                bytes[0] = u8(kind + u32(c));
                bytes[1] = u8(num & 0x7F);
                bytes[2] = u8(values[i] & 0x7F);
                Midi_Write(pair, bytes, 3, time);
            }
            if (num == lastNumber) {
                num = firstNumber;
                nextChannel();
            } else {
                num += numberStep;
            }
        }
    } else if (kind >= 0xC0 && kind <= 0xE0) {
        // One channel per element; 0xE0 splits the 14-bit value low seven bits first, so 8192
        // gives 0x00 then 0x40.
        for (u32 i = 0; i < n; i++) {
            if (fired[i]) {
                bytes[0] = u8(kind + u32(c));
                if (kind == 0xE0) {
                    bytes[1] = u8(values[i] & 0x7F);
                    bytes[2] = u8((values[i] >> 7) & 0x7F);
                    Midi_Write(pair, bytes, 3, time);
                } else {
                    bytes[1] = u8(values[i] & 0x7F);
                    Midi_Write(pair, bytes, 2, time);
                }
            }
            nextChannel();
        }
    } else if (kind == 0xF0) {
        // A system exclusive message sends the route's extra bytes and ignores the element values.
        if (!fired[0]) return 1;
        u32 k = 0;
        bytes[k++] = 0xF0;
        for (i32 i = 0; i < route->extraCount && i < 254; i++) bytes[k++] = u8(route->extra[i]);
        bytes[k++] = 0xF7;
        Midi_Write(pair, bytes, k, time);
    } else if (kind >= 0xF2 && kind <= 0xF5) {
        if (!fired[0]) return 1;
        bytes[0] = u8(kind);
        bytes[1] = u8(values[0] & 0x7F);
        bytes[2] = u8((values[0] >> 7) & 0x7F);
        Midi_Write(pair, bytes, kind == 0xF2 ? 3 : 2, time);
    } else if (kind >= 0xF6) {
        if (!fired[0]) return 1;
        bytes[0] = u8(kind);
        Midi_Write(pair, bytes, 1, time);
    }
    return 1;
}

// Runs one expression of the record: its values, at most 256.
static SCRIPT_VALUE* CustomMidi_Run(ENGINE* engine, CODE_BLOCK* code, u32* count)
{
    *count = 0;
    // An uncompiled expression yields no values.
    if (code->state != CODE_COMPILED) return nullptr;
    SCRIPT_VALUE* r = Parser_Run(&engine->vm, code, count, nullptr, nullptr, 0);
    if (!r) *count = 0;
    // Caps the count at the 256-slot arrays the caller fills.
    if (*count > 256) *count = 256;
    return r;
}

// Runs the data1, data2, channel and trigger expressions, finds which values changed, and writes
// messages when anything changed and sending is enabled. The last values and counts are stored
// whether or not anything was sent. All messages go out with time 0.
void CustomMidi_Send(CUSTOMMIDI* record)
{
    if (!record || !record->owner || !record->owner->engine) return;
    ENGINE* engine = record->owner->engine;
    // 1.
    u32 status = record->status & 0xFF;
    u32 kind = Midi_Kind(status);
    u32 shift = Midi_Shift(kind);
    bool numberByte = Midi_HasNumberByte(kind) != 0;
    // Flag 0x10 turns scaling on, except for system exclusive and the single-byte kinds from 0xF6.
    bool scaleOn = (record->flag & 0x10) && kind < 0xF6 && kind != 0xF0;
    // With a number byte, data1 is the number and stays unscaled, while data2 holds the scaled
    // value.
    bool scale2 = scaleOn, scale1 = scaleOn && !numberByte;
    // 2.
    u16 d1[256];
    u8 mask1[256] = {}, mask2[256] = {}, mask4[256] = {};
    u32 n1;
    SCRIPT_VALUE* r = CustomMidi_Run(engine, &record->data1Code, &n1);
    for (u32 i = 0; i < n1; i++)
        d1[i] =
            u16(scale1 ? Midi_ConvertValue(Parser_ToFloat(&r[i]), kind, 1, record->scaleMin, record->scaleMax)
                       : u32(Mac_TruncToI32(Midi_Clamp(Parser_ToFloat(&r[i]), 0.0f, float(16383 >> shift)) + 0.5f)));
    // Fewer values than last time counts as a change.
    bool shrink1 = n1 < record->counts[0];
    bool fired1 = Trigger_U16(d1, record->lastData1, n1, mask1, record->trigger[0]);
    // 3.
    u8 d2[256];
    u32 n2 = 0;
    bool shrink2 = false, fired2 = false;
    // Data2 is used only for system exclusive and kinds with a number byte; otherwise n2 stays 0.
    if (kind == 0xF0 || numberByte) {
        r = CustomMidi_Run(engine, &record->data2Code, &n2);
        for (u32 i = 0; i < n2; i++) {
            float v = Parser_ToFloat(&r[i]);
            d2[i] = u8(scale2 ? Midi_ConvertValue(v, kind, 1, record->scaleMin, record->scaleMax)
                              : u32(Mac_TruncToI32(Midi_Clamp(v, 0.0f, 127.0f) + 0.5f)));
        }
        shrink2 = n2 < record->counts[1];
        fired2 = Trigger_U8(d2, record->lastData2, n2, mask2, record->trigger[1]);
    }
    // 4.
    u8 lastStatus = record->message[0];
    u8 channel = record->lastChannel;
    bool statusFired;
    if (kind < 0xF0) {
        u32 nc;
        r = CustomMidi_Run(engine, &record->channelCode, &nc);
        // The first channel value is rounded and clamped to 1..16, 1 when empty, then stored from
        // 0. Example: 10.4 gives 10, channel byte 9 and, for 0x90, status 0x99.
        i32 ch = nc ? Mac_TruncToI32(std::round(Parser_ToFloat(&r[0]))) : 1;
        ch = ch < 1 ? 1 : ch > 16 ? 16 : ch;
        channel = u8(ch - 1);
        status = kind | channel;
        statusFired =
            Trigger_U8(&channel, &record->lastChannel, 1, nullptr, record->trigger[2]) || Midi_Kind(lastStatus) != kind;
    } else {
        status = kind;
        statusFired = status != lastStatus;
    }
    // 5.
    u8 t[256];
    u32 n4 = 0;
    bool shrink4 = false, fired4 = false;
    // Trigger values count only for channel kinds and 0xF2..0xF5.
    if (kind < 0xF0 || (kind >= 0xF2 && kind <= 0xF5)) {
        r = CustomMidi_Run(engine, &record->triggerCode, &n4);
        for (u32 i = 0; i < n4; i++) t[i] = u8(Parser_ToInt(&r[i]));
        shrink4 = n4 < record->counts[2];
        fired4 = Trigger_U8(t, record->lastTrigger, n4, mask4, record->trigger[3]);
    }
    // 6.
    bool any = fired1 || fired2 || shrink1 || shrink2 || fired4 || shrink4 || statusFired;
    i32 target = record->targetResolved;
    // Sends only when the object sends, the record's flag bit 1 is set, the target is a port pair
    // 0..7 and the status is a status byte.
    if (any && (record->owner->objectFlags & OBJECT_SEND) && (record->flag & 1) && target >= 0 && target < 8 &&
        status >= 0x80) {
        record->message[0] = u8(status);
        MIDI_PORT_PAIR* pair = &engine->midiPorts[target];
        // A new status or channel sends every element.
        bool forced = statusFired;
        // Trigger of element i, reusing the last trigger value past its end; false when there are
        // none. With one trigger value, mask4[0] applies to all.
        auto trig = [&](u32 i) { return n4 > 0 && mask4[i < n4 ? i : n4 - 1]; };
        u8 b[258];
        if (kind == 0xF0) {
            u32 k = 0;
            b[k++] = 0xF0;
            for (u32 i = 0; i < n2; i++) b[k++] = d2[i] & 0x7F;
            b[k++] = 0xF7;
            Midi_Write(pair, b, k, 0);
        } else if (kind >= 0xF6 || Midi_ValueByteCount(kind) == 0) {
            b[0] = u8(status);
            Midi_Write(pair, b, 1, 0);
        } else if (kind == 0xE0 || kind == 0xF2) {
            if (n1) {
                b[0] = u8(status);
                b[1] = u8(d1[0] & 0x7F);
                b[2] = u8((d1[0] >> 7) & 0x7F);
                Midi_Write(pair, b, 3, 0);
            }
        } else if (!numberByte) {
            for (u32 i = 0; i < n1; i++)
                if (forced || mask1[i] || trig(i)) {
                    b[0] = u8(status);
                    b[1] = u8(d1[i] & 0x7F);
                    Midi_Write(pair, b, 2, 0);
                }
        } else if (n1 == 1) {
            for (u32 i = 0; i < n2 && d1[0] + i <= 127; i++)
                if (forced || mask1[0] || mask2[i] || trig(i)) {
                    b[0] = u8(status);
                    b[1] = u8(d1[0] + i);
                    b[2] = d2[i] & 0x7F;
                    Midi_Write(pair, b, 3, 0);
                }
        } else if (n2 == 1) {
            for (u32 i = 0; i < n1; i++)
                if (forced || mask2[0] || mask1[i] || trig(i)) {
                    b[0] = u8(status);
                    b[1] = u8(d1[i] & 0x7F);
                    b[2] = d2[0] & 0x7F;
                    Midi_Write(pair, b, 3, 0);
                }
        } else {
            // Pairs elements up to the shorter list.
            u32 m = n1 < n2 ? n1 : n2;
            for (u32 i = 0; i < m; i++)
                if (forced || mask1[i] || mask2[i] || trig(i)) {
                    b[0] = u8(status);
                    b[1] = u8(d1[i] & 0x7F);
                    b[2] = d2[i] & 0x7F;
                    Midi_Write(pair, b, 3, 0);
                }
        }
    }
    // 7.
    for (u32 i = 0; i < n1; i++) record->lastData1[i] = d1[i];
    for (u32 i = 0; i < n2; i++) record->lastData2[i] = d2[i];
    for (u32 i = 0; i < n4; i++) record->lastTrigger[i] = t[i];
    record->lastChannel = channel;
    record->counts[0] = n1;
    record->counts[1] = n2;
    record->counts[2] = n4;
}
