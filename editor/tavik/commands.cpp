// The product plug-in's commands.
#include "editor/tavik/commands.h"

#include "editor/tavik/plugin.h"

u32 TavikPlugin_ButtonPushed(TavikPlugin*, i64) { return 0; }

long TavikHelp_Message(WINDOW*, int, long, long, long) { return 0; }
