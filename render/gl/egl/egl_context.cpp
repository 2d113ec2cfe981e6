// EGL surfaceless contexts with framebuffer objects standing in for windows.
#include "render/gl/egl/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "render/gl/gl_api.h"

// One offscreen surface: its own context, plus a framebuffer object with colour and stencil
// renderbuffers. AllocateBuffers records width and height, and ReadPixels checks them.
struct GLSURFACE {
    EGLContext context;
    GLuint framebuffer;
    GLuint color;
    GLuint stencil;
    int width, height;
};

static EGLDisplay display = EGL_NO_DISPLAY;
// Indexed 0 for GL ES and 1 for desktop GL. Each master is created once and kept for the rest of
// the process.
static EGLContext masters[2] = {EGL_NO_CONTEXT, EGL_NO_CONTEXT}; // by desktop flag
// Selects which master the surface functions use and share with; CreateMaster sets it.
static u32 kind = 1;

static bool OpenDisplay()
{
    if (display != EGL_NO_DISPLAY) return true;
    // The surfaceless platform needs no window system; all drawing goes into framebuffer objects.
    EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) return false;
    EGLint major = 0, minor = 0;
    // On failure the display stays EGL_NO_DISPLAY, so the next CreateMaster tries again.
    if (!eglInitialize(d, &major, &minor)) return false;
    display = d;
    return true;
}

// eglBindAPI chooses the API of the next eglCreateContext on this thread, so NewContext calls it
// before every creation.
static bool BindApi(u32 desktop) { return eglBindAPI(desktop ? EGL_OPENGL_API : EGL_OPENGL_ES_API); }

static EGLContext NewContext(u32 desktop, EGLContext share)
{
    if (!BindApi(desktop)) return EGL_NO_CONTEXT;
    // Desktop GL asks for version 2.1 by major and minor number; GL ES asks for client version 2.
    const EGLint desktopAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
    const EGLint esAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // A context with no config can only draw into framebuffer objects, because it has no default
    // surface.
    return eglCreateContext(display, EGL_NO_CONFIG_KHR, share, desktop ? desktopAttribs : esAttribs);
}

static bool CreateMaster(u32 desktop)
{
    // Any nonzero flag becomes 1, so it can index masters.
    desktop = desktop ? 1 : 0;
    if (!OpenDisplay()) return false;
    if (masters[desktop] == EGL_NO_CONTEXT) masters[desktop] = NewContext(desktop, EGL_NO_CONTEXT);
    if (masters[desktop] == EGL_NO_CONTEXT) return false;
    // kind changes before eglMakeCurrent, so the switch stays in effect even when that call fails.
    // The other kind's master is kept.
    kind = desktop;
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, masters[desktop]);
}

static bool AllocateBuffers(GLSURFACE* s, int width, int height)
{
    // Storage is allocated again on every call, so a resize replaces the old contents. The
    // attachments are bound again, and the framebuffer is left bound.
    Gl.BindRenderbuffer(GL_RENDERBUFFER, s->color);
    Gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    Gl.BindRenderbuffer(GL_RENDERBUFFER, s->stencil);
    Gl.RenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
    Gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    Gl.BindFramebuffer(GL_FRAMEBUFFER, s->framebuffer);
    Gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->color);
    Gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s->stencil);
    // The size is recorded even when the framebuffer turns out incomplete.
    s->width = width;
    s->height = height;
    return Gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

static void DestroySurface(GLSURFACE* s)
{
    if (!s) return;
    // The GL objects can only be deleted while their context is current. Deletion is skipped when
    // that fails, or when the GL entry points are not loaded.
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, s->context) && Gl.DeleteFramebuffers) {
        Gl.DeleteFramebuffers(1, &s->framebuffer);
        Gl.DeleteRenderbuffers(1, &s->color);
        Gl.DeleteRenderbuffers(1, &s->stencil);
    }
    // The master is made current first, so the context being destroyed is not current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, masters[kind]);
    eglDestroyContext(display, s->context);
    delete s;
}

static GLSURFACE* CreateSurface(int width, int height)
{
    // Needs a master of the current kind, a positive size and loaded GL entry points.
    if (masters[kind] == EGL_NO_CONTEXT || width < 1 || height < 1 || !Gl.GenFramebuffers) return nullptr;
    // The child context shares the master's objects, so objects created under the master can be
    // used while drawing into the surface.
    EGLContext context = NewContext(kind, masters[kind]);
    if (context == EGL_NO_CONTEXT) return nullptr;
    GLSURFACE* s = new GLSURFACE{context, 0, 0, 0, 0, 0};
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        delete s;
        return nullptr;
    }
    Gl.GenFramebuffers(1, &s->framebuffer);
    Gl.GenRenderbuffers(1, &s->color);
    Gl.GenRenderbuffers(1, &s->stencil);
    if (!AllocateBuffers(s, width, height)) {
        // Frees the generated names and the child context.
        DestroySurface(s);
        return nullptr;
    }
    return s;
}

static bool ResizeSurface(GLSURFACE* s, int width, int height)
{
    // A size below 1 fails and leaves the old buffers in place.
    if (width < 1 || height < 1) return false;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, s->context)) return false;
    return AllocateBuffers(s, width, height);
}

static bool MakeCurrent(GLSURFACE* s)
{
    // A null surface makes the master current with no framebuffer object bound by this call.
    if (!s)
        return masters[kind] != EGL_NO_CONTEXT &&
               eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, masters[kind]);
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, s->context)) return false;
    // Binding here sends the following drawing into the surface's buffers.
    Gl.BindFramebuffer(GL_FRAMEBUFFER, s->framebuffer);
    return true;
}

static bool ReadPixels(GLSURFACE* s, void* rgba, int width, int height)
{
    // The request must match the surface's size exactly; the buffer must hold width * height * 4
    // bytes.
    if (width != s->width || height != s->height || !MakeCurrent(s)) return false;
    // Waits for all queued drawing before the read.
    Gl.Finish();
    // An RGBA row is width * 4 bytes, always a multiple of 4, so the rows come back with no
    // padding and stride holds.
    Gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    u8* out = static_cast<u8*>(rgba);
    Gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    // GL counts rows from the bottom.
    size_t stride = size_t(width) * 4;
    // Swaps rows pairwise from both ends. An odd middle row stays where it is; for example, height
    // 3 swaps rows 0 and 2 only.
    for (int top = 0, bottom = height - 1; top < bottom; top++, bottom--) {
        u8* a = out + top * stride;
        u8* b = out + bottom * stride;
        for (size_t i = 0; i < stride; i++) {
            u8 t = a[i];
            a[i] = b[i];
            b[i] = t;
        }
    }
    return true;
}

// The backend table takes untyped pointers, so the function pointer is cast.
static void* GetProcAddress(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

const GLCONTEXT_BACKEND* GlEgl_Backend()
{
    static const GLCONTEXT_BACKEND table = {CreateMaster, CreateSurface, DestroySurface, ResizeSurface,
                                            MakeCurrent,  ReadPixels,    GetProcAddress};
    return &table;
}
