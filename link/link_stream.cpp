// Link stream records: connecting, framing and the incremental frame reader.
#include "link/link_stream.h"

#include <string.h>

#include "foundation/clock.h"
#include "foundation/mem.h"
#include "link/usb.h"

namespace {

// Size passed to Net_Create for both the receive and the send buffer of every USB socket made
// here.
constexpr i32 LINK_USB_BUFFER = 16384;
// Frames that the hub sends are small; longer ones take a heap buffer.
constexpr u32 LINK_SEND_STACK = 2048;

// Reads four bytes as a big-endian u32: 00 00 01 00 gives 256.
u32 Link_GetBE(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }

// Forgets any partial frame, so the next byte received is taken as the first byte of a length
// field.
void LinkStream_ResetFrame(LINKSTREAM* s)
{
    s->headerCount = s->payloadCount = s->frameLength = 0;
    s->dropping = false;
}

// Installs a freshly connected socket under the send lock, so a sender never sees a socket paired
// with the previous peer's address or broken flag. The generation is left alone here; only a close
// bumps it.
void LinkStream_Take(LINKSTREAM* s, SOCKET* socket, u32 ip, u32 port, const char* address)
{
    Mutex_Lock(s->sendLock);
    s->socket = socket;
    s->ip = ip;
    s->port = port;
    s->address.Assign(address);
    s->broken = false;
    s->peered = false;
    s->openedMs = Time_Milliseconds();
    LinkStream_ResetFrame(s);
    Mutex_Unlock(s->sendLock);
}

} // namespace

// LinkStream_Init does not touch generation or sendLock, so those two are set here and kept across
// later Init calls.
LINKSTREAM::LINKSTREAM() : socket(nullptr), generation(1), broken(false), peered(false), sendLock(Mutex_Create())
{
    LinkStream_Init(this);
}

LINKSTREAM::~LINKSTREAM()
{
    // Delete runs before the mutex is destroyed because its close takes sendLock.
    LinkStream_Delete(this);
    Mutex_Destroy(sendLock);
}

void LinkStream_Init(LINKSTREAM* s)
{
    s->owner = nullptr;
    s->prev = s->next = nullptr;
    s->socket = nullptr;
    s->ip = s->port = 0;
    s->address.Clear();
    LinkStream_ResetFrame(s);
    s->frameStartMs = s->openedMs = 0;
    s->broken = false;
    s->peered = false;
}

void LinkStream_Close(LINKSTREAM* s)
{
    Mutex_Lock(s->sendLock);
    if (s->socket) Net_Close(Net_Context, s->socket);
    s->socket = nullptr;
    s->address.Clear();
    LinkStream_ResetFrame(s);
    s->broken = false;
    s->peered = false;
    // Wraps past zero: 0xFFFFFFFF + 1 is 0, so it becomes 1. Keeping generation non-zero lets
    // WriteFrame read a generation of 0 as "any connection".
    u32 next = s->generation + 1;
    s->generation = next ? next : 1;
    Mutex_Unlock(s->sendLock);
}

void LinkStream_Delete(LINKSTREAM* s)
{
    LinkStream_Close(s);
    // A record that is not on a list has no owner and is only closed.
    if (s->owner) List_Unlink(s);
}

void LinkStream_DeleteAll(LINKSTREAMLIST* list)
{
    // Each delete unlinks the record from the list, so first moves to the next record on each
    // pass.
    while (LINKSTREAM* s = list->first) {
        LinkStream_Delete(s);
        delete s;
    }
}

bool LinkStream_Accept(LINKSTREAM* s, SOCKET* listener)
{
    u32 ip = 0, port = 0;
    SOCKET* c = Net_Accept(Net_Context, listener, &ip, &port);
    if (!c) return false;
    LinkStream_Take(s, c, ip, port, "");
    return true;
}

bool LinkStream_ConnectAnyUsb(LINKSTREAM* s, u32 ip, u32 port)
{
    SOCKET* c = Net_Create(Net_Context, SOCKET_USB, LINK_USB_BUFFER, LINK_USB_BUFFER);
    if (!c) return false;
    // On a failed connect the new socket is closed and the record is left as it was.
    if (!Net_Connect(Net_Context, c, ip, port)) {
        Net_Close(Net_Context, c);
        return false;
    }
    LinkStream_Take(s, c, ip, port, Net_GetDeviceName(Net_Context, c));
    return true;
}

bool LinkStream_ConnectUsb(LINKSTREAM* s, u32 port, const char* deviceName)
{
    SOCKET* c = Net_Create(Net_Context, SOCKET_USB, LINK_USB_BUFFER, LINK_USB_BUFFER);
    if (!c) return false;
    if (!Net_ConnectUsb(Net_Context, c, port, deviceName)) {
        Net_Close(Net_Context, c);
        return false;
    }
    LinkStream_Take(s, c, LINK_USB_IP, port, Net_GetDeviceName(Net_Context, c));
    return true;
}

int LinkStream_SetOption(LINKSTREAM* s, int value)
{
    if (!s->socket) return value;
    // Only the low byte of value is passed on as the blocking setting.
    return Net_SetOption(Net_Context, s->socket, NET_OPTION_BLOCKING, value & 255);
}

// Waits at most 1 ms for readability and never selects for writing.
bool LinkStream_IsReadable(LINKSTREAM* s) { return s->socket && Net_Select(Net_Context, s->socket, true, false, 1); }

