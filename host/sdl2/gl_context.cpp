// SDL GL contexts. The swap interval 1 is asked for; a refusal (Xvfb answers
// -1) is ignored, since the pump paces frames anyway.
#include <SDL2/SDL.h>

#include "host/sdl2/gl_context.h"

static SDL_Window* s_masterWindow;
static SDL_GLContext s_master;

static void SetAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Left unset, SDL_GL_ACCELERATED_VISUAL takes any visual: Mesa's
    // software renderer must work.
}

bool Sdl2Gl_CreateMaster()
{
    if (s_master) return true;
    SetAttributes();
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    s_masterWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!s_masterWindow) return false;
    s_master = SDL_GL_CreateContext(s_masterWindow);
    if (!s_master) {
        SDL_DestroyWindow(s_masterWindow);
        s_masterWindow = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(s_masterWindow, s_master);
    SDL_GL_SetSwapInterval(1);
    return true;
}

void Sdl2Gl_DestroyMaster()
{
    if (!s_master) return;
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(s_master);
    SDL_DestroyWindow(s_masterWindow);
    s_master = nullptr;
    s_masterWindow = nullptr;
}

bool Sdl2Gl_HasMaster() { return s_master != nullptr; }

void* Sdl2Gl_CreateChild(SDL_Window* window)
{
    if (!s_master || !window) return nullptr;
    SetAttributes();
    SDL_GL_MakeCurrent(s_masterWindow, s_master);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!context) return nullptr;
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);
    return context;
}

void Sdl2Gl_DestroyChild(void* context)
{
    if (!context) return;
    if (SDL_GL_GetCurrentContext() == context) {
        if (s_master)
            SDL_GL_MakeCurrent(s_masterWindow, s_master);
        else
            SDL_GL_MakeCurrent(nullptr, nullptr);
    }
    SDL_GL_DeleteContext(context);
}

bool Sdl2Gl_MakeCurrent(SDL_Window* window, void* context)
{
    if (!context) return s_master && SDL_GL_MakeCurrent(s_masterWindow, s_master) == 0;
    return SDL_GL_MakeCurrent(window, context) == 0;
}

void Sdl2Gl_Swap(SDL_Window* window)
{
    if (window) SDL_GL_SwapWindow(window);
}

void* Sdl2Gl_Proc(const char* name) { return SDL_GL_GetProcAddress(name); }
