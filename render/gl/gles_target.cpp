// Render targets (slots 21 to 23), multisampling (25 to 28) and the stencil
// clip mask (15 to 19).
#include <cstdlib>

#include "render/gl/gles_local.h"

// The bitmap size is rounded up to powers of two and checked against the GL limit. The product is
// then capped at 2^25 pixels.
static bool TargetSize(const BITMAP* b, u32* W, u32* H)
{
    if (!Gles_TextureSize(b->width, b->height, Gles_MaxTextureSize(), W, H)) return false;
    // The check divides instead of multiplying, so that W × H cannot overflow. For H = 4096, W may
    // be at most 8192. For H = 8192, W = 8192 fails because 33554432 / 8192 = 4096.
    return *W <= 33554432u / *H; // at most 2^25 pixels
}

// Deletes what a failed target made and forgets it.
static void Destroy(BITMAP* b, GLES_TEXTURE* t)
{
    Gles_ReleaseTexture(t);
    // The fields are cleared only when the bitmap still points at this record, so its release
    // callback cannot free the record a second time.
    if (b && b->texture == t) {
        b->texture = nullptr;
        b->release = nullptr;
        b->releaseArg = nullptr;
    }
}

static GLuint Binding(GLenum name)
{
    GLint v = 0;
    Gl.GetIntegerv(name, &v);
    return GLuint(v);
}

// Steps shared by both kinds of target: the texture and its framebuffer, left
// bound. Returns the record, null on failure (everything made is deleted and
// the saved framebuffer bound again).
static GLES_TEXTURE* MakeTexture(GLES_CONTEXT* c, BITMAP* b, bool rgba, GLuint* saved)
{
    u32 W, H;
    if (!TargetSize(b, &W, &H)) return nullptr;
    // calloc zeroes every field. ReleaseTexture skips names that are 0, and the multisample code
    // treats msFramebuffer == 0 as a single-sample target.
    GLES_TEXTURE* t = static_cast<GLES_TEXTURE*>(std::calloc(1, sizeof(GLES_TEXTURE)));
    if (!t) return nullptr;
    t->context = c;
    t->width = W;
    t->height = H;
    t->premultiplied = 1;
    Gl.GenFramebuffers(1, &t->framebuffer);
    Gl.GenTextures(1, &t->texture);
    // If either name failed, the release deletes whichever name was made.
    if (!t->framebuffer || !t->texture) {
        Gles_ReleaseTexture(t);
        return nullptr;
    }
    Gles_BindTexture(c, t->texture);
    Gles_SetFilters(t, GL_NEAREST, GL_NEAREST);
    u32 bpp = rgba ? 4 : 3;
    // Zero-filled pixels give the target defined initial contents. The buffer uses 3 bytes per
    // pixel when the target has no alpha.
    void* zero = std::calloc(size_t(W) * H, bpp);
    if (!zero) {
        Gles_BindTexture(c, 0);
        Gles_ReleaseTexture(t);
        return nullptr;
    }
    GLenum format = rgba ? GL_RGBA : GL_RGB;
    // Alignment 1 is needed for RGB rows. With W = 2, a row is 6 bytes, which is not a multiple of
    // 4.
    Gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    Gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(format), GLsizei(W), GLsizei(H), 0, format, GL_UNSIGNED_BYTE, zero);
    std::free(zero);
    Gles_BindTexture(c, 0);
    *saved = Binding(GL_FRAMEBUFFER_BINDING);
    Gl.BindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
    Gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture, 0);
    return t;
}

