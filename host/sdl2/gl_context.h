// The GL contexts of the SDL windows: one master context on a hidden 1x1
// window, and one child per OS window sharing its objects (textures,
// programs). All are OpenGL 2.1 compatibility contexts with an 8-bit
// stencil, double buffered, accelerated or not.
#pragma once

struct SDL_Window;

// Creates the master context and makes it current; false when GL is missing.
bool Sdl2Gl_CreateMaster();
void Sdl2Gl_DestroyMaster();
bool Sdl2Gl_HasMaster();
// A context for the window sharing the master's objects; null on failure.
// It is current on return.
void* Sdl2Gl_CreateChild(SDL_Window* window);
void Sdl2Gl_DestroyChild(void* context);
// Makes the context current on the window; null context selects the master.
bool Sdl2Gl_MakeCurrent(SDL_Window* window, void* context);
void Sdl2Gl_Swap(SDL_Window* window);
// A GL entry point of the current context, null when missing.
void* Sdl2Gl_Proc(const char* name);
