// The GL context backend: where the drawing driver's platform GL contexts come
// from. One master context is made first; every OS window gets a child
// context that shares the master's textures and programs. The headless EGL
// backend (render/gl/egl/) is the default; a host with real windows installs
// its own table at start-up with GlContext_SetBackend.
#pragma once

#include "foundation/base.h"

struct GLSURFACE; // a backend's child context with its drawing surface

struct GLCONTEXT_BACKEND {
    // Makes the master context (desktop 1: desktop GL 2.1 compatible with an
    // 8-bit stencil; 0: GL ES 2) and makes it current. False when impossible.
    bool (*createMaster)(u32 desktop);
    // A child context sharing the master, drawing into a surface of the given
    // pixel size (an OS window, or an offscreen framebuffer). Null on failure.
    GLSURFACE* (*createSurface)(int width, int height);
    void (*destroySurface)(GLSURFACE* surface);
    // Changes the pixel size of the surface's drawing buffer.
    bool (*resizeSurface)(GLSURFACE* surface, int width, int height);
    // Makes the surface's context current with its drawing buffer bound;
    // null makes the master current.
    bool (*makeCurrent)(GLSURFACE* surface);
    // Copies the surface's pixels, top row first, as RGBA bytes (width x
    // height x 4 bytes).
    bool (*readPixels)(GLSURFACE* surface, void* rgba, int width, int height);
    // The address of a GL entry point, null when unknown.
    void* (*getProcAddress)(const char* name);
};

// Installs a backend; null goes back to the headless EGL one.
void GlContext_SetBackend(const GLCONTEXT_BACKEND* backend);
const GLCONTEXT_BACKEND* GlContext_GetBackend();

// Calls of the installed backend. GlContext_CreateMaster also loads the GL
// entry points (render/gl/gl_api.h) and remembers the kind of context.
bool GlContext_CreateMaster(u32 desktop);
GLSURFACE* GlContext_CreateSurface(int width, int height);
void GlContext_DestroySurface(GLSURFACE* surface);
bool GlContext_MakeCurrent(GLSURFACE* surface);
bool GlContext_ReadPixels(GLSURFACE* surface, void* rgba, int width, int height);
