// The table through which the engine's start reaches the object classes:
// physics tables, class registrations in their order, canvas built-ins.
#pragma once

#include "runtime/engine.h"

const ENGINE_CLASSES* Objects_EngineClasses();
