// OS windows as borderless SDL windows with a GL context each. A window is
// created hidden and shown by its first present.
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <cstring>

#include "foundation/clock.h"
#include "foundation/mem.h"
#include "host/display.h"
#include "host/display_list.h"
#include "host/entry.h"
#include "host/oswindow.h"
#include "host/sdl2/frame_drag.h"
#include "host/sdl2/gl_context.h"
#include "host/sdl2/sdl2.h"
#include "host/sdl2/sdl2_local.h"
#include "host/sdl2/x_cover.h"
#include "host/sdl2/x_focus.h"
#include "host/sdl2/x_pointer.h"
#include "host/status.h"
#include "host/window_frame.h"
#include "render/gfx.h"
#include "render/gl/gles.h"

static const char DATA_KEY[] = "tavik.oswindow";

static SDL_Window* Native(OSWindow* w) { return w ? static_cast<SDL_Window*>(w->native) : nullptr; }

static GLSURFACE* Surface(OSWindow* w) { return w ? static_cast<GLSURFACE*>(w->glContext) : nullptr; }

void* Sdl2_NativeWindow(OSWindow* window) { return Native(window); }

OSWindow* Sdl2_WindowFromId(u32 id)
{
    SDL_Window* native = SDL_GetWindowFromID(id);
    return native ? static_cast<OSWindow*>(SDL_GetWindowData(native, DATA_KEY)) : nullptr;
}

static OSWindow* Create(GFX_DRIVER*, const char* title, int x, int y, int width, int height, WINDOW* owner)
{
    OSWindow* w = static_cast<OSWindow*>(Sys_Calloc(1, sizeof(OSWindow)));
    if (!w) return nullptr;
    if (title) strncpy(w->title, title, sizeof w->title - 1);
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    w->owner = owner;
    SDL_Window* native =
        SDL_CreateWindow(title ? title : "", x, y, std::max(width, 1), std::max(height, 1),
                         SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!native) {
        Sys_Free(w);
        return nullptr;
    }
    w->native = native;
    SDL_SetWindowData(native, DATA_KEY, w);
    w->glContext = Sdl2Gl_CreateChild(native);
    // With the drawing driver installed, the window gets its context record
    // while its GL context is current.
    if (w->glContext && Mac_DrawsWithGl()) w->gles = Gles_CreateContext(1);
    if (!w->glContext || (Mac_DrawsWithGl() && !w->gles)) {
        Sdl2Gl_DestroyChild(Surface(w));
        SDL_DestroyWindow(native);
        Sys_Free(w);
        return nullptr;
    }
    return w;
}

void Sdl2_ReportScale(OSWindow* w)
{
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(Native(w), &ww, &wh);
    SDL_GL_GetDrawableSize(Native(w), &dw, &dh);
    if (ww > 0 && dw > 0) HostWindow_BackingScaleSeen(w, float(dw) / float(ww));
}

static void Destroy(GFX_DRIVER*, OSWindow* w)
{
    if (!w) return;
    Sdl2Frame_Forget(w);
    Sdl2X_ForgetGrab(Native(w));
    bool focused = Native(w) && SDL_GetKeyboardFocus() == Native(w);
    Gles_DestroyContext(w->gles);
    Sdl2Gl_DestroyChild(Surface(w));
    if (SDL_Window* native = Native(w)) {
        SDL_SetWindowData(native, DATA_KEY, nullptr);
        SDL_DestroyWindow(native);
    }
    Sys_Free(w);
    // Without a window manager SDL gives each shown window the keyboard with
    // the focus reverting to none: when a drop-down closes, no window would
    // get keys any more. The main window takes them back.
    OSWindow* main = Mac_GetMainOSWindow();
    if (focused && main && main != w && Native(main)) SDL_SetWindowInputFocus(Native(main));
}

static void Show(GFX_DRIVER*, OSWindow* w)
{
    if (!Native(w)) return;
    w->frontCount++;
    if (!w->shown) return;
    if (w->passive)
        Sdl2X_RaiseWithoutFocus(Native(w));
    else
        SDL_RaiseWindow(Native(w));
}

