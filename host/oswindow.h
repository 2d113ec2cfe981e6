// Platform windows behind top-level windows, and the per-window render calls.
// Every call takes the drawing-driver record as its context. This build backs
// them with plain records (no display needed): each OSWindow remembers what was
// asked of it, which is what tests read.
#pragma once

#include "foundation/base.h"
#include "foundation/geometry.h"

struct GFX_DRIVER;
struct GLES_CONTEXT;

struct WINDOW;

struct OSWindow {
    char title[256];
    i32 x, y, width, height; // top-left-origin screen coordinates
    WINDOW* owner;
    u8 minimized;
    u8 resized;
    u8 presented;   // presented at least once
    u32 frontCount; // times brought to the front as key window
    u32 presentCount;
    // The rectangles not repainted that the last present was given (the first
    // eight of them) and their count.
    i32 presentRectCount;
    GFXRECT presentRects[8];
    // Platform backends: the native window and its GL context, and whether it
    // has been shown (a window appears with its first present).
    void* native;
    void* glContext;
    GLES_CONTEXT* gles; // the drawing driver's record, null without the GL driver
    u8 shown;
    // Shown on top without taking the keyboard from the window that has it
    // (set before the first present): what the user types elsewhere stays
    // there. Kept above other windows; a click into it gives it the keyboard.
    u8 passive;
    i64 lastPresent; // microseconds of the last present, 0 before the first
};

OSWindow* Mac_CreateOSWindow(GFX_DRIVER* gfx, const char* title, int x, int y, int width, int height, WINDOW* owner);
void Mac_DestroyOSWindow(GFX_DRIVER* gfx, OSWindow* window);
void Mac_ShowOSWindow(GFX_DRIVER* gfx, OSWindow* window);
void Mac_RestoreOSWindow(GFX_DRIVER* gfx, OSWindow* window, int visible);
void Mac_MinimizeOSWindow(GFX_DRIVER* gfx, OSWindow* window);
void Mac_MoveOSWindow(GFX_DRIVER* gfx, OSWindow* window, int x, int y);
void Mac_ResizeOSWindow(GFX_DRIVER* gfx, OSWindow* window, int width, int height);
int Mac_BeginOSWindowDrag(GFX_DRIVER* gfx, OSWindow* window);
void Mac_SetMouseCapture(GFX_DRIVER* gfx, OSWindow* window);
bool Mac_IsOSWindowVisible(GFX_DRIVER* gfx, OSWindow* window);
void Mac_GetDesktopRect(GFX_DRIVER* gfx, int* x, int* y, int* width, int* height);
void Mac_GetOSWindowScreenRect(GFX_DRIVER* gfx, OSWindow* window, int* x, int* y, int* width, int* height);
void Mac_GetOSWindowWorkArea(GFX_DRIVER* gfx, OSWindow* window, int* x, int* y, int* width, int* height);
// Shapes 0..7 follow the pointer's windows; CURSOR_SHAPE_BUSY is shown while
// the program works without reading events.
enum : int { CURSOR_SHAPE_BUSY = 8 };
void Mac_SetCursorShape(int shape);

bool Mac_OSWindowMayRender(GFX_DRIVER* gfx, OSWindow* window);
bool Mac_MakeOSWindowCurrent(GFX_DRIVER* gfx, OSWindow* window);
int Mac_BeginOSWindowRender(GFX_DRIVER* gfx, OSWindow* window);
void Mac_EndOSWindowRender(GFX_DRIVER* gfx);
void Mac_PresentOSWindow(GFX_DRIVER* gfx, OSWindow* window, const GFXRECT* rects, int count);
// Whether the user may not see that rectangle of the window (in its own
// coordinates): the window is not mapped, or another window stacked above
// it covers part of the rectangle. Cheap enough to ask a few times a second
// while something waits for the user to see it (no notice of being covered
// comes on a compositing desktop).
bool Mac_IsOSWindowAreaCovered(GFX_DRIVER* gfx, OSWindow* window, const GFXRECT* area);

