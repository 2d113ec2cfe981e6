// The clipboard through SDL (UTF-8 both ways). On X another program's text
// is read by this backend itself (host/sdl2/x11_selection.h): SDL's reader
// does not follow the transfer of a large text and leaves its owner hanging.
// A paste asks for the length and then for the text: one read serves both,
// until the pump takes the next event.
#include <SDL2/SDL.h>

#include <cstdio>

#include "host/sdl2/gl_context.h"
#include "host/sdl2/sdl2_local.h"
#include "host/sdl2/x11_selection.h"

// Last: it brings Xlib's macros.
#include <SDL2/SDL_syswm.h>

namespace {

// The window SDL owns the clipboard with after a copy of ours.
unsigned long s_ownOwner;

struct READ {
    bool valid;
    bool has;
    std::string text;
} s_read;

bool SdlGet(std::string* text)
{
    if (!SDL_HasClipboardText()) return false;
    char* t = SDL_GetClipboardText();
    if (!t) return false;
    *text = t;
    SDL_free(t);
    return true;
}

bool Read(std::string* text)
{
    Display* display = Sdl2_X11Display();
    if (!display) return SdlGet(text);
    unsigned long owner = X11Selection_Owner(display);
    if (owner == 0) return false;
    // SDL answers for its own text without asking X.
    if (owner == s_ownOwner) return SdlGet(text);
    std::string why;
    switch (X11Selection_ReadClipboard(display, text, &why)) {
    case X11SELECTION_TEXT: return true;
    case X11SELECTION_NONE: return false;
    case X11SELECTION_FAILED: break;
    }
    fprintf(stderr, "Tavik: the clipboard's text was not pasted: %s\n", why.c_str());
    text->clear();
    return false;
}

bool Get(std::string* text)
{
    if (!s_read.valid) {
        s_read.has = Read(&s_read.text);
        s_read.valid = true;
    }
    if (s_read.has) *text = s_read.text;
    return s_read.has;
}

void Set(const char* bytes, size_t n)
{
    Sdl2_ForgetClipboardRead();
    std::string text(bytes, n);
    SDL_SetClipboardText(text.c_str());
    // Asked on SDL's own connection, after SDL's request to own it.
    s_ownOwner = X11Selection_Owner(Sdl2_X11Display());
}

} // namespace

Display* Sdl2_X11Display()
{
    SDL_Window* window = Sdl2Gl_MasterWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

void Sdl2_ForgetClipboardRead()
{
    s_read.valid = false;
    s_read.has = false;
    std::string().swap(s_read.text);
}

void Sdl2_ResetClipboard()
{
    Sdl2_ForgetClipboardRead();
    s_ownOwner = 0;
}

const HOSTCLIPBOARD_BACKEND Sdl2_Clipboard = {Get, Set};
