// The application's stored preferences.
#pragma once

// Removes every key of the application's preferences (the preferences store).
void Mac_ClearPreferences();
// Removes every stored preference of the application.
void Sys_ResetPreferences();
