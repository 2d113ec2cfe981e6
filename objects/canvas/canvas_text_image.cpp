// Text and images on a canvas: fillText through the canvas's label view,
// drawImage through the drawing driver with the image style as tint.
#include "objects/canvas/canvas_gl.h"
#include "objects/canvas/canvas_object.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"

namespace {

// Converts a float to an int by truncation toward zero. NaN gives 0, and values are clamped to
// plus or minus 1e9 so the conversion stays in range: 3.7 gives 3 and -2.5 gives -2.
i32 Trunc(float v)
{
    if (!(v == v)) return 0;
    return v >= 1e9f ? 1000000000 : v <= -1e9f ? -1000000000 : i32(v);
}

zvOskelBridge::Wrapping WrappingOf(u32 raw)
{
    zvOskelBridge::Wrapping w(0, 0);
    w.set(raw);
    return w;
}

void FillText(CanvasDrawing* drawing, const CanvasCmd* cmd, const CanvasState* state)
{
    CANVAS* canvas = static_cast<CANVAS*>(drawing->owner);
    zvOskelBridge::LabelView& view = canvas->labelView;
    // The font size is clamped to 8..24, so a state size of 30 draws at 24; the metrics take the
    // font after it is set, so the line height matches the clamped size.
    i32 size = state->fontSize < 8 ? 8 : state->fontSize > 24 ? 24 : state->fontSize;
    view.setFontSize(u32(size));
    canvas->fontMetrics.setFont(view.font());
    view.setText(cmd->text.text ? cmd->text.text : "");
    view.setColor(CanvasColor_ToColor(&state->fillColor));
    i32 w;
    // A command width below 1 means the text's natural width, measured in an unbounded box with
    // wrapping value 0; a positive one is used as the width, with wrapping value 6.
    if (cmd->integer < 1) {
        view.setWrapping(WrappingOf(0));
        w = view.sizeThatFits(32767, 32767).width;
    } else {
        view.setWrapping(WrappingOf(6));
        w = cmd->integer;
    }
    i32 x = Trunc(cmd->px), y = Trunc(cmd->py);
    i32 h = canvas->fontMetrics.lineMetrics();
    // The top baseline takes y as is; middle moves it up half a line and bottom a full line, so a
    // line height of 14 at y 100 gives 93 and 86.
    if (state->textBaseline == CANVAS_BASELINE_MIDDLE)
        y -= h / 2;
    else if (state->textBaseline == CANVAS_BASELINE_BOTTOM)
        y -= h;
    u32 align = 80;
    // Right alignment moves x left by the whole width and center by half of it: w 60 and x 200
    // give 140 and 170. Each case also sets its own raw alignment value.
    if (state->textAlign == CANVAS_ALIGN_RIGHT) {
        x -= w;
        align = 96;
    } else if (state->textAlign == CANVAS_ALIGN_CENTER) {
        x -= w / 2;
        align = 112;
    }
    view.setMaxSize(0, 0, w, 32767);
    view.setAlignment(zvOskelBridge::Alignment::fromRaw(align));
    view.draw(x, y);
}

bool DrawImage(CanvasDrawing* drawing, const CanvasCmd* cmd, const CanvasState* state, bool scaled)
{
    CANVAS* canvas = static_cast<CANVAS*>(drawing->owner);
    RESOURCE_ENTRY* entry = Canvas_GetImage(canvas, cmd->text.text);
    BITMAP* bitmap = entry ? static_cast<BITMAP*>(entry->data) : nullptr;
    // Returns false only when the name yields no bitmap; a missing driver hook still counts as
    // drawn.
    if (!bitmap) return false;
    COLOR tint = CanvasColor_ToColor(&state->imageColor);
    // Scaled draws use the command's box x, y, width and height, while unscaled ones use its point
    // px, py.
    if (scaled) {
        if (Gfx_Driver.DrawBitmapScaled)
            Gfx_Driver.DrawBitmapScaled(Trunc(cmd->x), Trunc(cmd->y), bitmap, Trunc(cmd->width), Trunc(cmd->height),
                                        tint, 0x10);
    } else if (Gfx_Driver.DrawBitmap) {
        Gfx_Driver.DrawBitmap(Trunc(cmd->px), Trunc(cmd->py), bitmap, tint, 0x10);
    }
    return true;
}

void EndShadow(CanvasDrawing* drawing, const CanvasState* state)
{
    Canvas_CompositeShadow(static_cast<CANVAS*>(drawing->owner), state);
}

} // namespace

RESOURCE_ENTRY* Canvas_GetImage(CANVAS* canvas, const char* name)
{
    // The canvas's own list is searched by name first, then the resource manager is asked. A found
    // entry is kept in the list and is not released here, so later lookups skip the manager.
    if (!name || !*name) return nullptr;
    for (RESOURCE_ENTRY* e : canvas->images)
        if (e->name.Compare(name) == 0) return e;
    RESOURCE_ENTRY* entry = Resource_GetBitmap(&Resource_Manager, name);
    if (!entry) return nullptr;
    if (!entry->data) {
        // An unknown name: nothing is kept.
        Resource_Release(&Resource_Manager, entry);
        return nullptr;
    }
    canvas->images.push_back(entry);
    return entry;
}

const CANVAS_RENDERER* Canvas_Renderer()
{
    // The table is built once, on the first call, and its fields follow the order of
    // CANVAS_RENDERER.
    static const CANVAS_RENDERER renderer = {
        Canvas_PrepareGradient, Canvas_FillGradientFan, true, Canvas_BeginShadow, EndShadow, FillText, DrawImage};
    return &renderer;
}
