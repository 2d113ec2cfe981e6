// Canvas built-ins: each drawing built-in fills the shared command record and
// runs it at once; path built-ins run the shared path command on a canvas's
// current path or a Path value.
#include "objects/canvas/canvas_builtins.h"

#include "objects/canvas/canvas_object.h"
#include "objects/canvas/canvas_script_types.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/builtins_local.h"

namespace {

CANVAS* CanvasArg(PARSER* ctx, const u64* ops, u32 i)
{
    SCOPE* scope = Object_ScopeFromValue(Tavik_ScopeParserType(), Builtin_Arg(ctx, ops, i));
    OBJECT* object = scope ? scope->object : nullptr;
    return Canvas_IsCanvas(object) ? static_cast<CANVAS*>(object) : nullptr;
}

// Both helpers convert argument i with the parser's own number rules, so every numeric argument in
// this file gets the same conversion.
float Float(PARSER* ctx, const u64* ops, u32 i) { return Parser_ToFloat(Builtin_Arg(ctx, ops, i)); }
i32 Int(PARSER* ctx, const u64* ops, u32 i) { return Parser_ToInt(Builtin_Arg(ctx, ops, i)); }

// A number or a vector: (1, v, v, v), (e0, e1, e1, e1), (1, r, g, b) or (a, r, g, b).
CanvasColor ColorArg(PARSER* ctx, const u64* ops, u32 i)
{
    // n receives the element count of argument i, and only the first four elements are read;
    // missing ones stay 0. For example, 0.5 gives (1, .5, .5, .5), (0.3, 0.8) gives alpha 0.3 with
    // grey 0.8, (1, 0, 0) gives opaque red, and a value with no elements falls into the first case
    // as (1, 0, 0, 0).
    u32 n = 0;
    const SCRIPT_VALUE* v = Builtin_Arg(ctx, ops, i, &n);
    float e[4] = {0, 0, 0, 0};
    for (u32 k = 0; k < n && k < 4; k++) e[k] = Parser_ToFloat(&v[k]);
    if (n <= 1) return {1, e[0], e[0], e[0]};
    if (n == 2) return {e[0], e[1], e[1], e[1]};
    if (n == 3) return {1, e[0], e[1], e[2]};
    return {e[0], e[1], e[2], e[3]};
}

// Sets only the kind on the shared command record and runs it, so every other field keeps whatever
// the calling built-in or an earlier call wrote. The built-in result is 1 whatever Canvas_Execute
// returns, including when no drawing is open.
int Run(CANVAS* canvas, u32 kind)
{
    CanvasCmd* cmd = Canvas_Parser_AllocCmd();
    cmd->kind = kind;
    Canvas_Execute(&canvas->drawing, cmd);
    return 1;
}

// Declares canvas and cmd in the enclosing built-in and returns a result of 0 when argument 0 is
// not a canvas. cmd is the same record Run fetches later, so fields written through cmd are the
// ones that run. (void)cmd keeps built-ins that write no field from warning.
#define CANVAS_OR_ZERO                                                                                                 \
    CANVAS* canvas = CanvasArg(ctx, ops, 0);                                                                           \
    if (!canvas) return Builtin_ResultNew(ctx, 0);                                                                     \
    CanvasCmd* cmd = Canvas_Parser_AllocCmd();                                                                         \
    (void)cmd

void Save(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    Builtin_ResultNew(ctx, Run(canvas, CANVAS_CMD_SAVE));
}
void Restore(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    Builtin_ResultNew(ctx, Run(canvas, CANVAS_CMD_RESTORE));
}
void Refresh(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    // Only sets a flag on the canvas and sends no command, so it takes effect even when no drawing
    // is open.
    canvas->refreshRequested = 1;
    Builtin_ResultNew(ctx, 1);
}
void ResetTransform(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    // Uses SET_TRANSFORM, which replaces the state's matrix with identity, while scale, translate
    // and rotate use TRANSFORM, which multiplies into the current matrix.
    CanvasMatrix_Identity(&cmd->matrix);
    Builtin_ResultNew(ctx, Run(canvas, CANVAS_CMD_SET_TRANSFORM));
}
void Scale(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    CanvasMatrix_Scale(&cmd->matrix, Float(ctx, ops, 1), Float(ctx, ops, 2));
    Builtin_ResultNew(ctx, Run(canvas, CANVAS_CMD_TRANSFORM));
}
void Translate(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    CanvasMatrix_Translate(&cmd->matrix, Float(ctx, ops, 1), Float(ctx, ops, 2));
    Builtin_ResultNew(ctx, Run(canvas, CANVAS_CMD_TRANSFORM));
}
void Rotate(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    CanvasMatrix_Rotate(&cmd->matrix, Float(ctx, ops, 1));
    Builtin_ResultNew(ctx, Run(canvas, CANVAS_CMD_TRANSFORM));
}

// The style body shared by fill, stroke and image styles.
void Style(PARSER* ctx, u64* ops, u32 colorKind, u32 gradientKind)
{
    // Only fill and stroke pass a gradient kind, so image and shadow styles always read argument 1
    // as a colour. A value that is not a gradient is also read as a colour.
    CANVAS_OR_ZERO;
    CanvasGradient* g = gradientKind ? CanvasGradient_FromValue(Builtin_Arg(ctx, ops, 1)) : nullptr;
    if (g) {
        // The gradient is copied into the command record, and running the gradient kind then
        // copies it from there into the current state.
        CanvasGradient_Assign(&cmd->gradient, g);
        return Builtin_ResultNew(ctx, Run(canvas, gradientKind));
    }
    cmd->color = ColorArg(ctx, ops, 1);
    Builtin_ResultNew(ctx, Run(canvas, colorKind));
}
void SetFillStyle(PARSER* ctx, u64* ops, u64) { Style(ctx, ops, CANVAS_CMD_FILL_COLOR, CANVAS_CMD_FILL_GRADIENT); }
void SetStrokeStyle(PARSER* ctx, u64* ops, u64)
{
    Style(ctx, ops, CANVAS_CMD_STROKE_COLOR, CANVAS_CMD_STROKE_GRADIENT);
}
void SetImageStyle(PARSER* ctx, u64* ops, u64) { Style(ctx, ops, CANVAS_CMD_IMAGE_STYLE, 0); }
void SetShadowColor(PARSER* ctx, u64* ops, u64) { Style(ctx, ops, CANVAS_CMD_SHADOW_COLOR, 0); }

template <u32 Kind>
void FloatCmd(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    // Kind picks the state field Canvas_Execute writes. For the integer kinds, cap, align and
    // baseline accept only 0 to 2 there, while font size is stored as given.
    cmd->number = Float(ctx, ops, 1);
    Builtin_ResultNew(ctx, Run(canvas, Kind));
}
template <u32 Kind>
void IntCmd(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    cmd->integer = Int(ctx, ops, 1);
    Builtin_ResultNew(ctx, Run(canvas, Kind));
}
template <u32 Kind>
void RectCmd(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    // Arguments 1 to 4 are x, y, width and height for clearRect, fillRect and strokeRect alike.
    cmd->x = Float(ctx, ops, 1), cmd->y = Float(ctx, ops, 2);
    cmd->width = Float(ctx, ops, 3), cmd->height = Float(ctx, ops, 4);
    Builtin_ResultNew(ctx, Run(canvas, Kind));
}
void SetShadowOffset(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    // px and py are the fields Canvas_Execute copies into the state's shadow offset.
    cmd->px = Float(ctx, ops, 1), cmd->py = Float(ctx, ops, 2);
    Builtin_ResultNew(ctx, Run(canvas, CANVAS_CMD_SHADOW_OFFSET));
}
void Clear(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    Builtin_ResultNew(ctx, Run(canvas, CANVAS_CMD_CLEAR));
}

void PushGradient(PARSER* ctx, CanvasGradient* g)
{
    // Pushes one result slot and returns with no result if none can be made. A null gradient from
    // a failed create becomes the integer 0; otherwise the gradient is wrapped as a Gradient
    // script value.
    SCRIPT_VALUE* out = Vm_NewRun(ctx, 1);
    if (!out) return;
    if (g)
        RCObject_MakeValue(CanvasGradient_ScriptType(), out, g);
    else
        Parser_SetInt(out, 0);
}
void CreateLinear(PARSER* ctx, u64* ops, u64)
{
    PushGradient(ctx, CanvasGradient_CreateLinear(Float(ctx, ops, 0), Float(ctx, ops, 1), Float(ctx, ops, 2),
                                                  Float(ctx, ops, 3)));
}
void CreateRadial(PARSER* ctx, u64* ops, u64)
{
    PushGradient(ctx, CanvasGradient_CreateRadial(Float(ctx, ops, 0), Float(ctx, ops, 1), Float(ctx, ops, 2),
                                                  Float(ctx, ops, 3), Float(ctx, ops, 4), Float(ctx, ops, 5)));
}
void AddColorStop(PARSER* ctx, u64* ops, u64)
{
    CanvasGradient* g = CanvasGradient_FromValue(Builtin_Arg(ctx, ops, 0));
    // The argument order is (gradient, offset, color), so the colour comes from argument 2 and the
    // offset from argument 1.
    if (!g) return Builtin_ResultNew(ctx, 0);
    CanvasColor color = ColorArg(ctx, ops, 2);
    CanvasGradient_AddColorStop(g, &color, Float(ctx, ops, 1));
    Builtin_ResultNew(ctx, 1);
}

void BeginPath(PARSER* ctx, u64* ops, u64)
{
    CANVAS* canvas = CanvasArg(ctx, ops, 0);
    if (!canvas) return Builtin_ResultNew(ctx, 0);
    // Clears the current path directly instead of sending a command, so it works even when no
    // drawing is open. It returns 1 even when the canvas has no current path.
    if (canvas->drawing.currentPath) CanvasPath_Clear(canvas->drawing.currentPath);
    Builtin_ResultNew(ctx, 1);
}
void CreatePath(PARSER* ctx, u64*, u64)
{
    CanvasPath* path = CanvasPath_Create();
    SCRIPT_VALUE* out = Vm_NewRun(ctx, 1);
    // With no result slot nothing would own the new path, so it is deleted here. A failed create
    // yields the integer 0.
    if (!out) {
        delete path;
        return;
    }
    if (path)
        RCObject_MakeValue(CanvasPath_ScriptType(), out, path);
    else
        Parser_SetInt(out, 0);
}

// A canvas's current path or a Path value.
CanvasPath* PathArg(PARSER* ctx, const u64* ops, u32 i)
{
    // A canvas argument takes precedence and yields its current path, which is null if the
    // canvas's drawing failed to set one up. Any other value must be a Path script value, or the
    // result is null.
    if (CANVAS* canvas = CanvasArg(ctx, ops, i)) return canvas->drawing.currentPath;
    return CanvasPath_FromValue(Builtin_Arg(ctx, ops, i));
}

template <u32 Kind>
void PathCmd(PARSER* ctx, u64* ops, u64)
{
    // Path built-ins run straight on the path through CanvasPath_Execute, not through
    // Canvas_Execute, so they work whether or not a drawing is open. Kind is fixed per
    // instantiation, so each one reads a single argument layout. CLOSE reads no arguments beyond
    // the path.
    CanvasPath* path = PathArg(ctx, ops, 0);
    if (!path) return Builtin_ResultNew(ctx, 0);
    CanvasPathCmd* c = Canvas_Parser_AllocPathCmd();
    c->kind = Kind;
    switch (Kind) {
    case CANVAS_PATH_MOVE_TO:
    case CANVAS_PATH_LINE_TO:
    case CANVAS_PATH_IS_POINT_IN_PATH: c->x = Float(ctx, ops, 1), c->y = Float(ctx, ops, 2); break;
    case CANVAS_PATH_BEZIER_TO:
        c->cp1x = Float(ctx, ops, 1), c->cp1y = Float(ctx, ops, 2);
        c->cp2x = Float(ctx, ops, 3), c->cp2y = Float(ctx, ops, 4);
        c->x = Float(ctx, ops, 5), c->y = Float(ctx, ops, 6);
        break;
    case CANVAS_PATH_ARC_TO:
        c->x1 = Float(ctx, ops, 1), c->y1 = Float(ctx, ops, 2);
        c->x2 = Float(ctx, ops, 3), c->y2 = Float(ctx, ops, 4);
        c->radius = Float(ctx, ops, 5);
        break;
    case CANVAS_PATH_ARC:
        c->x = Float(ctx, ops, 1), c->y = Float(ctx, ops, 2), c->radius = Float(ctx, ops, 3);
        c->start = Float(ctx, ops, 4), c->end = Float(ctx, ops, 5);
        // Any true script value for argument 6 selects anticlockwise.
        c->anticlockwise = Parser_IsTrue(Builtin_Arg(ctx, ops, 6)) ? 1 : 0;
        break;
    case CANVAS_PATH_RECT:
        c->x = Float(ctx, ops, 1), c->y = Float(ctx, ops, 2);
        c->width = Float(ctx, ops, 3), c->height = Float(ctx, ops, 4);
        break;
    default: break;
    }
    CanvasPath_Execute(path, c);
    // Only IS_POINT_IN_PATH returns CanvasPath_Execute's inside flag; every other kind reports 1.
    Builtin_ResultNew(ctx, Kind == CANVAS_PATH_IS_POINT_IN_PATH ? c->inside : 1);
}

// stroke/fill with the current path (no path argument) or a required Path.
template <u32 Kind, bool WithPath>
void PaintPath(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    // The record is shared, so a path left over from an earlier call would otherwise be painted
    // instead of the current path. Canvas_Execute falls back to the current path only when this is
    // null.
    cmd->path = nullptr;
    if (WithPath) {
        cmd->path = CanvasPath_FromValue(Builtin_Arg(ctx, ops, 1));
        // With WithPath set, a value that is not a Path gives 0 and paints nothing.
        if (!cmd->path) return Builtin_ResultNew(ctx, 0);
    }
    Builtin_ResultNew(ctx, Run(canvas, Kind));
    // Canvas_Execute clears path itself for stroke and fill, but it returns before doing so when
    // no drawing is open. This line keeps the record from holding the pointer in that case.
    cmd->path = nullptr;
}

void FillText(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    const SCRIPT_VALUE* text = Builtin_Arg(ctx, ops, 1);
    // A non-text argument gives 0. A text value with no string copies the empty string.
    if (text->type != VALUE_TEXT) return Builtin_ResultNew(ctx, 0);
    const string* s = reinterpret_cast<const string*>(text->payload);
    cmd->text.Assign(s && s->text ? s->text : "");
    cmd->px = Float(ctx, ops, 2), cmd->py = Float(ctx, ops, 3);
    // integer takes argument 4, listed as maxWidth in the prototype, and px and py give the
    // position.
    cmd->integer = Int(ctx, ops, 4);
    Builtin_ResultNew(ctx, Run(canvas, CANVAS_CMD_FILL_TEXT));
}

void AddHitRegion(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    // If argument 1 is not a Path, path stays null and Canvas_Execute registers the canvas's
    // current path instead. The pointer is cleared again after the run, as in PaintPath.
    cmd->path = CanvasPath_FromValue(Builtin_Arg(ctx, ops, 1));
    cmd->integer = Int(ctx, ops, 2);
    Builtin_ResultNew(ctx, Run(canvas, CANVAS_CMD_ADD_HIT_REGION));
    cmd->path = nullptr;
}

template <bool Scaled>
void DrawImage(PARSER* ctx, u64* ops, u64)
{
    CANVAS_OR_ZERO;
    const SCRIPT_VALUE* name = Builtin_Arg(ctx, ops, 1);
    if (name->type != VALUE_TEXT) return Builtin_ResultNew(ctx, 0);
    const string* s = reinterpret_cast<const string*>(name->payload);
    cmd->text.Assign(s && s->text ? s->text : "");
    // The position is written to both the x/y and px/py pairs. Only the scaled form sets width and
    // height, from arguments 4 and 5.
    cmd->x = cmd->px = Float(ctx, ops, 2);
    cmd->y = cmd->py = Float(ctx, ops, 3);
    if (Scaled) cmd->width = Float(ctx, ops, 4), cmd->height = Float(ctx, ops, 5);
    Builtin_ResultNew(ctx, Run(canvas, Scaled ? CANVAS_CMD_DRAW_IMAGE_SCALED : CANVAS_CMD_DRAW_IMAGE));
}

void ImageDimensions(PARSER* ctx, u64* ops, u64)
{
    const SCRIPT_VALUE* name = Builtin_Arg(ctx, ops, 0);
    const string* s = name->type == VALUE_TEXT ? reinterpret_cast<const string*>(name->payload) : nullptr;
    // A non-text name or an unknown bitmap gives 0. The size is divided by the bitmap's scale
    // shift, so width 256 with shift 1 reports 128. The entry is released before the two results
    // are pushed.
    RESOURCE_ENTRY* entry = s && s->text ? Resource_GetBitmap(&Resource_Manager, s->text) : nullptr;
    if (!entry) return Builtin_ResultNew(ctx, 0);
    BITMAP* bitmap = static_cast<BITMAP*>(entry->data);
    i32 w = bitmap ? bitmap->width >> bitmap->scaleShift : 0;
    i32 h = bitmap ? bitmap->height >> bitmap->scaleShift : 0;
    Resource_Release(&Resource_Manager, entry);
    // The result is two integers, width then height. A null bitmap payload gives (0, 0).
    SCRIPT_VALUE* out = Vm_NewRun(ctx, 2);
    if (!out) return;
    Parser_SetInt(&out[0], w);
    Parser_SetInt(&out[1], h);
}

struct CANVAS_BUILTIN {
    // arity is the argument count given to registration, and prototype is the display string
    // registered with it.
    const char* name;
    u32 arity;
    const char* prototype;
    VM_HANDLER handler;
};

const CANVAS_BUILTIN Builtins[] = {
    {"canvas_save", 1, "canvas_save(c)", Save},
    {"canvas_restore", 1, "canvas_restore(c)", Restore},
    {"canvas_refresh", 1, "canvas_refresh(c)", Refresh},
    {"canvas_resetTransform", 1, "canvas_resetTransform(c)", ResetTransform},
    {"canvas_scale", 3, "canvas_scale(c, x, y)", Scale},
    {"canvas_translate", 3, "canvas_translate(c, x, y)", Translate},
    {"canvas_rotate", 2, "canvas_rotate(c, radians)", Rotate},
    {"canvas_setFillStyle", 2, "canvas_setFillStyle(c, style)", SetFillStyle},
    {"canvas_setStrokeStyle", 2, "canvas_setStrokeStyle(c, style)", SetStrokeStyle},
    {"canvas_setLineWidth", 2, "canvas_setLineWidth(c, width)", FloatCmd<CANVAS_CMD_LINE_WIDTH>},
    {"canvas_setLineCap", 2, "canvas_setLineCap(c, cap)", IntCmd<CANVAS_CMD_LINE_CAP>},
    {"canvas_setFontSize", 2, "canvas_setFontSize(c, size)", IntCmd<CANVAS_CMD_FONT_SIZE>},
    {"canvas_setTextAlign", 2, "canvas_setTextAlign(c, align)", IntCmd<CANVAS_CMD_TEXT_ALIGN>},
    {"canvas_setTextBaseline", 2, "canvas_setTextBaseline(c, baseline)", IntCmd<CANVAS_CMD_TEXT_BASELINE>},
    {"canvas_setShadowColor", 2, "canvas_setShadowColor(c, color)", SetShadowColor},
    {"canvas_setShadowBlur", 2, "canvas_setShadowBlur(c, level)", FloatCmd<CANVAS_CMD_SHADOW_BLUR>},
    {"canvas_setShadowOffset", 3, "canvas_setShadowOffset(c, x, y)", SetShadowOffset},
    {"canvas_createLinearGradient", 4, "canvas_createLinearGradient(x1, y1, x2, y2)", CreateLinear},
    {"canvas_createRadialGradient", 6, "canvas_createRadialGradient(x1, y1, r1, x2, y2, r2)", CreateRadial},
    {"canvas_gradient_addColorStop", 3, "canvas_gradient_addColorStop(gradient, offset, color)", AddColorStop},
    {"canvas_clear", 1, "canvas_clear(c)", Clear},
    {"canvas_clearRect", 5, "canvas_clearRect(c, x, y, width, height)", RectCmd<CANVAS_CMD_CLEAR_RECT>},
    {"canvas_fillRect", 5, "canvas_fillRect(c, x, y, width, height)", RectCmd<CANVAS_CMD_FILL_RECT>},
    {"canvas_strokeRect", 5, "canvas_strokeRect(c, x, y, width, height)", RectCmd<CANVAS_CMD_STROKE_RECT>},
    {"canvas_beginPath", 1, "canvas_beginPath(c)", BeginPath},
    {"canvas_createPath", 0, "canvas_createPath()", CreatePath},
    {"canvas_closePath", 1, "canvas_closePath(c)", PathCmd<CANVAS_PATH_CLOSE>},
    {"canvas_moveTo", 3, "canvas_moveTo(c, x, y)", PathCmd<CANVAS_PATH_MOVE_TO>},
    {"canvas_lineTo", 3, "canvas_lineTo(c, x, y)", PathCmd<CANVAS_PATH_LINE_TO>},
    {"canvas_bezierCurveTo", 7, "canvas_bezierCurveTo(c, x1, y1, x2, y2, x3, y3)", PathCmd<CANVAS_PATH_BEZIER_TO>},
    {"canvas_arcTo", 6, "canvas_arcTo(c, x1, y1, x2, y2, r)", PathCmd<CANVAS_PATH_ARC_TO>},
    {"canvas_arc", 7, "canvas_arc(c, x, y, r, start, end, ccw)", PathCmd<CANVAS_PATH_ARC>},
    {"canvas_rect", 5, "canvas_rect(c, x, y, width, height)", PathCmd<CANVAS_PATH_RECT>},
    {"canvas_isPointInPath", 3, "canvas_isPointInPath(c, x, y)", PathCmd<CANVAS_PATH_IS_POINT_IN_PATH>},
    {"canvas_stroke", 1, "canvas_stroke(c)", PaintPath<CANVAS_CMD_STROKE, false>},
    {"canvas_strokePath", 2, "canvas_strokePath(c, path)", PaintPath<CANVAS_CMD_STROKE, true>},
    {"canvas_fill", 1, "canvas_fill(c)", PaintPath<CANVAS_CMD_FILL, false>},
    {"canvas_fillPath", 2, "canvas_fillPath(c, path)", PaintPath<CANVAS_CMD_FILL, true>},
    {"canvas_fillText", 5, "canvas_fillText(c, text, x, y, maxWidth)", FillText},
    {"canvas_addHitRegion", 3, "canvas_addHitRegion(c, path, id)", AddHitRegion},
    {"canvas_drawImage", 4, "canvas_drawImage(c, name, x, y)", DrawImage<false>},
    {"canvas_drawImageScaled", 6, "canvas_drawImageScaled(c, name, x, y, w, h)", DrawImage<true>},
    {"canvas_setImageStyle", 2, "canvas_setImageStyle(c, style)", SetImageStyle},
    {"image_getDimensions", 1, "image_getDimensions(name)", ImageDimensions},
};
// Ties the table to 44 entries, so adding or removing a built-in also needs this count changed.
static_assert(sizeof Builtins / sizeof Builtins[0] == 44);

struct CANVAS_CONSTANT {
    const char* name;
    i32 value;
};
// Each group is numbered 0 to 2, matching the only values Canvas_Execute accepts for text align,
// text baseline and line cap.
const CANVAS_CONSTANT Constants[] = {
    {"textAlignLeft", 0},      {"textAlignCenter", 1},    {"textAlignRight", 2},
    {"textBaselineBottom", 0}, {"textBaselineMiddle", 1}, {"textBaselineTop", 2},
    {"lineCapButt", 0},        {"lineCapRound", 1},       {"lineCapSquare", 2},
};
// Registration is handed pointers into this array, so it has static storage, one value per
// constant.
SCRIPT_VALUE ConstantValues[sizeof Constants / sizeof Constants[0]];

} // namespace

void Canvas_RegisterBuiltins(ENGINE* engine)
{
    // A null engine registers nothing. Otherwise the Gradient and Path types, every table entry
    // under the category "Canvas", and each constant are registered.
    if (!engine) return;
    PARSER* vm = &engine->vm;
    Parser_RegisterType(vm, CanvasGradient_ScriptType());
    Parser_RegisterType(vm, CanvasPath_ScriptType());
    for (const CANVAS_BUILTIN& b : Builtins)
        Parser_RegisterFunction(vm, b.name, b.arity, b.handler, 8, b.prototype, "Canvas");
    for (u32 i = 0; i < sizeof Constants / sizeof Constants[0]; i++) {
        // Each value is initialised, then given its integer before it is registered by pointer.
        Parser_InitValue(&ConstantValues[i]);
        Parser_SetInt(&ConstantValues[i], Constants[i].value);
        Parser_RegisterVariable(vm, Constants[i].name, &ConstantValues[i], 1, 520, SYMBOL_VALUES, Constants[i].name,
                                "Canvas");
    }
}
