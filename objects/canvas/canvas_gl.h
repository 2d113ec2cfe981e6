// The canvas class's GL programs and the shadow pass.
//
// Three programs are built once through the drawing driver when the class
// registers: a linear-gradient and a radial-gradient program that look up a
// 1024-texel colour ramp, and a separable Gaussian blur. Each may be null
// (a driver without programs): gradients are then rendered on the processor,
// and shapes are drawn without their shadows.
//
// The shadow pass draws a shape into the shadow target, blurs its coverage
// horizontally into blur target A and vertically into blur target B (moved
// by the shadow offset and tinted with the shadow colour), then puts B and
// the shape on the main target.
#pragma once

#include "foundation/base.h"
#include "objects/canvas/canvas_execute.h"

struct BITMAP;
struct CANVAS;

struct CANVAS_PROGRAMS {
    void* linear;
    void* radial;
    void* blur;
    void (*release)(void* program); // the DeleteProgram of the driver that made them
};

// Builds the three programs with the installed driver's CreateProgram; the
// programs of an earlier call are released first.
void Canvas_CreatePrograms();
void Canvas_FreePrograms();
const CANVAS_PROGRAMS* Canvas_Programs();
bool Canvas_HasGradientPrograms();

// The sources the programs are built from: 0 linear, 1 radial, 2 blur.
enum : int { CANVAS_PROGRAM_LINEAR, CANVAS_PROGRAM_RADIAL, CANVAS_PROGRAM_BLUR };
const char* Canvas_ProgramSource(int program, bool fragment);

// The blur's uniforms for a source of logical size w x h. A blur that is not
// above 0 (or so small that the weights overflow) copies the coverage
// unblurred: side 0 with weight 1. The side is at most CANVAS_BLUR_MAX_SIDE
// texels, so that a huge blur cannot stall the GPU.
constexpr i32 CANVAS_BLUR_MAX_SIDE = 128;
struct CanvasBlurParams {
    i32 w, h; // logical size of the source
    i32 W, H; // powers of two not below w and h
    i32 side;
    float sigma, gaussianX, gaussianY;
    float offset[2];
    float step[2];
};
void CanvasBlur_Setup(CanvasBlurParams* params, float blur, i32 w, i32 h, float offsetX, float offsetY, bool vertical);

// True when the state asks for a shadow: its colour's alpha above 0 and a
// blur above 0 or an offset; blur and offset finite.
bool Canvas_ShadowApplies(const CanvasState* state);
// Moves drawing into the shadow target, cleared, when the blur program exists
// and the state asks for a shadow; true then.
bool Canvas_BeginShadow(CanvasDrawing* drawing, const CanvasState* state);
// Blurs what was drawn since Canvas_BeginShadow and puts the shadow and the
// shape on the main target.
void Canvas_CompositeShadow(CANVAS* canvas, const CanvasState* state);
// Draws the whole source into the current target with the blur program:
// horizontally, or vertically moved by the offset, in the colour.
void Canvas_BlurPass(float blur, BITMAP* source, float offsetX, float offsetY, const CanvasColor* color, bool vertical);
