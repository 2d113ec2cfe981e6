// After an edit in the editor: the passes of a load (notify, recompile,
// relink, load scripts), limited to what the edit touched, so that a small
// edit of a large project costs little.
//
// Compiled code holds the symbols it names, so most code is untouched by an
// edit elsewhere. What an edit can change for code outside the touched
// objects: a symbol it named went away (the code was emptied then, and is
// compiled again), or a name entered or left a scope (an object created,
// renamed or destroyed, a variable or script defined or renamed), which can
// make a failing path resolve or a name resolve to another symbol; code whose
// text mentions such a name is compiled again.
#pragma once

#include "foundation/base.h"

struct ENGINE;
struct OBJECT;
struct WINDOW;

// One window an edit created (subtree: 1, its whole subtree is new) or
// changed (subtree: 0, only its own records).
struct ENGINE_EDITED {
    WINDOW* window;
    u8 subtree;
};

// Notes a name that entered or left a scope of the engine's tree.
void Engine_NoteName(ENGINE* engine, const char* name);
// Forgets the noted names (a whole recompile has taken them all into account).
void Engine_ClearNames(ENGINE* engine);
// The touched objects' records are reported and their stale code compiled
// again; code elsewhere that was emptied or mentions a noted name is compiled
// again; unlinked aliases link; marked load scripts run. Windows that are no
// longer live are passed over. The noted names are cleared.
void Engine_RefreshEdited(ENGINE* engine, const ENGINE_EDITED* edited, u32 count);
