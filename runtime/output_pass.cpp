// The output pass: after the frame's evaluations every object sends what
// changed, each variable as OSC, MIDI and keyboard/mouse output decided by
// its trigger rules, then its MIDI output records.
#include <cmath>
#include <cstring>

#include "foundation/numeric.h"
#include "link/kbmouse_ports.h"
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "script/vm.h"

// ---- Change rules -------------------------------------------------------------------------

template <class T, class Zero, class Less>
static int Trigger_Apply(const T* next, const T* old, u32 count, u8* mask, i32 mode, Zero zero, Less less)
{
    // Modes outside 1 to 6 fire nothing and return 0. Within range: 1 fires on any difference, 2
    // when a zero value becomes nonzero, 3 when a nonzero value becomes zero, 4 when the zero test
    // changes either way, 5 on a rise and 6 on a fall. The mask is only ever set, never cleared,
    // so the caller zeroes it first.
    if (mode < 1 || mode > 6) return 0;
    int any = 0;
    for (u32 i = 0; i < count; i++) {
        bool fire;
        switch (mode) {
        case 1: fire = less(next[i], old[i]) || less(old[i], next[i]); break;
        case 2: fire = !zero(next[i], 2) && zero(old[i], 2); break;
        case 3: fire = zero(next[i], 3) && !zero(old[i], 3); break;
        case 4: fire = zero(next[i], 4) != zero(old[i], 4); break;
        case 5: fire = less(old[i], next[i]); break;
        default: fire = less(next[i], old[i]); break;
        }
        if (fire) {
            any = 1;
            if (mask) mask[i] = 1;
        }
    }
    return any;
}

// Mode 1 is handled here with != instead of the two less tests, so a NaN compared with anything,
// itself included, counts as a change.
int Trigger_Floats(const float* next, const float* old, u32 count, u8* mask, i32 mode)
{
    // Modes 1 to 3, 5, 6 compare as floats (-0.0 equals 0.0); mode 4 tests the bits.
    auto zero = [](float f, i32 mode) {
        // Example: old 0.0 and new -0.0 do not fire mode 2 or 3, because both compare equal to
        // zero, but they do fire mode 4, because the sign bit makes -0.0 nonzero there.
        if (mode != 4) return f == 0.0f;
        u32 bits;
        std::memcpy(&bits, &f, 4);
        return bits == 0;
    };
    auto less = [](float a, float b) { return a < b; };
    if (mode == 1) {
        int any = 0;
        for (u32 i = 0; i < count; i++)
            if (next[i] != old[i]) {
                any = 1;
                if (mask) mask[i] = 1;
            }
        return any;
    }
    return Trigger_Apply(next, old, count, mask, mode, zero, less);
}

// The low 32 bits of a number; texts and objects count as zero here.
static u32 Trigger_Low32(const SCRIPT_VALUE& v)
{
    // Only the payload's low 32 bits are read, so higher bits never make a number count as
    // nonzero.
    return v.type == VALUE_INT || v.type == VALUE_FLOAT ? u32(v.payload) : 0;
}

static bool Trigger_ValuesDiffer(const SCRIPT_VALUE& a, const SCRIPT_VALUE& b)
{
    // A change of type always counts, even when both values would convert to the same number.
    if (a.type != b.type) return true;
    // Texts compare by content, numbers by their low 32 bits, and any other type by its whole
    // payload.
    if (a.type == VALUE_TEXT) return std::strcmp(Parser_ValueText(&a), Parser_ValueText(&b)) != 0;
    if (a.type == VALUE_INT || a.type == VALUE_FLOAT) return u32(a.payload) != u32(b.payload);
    return a.payload != b.payload;
}

