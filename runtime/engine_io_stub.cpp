// Stand-in for the OSC target's bundle builder until the engine's own OSC
// target module defines it (drop this file then).
#include <cstring>

#include "foundation/numeric.h"
#include "foundation/socket.h"
#include "runtime/engine.h"
#include "runtime/engine_io.h"

int OscTarget_AddMessage(OSC_TARGET* target, const u8* bytes, u32 size)
{
    constexpr u32 HEADER = 16;
    // A message that could not fit even in an empty bundle, after the 16-byte header and its own
    // 4-byte size prefix, is refused with 0. Anything accepted therefore always fits once the
    // bundle has been flushed below.
    if (!target || !bytes || size > sizeof target->bundle - HEADER - 4) return 0;
    // The pending bundle is emptied even when no engine, address or port is set, so its messages
    // are dropped rather than sent.
    if (target->bundleLength && target->bundleLength + size + 4 > sizeof target->bundle) {
        ENGINE* engine = target->engine;
        if (engine && target->ip && target->port)
            Net_SendTo(Net_Context, engine->oscSocket, target->ip, target->port, target->bundle,
                       i32(target->bundleLength));
        target->bundleLength = 0;
    }
    if (!target->bundleLength) {
        // The OSC bundle header is "#bundle" padded to 8 bytes, followed by an 8-byte time tag
        // whose value 1 means "immediately".
        static const u8 head[HEADER] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
        std::memcpy(target->bundle, head, HEADER);
        target->bundleLength = HEADER;
    }
    // Each bundle element is preceded by its size as a big-endian 32-bit integer.
    u32 be = Mac_Swap32(size);
    std::memcpy(target->bundle + target->bundleLength, &be, 4);
    std::memcpy(target->bundle + target->bundleLength + 4, bytes, size);
    target->bundleLength += size + 4;
    return 1;
}
