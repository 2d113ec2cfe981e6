// One drawing state of a canvas and the stack of 128 of them that
// canvas_save and canvas_restore walk.
//
// The line cap is saved, restored and reset like every other field, so a
// cap set in one redraw does not leak into the next.
#pragma once

#include "foundation/base.h"
#include "objects/canvas/canvas_gradient.h"
#include "objects/canvas/canvas_matrix.h"

constexpr i32 CANVAS_STATE_COUNT = 128;

enum : i32 {
    CANVAS_STYLE_COLOR = 0,
    CANVAS_STYLE_GRADIENT = 1,
};

enum : i32 {
    CANVAS_ALIGN_LEFT = 0,
    CANVAS_ALIGN_CENTER = 1,
    CANVAS_ALIGN_RIGHT = 2,
    CANVAS_BASELINE_BOTTOM = 0,
    CANVAS_BASELINE_MIDDLE = 1,
    CANVAS_BASELINE_TOP = 2,
};

struct CanvasState {
    i32 fillKind = CANVAS_STYLE_COLOR;
    i32 strokeKind = CANVAS_STYLE_COLOR;
    i32 textAlign = CANVAS_ALIGN_LEFT;
    i32 textBaseline = CANVAS_BASELINE_BOTTOM;
    CanvasMatrix transform = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    CanvasColor fillColor = {1, 1, 1, 1};
    CanvasGradient fillGradient; // style data only
    CanvasColor strokeColor = {1, 1, 1, 1};
    CanvasGradient strokeGradient;
    CanvasColor imageColor = {1, 1, 1, 1}; // tint of drawn images
    float lineWidth = 1;
    i32 lineCap = 0;
    i32 fontSize = 10;
    CanvasColor shadowColor = {0, 0, 0, 0};
    float shadowX = 0, shadowY = 0;
    float shadowBlur = 0;
};

// The reset values (the gradients are left as they are).
void CanvasState_Reset(CanvasState* state);
// What canvas_save copies into the next record: every field but the line cap
// (gradients by their style data); each record keeps the cap last set at its
// level.
void Canvas_StateCopy(CanvasState* dst, const CanvasState* src);
