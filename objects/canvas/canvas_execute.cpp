// The canvas command executor and its fills and strokes.
#include "objects/canvas/canvas_execute.h"

#include <new>

#include "objects/canvas/canvas_stroke.h"

CanvasCmd* Canvas_Parser_AllocCmd()
{
    // One lazily created record serves every built-in for the rest of the process, with text space
    // reserved up front. Because it is shared, fields persist between calls, and each caller must
    // set every field its command kind reads.
    static CanvasCmd* cmd = nullptr;
    if (!cmd) {
        cmd = new CanvasCmd();
        cmd->text.Reserve(32, false);
    }
    return cmd;
}

// The current state is the save-stack entry at stateIndex.
CanvasState* CanvasDrawing_State(CanvasDrawing* canvas) { return &canvas->states[canvas->stateIndex]; }

bool CanvasDrawing_Init(CanvasDrawing* canvas)
{
    // Fills the pool with 128 sub-paths and the free list with 16 hit regions, failing if fewer
    // arrive. Both paths are allocated without throwing and draw sub-paths from that pool. The
    // result is false if either allocation failed.
    if (CanvasSubPathPool_Fill(&canvas->pool, 128) < 128) return false;
    if (CanvasHitRegions_FillFree(&canvas->freeHitRegions, &canvas->pool, 16) < 16) return false;
    canvas->currentPath = new (std::nothrow) CanvasPath(&canvas->pool);
    canvas->scratchPath = new (std::nothrow) CanvasPath(&canvas->pool);
    return canvas->currentPath && canvas->scratchPath;
}

void CanvasDrawing_Free(CanvasDrawing* canvas)
{
    // Paths give their sub-paths back to the pool, so the pool goes last.
    delete canvas->currentPath;
    delete canvas->scratchPath;
    // Nulling the pointers makes later lookups see no path, so PathArg yields null and Begin skips
    // its clear.
    canvas->currentPath = canvas->scratchPath = nullptr;
    CanvasHitRegions_FreeAll(&canvas->hitRegions);
    CanvasHitRegions_FreeAll(&canvas->freeHitRegions);
    CanvasSubPathPool_Free(&canvas->pool);
}

static void SetTransform(CanvasDrawing* canvas, const CanvasMatrix* m)
{
    GFX_DRIVER* driver = canvas->painter.driver;
    // Without a driver or its SetTransform, the state matrix still changes but nothing reaches the
    // graphics driver.
    if (driver && driver->SetTransform) driver->SetTransform(m->m);
}

void CanvasDrawing_Begin(CanvasDrawing* canvas)
{
    // Clears the current path, resets the stack to one default state and sends its transform.
    // drawingOpen is set last, and Canvas_Execute ignores every command until it is set.
    if (canvas->currentPath) CanvasPath_Clear(canvas->currentPath);
    canvas->stateIndex = 0;
    CanvasState_Reset(&canvas->states[0]);
    SetTransform(canvas, &canvas->states[0].transform);
    canvas->drawingOpen = 1;
}

void CanvasDrawing_End(CanvasDrawing* canvas)
{
    // Closes the drawing first, so later commands return 0, and leaves the driver with an identity
    // transform. Higher stack entries are left as they are; only the index is reset.
    canvas->drawingOpen = 0;
    canvas->stateIndex = 0;
    CanvasMatrix_Identity(&canvas->states[0].transform);
    SetTransform(canvas, &canvas->states[0].transform);
}

static bool BeginShadow(CanvasDrawing* canvas, const CanvasState* state)
{
    const CANVAS_RENDERER* r = canvas->renderer;
    // True only when the renderer has beginShadow and it returns true. EndShadow runs only after a
    // true result, which also guarantees the renderer is non-null there.
    return r && r->beginShadow && r->beginShadow(canvas, state);
}

static void EndShadow(CanvasDrawing* canvas, const CanvasState* state, bool begun)
{
    if (begun && canvas->renderer->endShadow) canvas->renderer->endShadow(canvas, state);
}

