// Stand-in until the host built-in catalogue lands: registers nothing.
#include "runtime/builtins.h"

void Engine_RegisterCatalogue(ENGINE*) {}
