// INTERFACE: one full-size page of a project, a direct child of the engine's
// host window; one is shown at a time.
#pragma once

#include "runtime/object.h"
#include "windows/window.h"

struct INTERFACE : WINDOW {
    ENGINE* engine = nullptr;
    // The accepted name: the window text is put back to it when a rename
    // through the window text is refused.
    cstring<256> name;

    INTERFACE();
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

extern INTERFACE Interface_Prototype;
void Interface_StaticInit();

WINDOW* Interface_New();
void Interface_Delete(WINDOW* window);
int Interface_Redraw(WINDOW* window, int width, int height);
long Interface_Message(WINDOW* window, int message, long a, long b, long c);
// The name is the text without leading blanks, tabs and commas and without
// trailing blanks, as a project's reader takes it; 0 when none is left.
int Interface_Rename(WINDOW* window, const char* text);
// Moves the interface before its first sibling whose text is greater in natural order.
void Interface_Reorder(WINDOW* window);

WINDOW* Engine_FindInterface(ENGINE* engine, WINDOW* host, const char* name, WINDOW* skip);
WINDOW* Engine_GetInterfaceAt(ENGINE* engine, WINDOW* host, i32 n);
int Engine_IsHostWindow(ENGINE* engine, WINDOW* window);
void Engine_ShowInterface(ENGINE* engine, WINDOW* interface);
