// What the peer sends over the link: assembling frames from the stream and
// handling the project texts, the interface name and everything else.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/error.h"
#include "foundation/mem.h"
#include "foundation/socket.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/afterload.h"
#include "runtime/engine.h"
#include "runtime/schema.h"
#include "windows/window_xml.h"

namespace {

constexpr u32 LINK_RECEIVE_TAG = FOURCC("LNKR");

u32 Link_GetBE(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }

// The largest frame taken: the engine's budget (and what one block can hold).
u32 Link_MaxFrame(ENGINE* engine)
{
    u32 cap = engine->budgetCapacity;
    return cap < 0x7FFFFFFFu ? cap : 0x7FFFFFFFu;
}

void Link_Lost(ENGINE* engine)
{
    Engine_ResetOscSocket(engine);
    if (engine->onConnection) engine->onConnection(0, engine->connectionContext);
}

// Tells the editor that what the device sent could not be taken. The link
// counts as reading meanwhile: an alert's loop must not read on.
void Link_Failed(ENGINE* engine, const char* reason, i32 stage)
{
    if (!engine->onReceiveFailed) return;
    ENGINE_LINK_STATE* state = &engine->linkState;
    u8 saved = state->readingPeer;
    state->readingPeer = 1;
    engine->onReceiveFailed(engine, reason && *reason ? reason : "The device's text could not be read", stage,
                            engine->receiveCheckContext);
    state->readingPeer = saved;
}

void Link_HandleText(ENGINE* engine, const u8* payload, u32 n)
{
    dstring text;
    const u8* tags = payload + 8;
    if (!memcmp(tags, ",s\0\0", 4)) {
        // A string without its terminator inside the frame is empty.
        const u8* end = static_cast<const u8*>(memchr(payload + 12, 0, n - 12));
        if (end) text.AppendBytes(payload + 12, i32(end - (payload + 12)));
    } else if (!memcmp(tags, ",b\0\0", 4)) {
        u32 size = Link_GetBE(payload + 12);
        if (u64(size) + 16 <= n) {
            // Bounded by the blob: never read on to a zero beyond it.
            const u8* data = payload + 16;
            const u8* zero = static_cast<const u8*>(memchr(data, 0, size));
            text.AppendBytes(data, i32(zero ? u32(zero - data) : size));
        }
    }
    const char* bytes = text.text ? text.text : "";
    // The editor decides which texts it takes (a project only while it asked
    // for one); a text it drops is never read.
    if (engine->onCheckReceivedText && !engine->onCheckReceivedText(engine, bytes, engine->receiveCheckContext)) return;
    i32 stage = ENGINE_RECEIVE_REFUSED;
    if (!Engine_ReadText(engine, bytes, &stage)) Link_Failed(engine, Sys_GetLastError(), stage);
}

} // namespace

void Engine_ClearReceive(ENGINE* engine)
{
    if (engine->receivePayload) Mem_Free(engine->receivePayload, LINK_RECEIVE_TAG);
    if (engine->receiveDiscard) Mem_Free(engine->receiveDiscard, LINK_RECEIVE_TAG);
    engine->receivePayload = engine->receiveDiscard = nullptr;
    engine->receiveHeaderRead = engine->receiveLength = engine->receiveRead = 0;
}

int Engine_ReadText(ENGINE* engine, const char* text, i32* stage)
{
    if (stage) *stage = ENGINE_RECEIVE_REFUSED;
    if (!engine || !text) return 0;
    i32 module = -1;
    // A newer text is refused before anything of it is read: the project
    // stays as it was and the last error says why.
    if (!Schema_CheckText(text, &module, engine->schemaVersion)) return 0;
    WINDOW* host = engine->hostWindow;
    if (!Window_IsWindow(host)) return 0;
    int read =
        Window_ReadXml(host, text, Engine_OnLoadWindow, reinterpret_cast<void*>(intptr_t(module)), nullptr, 0, 0, 0);
    // What was read stays and is brought up to date; the first reason wins.
    cstring<256> reason;
    if (!read) reason.Assign(Sys_GetLastError() ? Sys_GetLastError() : "");
    int result = Project_CheckSchema(engine);
    if (!result && read) reason.Assign(Sys_GetLastError() ? Sys_GetLastError() : "");
    Engine_NotifyAllChanged(engine);
    Engine_RecompileAll(engine);
    Engine_RelinkAliases(engine);
    Engine_RunLoadScripts(engine);
    if (WINDOW* current = engine->currentInterface; Window_IsWindow(current)) {
        Window_Show(current, 1, 1);
        Parser_SetInt(&engine->currentInterfaceValue, Window_GetIndex(current));
    }
    if (!read || !result) {
        if (stage) *stage = ENGINE_RECEIVE_PARTIAL;
        Sys_SetLastError("%s", reason.text ? reason.text : "");
        return 0;
    }
    if (engine->onProjectReceived) engine->onProjectReceived(engine->projectReceivedContext);
    return 1;
}

