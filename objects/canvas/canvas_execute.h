// Canvas command execution: every drawing built-in fills the one shared
// command record and hands it at once to Canvas_Execute, which changes the
// current drawing state or draws through the drawing driver. Commands take
// effect only while the canvas is drawing (its onRedraw script runs).
//
// CanvasDrawing is the drawing part of a canvas: the state stack, the paths
// and their sub-path pool, the hit regions, the drawn flag. What depends on
// the canvas's render targets and resources (gradient programs, shadows,
// text, images) is reached through the CANVAS_RENDERER table the canvas
// installs; a missing entry draws nothing.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"
#include "objects/canvas/canvas_fill.h"
#include "objects/canvas/canvas_hit_region.h"
#include "objects/canvas/canvas_path.h"
#include "objects/canvas/canvas_state.h"

enum : u32 {
    CANVAS_CMD_SAVE = 0,
    CANVAS_CMD_RESTORE = 1,
    CANVAS_CMD_TRANSFORM = 2,
    CANVAS_CMD_SET_TRANSFORM = 3,
    CANVAS_CMD_FILL_COLOR = 4,
    CANVAS_CMD_FILL_GRADIENT = 5,
    CANVAS_CMD_STROKE_COLOR = 6,
    CANVAS_CMD_STROKE_GRADIENT = 7,
    CANVAS_CMD_LINE_WIDTH = 8,
    CANVAS_CMD_LINE_CAP = 9,
    CANVAS_CMD_FONT_SIZE = 10,
    CANVAS_CMD_SHADOW_COLOR = 11,
    CANVAS_CMD_SHADOW_BLUR = 12,
    CANVAS_CMD_SHADOW_OFFSET = 13,
    CANVAS_CMD_TEXT_ALIGN = 14,
    CANVAS_CMD_TEXT_BASELINE = 15,
    CANVAS_CMD_CLEAR = 16,
    CANVAS_CMD_CLEAR_RECT = 17,
    CANVAS_CMD_FILL_RECT = 18,
    CANVAS_CMD_STROKE_RECT = 19,
    CANVAS_CMD_NOTHING = 20,
    CANVAS_CMD_CLEAR_PATH = 21,
    CANVAS_CMD_STROKE = 22,
    CANVAS_CMD_FILL = 23,
    CANVAS_CMD_ADD_HIT_REGION = 24,
    CANVAS_CMD_FILL_TEXT = 25,
    CANVAS_CMD_IMAGE_STYLE = 26,
    CANVAS_CMD_DRAW_IMAGE = 27,
    CANVAS_CMD_DRAW_IMAGE_SCALED = 28,
};

// One command. Built-ins overwrite the fields they need and leave the rest
// as the previous command left them.
struct CanvasCmd {
    u32 kind = 0;
    CanvasMatrix matrix = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    float x = 0, y = 0, width = 0, height = 0; // rect
    float px = 0, py = 0;                      // point
    CanvasColor color = {0, 0, 0, 0};
    i32 integer = 0;
    float number = 0;
    CanvasGradient gradient;    // style data only
    CanvasPath* path = nullptr; // held by the built-in while the command runs; null: the current path
    dstring text;               // text to draw, or image name
};

// The one shared command record, made on first use.
CanvasCmd* Canvas_Parser_AllocCmd();

struct CanvasDrawing;

// What a canvas draws with besides polygons (each entry may be null).
struct CANVAS_RENDERER {
    // Brings the gradient ramp (or CPU bitmap) up to date for a gradient
    // under a transform.
    void (*prepareGradient)(CanvasDrawing* canvas, const CanvasGradient* gradient, const CanvasMatrix* transform);
    // Paints one fan of at most CANVAS_FAN_MAX_POINTS points with the
    // prepared gradient; texCoords is given when withTexCoords is set.
    void (*fillGradient)(CanvasDrawing* canvas, const float* points, const float* texCoords, i32 count);
    bool withTexCoords;
    // Begins the shadow pass when the state asks for one (true then) and
    // completes it.
    bool (*beginShadow)(CanvasDrawing* canvas, const CanvasState* state);
    void (*endShadow)(CanvasDrawing* canvas, const CanvasState* state);
    // canvas_fillText; canvas_drawImage(Scaled): true when the image was found.
    void (*fillText)(CanvasDrawing* canvas, const CanvasCmd* cmd, const CanvasState* state);
    bool (*drawImage)(CanvasDrawing* canvas, const CanvasCmd* cmd, const CanvasState* state, bool scaled);
};

struct CanvasDrawing {
    CanvasState states[CANVAS_STATE_COUNT];
    i32 stateIndex = 0;
    CanvasSubPathPool pool;
    CanvasPath* currentPath = nullptr;
    CanvasPath* scratchPath = nullptr;
    CanvasHitRegionList hitRegions;
    CanvasHitRegionList freeHitRegions;
    i32 width = 0, height = 0; // logical size, for canvas_clear
    u8 drawn = 0;              // a command changed pixels during this pass
    u8 drawingOpen = 0;        // commands execute only while set
    CANVAS_PAINTER painter = {nullptr, nullptr};
    const CANVAS_RENDERER* renderer = nullptr;
    void* owner = nullptr; // the canvas object, for the renderer
};

// Fills the sub-path pool (128 records), the free hit-region list (16) and
// makes the current and scratch paths; false when memory runs out (what
// was made stays for CanvasDrawing_Free).
bool CanvasDrawing_Init(CanvasDrawing* canvas);
// Frees the paths, the hit regions of both lists (each once) and the pool.
void CanvasDrawing_Free(CanvasDrawing* canvas);
// The start of a redraw: the current path cleared, index 0 with state 0
// reset, the identity transform to the driver, drawing open.
void CanvasDrawing_Begin(CanvasDrawing* canvas);
// The end of a redraw: drawing closed, index 0, state 0's transform identity.
void CanvasDrawing_End(CanvasDrawing* canvas);
CanvasState* CanvasDrawing_State(CanvasDrawing* canvas);

// Applies one command; 1 when the canvas is drawing, else 0 (nothing done).
int Canvas_Execute(CanvasDrawing* canvas, CanvasCmd* cmd);
// Fills every sub-path of 3 points or more in the fill style, inside the
// shadow pass when one applies.
void Canvas_FillPath(CanvasDrawing* canvas, const CanvasPath* path);
// Strokes one sub-path in the stroke style, inside its own shadow pass.
// Gradient strokes paint nothing: bands and caps are drawn only in colour.
void Canvas_StrokeSubPath(CanvasDrawing* canvas, const CanvasSubPath* sub);
