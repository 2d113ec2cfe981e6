// The Canvas object: creation, touches, the per-frame redraw, registration.
#include "objects/canvas/canvas_object.h"

#include <new>

#include "host/fill_polygon.h"
#include "host/oswindow.h"
#include "objects/canvas/canvas_gl.h"
#include "objects/canvas/canvas_gradient.h"
#include "objects/object_class.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "runtime/script.h"
#include "script/vm.h"
#include "windows/input.h"
#include "windows/window.h"

// The instance the class is registered with; the capture, touchSupport and redrawMode attributes
// are bound to its fields.
CANVAS Canvas_Prototype;

namespace {
// Filled once by Canvas_InitNames during Canvas_Register. MSG_CREATE then passes them by address
// to Object_AddScriptHook, so registration must come before any canvas is created.
cstring<16> HookDown, HookMove, HookUp, HookRedraw;
cstring<32> LabelDown, LabelMove, LabelUp, LabelRedraw;
cstring<32> CursorArgs, NoArgs;

void Canvas_InitNames()
{
    HookDown.Assign("onCursorDown");
    HookMove.Assign("onCursorMove");
    HookUp.Assign("onCursorUp");
    HookRedraw.Assign("onRedraw");
    LabelDown.Assign("On cursor down");
    LabelMove.Assign("On cursor move");
    LabelUp.Assign("On cursor up");
    LabelRedraw.Assign("On Redraw");
    CursorArgs.Assign("cursor,hit,x,y");
    NoArgs.Assign("");
}

// The window system's hooks carry three values; the cursor hooks carry four,
// so their scripts are run here with all four.
void Canvas_FireCursorHook(SCRIPT_HOOK* hook, i32 cursor, i32 hit, i32 x, i32 y)
{
    if (!hook) return;
    // next is read before the subscriber is handled, so the walk never reads s->next after a
    // script has run.
    for (NotificationSubscriber* s = hook->subscribers.first; s;) {
        NotificationSubscriber* next = s->next;
        // Script subscribers get all four values. Other subscribers get notify with cursor, hit
        // and x only, so y is dropped for them.
        auto* sub = dynamic_cast<SCRIPT::ScriptNotificationSubscriber*>(s);
        SCRIPT* script = sub ? sub->script : nullptr;
        // A script subscriber that is not running, or whose owner has no engine, is skipped. It is
        // not passed to notify either, because sub is non-null.
        if (script && (script->flag & SCRIPT_RUNS) && script->owner && script->owner->engine) {
            SCRIPT_VALUE args[4];
            u32 counts[4] = {1, 1, 1, 1};
            i32 in[4] = {cursor, hit, x, y};
            for (int i = 0; i < 4; i++) {
                Parser_InitValue(&args[i]);
                Parser_SetInt(&args[i], in[i]);
            }
            // Passes no more arguments than the function declares, up to four. A function of arity
            // 2 gets only cursor and hit.
            u32 n = script->functionSymbol.arity < 4 ? script->functionSymbol.arity : 4;
            u32 count = 0;
            Parser_Run(&script->owner->engine->vm, &script->functionSymbol.code, &count, args, counts, n);
        } else if (!sub) {
            s->notify(cursor, hit, x);
        }
        s = next;
    }
}

void Canvas_ApplyTouchMode(CANVAS* self)
{
    // Nothing happens unless the setting really changed. Dropping touchInControl releases the
    // single-touch lock held under the previous mode.
    if (self->touchSupport == self->activeTouchMode) return;
    self->activeTouchMode = self->touchSupport;
    self->touchInControl = nullptr;
}

// The window coordinates are truncated to i32 and then tested as canvas-pixel floats.
i32 Canvas_HitId(CANVAS* self, long b, long c)
{
    return CanvasHitRegions_Find(&self->drawing.hitRegions, float(i32(b)), float(i32(c)));
}

long Canvas_TouchDown(CANVAS* self, CURSOR* t, int message, long b, long c)
{
    if (!t) return 0;
    // A cursor entering the canvas counts as a touch-down only when capture is off and the left
    // button is held, as when dragging in. Any other enter is swallowed by returning 1.
    if (message == MSG_MOUSEENTER && (self->capture != 0 || !(Cursor_GetFlags(t) & CURSOR_LEFT))) return 1;
    // Mode 2 accepts every cursor. Mode 1 accepts a cursor only while no other cursor holds the
    // canvas. Mode 0 accepts none and returns 0.
    if (self->activeTouchMode == 2 || (self->activeTouchMode == 1 && !self->touchInControl)) {
        if (self->capture) Cursor_Capture(t, self);
        i32 hit = Canvas_HitId(self, b, c);
        // The mask keeps the id non-negative once cast to i32. After 0x7FFFFFFF the next id is
        // 0x80000000 & 0x7FFFFFFF = 0.
        u32 id = ++self->nextTouchId & 0x7FFFFFFF;
        Cursor_SetOwnerData(t, id);
        Canvas_FireCursorHook(self->onCursorDown, i32(id), hit, i32(b), i32(c));
        // A move at the same position follows the down at once, so onCursorMove also sees the
        // starting point.
        Canvas_FireCursorHook(self->onCursorMove, i32(id), hit, i32(b), i32(c));
        // The hook scripts may have removed the canvas. No field of self is written unless it is
        // still a window.
        if (!Window_IsWindow(self)) return 1;
        if (self->activeTouchMode == 1) self->touchInControl = t;
        // The tag marks the cursor as taken by this kind of object. Moves and ups are acted on
        // only for tagged cursors.
        Cursor_SetOwnerTag(t, OBJECT_TOUCH_TAG);
        return 1;
    }
    return 0;
}

long Canvas_TouchUp(CANVAS* self, CURSOR* t, int message, long b, long c)
{
    // A cursor that TouchDown never accepted is consumed without firing onCursorUp.
    if (!t || Cursor_GetOwnerTag(t) != OBJECT_TOUCH_TAG) return 1;
    // With capture on, leaving the canvas does not end the touch; the later button-up does.
    if (message == MSG_MOUSELEAVE && self->capture) return 1;
    // The id stored at touch-down names the touch, while the hit region is looked up again at the
    // release position.
    Canvas_FireCursorHook(self->onCursorUp, i32(Cursor_GetOwnerData(t)), Canvas_HitId(self, b, c), i32(b), i32(c));
    if (!Window_IsWindow(self)) return 1;
    // Only the cursor that holds the single-touch lock releases it.
    if (self->activeTouchMode == 1 && self->touchInControl == t) self->touchInControl = nullptr;
    if (self->capture) Cursor_ReleaseCapture(t);
    Cursor_SetOwnerTag(t, 0);
    return 1;
}
} // namespace

