// Stand-ins for what the product plug-in calls in parts of the editor that
// have not landed yet, one per function and named after it. Each does what
// its owner's version will do at start-up, no more; remove it when the real
// one lands.
#pragma once

#include "runtime/engine.h"

struct WINDOW;

// The project browser: icons, errors panel, toolbar, tree roots and the
// runtime's change hooks.
void TavikPlugin_LoadIcons();
void TavikPlugin_CreateErrorsPanel();
void TavikPlugin_BuildToolbar();
void TavikPlugin_BuildProjectRoots();
void TavikPlugin_ObjectHook(OBJECT* object, void* context, long removed, long b, long c);
void TavikPlugin_InterfaceHook(WINDOW* window, void* context, long a, ENGINE* engine);
void TavikPlugin_CurrentInterfaceHook(WINDOW* interface);
void TavikPlugin_VariableHook(VARIABLE* variable, void* context, long removed);
void TavikPlugin_MidiHook(CUSTOMMIDI* record, void* context, long removed);
void TavikPlugin_ScriptHook(SCRIPT* script, void* context, long removed);
void TavikPlugin_ResourceHook(ProjectResource* resource, void* context, long removed);
void TavikPlugin_TabHook(WINDOW* window, void* context, long a, ENGINE* engine);
void TavikPlugin_AliasHook(WINDOW* window, void* context, long a, ENGINE* engine);

// The settings pages the plug-in adds.
long TavikSetup_Message(WINDOW* window, int message, long a, long b, long c);
long OscSetup_Message(WINDOW* window, int message, long a, long b, long c);

// The link worker thread (argument null): runs until the plug-in's stop flag.
void* TavikPlugin_LinkThread(void* argument);

// The script panel inside its frame (the script inspector window's create)
// and its code editor.
WINDOW* ScriptPanel_Create(WINDOW* frame);
WINDOW* ScriptPanel_CodeEditor(WINDOW* panel);
