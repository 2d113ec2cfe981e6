// Forwarding to the installed GL context backend.
#include "render/gl/gl_context.h"

#include "render/gl/egl/egl_context.h"
#include "render/gl/gl_api.h"

// Null until a host installs a table; GlContext_GetBackend then falls back to the headless EGL
// backend.
static const GLCONTEXT_BACKEND* backend = nullptr;

void GlContext_SetBackend(const GLCONTEXT_BACKEND* table) { backend = table; }

const GLCONTEXT_BACKEND* GlContext_GetBackend() { return backend ? backend : GlEgl_Backend(); }

bool GlContext_CreateMaster(u32 desktop)
{
    const GLCONTEXT_BACKEND* b = GlContext_GetBackend();
    // The master has to exist and be current before the entry points are loaded, because they are
    // looked up through the same backend's getProcAddress.
    if (!b->createMaster(desktop)) return false;
    return GlApi_Load(b->getProcAddress, desktop);
}

GLSURFACE* GlContext_CreateSurface(int width, int height)
{
    return GlContext_GetBackend()->createSurface(width, height);
}

void GlContext_DestroySurface(GLSURFACE* surface)
{
    // A null surface is ignored rather than passed to the backend.
    if (surface) GlContext_GetBackend()->destroySurface(surface);
}

bool GlContext_MakeCurrent(GLSURFACE* surface) { return GlContext_GetBackend()->makeCurrent(surface); }

bool GlContext_ReadPixels(GLSURFACE* surface, void* rgba, int width, int height)
{
    // A null surface or buffer fails before the backend is called.
    return surface && rgba && GlContext_GetBackend()->readPixels(surface, rgba, width, height);
}
