// SDL GL contexts. The swap interval 1 is asked for; a refusal (Xvfb answers
// -1) is ignored, since the pump paces frames anyway.
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include "host/sdl2/gl_context.h"

// Pairs an SDL window with its context. ownsWindow decides whether Sdl2Gl_DestroyChild also
// destroys the window: it is false for children made by Sdl2Gl_CreateChild and true only for
// surfaces made by CreateSurface.
struct GLSURFACE {
    SDL_Window* window;
    SDL_GLContext context;
    bool ownsWindow; // made by the backend table, not for an OS window
};

// Set and cleared together: both are null until the master exists and again after it is destroyed
// or fails to be made.
static SDL_Window* s_masterWindow;
static SDL_GLContext s_master;

// SDL reads these attributes when a context is created, so they are set again before each
// creation.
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
    // Cleared so the master shares with no context that happens to be current.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    s_masterWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!s_masterWindow) return false;
    s_master = SDL_GL_CreateContext(s_masterWindow);
    // On failure the window goes too, so both statics stay null and a later call can try again.
    if (!s_master) {
        SDL_DestroyWindow(s_masterWindow);
        s_masterWindow = nullptr;
        return false;
    }
    // Made current before the swap interval is set, since SDL applies the interval to the current
    // context.
    SDL_GL_MakeCurrent(s_masterWindow, s_master);
    SDL_GL_SetSwapInterval(1);
    return true;
}

void Sdl2Gl_DestroyMaster()
{
    if (!s_master) return;
    // Unbound before deletion so no thread is left with a deleted context current.
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(s_master);
    SDL_DestroyWindow(s_masterWindow);
    s_master = nullptr;
    s_masterWindow = nullptr;
}

SDL_Window* Sdl2Gl_MasterWindow() { return s_masterWindow; }

GLSURFACE* Sdl2Gl_CreateChild(SDL_Window* window)
{
    if (!s_master || !window) return nullptr;
    SetAttributes();
    // Sharing is with the current context, so the master must be current when the child is
    // created.
    SDL_GL_MakeCurrent(s_masterWindow, s_master);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // Reset before the failure check, so a later master creation never inherits sharing.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!context) return nullptr;
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);
    return new GLSURFACE{window, context, false};
}

void Sdl2Gl_DestroyChild(GLSURFACE* surface)
{
    if (!surface) return;
    // A context about to be deleted is not left current: the master takes its place, or no context
    // when there is no master.
    if (SDL_GL_GetCurrentContext() == surface->context) {
        if (s_master)
            SDL_GL_MakeCurrent(s_masterWindow, s_master);
        else
            SDL_GL_MakeCurrent(nullptr, nullptr);
    }
    SDL_GL_DeleteContext(surface->context);
    if (surface->ownsWindow) SDL_DestroyWindow(surface->window);
    delete surface;
}

bool Sdl2Gl_MakeCurrent(GLSURFACE* surface)
{
    // Null selects the master. SDL_GL_MakeCurrent returns 0 on success, so a missing master or a
    // refusal gives false.
    if (!surface) return s_master && SDL_GL_MakeCurrent(s_masterWindow, s_master) == 0;
    return SDL_GL_MakeCurrent(surface->window, surface->context) == 0;
}

void Sdl2Gl_Swap(GLSURFACE* surface)
{
    if (surface) SDL_GL_SwapWindow(surface->window);
}

void* Sdl2Gl_Proc(const char* name) { return SDL_GL_GetProcAddress(name); }

// --- The drawing driver's context backend ---

static bool CreateMaster(u32 desktop) { return desktop && Sdl2Gl_CreateMaster(); }

static GLSURFACE* CreateSurface(int width, int height)
{
    if (width < 1 || height < 1) return nullptr;
    SDL_Window* window =
        SDL_CreateWindow("", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!window) return nullptr;
    GLSURFACE* s = Sdl2Gl_CreateChild(window);
    if (!s) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // Set only after success; on failure the window was destroyed just above.
    s->ownsWindow = true;
    return s;
}

static bool ResizeSurface(GLSURFACE* s, int width, int height)
{
    if (!s || width < 1 || height < 1) return false;
    SDL_SetWindowSize(s->window, width, height);
    return true;
}

static bool ReadPixels(GLSURFACE* s, void* rgba, int width, int height)
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s->window, &w, &h);
    // The request must match the drawable exactly: 100x50 on a 200x100 drawable (scale 2) fails.
    if (width != w || height != h || !Sdl2Gl_MakeCurrent(s)) return false;
    auto readBuffer = reinterpret_cast<void(APIENTRY*)(GLenum)>(Sdl2Gl_Proc("glReadBuffer"));
    auto pixelStore = reinterpret_cast<void(APIENTRY*)(GLenum, GLint)>(Sdl2Gl_Proc("glPixelStorei"));
    auto finish = reinterpret_cast<void(APIENTRY*)()>(Sdl2Gl_Proc("glFinish"));
    auto read = reinterpret_cast<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>(
        Sdl2Gl_Proc("glReadPixels"));
    if (!readBuffer || !pixelStore || !finish || !read) return false;
    finish();
    readBuffer(GL_BACK);
    // With 4 bytes a pixel every row is a multiple of 4 bytes, so rows carry no padding.
    pixelStore(GL_PACK_ALIGNMENT, 4);
    u8* out = static_cast<u8*>(rgba);
    read(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    // GL counts rows from the bottom.
    size_t stride = size_t(width) * 4;
    // Height 3 swaps rows 0 and 2 and leaves row 1. Heights 0 and 1 swap nothing.
    for (int top = 0, bottom = height - 1; top < bottom; top++, bottom--)
        for (size_t i = 0; i < stride; i++) std::swap(out[top * stride + i], out[bottom * stride + i]);
    return true;
}

const GLCONTEXT_BACKEND* Sdl2Gl_Backend()
{
    // Built once. Its CreateMaster entry refuses when desktop is 0.
    static const GLCONTEXT_BACKEND table = {CreateMaster,       CreateSurface, Sdl2Gl_DestroyChild, ResizeSurface,
                                            Sdl2Gl_MakeCurrent, ReadPixels,    Sdl2Gl_Proc};
    return &table;
}
