// OSC input: every datagram waiting on the OSC socket is split into messages
// and dispatched by address to interfaces, variables, scripts and objects.
// Every read is checked against the end of the message: a message whose
// address, tags or arguments run past it is ignored as malformed.
#include <cstring>

#include "foundation/numeric.h"
#include "foundation/socket.h"
#include "link/osc_codec.h"
#include "runtime/attribute.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/script.h"
#include "script/vm.h"

// Turns datagrams read from the engine's OSC socket into actions. Bundles are split into their
// elements, each message is parsed into the engine's shared oscArgs array, and the result is
// routed by address. A message addressed exactly "/interface" with one f, i or s argument selects
// an interface window. Any other message is looked up as a symbol path in the root object's scope,
// where it runs a script, sets a variable or sets an object attribute; it is then matched against
// the custom address tree. Every parse overwrites oscArgs and every script run overwrites
// Script_ArgCounts, so their contents hold only until the next message.
constexpr u32 OSC_MAX_TAGS = 369; // the tag string with its comma
// Bounds the arguments stored per message, and so the indexes used in engine->oscArgs and
// Script_ArgCounts.
constexpr u32 OSC_MAX_ARGS = 256;

struct OSC_PARSED {
    const char* address;
    const char* tags; // "," and the tags; empty for a message without tags
    // Number of arguments stored in oscArgs, from 0 up to OSC_MAX_ARGS.
    i32 count;
};

// Big-endian read: the bytes 00 00 01 04 give 260.
static u32 Osc_Be32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }

// Address, tags and arguments into the engine's oscArgs; false when malformed.
static bool Osc_Parse(ENGINE* engine, const u8* message, u32 size, OSC_PARSED* out)
{
    // Every read goes through the codec helpers with end as the limit, and a null result from any
    // of them marks the message malformed.
    const u8* end = message + size;
    const u8* p = Osc_SkipString(message, end);
    if (!p) return false;
    out->address = reinterpret_cast<const char*>(message);
    out->tags = "";
    out->count = 0;
    // An address with nothing after it is a message without arguments: count 0 and empty tags.
    if (p == end) return true;
    // Any bytes after the address must start a tag string with ','; anything else is malformed.
    if (*p != ',') return false;
    const u8* tags = p;
    p = Osc_SkipString(tags, end);
    if (!p) return false;
    // A tag string longer than OSC_MAX_TAGS, comma included, makes the message malformed.
    u32 tagLength = u32(std::strlen(reinterpret_cast<const char*>(tags)));
    if (tagLength > OSC_MAX_TAGS) return false;
    out->tags = reinterpret_cast<const char*>(tags);
    u32 n = 0;
    // At most OSC_MAX_ARGS arguments are stored, and tags past that are ignored rather than
    // rejected. Values are stored as they are read, so a failing argument leaves the earlier ones
    // in oscArgs.
    for (const u8* t = tags + 1; *t && n < OSC_MAX_ARGS; t++) {
        SCRIPT_VALUE* v = &engine->oscArgs[n];
        switch (*t) {
        case 'i':
        case 'f': {
            u32 word;
            p = Osc_ReadInt(p, end, &word);
            if (!p) return false;
            // The same 32-bit word is a signed int for 'i' and the bit pattern of a float for 'f';
            // memcpy copies the bits without aliasing the integer.
            if (*t == 'i') {
                Parser_SetInt(v, i32(word));
            } else {
                float f;
                std::memcpy(&f, &word, 4);
                Parser_SetFloat(v, f);
            }
            break;
        }
        case 'h': {
            u64 word;
            p = Osc_ReadInt64(p, end, &word);
            if (!p) return false;
            i64 x = i64(word);
            // 64-bit ints are clamped into i32: 5000000000 becomes 2147483647 and -5000000000
            // becomes -2147483648.
            Parser_SetInt(v, i32(x < INT32_MIN ? INT32_MIN : x > INT32_MAX ? INT32_MAX : x));
            break;
        }
        case 's': {
            const u8* next = Osc_SkipString(p, end);
            if (!next) return false;
            // Parser_SetCString is given a pointer into message; p moves past the string's padding
            // afterwards.
            Parser_SetCString(v, reinterpret_cast<const char*>(p));
            p = next;
            break;
        }
        // T and F carry no argument bytes, so p does not move.
        case 'T': Parser_SetInt(v, 1); break;
        case 'F': Parser_SetInt(v, 0); break;
        // An unknown tag ends the arguments without error and keeps the ones before it, so ",ifx"
        // yields count 2.
        default: out->count = i32(n); return true;
        }
        n++;
    }
    out->count = i32(n);
    return true;
}