static bool Complete() { return Gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

// Slot 21.
static void CreateRenderTarget(BITMAP* b)
{
    GLES_CONTEXT* c = Gles_Current();
    // A bitmap that already has a texture is left alone, so a repeated call makes nothing new.
    if (!b || !c || b->texture) return;
    GLuint saved = 0;
    GLES_TEXTURE* t = MakeTexture(c, b, Gles_HasAlpha(b), &saved);
    if (!t) return;
    if (b->flags & BITMAP_STENCIL) {
        // The stencil renderbuffer is created and attached while the target framebuffer is bound.
        // The renderbuffer binding it changes is restored at the end of this block.
        GLuint savedRenderbuffer = Binding(GL_RENDERBUFFER_BINDING);
        Gl.GenRenderbuffers(1, &t->stencil);
        if (!t->stencil) {
            // MakeTexture left the target framebuffer bound, so the saved one is rebound before
            // the record is deleted.
            Gl.BindFramebuffer(GL_FRAMEBUFFER, saved);
            Gles_ReleaseTexture(t);
            return;
        }
        Gl.BindRenderbuffer(GL_RENDERBUFFER, t->stencil);
        Gl.RenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, GLsizei(t->width), GLsizei(t->height));
        Gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->stencil);
        Gl.BindRenderbuffer(GL_RENDERBUFFER, savedRenderbuffer);
    }
    // Completeness is checked while the target framebuffer is still bound. The previous binding is
    // then restored whatever the result.
    bool complete = Complete();
    Gl.BindFramebuffer(GL_FRAMEBUFFER, saved);
    if (!complete) {
        Gles_ReleaseTexture(t);
        return;
    }
    Gles_AttachTexture(b, t);
}

// Switches the context to drawing into the target whose framebuffer is bound.
static void EnterTarget(GLES_CONTEXT* c, BITMAP* b, GLES_TEXTURE* t)
{
    // The context's previous state is stored in the target record, so that LeaveTarget can put it
    // back. Beginning the same target twice without ending it overwrites that saved state.
    t->savedScale = c->scale;
    t->savedInTarget = c->inTarget;
    t->savedTargetWidth = c->targetWidth;
    t->savedTargetHeight = c->targetHeight;
    c->inTarget = 1;
    c->targetWidth = b->width;
    c->targetHeight = b->height;
    // The scale is 2^scaleShift; the & 31 keeps the shift within a u32. For example, scaleShift 1
    // gives a scale of 2 and turns a 200-pixel-wide bitmap into lw = 100.
    c->scale = float(1u << (b->scaleShift & 31));
    u32 lw = b->width >> b->scaleShift, lh = b->height >> b->scaleShift;
    Gfx_Driver.context.originX = Gfx_Driver.context.originY = 0;
    Gfx_Driver.context.surfaceWidth = b->width;
    Gfx_Driver.context.surfaceHeight = b->height;
    if (!lw || !lh) {
        // No logical pixel to draw into: no projection can be made.
        Gles_ZeroViewport(c);
        return;
    }
    // The projection is given in logical pixels: with lw = 100 the x factor is 0.02, and the
    // offsets are −1. The viewport on the next line covers the full device-pixel size of the
    // bitmap.
    Gles_SetProjection(c, 2.0f / float(lw), 2.0f / float(lh), -1.0f, -1.0f);
    Gl.Viewport(0, 0, b->width, b->height);
}

static void LeaveTarget(GLES_CONTEXT* c, GLES_TEXTURE* t)
{
    // The framebuffer is rebound even without a current context; the context fields are restored
    // only when there is one.
    Gl.BindFramebuffer(GL_FRAMEBUFFER, t->savedFramebuffer);
    if (!c) return;
    c->scale = t->savedScale;
    c->inTarget = t->savedInTarget;
    c->targetWidth = t->savedTargetWidth;
    c->targetHeight = t->savedTargetHeight;
}

// Slot 22.
static void BeginRenderTarget(BITMAP* b)
{
    GLES_CONTEXT* c = Gles_Current();
    if (!b || !b->texture || !c) return;
    GLES_TEXTURE* t = static_cast<GLES_TEXTURE*>(b->texture);
    // The texture unit is unbound first, so the target's own texture is never sampled while it is
    // being drawn into.
    Gles_BindTexture(c, 0);
    t->savedFramebuffer = Binding(GL_FRAMEBUFFER_BINDING);
    Gl.BindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
    // An incomplete framebuffer costs the bitmap its texture: the record is deleted and the
    // bitmap's fields are cleared.
    if (!Complete()) {
        Gl.BindFramebuffer(GL_FRAMEBUFFER, t->savedFramebuffer);
        Destroy(b, t);
        return;
    }
    EnterTarget(c, b, t);
}

