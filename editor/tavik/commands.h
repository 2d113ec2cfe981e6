// The product plug-in's commands: the toolbar and project-panel buttons, the
// context-menu entries and the shortcuts all end here. Each creation is an
// edit pair committed through Editor_CommitAction; the small name dialogs are
// modal alert boxes over the main window with one text field.
#pragma once

#include "foundation/base.h"

class TavikPlugin;
struct WINDOW;

// The command ids.
enum : u32 {
    TAVIK_CMD_ALIAS = FOURCC("alis"),      // create an alias of the selected object
    TAVIK_CMD_ADD_TAB = FOURCC("atab"),    // add a tab to the selected tabbed container
    TAVIK_CMD_CONNECT = FOURCC("conn"),    // connect to a device, or disconnect
    TAVIK_CMD_HELP = FOURCC("help"),       // the help text of the selected help entry
    TAVIK_CMD_MIDI_MAP = FOURCC("mmap"),   // the MIDI map
    TAVIK_CMD_NEW_EXPR = FOURCC("nexp"),   // create an expression
    TAVIK_CMD_NEW_INT = FOURCC("nint"),    // create an interface
    TAVIK_CMD_NEW_MIDI = FOURCC("nmid"),   // create a custom MIDI record
    TAVIK_CMD_NEW_RESO = FOURCC("nres"),   // create a resource
    TAVIK_CMD_NEW_SCRIPT = FOURCC("nscr"), // create a script
    TAVIK_CMD_EDIT_RESO = FOURCC("redi"),  // edit the shown resource
    TAVIK_CMD_RELOAD = FOURCC("resk"),     // reload every resource and skin
    TAVIK_CMD_IMPORT = FOURCC("reso"),     // import PNG files as resources
    TAVIK_CMD_SYNC = FOURCC("sync"),       // toggle the synchro mode
    TAVIK_CMD_TABBED = FOURCC("tabd"),     // make the selected container tabbed
    TAVIK_CMD_UNTAB = FOURCC("utab"),      // remove the tabs of the selected container
};

// TavikPlugin::OnButtonPushed: runs the command with that id; any other id
// does nothing. 1 when the id was one of the commands above, else 0.
u32 TavikPlugin_ButtonPushed(TavikPlugin* plugin, i64 id);

// The modal "Help" frame's procedure (the 'help' command).
long TavikHelp_Message(WINDOW* window, int message, long a, long b, long c);
