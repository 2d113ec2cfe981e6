// The GL contexts of the SDL windows: one master context on a hidden 1x1
// window, and one child per OS window sharing its objects (textures,
// programs). All are OpenGL 2.1 compatibility contexts with an 8-bit
// stencil, double buffered, accelerated or not. The same contexts serve the
// drawing driver as its GL context backend (render/gl/gl_context.h): a
// window's context is a GLSURFACE whose buffer is the window's own.
#pragma once

#include "render/gl/gl_context.h"

struct SDL_Window;

// Creates the master context and makes it current; false when GL is missing.
bool Sdl2Gl_CreateMaster();
void Sdl2Gl_DestroyMaster();
// The master context's hidden window, null before the master exists.
SDL_Window* Sdl2Gl_MasterWindow();
// A context for the window sharing the master's objects; null on failure.
// It is current on return. The window stays the caller's.
GLSURFACE* Sdl2Gl_CreateChild(SDL_Window* window);
void Sdl2Gl_DestroyChild(GLSURFACE* surface);
// Makes the surface's context current on its window; null selects the master.
bool Sdl2Gl_MakeCurrent(GLSURFACE* surface);
void Sdl2Gl_Swap(GLSURFACE* surface);
// A GL entry point of the current context, null when missing.
void* Sdl2Gl_Proc(const char* name);
// The backend table for GlContext_SetBackend. Only desktop GL is offered; a
// surface made through it (not for an OS window) is a hidden window of its
// own. Reading back copies the frame drawn and not yet presented (the back
// buffer): after a swap its contents are undefined.
const GLCONTEXT_BACKEND* Sdl2Gl_Backend();