// Slot 23.
static void EndRenderTarget(BITMAP* b)
{
    if (!b || !b->texture) return;
    GLES_CONTEXT* c = Gles_Current();
    GLES_TEXTURE* t = static_cast<GLES_TEXTURE*>(b->texture);
    // Complete() inspects the framebuffer that is bound now, so it must run before LeaveTarget
    // rebinds the previous one.
    bool complete = Complete();
    LeaveTarget(c, t);
    if (!complete) {
        Destroy(b, t);
        return;
    }
    // Drawing changed level 0 of the texture, so its mipmaps are generated again from it.
    if (b->flags & BITMAP_MIPMAP) {
        Gles_BindTexture(c, t->texture);
        Gl.GenerateMipmap(GL_TEXTURE_2D);
    }
}

static int GetMaxSamples() { return 2; }

// Slot 26.
static void CreateRenderTargetMultisample(BITMAP* b, int samples)
{
    GLES_CONTEXT* c = Gles_Current();
    // Only format 0x8888 is accepted here, because the multisample color buffer is allocated as
    // GL_RGBA8.
    if (!b || !c || b->texture || b->format != 0x8888) return;
    GLuint saved = 0;
    GLES_TEXTURE* t = MakeTexture(c, b, true, &saved);
    if (!t) return;
    // Each step runs only if every earlier one succeeded. All failures then reach the single
    // rebind and release at the end of the function.
    bool ok = Complete();
    if (ok) {
        Gl.GenFramebuffers(1, &t->msFramebuffer);
        ok = t->msFramebuffer != 0;
    }
    if (ok) {
        // The multisample framebuffer is bound so that the color renderbuffer attaches to it
        // rather than to the texture's framebuffer.
        Gl.BindFramebuffer(GL_FRAMEBUFFER, t->msFramebuffer);
        Gl.GenRenderbuffers(1, &t->msColor);
        ok = t->msColor != 0;
    }
    if (ok) {
        Gl.BindRenderbuffer(GL_RENDERBUFFER, t->msColor);
        Gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, GLsizei(t->width), GLsizei(t->height));
        Gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->msColor);
        Gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
        ok = Complete();
    }
    Gl.BindFramebuffer(GL_FRAMEBUFFER, saved);
    if (!ok) {
        Gles_ReleaseTexture(t);
        return;
    }
    Gles_AttachTexture(b, t);
}

// Slot 27.
static void BeginRenderTargetMultisample(BITMAP* b, int samples)
{
    GLES_CONTEXT* c = Gles_Current();
    if (!b || !b->texture || !c) return;
    GLES_TEXTURE* t = static_cast<GLES_TEXTURE*>(b->texture);
    // A target without a multisample framebuffer is drawn like a single-sample one.
    if (!t->msFramebuffer) {
        // A single-sample target: drawing goes into its texture directly.
        BeginRenderTarget(b);
        return;
    }
    t->savedFramebuffer = Binding(GL_FRAMEBUFFER_BINDING);
    Gl.BindFramebuffer(GL_FRAMEBUFFER, t->msFramebuffer);
    // Unlike BeginRenderTarget, this keeps the record when the framebuffer is incomplete; only the
    // previous binding is restored.
    if (!Complete()) {
        Gl.BindFramebuffer(GL_FRAMEBUFFER, t->savedFramebuffer);
        return;
    }
    EnterTarget(c, b, t);
}

