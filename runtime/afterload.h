// The passes over the whole object tree that follow a load (of a file by the
// editor, of a project from the peer): the editor hears of every variable,
// MIDI output and script; code that names other symbols is compiled again,
// since what it names may only now exist; aliases find their targets; load
// scripts run once; the current interface is shown. Also the selection of
// the current interface and the program-wide clock synchronisation switch.
//
// Tree order is that of Object_ForEachInTree from the root object: children
// before their parent, the root object last.
#pragma once

#include "foundation/base.h"

struct ENGINE;
struct OBJECT;
struct WINDOW;
struct OBJECTALIAS;
struct CODE_BLOCK;
class string;

// The variable-, MIDI-output- and script-changed callbacks for every record
// of every object.
void Engine_NotifyAllChanged(ENGINE* engine);
// The variable-, MIDI-output- and script-changed callbacks for the object's records.
void Object_NotifyRecords(OBJECT* object, ENGINE* engine);
// Object_Recompile on every object; the noted names are cleared.
void Engine_RecompileAll(ENGINE* engine);
// Compiles again, in the object's scope, each variable expression, MIDI
// output expression, script and trigger expression that has no code or whose
// code names other symbols (constant code is left alone); PARAMs and empty
// texts are skipped. A recompiled load script is marked to run once more.
void Object_Recompile(OBJECT* object);
// Code that was never made, failed, or names other symbols.
bool Code_IsStale(const CODE_BLOCK* code);
// Object_Recompile over the code pick chooses (given the code and its text).
typedef bool (*OBJECT_CODE_PICK)(const CODE_BLOCK* code, const string* text, void* argument);
void Object_RecompileWhere(OBJECT* object, OBJECT_CODE_PICK pick, void* argument);
// Alias_Relink from the host window.
void Engine_RelinkAliases(ENGINE* engine);
// Links every alias at or below window that is not linked, depth first.
void Alias_Relink(WINDOW* window);
// Runs once each load script that runs, is compiled and is marked, and
// clears its mark.
void Engine_RunLoadScripts(ENGINE* engine);
// Shows the current interface alone and sets current_interface to its position.
void Engine_ShowCurrentInterface(ENGINE* engine);
// Makes the interface current and shows it alone; with send, and a link,
// tells the other side with "/interface" ,s name: in editor mode to the
// device (its address, port 8000), else to the peer's address.
void Engine_SelectInterface(ENGINE* engine, WINDOW* interface, int send);
// Sets the sync mode of all clocks (1 internal, 0 MIDI clock); when it
// changed, every clock of the engine restarts.
void Engine_SetClockSync(ENGINE* engine, i32 mode);
i32 Engine_GetClockSync();
// Nothing; the editor calls it after a load.
void Engine_Nop(ENGINE* engine);
