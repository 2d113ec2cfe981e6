// Sending over the link: the queue of outgoing frames, the frame's send step
// and keep-alive, and the upload dialog that waits for a frame to leave.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "controls/controls.h"
#include "foundation/clock.h"
#include "foundation/error.h"
#include "foundation/mem.h"
#include "foundation/socket.h"
#include "foundation/start.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/afterload.h"
#include "runtime/engine.h"
#include "windows/modal.h"
#include "windows/window.h"

namespace {

constexpr u32 LINK_FRAME_TAG = FOURCC("LNKF");
// A frame's length word must hold its size.
constexpr u64 LINK_MAX_FRAME = 0x7FFFFF00u;

u32 Link_Pad4(u32 n) { return (n + 3u) & ~3u; }

void Link_PutBE(u8* p, u32 v)
{
    p[0] = u8(v >> 24);
    p[1] = u8(v >> 16);
    p[2] = u8(v >> 8);
    p[3] = u8(v);
}

// Loads the head of the queue into the send state when none is being sent.
void Link_LoadHead(ENGINE* engine)
{
    if (engine->sendHeaderLength) return;
    LINK_FRAME* head = engine->linkState.queue;
    if (!head) return;
    memcpy(engine->sendHeader, head->header, head->headerLength);
    engine->sendHeaderLength = head->headerLength;
    engine->sendHeaderSent = 0;
    engine->sendPayload = head->payload;
    engine->sendLength = head->payloadLength;
    engine->sendSent = 0;
    engine->lastSendTime = Mac_GetMilliseconds();
}

// A new frame with room for the payload, appended to the queue; its serial
// goes to the caller. Null when it cannot be made.
LINK_FRAME* Link_Queue(ENGINE* engine, u32 headerLength, u32 payloadLength)
{
    if (headerLength > sizeof(LINK_FRAME::header) || u64(sizeof(LINK_FRAME)) + payloadLength > LINK_MAX_FRAME) {
        Sys_SetLastError("Frame too large to send");
        return nullptr;
    }
    LINK_FRAME* f = static_cast<LINK_FRAME*>(Mem_Alloc(i32(sizeof(LINK_FRAME) + payloadLength), LINK_FRAME_TAG));
    if (!f) return nullptr;
    memset(f, 0, sizeof(LINK_FRAME));
    f->serial = ++engine->linkState.serial;
    f->headerLength = headerLength;
    f->payloadLength = payloadLength;
    f->payload = reinterpret_cast<u8*>(f + 1);
    LINK_FRAME** tail = &engine->linkState.queue;
    while (*tail) tail = &(*tail)->next;
    *tail = f;
    return f;
}

// The OSC header of a blob message: length word, padded address, ",b" and
// the blob size; the data field of dataLength bytes follows it.
u32 Link_WriteHeader(u8* header, const char* address, u32 size, u32 dataLength)
{
    u32 addressLength = u32(strlen(address));
    u32 padded = Link_Pad4(addressLength + 1);
    Link_PutBE(header, padded + 8 + dataLength);
    memcpy(header + 4, address, addressLength);
    memcpy(header + 4 + padded, ",b\0\0", 4);
    Link_PutBE(header + 8 + padded, size);
    return padded + 12;
}

// Waits in the dialog until the frame of the serial has left; 1 sent, 0
// cancelled or the link lost.
int Link_RunDialog(ENGINE* engine, WINDOW* parent, u32 serial)
{
    ENGINE_LINK_STATE* state = &engine->linkState;
    Link_LoadHead(engine);
    u32 savedWait = state->waitSerial, savedStart = state->uploadStart;
    state->waitSerial = serial;
    state->uploadStart = Mac_GetMilliseconds();
    WINDOW* frame = Window_Create("FRAME", "Upload", parent, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 200, 100, 0));
    int result = 0;
    if (frame) {
        Window_Show(frame, 0, 0);
        Window_SetMessageProc(frame, Engine_UploadDialogMessage, 0);
        Window_Create("PROGRESS", "", frame, UPLOAD_PROGRESS_ID, WINDOW_INIT(), Window_MakeLayout(10, 10, 180, 20, 0));
        Window_Create("BUTTON", "Cancel", frame, UPLOAD_CANCEL_ID, WINDOW_INIT(), Window_MakeLayout(10, 40, 80, 30, 0));
        Window_CenterInParent(frame);
        result = Window_DoModal(frame, Engine_FrameTimer, engine);
    } else {
        // No dialog: the frame still goes out, one main-loop step at a time.
        while (Sys_Pump() && Engine_FrameTimer(nullptr, engine)) {}
    }
    if (result == int(UPLOAD_CANCEL_ID)) Engine_CloseLink(engine);
    if (Window_IsWindow(frame)) Window_Destroy(frame);
    bool sent = engine->link && state->doneSerial >= serial;
    state->waitSerial = savedWait;
    state->uploadStart = savedStart;
    return result != int(UPLOAD_CANCEL_ID) && sent;
}

} // namespace

