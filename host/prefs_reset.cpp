// Resetting the preferences: a platform operation, since the store is the
// host's.
#include "host/prefs.h"

void Sys_ResetPreferences() { Mac_ClearPreferences(); }
