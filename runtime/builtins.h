// The host built-in catalogue of the script library.
#pragma once

struct ENGINE;

void Engine_RegisterCatalogue(ENGINE* engine);
