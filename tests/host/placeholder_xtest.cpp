// The placeholder main frame on the private Xvfb: SDL windows with the GL
// drawing driver installed by Mac_Init, painted by the window system's frame,
// and read back from what the window shows.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/placeholder.h"
#include "host/backend.h"
#include "host/entry.h"
#include "host/oswindow.h"
#include "host/prefs.h"
#include "host/pump.h"
#include "host/sdl2/sdl2.h"
#include "render/gl/gl_context.h"
#include "render/gl/gles.h"
#include "windows/render_pass.h"
#include "windows/window.h"
#include "windows/winsys.h"

namespace {

// The frame as drawn, read just before each present (after it the back
// buffer is undefined).
std::vector<u8> g_frame;
int g_width, g_height;
const HOSTWINDOW_BACKEND* g_sdlWindows;

void ReadThenPresent(GFX_DRIVER* gfx, OSWindow* window, const GFXRECT* rects, int count)
{
    SDL_Window* native = static_cast<SDL_Window*>(Sdl2_NativeWindow(window));
    SDL_GL_GetDrawableSize(native, &g_width, &g_height);
    g_frame.assign(size_t(g_width) * g_height * 4, 0);
    if (!GlContext_ReadPixels(static_cast<GLSURFACE*>(window->glContext), g_frame.data(), g_width, g_height))
        g_frame.clear();
    g_sdlWindows->presentOSWindow(gfx, window, rects, count);
}

// A COLOR channel (0..127) as the 8-bit value GL writes.
int Channel(COLOR c, int shift) { return int((((c >> shift) & 0xFF) * 255 + 63) / 127); }

bool Near(const u8* p, COLOR c, int tolerance)
{
    return std::abs(p[0] - Channel(c, 16)) <= tolerance && std::abs(p[1] - Channel(c, 8)) <= tolerance &&
           std::abs(p[2] - Channel(c, 0)) <= tolerance;
}

class Placeholder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getenv("DISPLAY"), nullptr);
        setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 1);
        std::string why;
        ASSERT_TRUE(Sdl2_Start(&why)) << why;
        started = true;
        backend = *Host_Sdl2Backend();
        g_sdlWindows = backend.windows;
        windows = *backend.windows;
        windows.presentOSWindow = ReadThenPresent;
        backend.windows = &windows;
        Host_SetBackend(&backend);
        HostPump_Reset();
        Prefs_UseTemporaryFolder("tavik-placeholder-test");
        ASSERT_EQ(Mac_Init(), 1);
        ASSERT_EQ(Window_Init(), 1);
    }
    void TearDown() override
    {
        Window_Shutdown();
        Mac_Shutdown();
        Prefs_RemoveTemporaryFolder();
        HostPump_Reset();
        Host_SetBackend(nullptr);
        if (started) Sdl2_Stop();
        unsetenv("TAVIK_RESOURCES");
    }
    bool started = false;
    HOST_BACKEND backend;
    HOSTWINDOW_BACKEND windows;
};

} // namespace

TEST_F(Placeholder, TheFrameShowsItsColourAndItsTitleThroughTheGlDriver)
{
    EXPECT_TRUE(Mac_DrawsWithGl());
    EXPECT_NE(Gfx_Driver.DrawGlyphRun, nullptr);
    WINDOW* frame = Placeholder_CreateFrame("Tavik Editor");
    ASSERT_NE(frame, nullptr);
    OSWindow* os = frame->osWindow;
    ASSERT_NE(os, nullptr);
    ASSERT_NE(os->gles, nullptr);
    Window_RenderFrame(1);
    EXPECT_EQ(os->shown, 1);
    EXPECT_EQ(os->presentCount, 1u);
    int width = g_width, height = g_height;
    ASSERT_EQ(g_frame.size(), size_t(width) * height * 4);
    ASSERT_EQ(width, frame->rect.width); // backing scale 1 on Xvfb
    std::vector<u8> pixels = g_frame;

    auto at = [&](int x, int y) { return &pixels[(size_t(y) * width + x) * 4]; };
    for (auto [x, y] : {std::pair{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}, {width / 2, 4}})
        EXPECT_TRUE(Near(at(x, y), PLACEHOLDER_FILL, 3)) << "(" << x << ", " << y << ") is " << int(at(x, y)[0]) << " "
                                                         << int(at(x, y)[1]) << " " << int(at(x, y)[2]);

    // The title's glyphs: text-coloured pixels inside its box, none outside
    // the two labels' rows.
    GFXRECT title = Placeholder_TitleBox(frame->rect.width, frame->rect.height);
    int inTitle = 0, mixed = 0;
    for (int y = title.y; y < title.y + title.height; y++)
        for (int x = title.x; x < title.x + title.width; x++) {
            if (Near(at(x, y), PLACEHOLDER_TEXT, 8))
                inTitle++;
            else if (!Near(at(x, y), PLACEHOLDER_FILL, 3))
                mixed++;
        }
    EXPECT_GT(inTitle, 200) << "no text-coloured pixels in the title box";
    EXPECT_GT(mixed, 20) << "no smoothed glyph edges";
    int above = 0;
    for (int y = 0; y < title.y - 4; y++)
        for (int x = 0; x < width; x++) above += Near(at(x, y), PLACEHOLDER_TEXT, 8);
    EXPECT_EQ(above, 0);
    // The line under the title.
    int inLine = 0;
    for (int y = title.y + title.height; y < std::min(height, title.y + title.height + 60); y++)
        for (int x = 0; x < width; x++) inLine += Near(at(x, y), PLACEHOLDER_TEXT, 8);
    EXPECT_GT(inLine, 100);

    // X keeps no copy of a window's pixels: once the shown window is exposed
    // the frame is painted and presented again without being forced.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (os->presentCount < 2 && std::chrono::steady_clock::now() < end) {
        Mac_PumpEvents();
        Window_RenderFrame(0);
    }
    EXPECT_GE(os->presentCount, 2u);
    EXPECT_TRUE(Near(&g_frame[0], PLACEHOLDER_FILL, 3));

    Window_Destroy(frame);
    EXPECT_EQ(Gles_GetContextList()->count, 0u);
}