static void GradientFan(void* context, const float* points, const float* texCoords, i32 count)
{
    // Adapts CanvasFill_Fans' callback to the renderer, passing each fan with the canvas carried
    // through the void context.
    auto* canvas = static_cast<CanvasDrawing*>(context);
    canvas->renderer->fillGradient(canvas, points, texCoords, count);
}

void Canvas_FillPath(CanvasDrawing* canvas, const CanvasPath* path)
{
    // A null path returns before any shadow is begun.
    if (!path) return;
    CanvasState* state = CanvasDrawing_State(canvas);
    bool shadow = BeginShadow(canvas, state);
    // Solid colours go through the painter. Any other fill needs the renderer's fillGradient,
    // called sub-path by sub-path; without it only the shadow begin and end run.
    if (state->fillKind == CANVAS_STYLE_COLOR) {
        CanvasFill_Path(&canvas->painter, path, CanvasColor_ToColor(&state->fillColor));
    } else if (canvas->renderer && canvas->renderer->fillGradient) {
        for (const CanvasSubPath* sub = path->subPaths.first; sub; sub = sub->next)
            CanvasFill_Fans(sub, canvas->renderer->withTexCoords, GradientFan, canvas);
    }
    EndShadow(canvas, state, shadow);
}

void Canvas_StrokeSubPath(CanvasDrawing* canvas, const CanvasSubPath* sub)
{
    CanvasState* state = CanvasDrawing_State(canvas);
    bool shadow = BeginShadow(canvas, state);
    // Only colour strokes reach the painter. For other stroke kinds only the shadow begin and end
    // run here.
    if (state->strokeKind == CANVAS_STYLE_COLOR)
        CanvasStroke_SubPath(&canvas->painter, sub, state->lineWidth, state->lineCap,
                             CanvasColor_ToColor(&state->strokeColor));
    EndShadow(canvas, state, shadow);
}

static void PrepareGradient(CanvasDrawing* canvas, const CanvasGradient* gradient, const CanvasState* state)
{
    const CANVAS_RENDERER* r = canvas->renderer;
    // Gives the renderer the gradient and the current transform before a fill or stroke that uses
    // it.
    if (r && r->prepareGradient) r->prepareGradient(canvas, gradient, &state->transform);
}

static void ClearRect(CanvasDrawing* canvas, i32 x, i32 y, i32 w, i32 h)
{
    GFX_DRIVER* driver = canvas->painter.driver;
    if (driver && driver->ClearRect) driver->ClearRect(x, y, w, h, 0x40000000);
}

// canvas_strokeRect: one pooled sub-path, stroked like any other.
static bool StrokeRect(CanvasDrawing* canvas, float x, float y, float width, float height)
{
    // A zero-size rectangle draws nothing and returns false, so the drawn flag stays unset.
    if (width == 0 && height == 0) return false;
    CanvasSubPath* sub = CanvasSubPathPool_Take(&canvas->pool);
    if (!sub) return false;
    sub->points[0] = {x, y};
    sub->count = 1;
    sub->closed = 0;
    // With both sides non-zero, four corners are stored and the sub-path is closed. With one side
    // zero it is a two-point line: (10, 20, 30, 0) gives (10,20) to (40,20).
    if (width != 0 && height != 0) {
        sub->points[1] = {x + width, y};
        sub->points[2] = {x + width, y + height};
        sub->points[3] = {x, y + height};
        sub->count = 4;
        CanvasSubPath_Close(sub);
    } else if (width != 0) {
        sub->points[sub->count++] = {x + width, y};
    } else {
        sub->points[sub->count++] = {x, y + height};
    }
    Canvas_StrokeSubPath(canvas, sub);
    // The borrowed sub-path goes back to the pool once it has been stroked.
    List_Append<CanvasSubPathList, CanvasSubPath>(&canvas->pool, sub);
    return true;
}

