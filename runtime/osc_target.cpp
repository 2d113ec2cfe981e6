// OSC targets: an address (or a host name resolved in the background) and
// the bundle that the output pass fills during a frame and the frame sends as
// one datagram.
#include <cstring>

#include "foundation/clock.h"
#include "foundation/socket.h"
#include "link/osc_codec.h"
#include "runtime/engine.h"
#include "script/vm.h"

constexpr u32 OSC_LOOKUP_RETRY_MS = 10000;
static const u8 Osc_BundleHeader[OSC_BUNDLE_HEADER] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};

void OscTarget_SetHostName(OSC_TARGET* target, const char* name)
{
    if (!target) return;
    if (target->lookup) {
        Net_CancelResolve(Net_Context, target->lookup);
        target->lookup = nullptr;
    }
    if (name)
        target->hostName.Assign(name);
    else
        target->hostName.Clear();
}

void OscTarget_Lookup(OSC_TARGET* target, int force)
{
    if (!target || !target->hostName.length || target->lookup) return;
    if (!force && Mac_GetMilliseconds() - target->lookupTime <= OSC_LOOKUP_RETRY_MS) return;
    target->lookup = Net_ResolveAsync(Net_Context, target->hostName.text, OscTarget_LookupDone, target);
}

void OscTarget_LookupDone(u32 address, void* context)
{
    OSC_TARGET* target = static_cast<OSC_TARGET*>(context);
    if (!target) return;
    target->lookupTime = Mac_GetMilliseconds();
    target->ip = address;
    target->lookup = nullptr;
}

static void OscTarget_SendBundle(OSC_TARGET* target)
{
    if (target->bundleLength && target->ip && target->port && target->engine && target->engine->oscSocket)
        Net_SendTo(Net_Context, target->engine->oscSocket, target->ip, target->port, target->bundle,
                   i32(target->bundleLength));
    target->bundleLength = 0;
}

void OscTarget_Flush(OSC_TARGET* target)
{
    if (target) OscTarget_SendBundle(target);
}

static void OscTarget_PutU32(u8* p, u32 v)
{
    p[0] = u8(v >> 24);
    p[1] = u8(v >> 16);
    p[2] = u8(v >> 8);
    p[3] = u8(v);
}

// Makes room for size + 4 bytes: a full bundle leaves first, an empty one
// gets its header. The caller has checked that size fits an empty bundle.
static u8* OscTarget_Reserve(OSC_TARGET* target, u32 size)
{
    if (target->bundleLength && target->bundleLength + size + 4 > OSC_DATAGRAM_MAX) OscTarget_SendBundle(target);
    if (!target->bundleLength) {
        std::memcpy(target->bundle, Osc_BundleHeader, OSC_BUNDLE_HEADER);
        target->bundleLength = OSC_BUNDLE_HEADER;
    }
    u8* p = target->bundle + target->bundleLength;
    OscTarget_PutU32(p, size);
    target->bundleLength += size + 4;
    return p + 4;
}

int OscTarget_AddMessage(OSC_TARGET* target, const u8* bytes, u32 size)
{
    // A message no bundle can hold is refused rather than written past the bundle.
    if (!target || !bytes || size > OSC_MESSAGE_MAX) return 0;
    std::memcpy(OscTarget_Reserve(target, size), bytes, size);
    return 1;
}

static u32 Osc_Padded(u32 length) { return (length + 4) & ~3u; }

int OscTarget_SendVariable(OSC_TARGET* target, VARIABLE* variable)
{
    if (!target || !variable) return 0;
    const char* address = variable->oscAddress.text;
    if (!address || !address[0]) return 0;
    u32 addressLength = u32(variable->oscAddress.length);
    const SYMBOL* s = &variable->symbol;
    u32 n = s->count;
    if (n > s->capacity) n = s->capacity;
    if (!variable->values) n = 0;
    bool scale = (variable->flags & VARIABLE_OSC_SCALE) != 0;
    bool floats = s->valueKind != SYMBOL_VALUES;
    const SCRIPT_VALUE* sv = static_cast<const SCRIPT_VALUE*>(variable->values);
    // Tags and the size of the message.
    char tags[VARIABLE_MAX_VALUES + 2];
    tags[0] = ',';
    u32 argBytes = 0;
    for (u32 i = 0; i < n; i++) {
        char tag = 'f';
        if (!floats && !scale) {
            u32 type = sv[i].type;
            tag = type == VALUE_FLOAT ? 'f' : type == VALUE_TEXT ? 's' : 'i';
        }
        tags[1 + i] = tag;
        argBytes += tag == 's' ? Osc_Padded(u32(std::strlen(Parser_ValueText(&sv[i])))) : 4;
    }
    tags[1 + n] = 0;
    u32 size = Osc_Padded(addressLength) + Osc_Padded(n + 1) + argBytes;
    if (size > OSC_MESSAGE_MAX) return 0;
    u8* p = OscTarget_Reserve(target, size);
    const u8* end = p + size;
    // The address is kept zero-filled to its 4-byte boundary, which is its
    // padded OSC form: copied as it is instead of measured and padded again.
    std::memcpy(p, address, Osc_Padded(addressLength));
    p += Osc_Padded(addressLength);
    p = Osc_WriteString(p, end, tags);
    float lo = variable->oscScaleMin, range = variable->oscScaleMax - variable->oscScaleMin;
    for (u32 i = 0; i < n; i++) {
        if (floats) {
            float v = static_cast<const float*>(variable->values)[i];
            p = Osc_WriteFloat(p, end, scale ? v * range + lo : v);
        } else if (scale) {
            p = Osc_WriteFloat(p, end, Parser_ToFloat(&sv[i]) * range + lo);
        } else if (tags[1 + i] == 's') {
            p = Osc_WriteString(p, end, Parser_ValueText(&sv[i]));
        } else if (tags[1 + i] == 'f' || sv[i].type == VALUE_INT) {
            p = Osc_WriteInt(p, end, u32(sv[i].payload));
        } else {
            p = Osc_WriteInt(p, end, 0); // an object or an empty value carries no number
        }
    }
    return 1;
}

void Osc_NormalizeAddress(string* out, const char* text)
{
    if (!out) return;
    out->Clear();
    if (!text) text = "";
    while (*text && i8(*text) < 33) text++;
    if (*text != '/') out->AppendChar('/');
    for (; *text; text++)
        if (i8(*text) >= 33) out->AppendChar(*text);
}

i32 Str_ByteSum(const char* text)
{
    if (!text || !text[0]) return 0;
    i32 sum = i8(text[0]);
    for (const char* p = text; *p; p++) sum += i8(*p);
    return sum;
}
