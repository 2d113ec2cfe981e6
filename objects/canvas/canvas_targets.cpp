// The canvas's render targets and the begin and end of a redraw pass.
#include "foundation/mem.h"
#include "objects/canvas/canvas_gl.h"
#include "objects/canvas/canvas_object.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"

namespace {
int AntiAliasing = 0;

// Reads scale option 0 of the resource manager as a power-of-two shift; a missing option, or one
// outside 0..4, gives 0, so shift 2 means targets four times the logical width and height.
i32 ScaleShift()
{
    i32 shift = 0;
    if (!Resource_GetOption(&Resource_Manager, 0, &shift) || shift < 0 || shift > 4) shift = 0;
    return shift;
}

BITMAP* NewTarget(i32 width, i32 height, i32 shift, i32 samples)
{
    // The size fields are u16, so a size outside 1..65535 yields no target rather than a truncated
    // one.
    if (width < 1 || height < 1 || width > 65535 || height > 65535) return nullptr;
    BITMAP* b = static_cast<BITMAP*>(Sys_Calloc(1, sizeof(BITMAP)));
    if (!b) return nullptr;
    b->format = 0x8888;
    b->width = u16(width);
    b->height = u16(height);
    b->scaleShift = u16(shift);
    // Multisampling needs both more than one sample and the driver hook for it, so a sample count
    // of 0 or 1 always gets a plain render target.
    if (samples > 1 && Gfx_Driver.CreateRenderTargetMultisample)
        Gfx_Driver.CreateRenderTargetMultisample(b, samples);
    else if (Gfx_Driver.CreateRenderTarget)
        Gfx_Driver.CreateRenderTarget(b);
    return b;
}

// A plain bitmap with zeroed pixel storage of four bytes per physical pixel.
BITMAP* NewPixels(i32 width, i32 height, i32 shift)
{
    if (width < 1 || height < 1 || width > 65535 || height > 65535) return nullptr;
    BITMAP* b = static_cast<BITMAP*>(Sys_Calloc(1, sizeof(BITMAP)));
    // The pixel store is only requested once the header exists; if either allocation fails,
    // whatever header was made is freed and null is returned.
    void* pixels = b ? Sys_Calloc(size_t(width) * size_t(height), 4) : nullptr;
    if (!pixels) {
        Sys_Free(b);
        return nullptr;
    }
    b->format = 0x8888;
    b->width = u16(width);
    b->height = u16(height);
    b->scaleShift = u16(shift);
    b->pixels = pixels;
    return b;
}

void FreePixels(BITMAP** bitmap)
{
    // The texture is released before the pixel store and the header, and the caller's pointer is
    // nulled, so a second call does nothing.
    if (BITMAP* b = *bitmap) {
        Bitmap_ReleaseTexture(b);
        Sys_Free(b->pixels);
        Sys_Free(b);
        *bitmap = nullptr;
    }
}

void FreeTarget(BITMAP** target)
{
    if (!*target) return;
    Bitmap_ReleaseTexture(*target);
    Sys_Free(*target);
    *target = nullptr;
}
} // namespace

void Canvas_SetAntiAliasing(int on) { AntiAliasing = on ? 1 : 0; }
int Canvas_AntiAliasing() { return AntiAliasing; }

void Canvas_CreateTargets(CANVAS* canvas, i32 width, i32 height, i32 shift)
{
    // With anti-aliasing off the sample count is 0, and NewTarget turns that into plain targets.
    i32 samples = canvas->antiAliasing ? canvas->sampleCount : 0;
    canvas->mainTarget = NewTarget(width, height, shift, samples);
    canvas->shadowTarget = NewTarget(width, height, shift, samples);
    // The blur targets work at logical size and carry no shift: with width 600 and shift 1 they
    // are 300 wide.
    canvas->blurA = NewTarget(width >> shift, height >> shift, 0, 0);
    canvas->blurB = NewTarget(width >> shift, height >> shift, 0, 0);
    // Only one of ramp and gradientBitmap is created; Canvas_FreeTargets frees both, and the
    // absent one is simply null.
    if (Canvas_HasGradientPrograms())
        canvas->ramp = NewPixels(CANVAS_RAMP_TEXELS, 1, 0);
    else
        canvas->gradientBitmap = NewPixels(width, height, shift);
    // The cached gradient and transform are reset together with the storage they described, and a
    // refresh is requested.
    canvas->cachedGradient.stopCount = 0;
    CanvasMatrix_Identity(&canvas->cachedTransform);
    canvas->refreshRequested = 1;
}