int Trigger_Values(const SCRIPT_VALUE* next, const SCRIPT_VALUE* old, u32 count, u8* mask, i32 mode)
{
    if (mode == 1) {
        int any = 0;
        for (u32 i = 0; i < count; i++)
            if (Trigger_ValuesDiffer(next[i], old[i])) {
                any = 1;
                if (mask) mask[i] = 1;
            }
        return any;
    }
    // Zero tests use the raw low bits, while rises and falls compare the values converted to
    // float.
    auto zero = [](const SCRIPT_VALUE& v, i32) { return Trigger_Low32(v) == 0; };
    auto less = [](const SCRIPT_VALUE& a, const SCRIPT_VALUE& b) { return Parser_ToFloat(&a) < Parser_ToFloat(&b); };
    return Trigger_Apply(next, old, count, mask, mode, zero, less);
}

int Trigger_U16(const u16* next, const u16* old, u32 count, u8* mask, i32 mode)
{
    return Trigger_Apply(
        next, old, count, mask, mode, [](u16 v, i32) { return v == 0; }, [](u16 a, u16 b) { return a < b; });
}

int Trigger_U8(const u8* next, const u8* old, u32 count, u8* mask, i32 mode)
{
    return Trigger_Apply(
        next, old, count, mask, mode, [](u8 v, i32) { return v == 0; }, [](u8 a, u8 b) { return a < b; });
}

static int Trigger_Any(const VARIABLE* variable, const void* next, const void* old, u32 count, u8* mask, i32 mode)
{
    // The variable's value kind decides how both arrays are read: script values or plain floats.
    if (variable->symbol.valueKind == SYMBOL_VALUES)
        return Trigger_Values(static_cast<const SCRIPT_VALUE*>(next), static_cast<const SCRIPT_VALUE*>(old), count,
                              mask, mode);
    return Trigger_Floats(static_cast<const float*>(next), static_cast<const float*>(old), count, mask, mode);
}

// ---- Keyboard and mouse -------------------------------------------------------------------

static u8* Kb_Word(u8* p, u32 v)
{
    // Big-endian, so the receiver gets the same byte order on any host.
    p[0] = u8(v >> 24);
    p[1] = u8(v >> 16);
    p[2] = u8(v >> 8);
    p[3] = u8(v);
    return p + 4;
}

static u8* Kb_Key(u8* p, i32 code, u32 press)
{
    // Each key event is three words, 12 bytes: the key tag, the key code and 1 for press or 0 for
    // release.
    p = Kb_Word(p, KBMOUSE_KEY);
    p = Kb_Word(p, u32(code));
    return Kb_Word(p, press);
}

static float Kb_Element(const VARIABLE* variable, u32 i)
{
    if (variable->symbol.valueKind == SYMBOL_VALUES)
        return Parser_ToFloat(&static_cast<const SCRIPT_VALUE*>(variable->values)[i]);
    return static_cast<const float*>(variable->values)[i];
}

static bool Kb_ElementSet(const VARIABLE* variable)
{
    // Only element 0 decides a press or a button state.
    if (variable->symbol.valueKind == SYMBOL_VALUES)
        return Trigger_Low32(static_cast<const SCRIPT_VALUE*>(variable->values)[0]) != 0;
    return static_cast<const float*>(variable->values)[0] != 0.0f;
}

