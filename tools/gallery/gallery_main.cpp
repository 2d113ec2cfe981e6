// tavik-gallery's start-up: the SDL host, the bundle's fonts and toolkit
// images, the control classes, and --shot FILE, which writes the first frame
// of the Controls I window (--page 2: the Controls II window, 3: the docks,
// 4: the Text window) as a PNG and quits; --rows N fills the list with N rows
// (1,000 by default); --layout FILE loads the main dock's layout and saves it
// at exit.
#include <SDL2/SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

#include "apps/bundle.h"
#include "apps/startup.h"
#include "controls/alert.h"
#include "controls/controls.h"
#include "controls/keyrec.h"
#include "foundation/start.h"
#include "host/backend.h"
#include "host/entry.h"
#include "host/prefs.h"
#include "host/pump.h"
#include "host/sdl2/sdl2.h"
#include "render/gl/gl_context.h"
#include "tools/gallery/gallery.h"
#include "windows/modal.h"
#include "windows/window.h"

namespace {

const char* s_shotPath;
int s_rows = 1000;
int s_shotPage = 1;
const char* s_layoutPath;
WINDOW* s_shotWindow;
HOST_BACKEND s_backend;
HOSTWINDOW_BACKEND s_windows;
const HOSTWINDOW_BACKEND* s_sdlWindows;

bool WritePng(const char* path, const std::vector<u8>& rgba, int width, int height)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = u32(width);
    image.height = u32(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path, 0, rgba.data(), width * 4, nullptr) != 0;
}

// The frame is read before it is shown: afterwards the back buffer is undefined.
void PresentAndShoot(GFX_DRIVER* gfx, OSWindow* window, const GFXRECT* rects, int count)
{
    if (s_shotPath && Window_IsWindow(s_shotWindow) && s_shotWindow->osWindow == window) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(Sdl2_NativeWindow(window)), &width, &height);
        std::vector<u8> rgba(size_t(width) * height * 4);
        bool read = GlContext_ReadPixels(static_cast<GLSURFACE*>(window->glContext), rgba.data(), width, height);
        // The window is opaque on screen; flat fills leave alpha 0 behind.
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        if (!read || !WritePng(s_shotPath, rgba, width, height))
            fprintf(stderr, "tavik-gallery: could not write %s\n", s_shotPath);
        s_shotPath = nullptr;
        Mac_RequestQuit();
    }
    s_sdlWindows->presentOSWindow(gfx, window, rects, count);
}

int Gallery_Main(int, char**)
{
    Controls_RegisterClasses();
    KeyRec_Register();
    Alert_Install();
    WINDOW* second = nullptr;
    s_shotWindow = Gallery_Build(s_rows, &second);
    WINDOW* docks = s_shotWindow ? Gallery_BuildDocks(s_layoutPath) : nullptr;
    WINDOW* text = s_shotWindow ? Gallery_BuildText() : nullptr;
    if (s_shotPage == 2) s_shotWindow = second;
    if (s_shotPage == 3) s_shotWindow = docks;
    if (s_shotPage == 4) s_shotWindow = text;
    if (!s_shotWindow || !docks || !text) {
        fprintf(stderr, "tavik-gallery: the gallery's windows could not be made\n");
        return 1;
    }
    Gallery_Print("READY", 0, "-", 0, 0);
    while (Sys_Pump()) Window_RunIdleHook(nullptr);
    Gallery_SaveDocks();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Run from the build tree it uses the build's bundle unless told otherwise.
    setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 0);
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--shot") == 0 && i + 1 < argc) {
            s_shotPath = argv[++i];
        } else if (strcmp(argv[i], "--page") == 0 && i + 1 < argc && argv[i + 1][0] >= '1' && argv[i + 1][0] <= '4' &&
                   !argv[i + 1][1]) {
            s_shotPage = argv[++i][0] - '0';
        } else if (strcmp(argv[i], "--layout") == 0 && i + 1 < argc) {
            s_layoutPath = argv[++i];
        } else if (strcmp(argv[i], "--rows") == 0 && i + 1 < argc && atoi(argv[i + 1]) >= 0 &&
                   atoi(argv[i + 1]) <= 1000000) {
            s_rows = atoi(argv[++i]);
        } else {
            fprintf(stderr, "usage: tavik-gallery [--shot FILE] [--page 1|2|3|4] [--rows N] [--layout FILE]\n");
            return 2;
        }
    }
    App_InstallLayers();
    std::string why = "DISPLAY and WAYLAND_DISPLAY are unset";
    if (!Sdl2_DisplayNamed() || !Sdl2_Start(&why)) {
        fprintf(stderr, "tavik-gallery: no display (%s)\n", why.c_str());
        return 1;
    }
    s_backend = *Host_Sdl2Backend();
    s_sdlWindows = s_backend.windows;
    s_windows = *s_sdlWindows;
    s_windows.presentOSWindow = PresentAndShoot;
    s_backend.windows = &s_windows;
    Host_SetBackend(&s_backend);
    Prefs_UseTemporaryFolder("tavik-gallery");
    int result = 1;
    if (Mac_Init()) {
        Sys_Init();
        App_AddBundleSources("Toolkit", false);
        Sys_SetAppMain(Gallery_Main);
        char app[] = "App";
        char* args[] = {app, nullptr};
        result = Sys_Main(1, args);
        Mac_Shutdown();
    }
    Host_SetBackend(nullptr);
    Sdl2_Stop();
    Prefs_RemoveTemporaryFolder();
    // The exit handlers would release the controls' skin textures after the GL
    // library is gone; nothing is left to flush but the output.
    fflush(stdout);
    _exit(result);
}