void Canvas_FreeTargets(CANVAS* canvas)
{
    FreeTarget(&canvas->mainTarget);
    FreeTarget(&canvas->shadowTarget);
    FreeTarget(&canvas->blurA);
    FreeTarget(&canvas->blurB);
    FreePixels(&canvas->gradientBitmap);
    FreePixels(&canvas->ramp);
}

void Canvas_Resize(CANVAS* canvas, const WINDOWRECT* rect)
{
    i32 shift = ScaleShift();
    // Physical size comes from the logical window size: a 320 by 200 window at shift 1 asks for
    // 640 by 400 targets.
    i32 w = rect->width << shift, h = rect->height << shift;
    BITMAP* m = canvas->mainTarget;
    // Targets are rebuilt only when the size or the shift changed; a missing main target always
    // forces a rebuild.
    if (!m || m->width != w || m->height != h || m->scaleShift != shift) {
        Canvas_FreeTargets(canvas);
        Canvas_CreateTargets(canvas, w, h, shift);
    }
    canvas->storedWidth = canvas->drawing.width = rect->width;
    canvas->storedHeight = canvas->drawing.height = rect->height;
}

void Canvas_BeginDraw(CANVAS* canvas)
{
    // The canvas keeps its own copy of the global switch, so a change made with
    // Canvas_SetAntiAliasing rebuilds this canvas's targets at its next redraw.
    if (canvas->antiAliasing != AntiAliasing) {
        canvas->antiAliasing = u8(AntiAliasing);
        i32 shift = ScaleShift();
        Canvas_FreeTargets(canvas);
        Canvas_CreateTargets(canvas, canvas->storedWidth << shift, canvas->storedHeight << shift, shift);
    }
    // EnterTarget overwrites the surface size, view transform, origin and clip of the context, so
    // the context is saved first and Canvas_EndDraw restores it.
    canvas->savedContext = Gfx_Driver.context;
    Canvas_EnterTarget(canvas, canvas->mainTarget, true);
    CanvasDrawing_Begin(&canvas->drawing);
}

void Canvas_EndDraw(CANVAS* canvas)
{
    CanvasDrawing_End(&canvas->drawing);
    Canvas_LeaveTarget(canvas, canvas->mainTarget, true);
    Gfx_Driver.context = canvas->savedContext;
}

void Canvas_EnterTarget(CANVAS* canvas, BITMAP* target, bool multisample)
{
    // The multisampled begin is used only when it is asked for, the canvas has anti-aliasing on
    // and the driver has the hook; Canvas_LeaveTarget tests the same two flags to pick resolve
    // over a plain end.
    if (multisample && canvas->antiAliasing && Gfx_Driver.BeginRenderTargetMultisample)
        Gfx_Driver.BeginRenderTargetMultisample(target, canvas->sampleCount);
    else if (Gfx_Driver.BeginRenderTarget)
        Gfx_Driver.BeginRenderTarget(target);
    // Draw in the target's own logical pixels, whatever the window's view was.
    GFXCONTEXT& g = Gfx_Driver.context;
    g.surfaceWidth = canvas->storedWidth;
    g.surfaceHeight = canvas->storedHeight;
    Gfx_ResetViewTransform(&Gfx_Driver);
    Gfx_SetOrigin(&Gfx_Driver, 0, 0);
    Gfx_SetClipRect(&Gfx_Driver, GFXRECT{0, 0, canvas->storedWidth, canvas->storedHeight});
}

void Canvas_LeaveTarget(CANVAS* canvas, BITMAP* target, bool multisample)
{
    if (multisample && canvas->antiAliasing && Gfx_Driver.ResolveRenderTarget)
        Gfx_Driver.ResolveRenderTarget(target, 1);
    else if (Gfx_Driver.EndRenderTarget)
        Gfx_Driver.EndRenderTarget(target);
}