i32 Engine_ParseOscMessage(ENGINE* engine, const u8* message, u32 size, const char** address)
{
    OSC_PARSED parsed;
    // Returns -1 for a null engine or message or a malformed message, and the argument count
    // otherwise; *address points into message, so it lasts only as long as the caller's buffer.
    if (!engine || !message || !Osc_Parse(engine, message, size, &parsed)) return -1;
    if (address) *address = parsed.address;
    return parsed.count;
}

// Sized for the most values a call may pass after the cap in Script_RunWithArgs.
static u32 Script_ArgCounts[OSC_MAX_ARGS];

void Script_RunWithArgs(SCRIPT* script, const SCRIPT_VALUE* values, u32 count)
{
    if (!script || !script->owner || !script->owner->engine) return;
    if (!(script->flag & SCRIPT_RUNS) || script->functionSymbol.code.state != CODE_COMPILED) return;
    // The cap keeps count within Script_ArgCounts.
    if (count > OSC_MAX_ARGS) count = OSC_MAX_ARGS;
    u32 n;
    if (script->functionSymbol.arity == 1) {
        // One parameter takes every value as one array.
        Script_ArgCounts[0] = count;
        n = 1;
    } else {
        // Otherwise each value is its own argument: three values give counts {1,1,1} and n = 3,
        // where arity 1 would give {3} and n = 1.
        for (u32 i = 0; i < count; i++) Script_ArgCounts[i] = 1;
        n = count;
    }
    // results is written by Parser_Run and not read afterwards.
    u32 results = 0;
    Parser_Run(&script->owner->engine->vm, &script->functionSymbol.code, &results, values, Script_ArgCounts, n);
}

// ---- Variables --------------------------------------------------------------------------

static void Variable_Store(VARIABLE* variable, u32 index, const SCRIPT_VALUE* value)
{
    // Both values and pending receive each store, so the two arrays agree afterwards.
    SYMBOL* s = &variable->symbol;
    if (s->valueKind == SYMBOL_VALUES) {
        Parser_CopyValue(&static_cast<SCRIPT_VALUE*>(variable->values)[index], value);
        Parser_CopyValue(&static_cast<SCRIPT_VALUE*>(variable->pending)[index], value);
    } else {
        // Float-backed symbols keep only the numeric value, converted by Parser_ToFloat.
        float f = Parser_ToFloat(value);
        static_cast<float*>(variable->values)[index] = f;
        static_cast<float*>(variable->pending)[index] = f;
    }
}

static void Variable_StoreFloat(VARIABLE* variable, u32 index, float f)
{
    // The float is wrapped in a script value so that one store path serves both symbol kinds.
    SCRIPT_VALUE v;
    Parser_InitValue(&v);
    Parser_SetFloat(&v, f);
    Variable_Store(variable, index, &v);
}

