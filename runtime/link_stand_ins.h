// Engine operations that the engine's frame, the OSC targets, the built-in
// library and the after-load pass provide; declared here with their own
// signatures so that the link and the host window can call them.
#pragma once

#include "foundation/base.h"

struct ENGINE;
struct OSC_TARGET;

int Engine_Tick(ENGINE* engine);
void Engine_RegisterBuiltins(ENGINE* engine);
void OscTarget_SetHostName(OSC_TARGET* target, const char* name);
void OscTarget_Lookup(OSC_TARGET* target, int force);
void Engine_NotifyAllChanged(ENGINE* engine);
void Engine_RecompileAll(ENGINE* engine);
void Engine_RelinkAliases(ENGINE* engine);
void Engine_RunLoadScripts(ENGINE* engine);
