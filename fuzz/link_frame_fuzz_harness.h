// The device link's receive path over a socket pair: a byte stream, cut at
// the points the input chooses, is written to the device end and the engine
// reads and handles what arrives after each piece. Shares the host window,
// classes and start tree of the runtime text target; shared by the fuzz
// target and the test that replays its saved corpus.
//
// Input: byte 0 the engine's budget (small or large); then pieces, each a
// length byte n and n bytes of stream.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/mem.h"
#include "foundation/socket.h"
#include "fuzz/runtime_text_fuzz_harness.h"
#include "runtime/device_link.h"

namespace link_frame_fuzz {

inline void Run(const u8* data, size_t size)
{
    runtime_text_fuzz::RegisterClasses();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    WINDOWGLOBALS saved = Window_Globals;
    ENGINE* savedEngine = Engine_GetCurrent();
    Window_Globals = WINDOWGLOBALS();
    WINDOW* root = Window_NewPlain();
    if (!root) {
        close(pair[0]);
        close(pair[1]);
        return;
    }
    root->flags = WINDOW_VISIBLE;
    root->rect = root->clientRect = {0, 0, 1000, 800};
    Window_Globals.root = root;

    ENGINE* engine = static_cast<ENGINE*>(std::malloc(sizeof(ENGINE)));
    Engine_Construct(engine);
    Engine_SetCurrent(engine);
    engine->budgetCapacity = (size && (data[0] & 1)) ? 4096 : 8 << 20;
    engine->editorMode = 1;
    Parser_RegisterType(&engine->vm, Tavik_ScopeParserType());
    Parser_RegisterMathBuiltins(&engine->vm);
    WINDOW* host = Window_Create(nullptr, "host", root, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 800, 600, 0));
    cstring<16> property;
    property.Assign("TAVIK");
    PropertyList_Set(host, &property, u64(uintptr_t(engine)));
    if (host) host->Message = Engine_HostMessage;
    engine->hostWindow = engine->dialogParent = host;
    engine->allowResize = 1;
    engine->width = 800;
    engine->height = 600;
    engine->onPeerMessage = [](const void*, u32) {};
    OBJECT* rootObject = new OBJECT();
    SOCKET* link = static_cast<SOCKET*>(Sys_Calloc(1, sizeof(SOCKET)));
    if (rootObject && link) {
        rootObject->engine = engine;
        engine->rootObject = rootObject;
        Window_ReadXml(host, runtime_text_fuzz::Tree, nullptr, nullptr, nullptr, 0, 0, 0);
        link->kind = SOCKET_TCP;
        link->fd = pair[0];
        engine->link = link;
        pair[0] = -1;
        size_t at = 1;
        while (at < size && engine->link) {
            size_t n = data[at++];
            if (n > size - at) n = size - at;
            if (n && send(pair[1], data + at, n, MSG_NOSIGNAL) < 0) break;
            at += n;
            Engine_HandlePeerInput(engine);
        }
        // What is still buffered, then the device hangs up.
        Engine_HandlePeerInput(engine);
        close(pair[1]);
        pair[1] = -1;
        Engine_HandlePeerInput(engine);
    } else if (link) {
        Sys_Free(link);
    }
    Engine_CloseLink(engine);
    if (engine->oscSocket) Net_Close(Net_Context, engine->oscSocket);
    engine->oscSocket = nullptr;
    Window_DestroyChildren(root);
    engine->rootObject = nullptr;
    delete rootObject;
    Engine_Destruct(engine);
    std::free(engine);
    delete root;
    Window_Globals = saved;
    Engine_SetCurrent(savedEngine);
    if (pair[0] >= 0) close(pair[0]);
    if (pair[1] >= 0) close(pair[1]);
}

} // namespace link_frame_fuzz