static void Engine_SendKbMouse(ENGINE* engine, VARIABLE* variable, u32 target)
{
    // A variable with no storage or no values sends nothing.
    if (!variable->values || variable->symbol.count < 1) return;
    i32 kind = variable->kbMouseMessage[0], key = variable->kbMouseMessage[1], mods = variable->kbMouseMessage[2];
    bool scale = (variable->flags & VARIABLE_KBMOUSE_SCALE) != 0;
    const i16* k = variable->kbMouseScale;
    u8 bytes[128];
    u8* p = bytes;
    float v = Kb_Element(variable, 0);
    switch (kind) {
    // Kind 0 sends a single press or release that follows element 0; the later cases send a tap, a
    // move or a button.
    case 0: p = Kb_Key(p, key, Kb_ElementSet(variable) ? 1 : 0); break;
    case 1: {
        // Modifiers are pressed in this order and released in reverse. The worst case, all three
        // modifiers, takes 3 × 16 + 24 + 3 × 16 = 120 bytes, within the 128-byte buffer.
        static const i32 order[3] = {0x2, 0x4, 0x1};
        for (i32 m : order)
            if (mods & m) {
                p = Kb_Key(p, m, 1);
                p = Kb_Word(p, KBMOUSE_PAUSE);
            }
        p = Kb_Key(p, key, 1);
        p = Kb_Key(p, key, 0);
        for (i32 i = 2; i >= 0; i--)
            if (mods & order[i]) {
                p = Kb_Word(p, KBMOUSE_PAUSE);
                p = Kb_Key(p, order[i], 0);
            }
        break;
    }
    case 2: {
        // A move to a point needs both x and y; with a single value nothing is sent.
        if (variable->symbol.count < 2) return;
        float x = v, y = Kb_Element(variable, 1);
        if (scale) {
            // With scaling on, a value is mapped linearly between the two limits. Example: x = 0.5
            // with k[0] = 0 and k[1] = 1920 gives 960. X uses k[0] and k[1], Y uses k[2] and k[3].
            x = x * float(k[1] - k[0]) + float(k[0]);
            y = y * float(k[3] - k[2]) + float(k[2]);
        }
        p = Kb_Word(p, KBMOUSE_MOVE_TO);
        p = Kb_Word(p, u32(Mac_TruncToI32(x)));
        p = Kb_Word(p, u32(Mac_TruncToI32(y)));
        break;
    }
    case 3:
    case 4: {
        if (scale) v = kind == 3 ? v * float(k[1] - k[0]) + float(k[0]) : v * float(k[3] - k[2]) + float(k[2]);
        p = Kb_Word(p, kind == 3 ? KBMOUSE_MOVE_X : KBMOUSE_MOVE_Y);
        p = Kb_Word(p, u32(Mac_TruncToI32(v)));
        break;
    }
    case 5:
    case 6: {
        p = Kb_Word(p, KBMOUSE_BUTTON);
        u32 button = kind == 5 ? 0 : 1; // the receiver only tests it against 0
        std::memcpy(p, &button, 4);
        p += 4;
        p = Kb_Word(p, Kb_ElementSet(variable) ? 1 : 0);
        break;
    }
    // An unknown kind returns before any port is written.
    default: return;
    }
    // The caller passes a target that Target_Valid accepted.
    KbMouse_Ports.WritePort(engine->kbMouseTargets[target].port, bytes, u32(p - bytes), 0);
}

// ---- The pass ------------------------------------------------------------------------------

static void Variable_SettleSymbolFlags(SYMBOL* s)
{
    // Only a user-dirty symbol changes: the 0x810 bits are cleared and SYMBOL_DIRTY is set.
    if (s->flags & SYMBOL_DIRTY_USER) s->flags = (s->flags & ~u32(0x810)) | SYMBOL_DIRTY;
}

// 0 to 7 are the target slots that the sends index with; every negative value means no target.
static bool Target_Valid(i32 t) { return t >= 0 && t < 8; }

static void Variable_CopyNewOverOld(VARIABLE* variable, void* next, void* old, u32 count)
{
    // Script values are copied one by one through the parser; floats are copied as one block.
    if (variable->symbol.valueKind == SYMBOL_VALUES) {
        SCRIPT_VALUE* n = static_cast<SCRIPT_VALUE*>(next);
        SCRIPT_VALUE* o = static_cast<SCRIPT_VALUE*>(old);
        for (u32 i = 0; i < count; i++) Parser_CopyValue(&o[i], &n[i]);
    } else {
        std::memcpy(old, next, count * sizeof(float));
    }
}

