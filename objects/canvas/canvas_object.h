// The layout object that scripts draw on ("Canvas"). Its onRedraw script runs
// the canvas built-ins, which draw into an offscreen render target that the
// Redraw procedure puts on screen; touches go to onCursorDown, onCursorMove
// and onCursorUp with the id of the scripted hit region under them.
#pragma once

#include <vector>

#include "objects/canvas/canvas_execute.h"
#include "render/gfx.h"
#include "render/bridge/font_metrics.h"
#include "render/bridge/label_view.h"
#include "runtime/object.h"

struct BITMAP;
struct ENGINE;
struct RESOURCE_ENTRY;

struct CANVAS : OBJECT {
    CanvasDrawing drawing;
    BITMAP* mainTarget = nullptr;
    BITMAP* shadowTarget = nullptr;
    BITMAP* blurA = nullptr;
    BITMAP* blurB = nullptr;
    u8 refreshRequested = 0;
    SCRIPT_HOOK* onCursorDown = nullptr;
    SCRIPT_HOOK* onCursorMove = nullptr;
    SCRIPT_HOOK* onCursorUp = nullptr;
    SCRIPT_HOOK* onRedraw = nullptr;
    i32 capture = 1;
    i32 activeTouchMode = 1;
    i32 touchSupport = 1;
    i32 redrawMode = 0;
    CURSOR* touchInControl = nullptr;
    u32 nextTouchId = 0; // the cursor argument of the hooks
    i32 storedWidth = 0, storedHeight = 0;
    u8 antiAliasing = 0;
    i32 sampleCount = 0;
    GFXCONTEXT savedContext = {}; // the driver's drawing context outside the redraw
    zvOskelBridge::LabelView labelView;
    zvOskelBridge::FontMetrics fontMetrics;
    std::vector<RESOURCE_ENTRY*> images; // acquired on first use, released with the canvas
    BITMAP* gradientBitmap = nullptr;    // the CPU-rendered gradient, canvas-sized (no gradient programs)
    BITMAP* ramp = nullptr;              // 1024 x 1 colour ramp of the gradient programs
    CanvasGradient cachedGradient;       // what the gradient bitmap was last built for
    CanvasMatrix cachedTransform = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

    CANVAS();
    ~CANVAS() override;
};

extern CANVAS Canvas_Prototype;

WINDOW* Canvas_New();
void Canvas_Delete(WINDOW* window);
long Canvas_Message(WINDOW* window, int message, long a, long b, long c);
int Canvas_Redraw(WINDOW* window, int width, int height);
void Canvas_Tick(OBJECT* object);
bool Canvas_IsCanvas(const OBJECT* object);
void Canvas_Register(ENGINE* engine);

// The canvas anti-aliasing setting every canvas follows (multisampled
// targets); a change rebuilds a canvas's targets at its next redraw.
void Canvas_SetAntiAliasing(int on);
int Canvas_AntiAliasing();

// The named bitmap from the canvas's image list, acquired from the resource
// manager on first use; null when there is no such bitmap (nothing kept).
RESOURCE_ENTRY* Canvas_GetImage(CANVAS* canvas, const char* name);
// Brings the colour ramp (with the gradient programs; rebuilt only when the
// stops changed) or the CPU gradient bitmap (rebuilt when the gradient or the
// transform changed) up to date; fills a fan with the gradient.
void Canvas_PrepareGradient(CanvasDrawing* drawing, const CanvasGradient* gradient, const CanvasMatrix* transform);
void Canvas_FillGradientFan(CanvasDrawing* drawing, const float* points, const float* texCoords, i32 count);
// The renderer every canvas draws gradients, text and images with.
const CANVAS_RENDERER* Canvas_Renderer();

// Render targets and redraw passes.
void Canvas_CreateTargets(CANVAS* canvas, i32 width, i32 height, i32 shift);
void Canvas_FreeTargets(CANVAS* canvas);
void Canvas_Resize(CANVAS* canvas, const WINDOWRECT* rect);
void Canvas_BeginDraw(CANVAS* canvas);
void Canvas_EndDraw(CANVAS* canvas);
// Directs drawing into one of the canvas's targets (multisampled when asked
// and anti-aliasing is on) in the canvas's logical pixels; ends it again.
void Canvas_EnterTarget(CANVAS* canvas, BITMAP* target, bool multisample);
void Canvas_LeaveTarget(CANVAS* canvas, BITMAP* target, bool multisample);