static void Restore(GFX_DRIVER*, OSWindow* w, int)
{
    if (!Native(w)) return;
    if (SDL_GetWindowFlags(Native(w)) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(Native(w));
    w->minimized = 0;
}

static void Minimize(GFX_DRIVER*, OSWindow* w)
{
    if (!Native(w)) return;
    SDL_MinimizeWindow(Native(w));
    w->minimized = 1;
}

static void Move(GFX_DRIVER*, OSWindow* w, int x, int y)
{
    if (!Native(w)) return;
    w->x = x;
    w->y = y;
    SDL_SetWindowPosition(Native(w), x, y);
}

static void Resize(GFX_DRIVER*, OSWindow* w, int width, int height)
{
    if (!Native(w)) return;
    w->width = width;
    w->height = height;
    w->resized = 1;
    SDL_SetWindowSize(Native(w), std::max(width, 1), std::max(height, 1));
}

// The host moves the window with the pointer from the press on (see
// host/sdl2/frame_drag.h); without a press in it the window system moves it.
static int BeginDrag(GFX_DRIVER*, OSWindow* w) { return Sdl2Frame_BeginMove(w) ? 1 : 0; }

// The window system's capture holds X's pointer for the window: a press or
// a motion outside the program's windows goes to it, and a press made while
// the program is busy goes where it was made rather than to a window that SDL
// chose. Elsewhere SDL captures the pointer by itself while a button is held.
static void SetMouseCapture(GFX_DRIVER*, OSWindow* w)
{
    if (Sdl2X_Active()) Sdl2X_GrabPointer(Native(w));
}

static bool IsVisible(GFX_DRIVER*, OSWindow* w)
{
    return Native(w) && !(SDL_GetWindowFlags(Native(w)) & SDL_WINDOW_MINIMIZED);
}

static void Out(i64 x, i64 y, i64 w, i64 h, int* ox, int* oy, int* ow, int* oh)
{
    if (ox) *ox = int(x);
    if (oy) *oy = int(y);
    if (ow) *ow = int(w);
    if (oh) *oh = int(h);
}

static void DesktopRect(GFX_DRIVER*, int* x, int* y, int* width, int* height)
{
    Mac_UpdateDesktopRect();
    GFXRECT r;
    if (!HostDisplay_GetDesktopRect(&r)) return Out(0, 0, 2560, 1536, x, y, width, height);
    Out(r.x, r.y, r.width, r.height, x, y, width, height);
}

static bool DisplayOf(OSWindow* w, DISPLAYINFO* d)
{
    return w && Sys_GetDisplayInfo(WindowFrame_DisplayOf(w->x, w->y, w->width, w->height), d);
}

static void ScreenRect(GFX_DRIVER*, OSWindow* w, int* x, int* y, int* width, int* height)
{
    DISPLAYINFO d;
    if (!DisplayOf(w, &d)) return Out(0, 0, 0, 0, x, y, width, height);
    Out(d.x, d.y, d.width, d.height, x, y, width, height);
}

static void WorkArea(GFX_DRIVER*, OSWindow* w, int* x, int* y, int* width, int* height)
{
    DISPLAYINFO d;
    if (!DisplayOf(w, &d)) return Out(0, 0, 0, 0, x, y, width, height);
    Out(d.visibleX, d.visibleY, d.visibleWidth, d.visibleHeight, x, y, width, height);
}

static bool LeftButtonIn(OSWindow* w)
{
    return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) && SDL_GetMouseFocus() == Native(w);
}

static bool MayRender(GFX_DRIVER*, OSWindow* w)
{
    if (!w) return false;
    // A window resized while the button is held waits for the release; one
    // that the user sizes by its border is drawn at every size it takes.
    if (!LeftButtonIn(w) || Sdl2Frame_Sizing(w)) {
        w->resized = 0;
        return true;
    }
    return !w->resized;
}

// Binds the window's context for a frame. Mesa's software renderer keeps
// the buffers at the size the window had when its context was first bound
// (1x1 for a window sized after it was made) and looks at the window again
// only after a swap: a frame drawn before the first present would land in
// that stale buffer and the window appear black. While the window is not
// shown, a swap costs nothing on screen and makes the buffers take its size.
static void BindForDrawing(OSWindow* w)
{
    Sdl2Gl_MakeCurrent(Surface(w));
    if (!w->shown && w->width >= 1 && w->height >= 1) Sdl2Gl_Swap(Surface(w));
}

