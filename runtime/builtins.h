// The host functions of the script library: the catalogue the engine
// registers into the script context's global scope after the math library.
#pragma once

struct ENGINE;

// Registers the host functions (IO, Object, Vector, Color and Clock), in
// catalogue order, into the engine's global scope.
void Engine_RegisterCatalogue(ENGINE* engine);