int Variable_SetValues(VARIABLE* variable, i32 first, const SCRIPT_VALUE* values, i32 count, int fromMidi)
{
    // Returns 1 when values were stored and 0 otherwise: null or empty input, missing arrays, a
    // function symbol, no room, or a parameter whose owner ignores outside values.
    if (!variable || !values || count < 1 || !variable->values || !variable->pending) return 0;
    SYMBOL* s = &variable->symbol;
    if (s->flags & SYMBOL_FUNCTION) return 0;
    bool param = (variable->flags & VARIABLE_BUILTIN) != 0;
    // A negative first replaces the whole array and sets a new length; a non-negative one
    // overwrites in place.
    bool replace = first < 0;
    if (first < 0) first = 0;
    // Builtin parameters with a fixed symbol never change length; they write from index 0 within
    // the current count.
    if ((s->flags & SYMBOL_FIXED) && param) replace = false;
    if (replace) {
        // Replacing caps the length at capacity: 10 values into capacity 4 store 4 and set the
        // count to 4.
        if (count > i32(s->capacity)) count = i32(s->capacity);
        if (count < 1) return 0;
        s->count = u32(count);
        variable->lastCount = count;
    } else {
        // In-place writes stop at the current length: with count 4, first 3 and five values, only
        // index 3 is stored.
        i32 room = i32(s->count) - first;
        if (count > room) count = room;
        if (count < 1) return 0;
    }
    if (param) {
        OBJECT* owner = variable->owner;
        if (owner && (owner->objectFlags & OBJECT_IGNORE_PARAM_VALUES)) return 0;
        if (owner) owner->objectFlags |= OBJECT_PARAM_FROM_OUTSIDE;
        // Values from MIDI are never OSC-scaled, because fromMidi turns scaling off.
        bool scale = !fromMidi && (variable->flags & VARIABLE_OSC_SCALE);
        bool unlimited = (variable->flags & VARIABLE_UNLIMITED) != 0;
        for (i32 i = 0; i < count; i++) {
            const SCRIPT_VALUE* v = &values[i];
            u32 at = u32(first + i);
            bool number = v->type == VALUE_INT || v->type == VALUE_FLOAT;
            // Scaling maps numbers through (v - oscScaleMin) * oscScaleFactor, so min 0 and factor
            // 0.01 turn 50 into 0.5; text skips scaling and is stored unchanged.
            if (scale && number) {
                Variable_StoreFloat(variable, at,
                                    (Parser_ToFloat(v) - variable->oscScaleMin) * variable->oscScaleFactor);
            } else if (!scale && !unlimited && v->type == VALUE_FLOAT) {
                Variable_StoreFloat(variable, at, Mac_ClampF(Parser_ToFloat(v), 0.0f, 1.0f));
            } else if (!scale && !unlimited && v->type == VALUE_INT) {
                SCRIPT_VALUE c;
                Parser_InitValue(&c);
                i32 x = Parser_ToInt(v);
                Parser_SetInt(&c, x < 0 ? 0 : x > 1 ? 1 : x);
                Variable_Store(variable, at, &c);
            } else {
                Variable_Store(variable, at, v);
            }
        }
        s->flags |= 0x0A0;
    } else {
        // Plain variables store values unchanged and get SYMBOL_WRITTEN; further flags are added
        // only when the symbol's code is not constant.
        for (i32 i = 0; i < count; i++) Variable_Store(variable, u32(first + i), &values[i]);
        s->flags |= SYMBOL_WRITTEN;
        if (!Parser_IsConstant(&s->code)) s->flags |= 0x180;
    }
    return 1;
}

// ---- Dispatch ---------------------------------------------------------------------------

static void Engine_SelectInterface(ENGINE* engine, WINDOW* window)
{
    // The window becomes current and is shown, and its index is published in
    // currentInterfaceValue; the callback fires only in editor mode 1.
    engine->currentInterface = window;
    Window_Show(window, 1, 1);
    Parser_SetInt(&engine->currentInterfaceValue, Window_GetIndex(window));
    if (engine->editorMode == 1 && engine->onInterfaceSelected) engine->onInterfaceSelected(window);
}

