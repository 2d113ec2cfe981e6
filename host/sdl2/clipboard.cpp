// The clipboard through SDL (UTF-8 both ways).
#include <SDL2/SDL.h>

#include "host/sdl2/sdl2_local.h"

static bool Get(std::string* text)
{
    if (!SDL_HasClipboardText()) return false;
    char* t = SDL_GetClipboardText();
    if (!t) return false;
    *text = t;
    SDL_free(t);
    return true;
}

static void Set(const char* bytes, size_t n)
{
    std::string text(bytes, n);
    SDL_SetClipboardText(text.c_str());
}

const HOSTCLIPBOARD_BACKEND Sdl2_Clipboard = {Get, Set};