static i32 Trunc(float v)
{
    // Out-of-range script numbers saturate instead of overflowing.
    if (!(v == v)) return 0;
    // 2147483520 is the largest float below 2^31, so anything at or above it clamps to the i32
    // maximum. Otherwise the value truncates toward zero, so -3.7 becomes -3.
    if (v >= 2147483520.0f) return 2147483647;
    if (v <= -2147483648.0f) return i32(-2147483647 - 1);
    return i32(v);
}

int Canvas_Execute(CanvasDrawing* canvas, CanvasCmd* cmd)
{
    // Returns 0 only when no drawing is open; every kind returns 1 otherwise. An explicit
    // cmd->path takes precedence over the current path.
    if (!canvas->drawingOpen) return 0;
    CanvasState* state = CanvasDrawing_State(canvas);
    const CanvasPath* path = cmd->path ? cmd->path : canvas->currentPath;
    switch (cmd->kind) {
    case CANVAS_CMD_SAVE:
        // Copies the current state into the next slot. At the top slot, CANVAS_STATE_COUNT - 1,
        // the save is dropped. The transform is not resent because the copy matches.
        if (canvas->stateIndex < CANVAS_STATE_COUNT - 1) {
            Canvas_StateCopy(&canvas->states[canvas->stateIndex + 1], state);
            canvas->stateIndex++;
        }
        break;
    case CANVAS_CMD_RESTORE:
        // The driver still holds the popped state's matrix, so the restored one is sent again. At
        // index 0 nothing happens.
        if (canvas->stateIndex > 0) {
            canvas->stateIndex--;
            SetTransform(canvas, &canvas->states[canvas->stateIndex].transform);
        }
        break;
    case CANVAS_CMD_TRANSFORM:
        CanvasMatrix_Multiply(&state->transform, &cmd->matrix);
        SetTransform(canvas, &state->transform);
        break;
    case CANVAS_CMD_SET_TRANSFORM:
        CanvasMatrix_Copy(&state->transform, &cmd->matrix);
        SetTransform(canvas, &state->transform);
        break;
    case CANVAS_CMD_FILL_COLOR:
        state->fillKind = CANVAS_STYLE_COLOR;
        state->fillColor = cmd->color;
        break;
    case CANVAS_CMD_FILL_GRADIENT:
        state->fillKind = CANVAS_STYLE_GRADIENT;
        CanvasGradient_Assign(&state->fillGradient, &cmd->gradient);
        break;
    case CANVAS_CMD_STROKE_COLOR:
        state->strokeKind = CANVAS_STYLE_COLOR;
        state->strokeColor = cmd->color;
        break;
    case CANVAS_CMD_STROKE_GRADIENT:
        state->strokeKind = CANVAS_STYLE_GRADIENT;
        CanvasGradient_Assign(&state->strokeGradient, &cmd->gradient);
        break;
    case CANVAS_CMD_LINE_WIDTH: state->lineWidth = cmd->number; break;
    case CANVAS_CMD_LINE_CAP:
        // Only values 0 to 2 are stored; anything else leaves the state unchanged, and the same
        // holds for align and baseline.
        if (cmd->integer >= 0 && cmd->integer <= 2) state->lineCap = cmd->integer;
        break;
    case CANVAS_CMD_FONT_SIZE: state->fontSize = cmd->integer; break;
    case CANVAS_CMD_SHADOW_COLOR: state->shadowColor = cmd->color; break;
    case CANVAS_CMD_SHADOW_BLUR: state->shadowBlur = cmd->number; break;
    case CANVAS_CMD_SHADOW_OFFSET:
        state->shadowX = cmd->px;
        state->shadowY = cmd->py;
        break;
    case CANVAS_CMD_TEXT_ALIGN:
        if (cmd->integer >= 0 && cmd->integer <= 2) state->textAlign = cmd->integer;
        break;
    case CANVAS_CMD_TEXT_BASELINE:
        if (cmd->integer >= 0 && cmd->integer <= 2) state->textBaseline = cmd->integer;
        break;
    case CANVAS_CMD_CLEAR:
        // Clears the whole canvas and moves every hit region to the free list.
        ClearRect(canvas, 0, 0, canvas->width, canvas->height);
        CanvasHitRegions_Clear(&canvas->hitRegions, &canvas->freeHitRegions);
        canvas->drawn = 1;
        break;
    case CANVAS_CMD_CLEAR_RECT:
        ClearRect(canvas, Trunc(cmd->x), Trunc(cmd->y), Trunc(cmd->width), Trunc(cmd->height));
        canvas->drawn = 1;
        break;
    case CANVAS_CMD_FILL_RECT: {
        // Builds a four-point scratch path for the fill: (0, 0, 10, 5) gives (0,0), (10,0),
        // (10,5), (0,5). drawn is set even without a scratch path.
        if (state->fillKind == CANVAS_STYLE_GRADIENT) PrepareGradient(canvas, &state->fillGradient, state);
        CanvasPath* scratch = canvas->scratchPath;
        if (scratch) {
            CanvasPath_Clear(scratch);
            CanvasPathCmd c;
            c.kind = CANVAS_PATH_MOVE_TO;
            c.x = cmd->x, c.y = cmd->y;
            CanvasPath_Execute(scratch, &c);
            c.kind = CANVAS_PATH_LINE_TO;
            const CanvasPoint corners[3] = {{cmd->x + cmd->width, cmd->y},
                                            {cmd->x + cmd->width, cmd->y + cmd->height},
                                            {cmd->x, cmd->y + cmd->height}};
            for (const CanvasPoint& p : corners) {
                c.x = p.x, c.y = p.y;
                CanvasPath_Execute(scratch, &c);
            }
            Canvas_FillPath(canvas, scratch);
        }
        canvas->drawn = 1;
        break;
    }
    case CANVAS_CMD_STROKE_RECT:
        if (StrokeRect(canvas, cmd->x, cmd->y, cmd->width, cmd->height)) canvas->drawn = 1;
        break;
    case CANVAS_CMD_CLEAR_PATH:
        if (canvas->currentPath) CanvasPath_Clear(canvas->currentPath);
        break;
    case CANVAS_CMD_STROKE:
        if (state->strokeKind == CANVAS_STYLE_GRADIENT) PrepareGradient(canvas, &state->strokeGradient, state);
        // Each sub-path is stroked on its own, and the path pointer is cleared afterward.
        if (path)
            for (const CanvasSubPath* sub = path->subPaths.first; sub; sub = sub->next)
                Canvas_StrokeSubPath(canvas, sub);
        cmd->path = nullptr;
        canvas->drawn = 1;
        break;
    case CANVAS_CMD_FILL:
        if (state->fillKind == CANVAS_STYLE_GRADIENT) PrepareGradient(canvas, &state->fillGradient, state);
        Canvas_FillPath(canvas, path);
        cmd->path = nullptr;
        canvas->drawn = 1;
        break;
    case CANVAS_CMD_ADD_HIT_REGION:
        // Registers the path under id cmd->integer with the current transform. Sub-paths and
        // region records come from the canvas's pool and free list.
        if (path)
            CanvasHitRegions_Add(&canvas->hitRegions, &canvas->freeHitRegions, &canvas->pool, cmd->integer, path,
                                 &state->transform);
        cmd->path = nullptr;
        break;
    case CANVAS_CMD_FILL_TEXT:
        // drawn is set whether or not a renderer draws the text.
        if (canvas->renderer && canvas->renderer->fillText) canvas->renderer->fillText(canvas, cmd, state);
        canvas->drawn = 1;
        break;
    case CANVAS_CMD_IMAGE_STYLE: state->imageColor = cmd->color; break;
    case CANVAS_CMD_DRAW_IMAGE:
    case CANVAS_CMD_DRAW_IMAGE_SCALED:
        // drawn is set only when the renderer's drawImage reports success.
        if (canvas->renderer && canvas->renderer->drawImage &&
            canvas->renderer->drawImage(canvas, cmd, state, cmd->kind == CANVAS_CMD_DRAW_IMAGE_SCALED))
            canvas->drawn = 1;
        break;
    default: break;
    }
    return 1;
}