static bool MakeCurrent(GFX_DRIVER*, OSWindow* w)
{
    if (!w) return true;
    Sdl2Gl_MakeCurrent(Surface(w));
    if (w->gles) Gles_SetCurrentContext(w->gles);
    return true;
}

static int BeginRender(GFX_DRIVER* gfx, OSWindow* w)
{
    if (!w) return 0;
    BindForDrawing(w);
    if (w->gles) {
        // The main window's scale is known before its first frame is drawn,
        // and a move to a display of another scale counts from this frame on.
        Sdl2_ReportScale(w);
        int width = 0, height = 0;
        SDL_GetWindowSize(Native(w), &width, &height);
        Gles_BeginFrame(w->gles, width, height);
    }
    if (gfx) {
        GFXCONTEXT& c = gfx->context;
        c.surfaceWidth = c.osWindowWidth = w->width;
        c.surfaceHeight = c.osWindowHeight = w->height;
        Gfx_SetOrigin(gfx, 0, 0);
        Gfx_SetClipRect(gfx, {0, 0, w->width, w->height});
    }
    return 1;
}

static void EndRender(GFX_DRIVER*)
{
    if (Mac_DrawsWithGl()) Gles_EndFrame();
}

static void Present(GFX_DRIVER*, OSWindow* w, const GFXRECT* rects, int count)
{
    if (!Native(w)) return;
    i64 now = Mac_GetMicroseconds();
    HostStatus_Presented(now);
    w->lastPresent = now;
    w->presentRectCount = count;
    for (int i = 0; i < count && i < 8 && rects; i++) w->presentRects[i] = rects[i];
    // The window appears with its first frame. X keeps nothing of what is
    // swapped into a window before it is mapped, so it is mapped first (SDL
    // waits for the map).
    if (!w->shown) {
        Sdl2_ReportScale(w);
        w->shown = 1;
        if (w->passive) {
            // Kept above other windows by the window manager: asked before
            // the map, so it comes up that way.
            SDL_SetWindowAlwaysOnTop(Native(w), SDL_TRUE);
            Sdl2X_ShowWithoutFocus(Native(w));
        } else {
            SDL_ShowWindow(Native(w));
            SDL_RaiseWindow(Native(w));
        }
    }
    // A window of zero size is not flushed.
    if (w->width >= 1 && w->height >= 1) {
        Sdl2Gl_MakeCurrent(Surface(w));
        Sdl2Gl_Swap(Surface(w));
        w->presentCount++;
        w->presented = 1;
    }
}

void Sdl2_ClearWindow(OSWindow* w, float red, float green, float blue)
{
    if (!Native(w) || !Sdl2Gl_MakeCurrent(Surface(w))) return;
    auto viewport = reinterpret_cast<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>(Sdl2Gl_Proc("glViewport"));
    auto clearColor =
        reinterpret_cast<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>(Sdl2Gl_Proc("glClearColor"));
    auto clear = reinterpret_cast<void(APIENTRY*)(GLbitfield)>(Sdl2Gl_Proc("glClear"));
    if (!viewport || !clearColor || !clear) return;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(Native(w), &dw, &dh);
    viewport(0, 0, dw, dh);
    clearColor(red, green, blue, 1.0f);
    clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

static bool AreaCovered(GFX_DRIVER*, OSWindow* w, const GFXRECT* r)
{
    if (!Native(w) || !w->shown || (SDL_GetWindowFlags(Native(w)) & SDL_WINDOW_MINIMIZED)) return true;
    return Sdl2X_AreaCovered(Native(w), r->x, r->y, r->width, r->height);
}

const HOSTWINDOW_BACKEND Sdl2_Windows = {
    Create,    Destroy,         Show,        Restore,     Minimize,   Move,        Resize,
    BeginDrag, SetMouseCapture, IsVisible,   DesktopRect, ScreenRect, WorkArea,    Sdl2_SetCursorShape,
    MayRender, MakeCurrent,     BeginRender, EndRender,   Present,    AreaCovered,
};
