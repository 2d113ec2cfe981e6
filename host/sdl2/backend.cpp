// Starting and stopping SDL, and the backend table.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "host/sdl2/gl_context.h"
#include "host/sdl2/sdl2.h"
#include "host/sdl2/sdl2_local.h"
#include "render/gl/gl_api.h"
#include "render/gl/gl_context.h"

void Sdl2_ResetEvents();

static bool s_started;

bool Sdl2_DisplayNamed()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = getenv(name);
        if (v && *v) return true;
    }
    return false;
}

bool Sdl2_Start(std::string* why)
{
    if (s_started) return true;
    // Drops arrive as events; the screensaver may run.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = getenv("SDL_VIDEODRIVER");
    // SDL falls back to "offscreen" silently when no display answers; that is
    // no display unless it was asked for.
    if (driver && strcmp(driver, "offscreen") == 0 && !(asked && strcmp(asked, "offscreen") == 0)) {
        if (why) *why = "no display";
        SDL_Quit();
        return false;
    }
    // The drawing driver makes its GL calls through SDL's contexts; its entry
    // points are those of the master context.
    GlApi_Reset();
    GlContext_SetBackend(Sdl2Gl_Backend());
    if (!GlContext_CreateMaster(1)) {
        if (why) *why = std::string("no OpenGL 2.1 context: ") + SDL_GetError();
        GlContext_SetBackend(nullptr);
        GlApi_Reset();
        Sdl2Gl_DestroyMaster();
        SDL_Quit();
        return false;
    }
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    // X's own records come too: every press, release and motion takes its
    // place from them. SDL's own capture would grab the pointer for the window
    // with the keyboard at each press and keep it until the program handles
    // the release: on X the window system's capture holds the pointer.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (driver && strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_StartTextInput();
    Mac_InitCursors();
    Sdl2_ResetEvents();
    s_started = true;
    return true;
}

void Sdl2_Stop()
{
    if (!s_started) return;
    Sdl2_ResetEvents();
    Sdl2_ResetClipboard();
    Sdl2_FreeCursors();
    Sdl2Gl_DestroyMaster();
    GlContext_SetBackend(nullptr);
    GlApi_Reset();
    SDL_Quit();
    s_started = false;
}

const HOST_BACKEND* Host_Sdl2Backend()
{
    static const HOST_BACKEND sdl2 = {"sdl2", &Sdl2_Windows, &Sdl2_Displays, &Sdl2_Events, &Sdl2_Clipboard, true};
    return &sdl2;
}