static void Engine_SendVariable(ENGINE* engine, bool send, VARIABLE* variable)
{
    SYMBOL* s = &variable->symbol;
    bool param = (variable->flags & VARIABLE_BUILTIN) != 0;
    bool synchroAll = (engine->synchroTarget.mode & 1) != 0;
    if ((variable->flags & VARIABLE_CHANGED) && variable->pending) {
        // 2. For a PARAM the object writes values; the pending array keeps the last frame's.
        void* next = param ? variable->values : variable->pending;
        void* old = param ? variable->pending : variable->values;
        // The counts swap roles the same way as the arrays. Both are clamped to the capacity, so
        // neither can run past the storage.
        u32 newCount = u32(param ? i32(s->count) : variable->lastCount);
        u32 oldCount = u32(param ? variable->lastCount : i32(s->count));
        if (newCount > s->capacity) newCount = s->capacity;
        if (oldCount > s->capacity) oldCount = s->capacity;
        // Only the shared prefix is compared. Example: new count 5 and old count 3 compare 3
        // elements, and the change in count already makes OSC and keyboard output fire.
        u32 common = newCount < oldCount ? newCount : oldCount;
        // 3.
        u8 maskBytes[VARIABLE_MAX_VALUES];
        u8* mask = nullptr;
        if (engine->midiMappingTriggerRule == 0) {
            mask = maskBytes;
            std::memset(mask, 0, newCount); // the MIDI sender reads the new count's bytes
            if (newCount && oldCount) Trigger_Any(variable, next, old, common, mask, variable->midi.trigger);
        }
        // 4.
        bool osc = false, kb = false;
        // Outward output needs the object's send flag, the variable's own send flag and the editor
        // mode at 0.
        bool outward = send && (variable->flags & VARIABLE_SEND) && engine->editorMode == 0;
        if (outward && Target_Valid(variable->oscTargetResolved))
            osc = newCount != oldCount || (s->flags & SYMBOL_HELD) ||
                  Trigger_Any(variable, next, old, common, nullptr, variable->oscTrigger);
        if (outward && Target_Valid(variable->kbMouseTargetResolved))
            kb = newCount != oldCount || (s->flags & SYMBOL_HELD) ||
                 Trigger_Any(variable, next, old, common, nullptr, variable->kbMouseTrigger);
        // 5.
        Variable_CopyNewOverOld(variable, next, old, newCount);
        // After the copy, variable->values holds the new values for both kinds of variable, which
        // is what the OSC sender reads, so the copy has to come before the sends.
        s->count = newCount;
        variable->lastCount = i32(newCount);
        // 6.
        if (osc) OscTarget_SendVariable(&engine->oscTargets[variable->oscTargetResolved], variable);
        // MIDI goes out whenever the target is valid, with no trigger of its own. The mask, or
        // null when the mapping rule is not 0, decides what Variable_SendMidi gets.
        if (send && (variable->flags & VARIABLE_SEND) && Target_Valid(variable->midi.targetResolved))
            Variable_SendMidi(&engine->midiPorts[variable->midi.targetResolved], variable, mask);
        if (kb && engine->editorMode == 0) Engine_SendKbMouse(engine, variable, u32(variable->kbMouseTargetResolved));
        // 7.
        s->flags &= ~u32(SYMBOL_HELD);
    } else if (!(variable->flags & VARIABLE_CHANGED) && !synchroAll) {
        // An unchanged variable with synchro-all off only settles its flags. A changed variable
        // with no pending array, or any variable while synchro-all is on, goes on to the synchro
        // step.
        Variable_SettleSymbolFlags(s);
        return;
    }
    // 8.
    if (param && engine->editorMode == 0 && engine->synchroTarget.mode != 0)
        OscTarget_SendVariable(&engine->synchroTarget, variable);
    // 9.
    variable->flags &= ~u32(VARIABLE_CHANGED);
    // Clearing the changed flag and the holder stops the next pass from sending this frame's
    // change again.
    variable->holder = 0;
    Variable_SettleSymbolFlags(s);
}

void Engine_SendOutputs(OBJECT* object)
{
    if (!object || !object->engine) return;
    ENGINE* engine = object->engine;
    bool send = (object->objectFlags & OBJECT_SEND) != 0;
    // Variables are sent in list order, then the object's custom MIDI records.
    for (VARIABLE* v = object->variables.first; v; v = v->next) Engine_SendVariable(engine, send, v);
    for (CUSTOMMIDI* m = object->midiOutputs.first; m; m = m->next) CustomMidi_Send(m);
}