CANVAS::CANVAS()
{
    text.Assign("Canvas");
    tickProc = Canvas_Tick;
    Message = Canvas_Message;
    Redraw = Canvas_Redraw;
    New = Canvas_New;
    Delete = Canvas_Delete;
    drawing.painter = {Mac_FillPolygon, &Gfx_Driver};
    drawing.owner = this;
    drawing.renderer = Canvas_Renderer();
}

CANVAS::~CANVAS()
{
    for (RESOURCE_ENTRY* e : images) Resource_Release(&Resource_Manager, e);
    images.clear();
    Canvas_FreeTargets(this);
    CanvasDrawing_Free(&drawing);
}

WINDOW* Canvas_New() { return new CANVAS(); }

void Canvas_Delete(WINDOW* window)
{
    // delete goes through WINDOW, and ~CANVAS is declared override, so the canvas destructor runs
    // and releases images, targets and drawing state.
    if (window) delete window;
}

// A canvas is recognised by its message procedure, which the constructor sets to Canvas_Message.
bool Canvas_IsCanvas(const OBJECT* object) { return object && object->Message == Canvas_Message; }

long Canvas_Message(WINDOW* window, int message, long a, long b, long c)
{
    CANVAS* self = static_cast<CANVAS*>(window);
    switch (message) {
    case MSG_CREATE: {
        // a carries the parent's name; if attaching fails, creation stops with 0.
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        self->antiAliasing = u8(Canvas_AntiAliasing());
        // The sample count is 0 when the driver cannot report it.
        self->sampleCount = Gfx_Driver.GetMaxSamples ? Gfx_Driver.GetMaxSamples() : 0;
        // The drawing state must exist before Canvas_Resize builds the targets.
        if (!CanvasDrawing_Init(&self->drawing)) return 0;
        self->mainTarget = nullptr;
        Canvas_Resize(self, &self->rect);
        Window_SetTransparent(self, 1);
        self->onCursorDown = Object_AddScriptHook(&self->hooks, &HookDown, &LabelDown, &CursorArgs);
        self->onCursorMove = Object_AddScriptHook(&self->hooks, &HookMove, &LabelMove, &CursorArgs);
        self->onCursorUp = Object_AddScriptHook(&self->hooks, &HookUp, &LabelUp, &CursorArgs);
        self->onRedraw = Object_AddScriptHook(&self->hooks, &HookRedraw, &LabelRedraw, &NoArgs);
        self->capture = 1;
        // The defaults are: capture on, single-touch mode, redraw on every tick, and a first
        // redraw already requested.
        self->activeTouchMode = self->touchSupport = 1;
        self->redrawMode = 0;
        self->refreshRequested = 1;
        self->touchInControl = nullptr;
        return Object_NotifyChanged(self, message, a, b, c);
    }
    case MSG_DESTROY:
        // The paths go now; the hit regions, each once, with the pool in the destructor.
        Canvas_FreeTargets(self);
        self->touchInControl = nullptr;
        break;
    case MSG_SIZE: {
        WINDOWRECT* r = reinterpret_cast<WINDOWRECT*>(a);
        // While a drawing is open, the rectangle handed in is forced back to the stored size, so
        // the targets are never resized in the middle of a draw.
        if (self->drawing.drawingOpen) {
            r->width = self->storedWidth;
            r->height = self->storedHeight;
        } else {
            // The size is clamped to at least 1 x 1, so the targets are never zero-sized.
            if (r->width < 1) r->width = 1;
            if (r->height < 1) r->height = 1;
            Canvas_Resize(self, r);
        }
        break;
    }
    case MSG_XML_READ:
        if (!Object_ReadCommonXml(self, reinterpret_cast<XML_TAG*>(a), 1)) return 0;
        // A touch mode read from XML takes effect at once.
        Canvas_ApplyTouchMode(self);
        break;
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    case MSG_CHANGE_END: Canvas_ApplyTouchMode(self); return 1;
    // The answer to a hit query is -1 in touch mode 0 and 1 in the other modes.
    case MSG_MOUSE_HIT: return self->activeTouchMode == 0 ? -1 : 1;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_LBUTTONTRPLCLK:
    case MSG_MOUSEENTER: return Canvas_TouchDown(self, reinterpret_cast<CURSOR*>(a), message, b, c);
    case MSG_MOUSEMOVE: {
        CURSOR* t = reinterpret_cast<CURSOR*>(a);
        // Moves are forwarded only for cursors this canvas tagged at touch-down.
        if (t && Cursor_GetOwnerTag(t) == OBJECT_TOUCH_TAG)
            Canvas_FireCursorHook(self->onCursorMove, i32(Cursor_GetOwnerData(t)), Canvas_HitId(self, b, c), i32(b),
                                  i32(c));
        return 1;
    }
    case MSG_LBUTTONUP:
    case MSG_MOUSELEAVE: return Canvas_TouchUp(self, reinterpret_cast<CURSOR*>(a), message, b, c);
    default: break;
    }
    // Every message not returned above goes on to the generic object handler, including
    // MSG_DESTROY and MSG_SIZE after their own work.
    return Object_Message(window, message, a, b, c);
}

