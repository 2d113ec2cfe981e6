// Drawing state reset and copy.
#include "objects/canvas/canvas_state.h"

void CanvasState_Reset(CanvasState* state)
{
    state->fillKind = state->strokeKind = CANVAS_STYLE_COLOR;
    state->textAlign = CANVAS_ALIGN_LEFT;
    state->textBaseline = CANVAS_BASELINE_BOTTOM;
    CanvasMatrix_Identity(&state->transform);
    // Fill, stroke and image colours start as opaque white.
    state->fillColor = state->strokeColor = state->imageColor = {1, 1, 1, 1};
    state->lineWidth = 1;
    state->lineCap = 0;
    state->fontSize = 10;
    // A transparent shadow colour keeps Canvas_ShadowApplies false until a script sets one.
    state->shadowColor = {0, 0, 0, 0};
    state->shadowX = state->shadowY = 0;
    state->shadowBlur = 0;
}

void Canvas_StateCopy(CanvasState* dst, const CanvasState* src)
{
    dst->fillKind = src->fillKind;
    dst->strokeKind = src->strokeKind;
    dst->textAlign = src->textAlign;
    dst->textBaseline = src->textBaseline;
    CanvasMatrix_Copy(&dst->transform, &src->transform);
    dst->fillColor = src->fillColor;
    // Gradients go through CanvasGradient_Assign rather than plain assignment; the other fields
    // are copied as values.
    CanvasGradient_Assign(&dst->fillGradient, &src->fillGradient);
    dst->strokeColor = src->strokeColor;
    CanvasGradient_Assign(&dst->strokeGradient, &src->strokeGradient);
    dst->imageColor = src->imageColor;
    dst->lineWidth = src->lineWidth;
    dst->fontSize = src->fontSize;
    dst->shadowColor = src->shadowColor;
    dst->shadowX = src->shadowX;
    dst->shadowY = src->shadowY;
    dst->shadowBlur = src->shadowBlur;
}
