// A headless GL window for driver tests: the EGL master of this test binary's
// kind, the installed driver, one GLES_CONTEXT and an offscreen surface, with
// frame read-back and golden-image comparison.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/gfx.h"
#include "render/gl/gl_api.h"
#include "render/gl/gl_context.h"
#include "render/gl/gles.h"

constexpr u32 kDesktop = TAVIK_GL_DESKTOP;

struct RGBA {
    u8 r, g, b, a;
};

class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // (Re)opens the window at a size and starts a frame covering it.
    void OpenWindow(int width, int height);
    // The frame, top row first.
    std::vector<u8> ReadFrame();
    RGBA Pixel(const std::vector<u8>& frame, int x, int y) const;
    // Compares the frame with tests/render/golden/<name>.png; TAVIK_UPDATE_GOLDENS=1 rewrites it.
    void ExpectGolden(const std::string& name);

    GLES_CONTEXT* context = nullptr;
    GLSURFACE* surface = nullptr;
    int width = 0, height = 0;
    GL_API savedGl = {};
};

// Channel distance within tolerance.
::testing::AssertionResult Near(RGBA actual, RGBA expected, int tolerance = 2);

// Compares a frame (RGBA, top row first, made opaque) with the golden PNG at
// path: channels within 3 levels, except 0.1% of pixels; TAVIK_UPDATE_GOLDENS=1
// rewrites the golden. A mismatch also writes <name>_actual.png here.
void ExpectFrameGolden(std::vector<u8> frame, const std::string& path, int width, int height);

// PNG files through libpng's simplified API (RGBA, top row first).
bool WritePng(const std::string& path, const std::vector<u8>& rgba, int width, int height);
bool ReadPng(const std::string& path, std::vector<u8>* rgba, int* width, int* height);

// Holds a frame against the golden PNG at path with the tolerance of the
// window goldens (channels within 3 levels but for 0.1% of the pixels);
// TAVIK_UPDATE_GOLDENS=1 rewrites the golden instead.
void ExpectFrameMatchesGolden(const std::string& path, const std::vector<u8>& frame, int width, int height);

// A 0x8888 bitmap whose pixels follow the header (free with FreeBitmap).
BITMAP* MakeBitmap(int width, int height, u32 (*pixel)(int x, int y), u16 shift = 0, u32 flags = 0);
void FreeBitmap(BITMAP* bitmap);