static void Engine_InterfaceMessage(ENGINE* engine, char tag)
{
    WINDOW* host = engine->hostWindow;
    if (!host) return;
    const SCRIPT_VALUE* v = &engine->oscArgs[0];
    // A string picks the first interface child whose text equals it. A null name is compared as
    // empty, and no match changes nothing.
    if (tag == 's') {
        const char* name = Parser_ValueText(v);
        for (WINDOW* w = host->first; w; w = w->next)
            if (Window_IsClass(w, INTERFACE_TAG) && w->text.text && std::strcmp(w->text.text, name ? name : "") == 0) {
                Engine_SelectInterface(engine, w);
                return;
            }
        return;
    }
    // A number counts interface children only, from 0, with negatives taken as 0 and floats
    // truncated: 2.7 selects the third interface, and a position past the last does nothing.
    i32 position = tag == 'i' ? Parser_ToInt(v) : Mac_TruncToI32(Parser_ToFloat(v));
    if (position < 0) position = 0;
    for (WINDOW* w = host->first; w; w = w->next) {
        if (!Window_IsClass(w, INTERFACE_TAG)) continue;
        if (position-- == 0) {
            Engine_SelectInterface(engine, w);
            return;
        }
    }
}

static bool Script_IsRunnable(const SCRIPT* script)
{
    return script && (script->flag & SCRIPT_RUNS) && script->functionSymbol.code.state == CODE_COMPILED;
}

int Engine_DispatchOscAddress(ENGINE* engine, const u8* message, u32 size)
{
    OSC_PARSED parsed;
    if (!engine || !message || !Osc_Parse(engine, message, size, &parsed)) return 0;
    int answered = 0;
    SCRIPT_VALUE* args = engine->oscArgs;
    i32 count = parsed.count;
    OBJECT* root = engine->rootObject;
    // One leading '/' is dropped, so "/a" is looked up as "a"; an empty path skips the symbol
    // lookup.
    const char* path = parsed.address[0] == '/' ? parsed.address + 1 : parsed.address;
    SCOPE* scope = nullptr;
    SYMBOL* symbol = root && *path ? Scope_FindSymbolPath(&root->scope, path, &scope) : nullptr;
    if (symbol) {
        // A script answers even when it is not OSC-triggered or not runnable; it just does not
        // run.
        if (symbol->kind == SYMBOL_KIND_SCRIPT) {
            SCRIPT* script = Script_FromSymbol(symbol);
            if (script && script->triggerType == TRIGGER_OSC && Script_IsRunnable(script))
                Script_RunWithArgs(script, args, u32(count));
            answered = 1;
        } else if (symbol->kind == SYMBOL_KIND_VARIABLE) {
            VARIABLE* variable = static_cast<VARIABLE*>(symbol->owner);
            // Variables marked VARIABLE_CUSTOM_OSC are not set through their path outside editor
            // mode 1; a set replaces the whole array.
            if (variable && (engine->editorMode == 1 || !(variable->flags & VARIABLE_CUSTOM_OSC)))
                Variable_SetValues(variable, -1, args, count, 0);
            answered = 1;
        } else if (symbol->kind == SYMBOL_KIND_OBJECT) {
            OBJECT* object = static_cast<OBJECT*>(symbol->owner);
            // Object messages name an attribute in a first text argument starting with '@', and
            // the remaining arguments are its values: "@x" followed by 0.5 sets x with one value.
            const char* name = count >= 2 && args[0].type == VALUE_TEXT ? Parser_ValueText(&args[0]) : nullptr;
            if (object && name && name[0] == '@') Object_SetAttributeValue(object, name + 1, &args[1], count - 1);
            answered = 1;
        }
    }
    // Custom addresses, independently of the path.
    OSC_ADDRESS* node = BsTree_FindName<OSC_ADDRESS_LIST, OSC_ADDRESS>(&engine->oscAddresses, parsed.address);
    if (!node) return answered;
    while (node->prev && node->prev->text && std::strcmp(node->prev->text, parsed.address) == 0) node = node->prev;
    for (; node && node->text && std::strcmp(node->text, parsed.address) == 0; node = node->next) {
        answered = 1;
        // ownerKind 0 marks a variable owner and any other value a script owner; each match counts
        // as answered even when its script cannot run.
        if (node->ownerKind == 0)
            Variable_SetValues(static_cast<VARIABLE*>(node->owner), -1, args, count, 0);
        else if (Script_IsRunnable(static_cast<SCRIPT*>(node->owner)))
            Script_RunWithArgs(static_cast<SCRIPT*>(node->owner), args, u32(count));
    }
    return answered;
}