void Engine_HandleFrame(ENGINE* engine, const u8* payload, u32 n)
{
    if (!engine || (!payload && n)) return;
    if (n >= 16 && !memcmp(payload, "/vdml\0\0\0", 8)) {
        Link_HandleText(engine, payload, n);
        return;
    }
    if (n >= 12 && !memcmp(payload, "/interface\0\0", 12)) {
        if (n >= 16 && !memcmp(payload + 12, ",b\0\0", 4)) {
            if (n < 20) return;
            u32 size = Link_GetBE(payload + 16);
            if (size < 1 || size > 255 || size > n - 20) return;
            cstring<256> name;
            name.AppendBytes(payload + 20, i32(size));
            WINDOW* found = Engine_FindInterface(engine, engine->hostWindow, name.text, nullptr);
            if (found) Engine_ShowInterface(engine, found);
            return;
        }
    }
    if (engine->onPeerMessage) engine->onPeerMessage(payload, n);
}

void Engine_HandlePeerInput(ENGINE* engine)
{
    if (!engine) return;
    ENGINE_LINK_STATE* state = &engine->linkState;
    // A received text may upload, and an upload runs the frame: never again
    // into the reader that is handling that text.
    if (state->readingPeer) return;
    if (!engine->link) {
        if (!engine->listener) return;
        u32 ip = 0, port = 0;
        SOCKET* s = Net_Accept(Net_Context, engine->listener, &ip, &port);
        if (!s) return;
        Engine_CloseLink(engine);
        engine->link = s;
        engine->peerIp = ip;
        engine->peerPort = port;
        if (engine->onConnection) engine->onConnection(1, engine->connectionContext);
        return;
    }
    // A peer that keeps sending must not hold the frame.
    u32 budget = LINK_RECEIVE_PER_FRAME;
    while (engine->link && budget) {
        if (engine->receiveHeaderRead < 4) {
            i32 n = Net_Recv(Net_Context, engine->link, engine->receiveHeader + engine->receiveHeaderRead,
                             i32(4 - engine->receiveHeaderRead));
            if (n == 0) return;
            if (n < 0) return Link_Lost(engine);
            engine->receiveHeaderRead += u32(n);
            budget = u32(n) >= budget ? 0 : budget - u32(n);
            if (engine->receiveHeaderRead < 4) continue;
            engine->receiveLength = Link_GetBE(engine->receiveHeader);
            engine->receiveRead = 0;
            if (!engine->receiveLength) {
                engine->receiveHeaderRead = 0; // keep-alive
                continue;
            }
            // A frame beyond the budget is read and dropped, like one whose
            // block could not be had: the stream stays framed.
            if (engine->receiveLength <= Link_MaxFrame(engine))
                engine->receivePayload = static_cast<u8*>(Mem_Alloc(i32(engine->receiveLength), LINK_RECEIVE_TAG));
            if (!engine->receivePayload) {
                char reason[128];
                if (engine->receiveLength > Link_MaxFrame(engine))
                    snprintf(reason, sizeof reason, "The device sent %u bytes, more than the %u this editor takes",
                             engine->receiveLength, Link_MaxFrame(engine));
                else
                    snprintf(reason, sizeof reason, "Not enough memory for the %u bytes the device sent",
                             engine->receiveLength);
                Link_Failed(engine, reason, ENGINE_RECEIVE_DROPPED);
            }
            continue;
        }
        u32 rest = engine->receiveLength - engine->receiveRead;
        if (rest > budget) rest = budget;
        u8* into = engine->receivePayload ? engine->receivePayload + engine->receiveRead : nullptr;
        if (!into) {
            // A dropped frame goes through one buffer of the link, a piece
            // at a time, however long it claims to be.
            if (!engine->receiveDiscard)
                engine->receiveDiscard = static_cast<u8*>(Mem_Alloc(i32(LINK_DISCARD_BUFFER), LINK_RECEIVE_TAG));
            if (!engine->receiveDiscard) return;
            into = engine->receiveDiscard;
            if (rest > LINK_DISCARD_BUFFER) rest = LINK_DISCARD_BUFFER;
        }
        i32 n = Net_Recv(Net_Context, engine->link, into, i32(rest));
        if (n == 0) return;
        if (n < 0) return Link_Lost(engine);
        engine->receiveRead += u32(n);
        budget -= u32(n) < budget ? u32(n) : budget;
        if (engine->receiveRead < engine->receiveLength) continue;
        u8* payload = engine->receivePayload;
        u32 length = engine->receiveLength;
        engine->receivePayload = nullptr;
        engine->receiveHeaderRead = engine->receiveLength = engine->receiveRead = 0;
        if (payload) {
            state->readingPeer = 1;
            Engine_HandleFrame(engine, payload, length);
            state->readingPeer = 0;
            Mem_Free(payload, LINK_RECEIVE_TAG);
        }
    }
}