int Canvas_Redraw(WINDOW* window, int, int)
{
    CANVAS* self = static_cast<CANVAS*>(window);
    // Nothing is drawn until a main target exists; the target is blitted at the origin.
    if (self->mainTarget && Gfx_Driver.DrawBitmap) Gfx_Driver.DrawBitmap(0, 0, self->mainTarget, 0, 0);
    return 1;
}

void Canvas_Tick(OBJECT* object)
{
    CANVAS* self = static_cast<CANVAS*>(object);
    // A hidden canvas, or one without targets, neither draws nor runs onRedraw.
    if (!self->mainTarget || !Window_IsVisible(self)) return;
    // The top-level window: the nearest one up the tree with a platform window.
    WINDOW* top = self;
    while (!top->osWindow && Window_GetParent(top)) top = Window_GetParent(top);
    // Drawing into the targets needs the top window's context to be current. If that fails, the
    // whole tick is skipped.
    if (!Mac_MakeOSWindowCurrent(&Gfx_Driver, top->osWindow)) return;
    // redrawMode 0 runs onRedraw on every tick; redrawMode 1 runs it only when a refresh was
    // requested.
    if (self->redrawMode == 0 || self->refreshRequested) {
        Canvas_BeginDraw(self);
        ScriptHook_Fire(self->onRedraw, 0, 0, 0);
        // If onRedraw removed the canvas, the function returns before EndDraw and before the hooks
        // are reset.
        if (!Window_IsWindow(self)) return;
        Canvas_EndDraw(self);
    }
    // When drawing.drawn is set, the window is invalidated so that Redraw blits the new target;
    // the flag is then cleared.
    if (self->drawing.drawn) {
        Window_Invalidate(self);
        self->drawing.drawn = 0;
    }
    // In mode 1 a request is used up by one tick.
    if (self->redrawMode == 1) self->refreshRequested = 0;
    Object_ResetScriptHooks(&self->hooks);
}

void Canvas_Register(ENGINE*)
{
    Canvas_InitNames();
    // Keeps at least 16 gradients in the pool.
    if (CanvasGradient_PoolCount() < 16) CanvasGradient_FillPool(16);
    // The programs of an earlier registration belong to the driver of then.
    Canvas_CreatePrograms();
    CANVAS* p = &Canvas_Prototype;
    // Registering again (a restarted engine) replaces the earlier registration.
    ObjectClass_Unregister(p);
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 0);
    Object_AddIntAttribute(p, "capture", &p->capture, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "touchSupport", &p->touchSupport, 0, 2, 1, 0);
    Object_AddIntAttribute(p, "redrawMode", &p->redrawMode, 0, 1, 1, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