// Slot 28.
static void ResolveRenderTarget(BITMAP* b, int resolve)
{
    GLES_CONTEXT* c = Gles_Current();
    if (!b || !b->texture || !c) return;
    GLES_TEXTURE* t = static_cast<GLES_TEXTURE*>(b->texture);
    // A target without a multisample framebuffer is ended like a single-sample one.
    if (!t->msFramebuffer) {
        EndRenderTarget(b);
        return;
    }
    // Complete() checks the multisample framebuffer that Begin bound. With resolve set to 0, the
    // samples are dropped without being copied into the texture.
    if (resolve && Complete()) {
        Gl.BindFramebuffer(GL_READ_FRAMEBUFFER, t->msFramebuffer);
        Gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, t->framebuffer);
        GLint W = GLint(t->width), H = GLint(t->height);
        // Source and destination rectangles are the same size, so the blit only averages samples
        // into the texture's framebuffer.
        Gl.BlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    // Binding GL_FRAMEBUFFER in LeaveTarget replaces both the read and the draw bindings set just
    // above.
    LeaveTarget(c, t);
}

// With multisampling off, slots 26 to 28 are the single-sample ones.
static void CreateSingle(BITMAP* b, int samples) { CreateRenderTarget(b); }
// The sample count and the resolve flag are ignored. Drawing goes straight into the texture.
static void BeginSingle(BITMAP* b, int samples) { BeginRenderTarget(b); }
static void ResolveSingle(BITMAP* b, int resolve) { EndRenderTarget(b); }

// --- Clip mask ---

static void BeginClipMask()
{
    GLES_CONTEXT* c = Gles_Current();
    if (!c) return;
    // Color writes are switched off, so drawing the mask changes only the stencil buffer.
    Gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    Gl.ClearStencil(0);
    Gl.Clear(GL_STENCIL_BUFFER_BIT);
    Gl.Enable(GL_STENCIL_TEST);
    // Every fragment passes the test and writes the reference value 1 into the stencil. A
    // discarded fragment writes nothing.
    Gl.StencilFunc(GL_ALWAYS, 1, 1);
    Gl.StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    // While the mask is drawn, the discard programs replace the normal ones, so zero-alpha pixels
    // leave no mark. EndClipMask restores the normal programs.
    c->flatProgram = Gles_Programs[GLES_FLAT_DISCARD];
    c->texturedProgram = Gles_Programs[GLES_TEXTURED_DISCARD];
}

// Later shapes write ref instead of 1; for example, 0 clears the mask where they land. The mask of
// 1 means only the lowest stencil bit is written and tested.
static void SetClipMaskRef(int ref) { Gl.StencilFunc(GL_ALWAYS, ref, 1); }

static void EndClipMask()
{
    GLES_CONTEXT* c = Gles_Current();
    if (!c) return;
    Gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Gl.Disable(GL_STENCIL_TEST);
    c->flatProgram = Gles_Programs[GLES_FLAT];
    c->texturedProgram = Gles_Programs[GLES_TEXTURED];
}

static void ApplyClipMask()
{
    Gl.Enable(GL_STENCIL_TEST);
    // After the mask is drawn, only pixels whose stencil low bit is 1 are drawn.
    Gl.StencilFunc(GL_EQUAL, 1, 1);
    // The stencil values are kept, so the same mask can clip any number of draws.
    Gl.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

static void DisableClipMask() { Gl.Disable(GL_STENCIL_TEST); }

void Gles_InstallTargetSlots(GFX_DRIVER* d, u8 multisampling)
{
    d->BeginClipMask = BeginClipMask;
    d->SetClipMaskRef = SetClipMaskRef;
    d->EndClipMask = EndClipMask;
    d->ApplyClipMask = ApplyClipMask;
    d->DisableClipMask = DisableClipMask;
    d->CreateRenderTarget = CreateRenderTarget;
    d->BeginRenderTarget = BeginRenderTarget;
    d->EndRenderTarget = EndRenderTarget;
    d->GetMaxSamples = GetMaxSamples;
    // Without multisampling, the multisample slots forward to the single-sample functions.
    d->CreateRenderTargetMultisample = multisampling ? CreateRenderTargetMultisample : CreateSingle;
    d->BeginRenderTargetMultisample = multisampling ? BeginRenderTargetMultisample : BeginSingle;
    d->ResolveRenderTarget = multisampling ? ResolveRenderTarget : ResolveSingle;
}