// The calls above go to the installed backend's table (host/backend.h); each
// field is the call of the same name without its prefix.
struct HOSTWINDOW_BACKEND {
    OSWindow* (*createOSWindow)(GFX_DRIVER* gfx, const char* title, int x, int y, int width, int height, WINDOW* owner);
    void (*destroyOSWindow)(GFX_DRIVER* gfx, OSWindow* window);
    void (*showOSWindow)(GFX_DRIVER* gfx, OSWindow* window);
    void (*restoreOSWindow)(GFX_DRIVER* gfx, OSWindow* window, int visible);
    void (*minimizeOSWindow)(GFX_DRIVER* gfx, OSWindow* window);
    void (*moveOSWindow)(GFX_DRIVER* gfx, OSWindow* window, int x, int y);
    void (*resizeOSWindow)(GFX_DRIVER* gfx, OSWindow* window, int width, int height);
    int (*beginOSWindowDrag)(GFX_DRIVER* gfx, OSWindow* window);
    void (*setMouseCapture)(GFX_DRIVER* gfx, OSWindow* window);
    bool (*isOSWindowVisible)(GFX_DRIVER* gfx, OSWindow* window);
    void (*getDesktopRect)(GFX_DRIVER* gfx, int* x, int* y, int* width, int* height);
    void (*getOSWindowScreenRect)(GFX_DRIVER* gfx, OSWindow* window, int* x, int* y, int* width, int* height);
    void (*getOSWindowWorkArea)(GFX_DRIVER* gfx, OSWindow* window, int* x, int* y, int* width, int* height);
    void (*setCursorShape)(int shape);
    bool (*oSWindowMayRender)(GFX_DRIVER* gfx, OSWindow* window);
    bool (*makeOSWindowCurrent)(GFX_DRIVER* gfx, OSWindow* window);
    int (*beginOSWindowRender)(GFX_DRIVER* gfx, OSWindow* window);
    void (*endOSWindowRender)(GFX_DRIVER* gfx);
    void (*presentOSWindow)(GFX_DRIVER* gfx, OSWindow* window, const GFXRECT* rects, int count);
    bool (*isOSWindowAreaCovered)(GFX_DRIVER* gfx, OSWindow* window, const GFXRECT* area); // null: never
};

// Installs the table of OS-window calls; null goes back to the headless one.
void HostWindow_SetBackend(const HOSTWINDOW_BACKEND* backend);

// The OS windows that exist, oldest first; the oldest is the main OS window.
OSWindow* Mac_GetMainOSWindow();
int HostWindow_Count();
// Start-up: the list starts empty. Exit: the list lets go of its windows
// without destroying them (their owners do that).
void HostWindow_InitList();
void HostWindow_ForgetAll();

// What the host asks of a top-level window it shows: its layout's minimum
// size. The window system installs this at start; without it the minimum is 0.
void HostWindow_SetMinimumSizeQuery(void (*query)(WINDOW* owner, int* width, int* height));
void HostWindow_GetOwnerMinimumSize(OSWindow* window, int* width, int* height);

// After a backend has stored a move or resize in the record: the window's
// rectangle goes to r, and the result says whether the window system is to
// be told (MSG_OSWINDOW_MESSAGE 1 with r), which is so for the main OS
// window only.
bool Mac_OnOSWindowGeometry(OSWindow* window, GFXRECT* r);

// Settings of the record backend: the desktop and work area used while the
// host lists no display (displays come from host/display.h), whether a native
// drag starts, whether creation fails, the left-button interaction flag, the
// shape shown, the window holding the mouse capture and the window whose
// whole area counts as covered by another.
struct MAC_HEADLESS {
    GFXRECT desktop;
    GFXRECT workArea;
    int dragStarts;
    int createFails;
    int leftButtonActive;
    int cursorShape;
    OSWindow* captured;
    OSWindow* covered;
};

extern MAC_HEADLESS Mac_Headless;