// Whether the message is "/interface" with one f, i or s, told from the address
// and the tag word alone: every other message is parsed once, by the address
// dispatch.
static bool Engine_IsInterfaceMessage(const u8* message, u32 size)
{
    // "/interface" is 11 bytes with its terminator, padded to 12, and the tag word adds 4. That
    // gives the 16-byte minimum, and comparing all 11 bytes rejects longer addresses.
    if (size < 16 || std::memcmp(message, "/interface", 11) != 0) return false;
    const u8* end = message + size;
    const u8* t = Osc_SkipString(message, end);
    // t[2] == 0 requires exactly one tag, so ",f" qualifies while ",ff" goes to the address
    // dispatch.
    return t && end - t >= 4 && t[0] == ',' && (t[1] == 'f' || t[1] == 'i' || t[1] == 's') && t[2] == 0;
}

void Engine_DispatchOsc(ENGINE* engine, const u8* message, u32 size)
{
    if (!engine || !message) return;
    if (!Engine_IsInterfaceMessage(message, size)) {
        Engine_DispatchOscAddress(engine, message, size);
        return;
    }
    OSC_PARSED parsed;
    // A message that fails to parse here, or has other than one argument, selects nothing; tags[1]
    // is the single tag.
    if (Osc_Parse(engine, message, size, &parsed) && parsed.count == 1) Engine_InterfaceMessage(engine, parsed.tags[1]);
}

void Engine_DispatchOscDatagram(ENGINE* engine, const u8* bytes, u32 n)
{
    if (!engine || !bytes) return;
    // "#bundle" with its terminator fills the first 8 bytes. The 8-byte time tag after it is never
    // read, so elements are dispatched at once.
    if (n >= 8 && std::memcmp(bytes, "#bundle", 8) == 0) {
        // Header, time tag and the first size word: anything shorter holds no element.
        if (n < 20) return;
        u32 remaining = n - 20;
        u32 size = Osc_Be32(bytes + 16);
        const u8* p = bytes + 20;
        // Sizes are unsigned: 0 dispatches nothing, 0x80000000 and up end the bundle.
        while (size <= remaining && size < 0x80000000u) {
            // Elements go to Engine_DispatchOsc, not back to this function, so a nested bundle is
            // handled as a single message.
            if (size) Engine_DispatchOsc(engine, p, size);
            // Elements are padded to four bytes: a size of 13 advances 16.
            u32 step = (size + 3) & ~3u;
            if (step > remaining) break;
            p += step;
            remaining -= step;
            // Fewer than five bytes cannot hold a size word and an element. For n = 40 with a
            // first size of 12, the next size word is read at offset 32 and leaves 4 bytes for the
            // last element.
            if (remaining < 5) break;
            size = Osc_Be32(p);
            p += 4;
            remaining -= 4;
        }
        return;
    }
    Engine_DispatchOsc(engine, bytes, n);
}

void Engine_ReceiveOsc(ENGINE* engine)
{
    if (!engine || !engine->oscSocket) return;
    // The stack buffer holds OSC_DATAGRAM_MAX bytes aligned to 4; the sender's address is not
    // requested.
    alignas(4) u8 buffer[OSC_DATAGRAM_MAX];
    for (;;) {
        i32 n = Net_RecvFrom(Net_Context, engine->oscSocket, nullptr, nullptr, buffer, i32(sizeof buffer));
        // The loop ends at the first receive that returns 0 or less.
        if (n <= 0) break;
        Engine_DispatchOscDatagram(engine, buffer, u32(n));
    }
}
