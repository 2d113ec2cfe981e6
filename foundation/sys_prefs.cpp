// Kept apart from the other stubs: it is the only one that needs the host's
// preferences store.
#include "foundation/sys.h"
#include "host/mac.h"

void Sys_ResetPreferences() { Mac_ClearPreferences(); }