void Engine_FreeSendQueue(ENGINE* engine)
{
    while (LINK_FRAME* f = engine->linkState.queue) {
        engine->linkState.queue = f->next;
        Mem_Free(f, LINK_FRAME_TAG);
    }
    engine->sendHeaderLength = engine->sendHeaderSent = 0;
    engine->sendPayload = nullptr;
    engine->sendLength = engine->sendSent = 0;
    // Whoever waited for a frame now finds the link gone.
}

u32 Engine_QueuedFrames(const ENGINE* engine)
{
    u32 n = 0;
    for (LINK_FRAME* f = engine ? engine->linkState.queue : nullptr; f; f = f->next) n++;
    return n;
}

int Engine_UploadTextN(ENGINE* engine, const char* text, u32 length)
{
    if (!engine || !text || !engine->link) return 0;
    u32 data = (length & ~3u) + 4; // the text and one to four zero bytes
    if (u64(length) + 32 > LINK_MAX_FRAME) {
        Sys_SetLastError("Frame too large to send");
        return 0;
    }
    LINK_FRAME* f = Link_Queue(engine, 20, data);
    if (!f) return 0;
    f->headerLength = Link_WriteHeader(f->header, "/vdml", length, data);
    memcpy(f->payload, text, length);
    memset(f->payload + length, 0, data - length);
    // While a received text is being handled the frame only waits in the
    // queue: the dialog would run the frame and read the link again.
    if (engine->linkState.readingPeer) {
        Link_LoadHead(engine);
        return 1;
    }
    return Link_RunDialog(engine, engine->dialogParent, f->serial);
}

int Engine_UploadText(ENGINE* engine, const char* text)
{
    return text ? Engine_UploadTextN(engine, text, u32(strlen(text))) : 0;
}

int Engine_UploadOsc(ENGINE* engine, WINDOW* parent, const char* address, const void* bytes, u32 size)
{
    if (!engine || !address || (!bytes && size) || !engine->link) return 0;
    if (strlen(address) > 200 || u64(size) + 256 > LINK_MAX_FRAME) {
        Sys_SetLastError("Frame too large to send");
        return 0;
    }
    u32 data = Link_Pad4(size);
    LINK_FRAME* f = Link_Queue(engine, 0, data);
    if (!f) return 0;
    f->headerLength = Link_WriteHeader(f->header, address, size, data);
    if (size) memcpy(f->payload, bytes, size);
    memset(f->payload + size, 0, data - size);
    if (engine->linkState.readingPeer) {
        Link_LoadHead(engine);
        return 1;
    }
    return Link_RunDialog(engine, parent, f->serial);
}

void Engine_SendSynchro(ENGINE* engine, i32 mode)
{
    if (!engine || !engine->link) return;
    engine->synchroTarget.mode = u32(mode);
    char text[64];
    snprintf(text, sizeof(text), "<SYNCHRO mode=\"%d\"/>", mode);
    Engine_UploadText(engine, text);
}