bool LinkStream_HasSocket(LINKSTREAM* s)
{
    Mutex_Lock(s->sendLock);
    bool has = s->socket != nullptr;
    Mutex_Unlock(s->sendLock);
    return has;
}

bool LinkStream_IsOpen(LINKSTREAM* s, u32 generation)
{
    if (!s) return false;
    Mutex_Lock(s->sendLock);
    bool open = s->socket && s->generation == generation && !s->broken;
    Mutex_Unlock(s->sendLock);
    return open;
}

int LinkStream_ReadFrame(LINKSTREAM* s, const u8** payload, u32* length, u64* time)
{
    *payload = nullptr;
    *length = 0;
    int result = 0;
    // Starting from the broken flag means a stream that a sender marked broken is closed here
    // without reading.
    bool lost = s->broken;
    // A blocking socket would wait for the rest of a frame: only receive
    // what is already there.
    bool blocking = s->socket && Net_TestFlags(Net_Context, s->socket, SOCKET_BLOCKING);
    // If the socket blocks, each pass checks readability first so Net_Recv never waits for bytes
    // that are not there yet.
    while (s->socket && !lost) {
        if (blocking && !LinkStream_IsReadable(s)) break;
        i32 n;
        if (s->headerCount < 4) {
            n = Net_Recv(Net_Context, s->socket, s->header + s->headerCount, i32(4 - s->headerCount));
            // A negative result closes the stream after the loop; zero only ends this call and
            // keeps the partial header or payload for the next call.
            if (n < 0) lost = true;
            if (n < 1) break;
            // The timeout clock starts at the first header byte, not when the header is complete.
            if (s->headerCount == 0) s->frameStartMs = Time_Milliseconds();
            s->headerCount += u32(n);
            if (s->headerCount < 4) continue;
            u32 announced = Link_GetBE(s->header);
            if (announced == 0) {
                // Resetting headerCount also lets the next header restart the timeout clock, so
                // keep-alives never count as a stalled frame.
                s->headerCount = 0; // keep-alive
                continue;
            }
            // For example, an announced 0x100000 exceeds 0x80000, so the frame is dropped.
            s->dropping = announced > LINKFRAME_MAX;
            s->frameLength = announced;
            s->payloadCount = 0;
            continue;
        }
        u32 rest = s->frameLength - s->payloadCount;
        // A dropped frame is read through the buffer, a slice at a time.
        u8* into = s->dropping ? s->payload : s->payload + s->payloadCount;
        // Each receive is capped at the buffer size. The 0x100000-byte frame above is discarded in
        // at least two receives of up to 0x80000 bytes, each overwriting the start of payload.
        if (s->dropping && rest > LINKFRAME_MAX) rest = LINKFRAME_MAX;
        n = Net_Recv(Net_Context, s->socket, into, i32(rest));
        if (n < 0) lost = true;
        if (n < 1) break;
        s->payloadCount += u32(n);
        if (s->payloadCount < s->frameLength) continue;
        bool dropped = s->dropping;
        u32 whole = s->frameLength;
        LinkStream_ResetFrame(s);
        // A dropped frame ends without a result, and the loop goes on to the next header.
        if (dropped) continue;
        *payload = s->payload;
        *length = whole;
        result = 1;
        break;
    }
    // Only a frame in progress (headerCount above 0) can time out. A completed frame has already
    // reset headerCount.
    if (!result && s->socket && !lost && s->headerCount > 0 &&
        Time_Milliseconds() - s->frameStartMs >= LINKFRAME_TIMEOUT_MS)
        lost = true; // a peer that drips a frame must not hold the stream
    if (lost) LinkStream_Close(s);
    *time = Time_Microseconds();
    return result;
}

bool LinkStream_WriteFrame(LINKSTREAM* s, const void* bytes, u32 length, u32 generation)
{
    // The limit keeps length + 4 within i32 for Net_Send: 0x7FFFFFFB + 4 is 0x7FFFFFFF.
    if (length > 0x7FFFFFFBu || (!bytes && length)) return false;
    u8 stack[LINK_SEND_STACK];
    // A payload of up to 2044 bytes fits the 2048-byte stack buffer with its header. A longer one
    // is built in a heap block freed at the end.
    u8* frame = length + 4 <= sizeof(stack) ? stack : (u8*)Sys_Malloc(length + 4);
    if (!frame) return false;
    frame[0] = u8(length >> 24);
    frame[1] = u8(length >> 16);
    frame[2] = u8(length >> 8);
    frame[3] = u8(length);
    // The frame is built before the lock is taken, so the lock is held only for the select and the
    // send.
    if (length) memcpy(frame + 4, bytes, length);
    bool sent = false;
    Mutex_Lock(s->sendLock);
    // A generation of 0 sends to whatever connection the record holds now. Any other value must
    // match the connection the caller saw.
    if (s->socket && !s->broken && (!generation || generation == s->generation)) {
        // A peer that takes nothing must not hold the sender.
        sent = Net_Select(Net_Context, s->socket, false, true, LINKSTREAM_SEND_WAIT_MS) &&
               Net_Send(Net_Context, s->socket, frame, i32(length + 4)) == i32(length + 4);
        // A select that times out or a short send marks the stream broken and leaves the close to
        // the reader.
        if (!sent) s->broken = true;
    }
    Mutex_Unlock(s->sendLock);
    if (frame != stack) Sys_Free(frame);
    return sent;
}
