// Stand-ins for the engine operations that other parts of the runtime
// provide (the frame, the OSC targets, the built-in library, the after-load
// pass), each with only what the link and the host window need of it.
#include "runtime/link_stand_ins.h"

#include "foundation/socket.h"
#include "runtime/alias.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"

int Engine_Tick(ENGINE* engine)
{
    Engine_LinkKeepAlive(engine);
    Engine_HandlePeerInput(engine);
    Engine_LinkSendStep(engine);
    return 0;
}

void Engine_RegisterBuiltins(ENGINE*) {}

void OscTarget_SetHostName(OSC_TARGET* target, const char* name)
{
    if (!target) return;
    if (target->lookup) Net_CancelResolve(Net_Context, target->lookup);
    target->lookup = nullptr;
    target->hostName.Assign(name ? name : "");
}

void OscTarget_Lookup(OSC_TARGET*, int) {}
void Engine_NotifyAllChanged(ENGINE*) {}
void Engine_RecompileAll(ENGINE*) {}

static void Alias_RelinkTree(WINDOW* window)
{
    for (WINDOW* c = window->first; c; c = c->next) {
        if (Window_IsClass(c, ALIAS_TAG)) {
            OBJECTALIAS* alias = static_cast<OBJECTALIAS*>(c);
            if (!Alias_GetTarget(alias)) Alias_Link(alias);
        }
        Alias_RelinkTree(c);
    }
}

void Engine_RelinkAliases(ENGINE* engine)
{
    if (engine && Window_IsWindow(engine->hostWindow)) Alias_RelinkTree(engine->hostWindow);
}

void Engine_RunLoadScripts(ENGINE*) {}