void Engine_SendCurrentInterface(ENGINE* engine)
{
    if (!engine || !engine->link || !Window_IsWindow(engine->currentInterface)) return;
    const string& name = engine->currentInterface->text;
    // The peer takes names of 1 to 255 bytes only.
    if (name.length < 1 || name.length > 255) return;
    Engine_UploadOsc(engine, engine->dialogParent, "/interface", name.text, name.length);
}

void Engine_LinkKeepAlive(ENGINE* engine)
{
    if (!engine || !engine->link || engine->sendHeaderLength || engine->linkState.queue) return;
    if (Mac_GetMilliseconds() - engine->lastSendTime <= LINK_KEEPALIVE_MS) return;
    LINK_FRAME* f = Link_Queue(engine, 4, 0);
    if (!f) return;
    Link_LoadHead(engine);
}

void Engine_LinkSendStep(ENGINE* engine)
{
    if (!engine || !engine->link) return;
    Link_LoadHead(engine);
    if (!engine->sendHeaderLength) return;
    i32 n;
    if (engine->sendHeaderSent < engine->sendHeaderLength) {
        n = Net_Send(Net_Context, engine->link, engine->sendHeader + engine->sendHeaderSent,
                     i32(engine->sendHeaderLength - engine->sendHeaderSent));
        if (n > 0) engine->sendHeaderSent += u32(n);
    } else {
        u32 rest = engine->sendLength - engine->sendSent;
        n = Net_Send(Net_Context, engine->link, engine->sendPayload + engine->sendSent,
                     i32(rest < LINK_SEND_CHUNK ? rest : LINK_SEND_CHUNK));
        if (n > 0) engine->sendSent += u32(n);
    }
    // A full send buffer is no error: the rest goes in a later frame.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) n = 0;
    if (n < 0) {
        // The peer is gone.
        Engine_ResetOscSocket(engine);
        if (engine->onConnection) engine->onConnection(0, engine->connectionContext);
        return;
    }
    if (engine->sendHeaderSent >= engine->sendHeaderLength && engine->sendSent >= engine->sendLength) {
        LINK_FRAME* done = engine->linkState.queue;
        engine->linkState.queue = done->next;
        engine->linkState.doneSerial = done->serial;
        Mem_Free(done, LINK_FRAME_TAG);
        engine->sendHeaderLength = engine->sendHeaderSent = 0;
        engine->sendPayload = nullptr;
        engine->sendLength = engine->sendSent = 0;
    }
}

int Engine_FrameTimer(WINDOW* dialog, void* context)
{
    ENGINE* engine = static_cast<ENGINE*>(context);
    ENGINE_LINK_STATE* state = &engine->linkState;
    // One frame per loop step: an idle hook that ran it leaves only the wait.
    if (state->tickedByIdle)
        state->tickedByIdle = 0;
    else
        Engine_Tick(engine);
    if (!engine->link || state->doneSerial >= state->waitSerial) return 0;
    u32 now = Mac_GetMilliseconds();
    if (!Window_IsWindow(dialog)) return 1;
    if (now - state->progressTime >= 101) {
        state->progressTime = now;
        LINK_FRAME* head = state->queue;
        float value = 0.0f;
        if (head && head->serial == state->waitSerial && engine->sendLength)
            value = float(engine->sendSent) / float(engine->sendLength);
        Progress_SetValue(Window_FindById(dialog, UPLOAD_PROGRESS_ID), value);
    }
    if (now - state->uploadStart >= 201 && !Window_IsVisible(dialog)) Window_Show(dialog, 1, 0);
    return 1;
}

long Engine_UploadDialogMessage(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_BUTTON_PUSHED && a == long(UPLOAD_CANCEL_ID)) {
        Window_EndModal(window, int(UPLOAD_CANCEL_ID));
        return 1;
    }
    return Window_CallClassMessage(window, message, a, b, c);
}
