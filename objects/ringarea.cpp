// The RingArea: touches and attraction points pull the ball, physics moves
// it inside the disc, and the disc, points, lines and ball are drawn.
#include "objects/ringarea.h"

#include <cstring>

#include "foundation/numeric.h"
#include "foundation/xml.h"
#include "objects/object_class.h"
#include "objects/physics.h"
#include "objects/ring_images.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "runtime/object_xml.h"
#include "windows/input.h"
#include "windows/window.h"

// The class-wide prototype whose fields back the attributes RingArea_Register adds.
RINGAREA RingArea_Prototype;

namespace {
enum { BALL, POINT, SKIN_COUNT };
// Keeps the skin index enum in step with the image table the skins are acquired from.
static_assert(sizeof(Skin_RingAreaImages) / sizeof(Skin_RingAreaImages[0]) == SKIN_COUNT);

OBJECT_SKIN Skins[SKIN_COUNT];
// The ring style resource, held with a listener from RingArea_Register until RingArea_Unregister.
RESOURCE_ENTRY* StyleFile = nullptr;
cstring<16> ColorProperty;

BITMAP* Skin(int i) { return ObjectSkin_Bitmap(&Skins[i]); }
i32 ClampI(i32 v, i32 lo, i32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

void RingArea_ReleaseBitmap(RINGAREA* self)
{
    // Releases the custom ball bitmap if one is held and clears the handle, so repeated calls are
    // harmless.
    if (self->bitmapHandle) Resource_Release(&Resource_Manager, self->bitmapHandle);
    self->bitmapHandle = nullptr;
}
} // namespace

i32 RingArea_BallWidth() { return Skins[BALL].width; }
i32 RingArea_BallHeight() { return Skins[BALL].height; }

RINGAREA::RINGAREA()
{
    text.Assign("RingArea");
    New = RingArea_New;
    Delete = RingArea_Delete;
    Message = RingArea_Message;
    Redraw = RingArea_Redraw;
    tickProc = RingArea_Tick;
}

// MSG_DESTROY may already have released both and zeroed them, so nothing is released twice.
RINGAREA::~RINGAREA()
{
    RingArea_ReleaseBitmap(this);
    if (imageKey) RingImage_Release(&RingImage_List, imageKey);
    imageKey = 0;
}

WINDOW* RingArea_New() { return new RINGAREA(); }

void RingArea_Delete(WINDOW* window)
{
    if (window) delete window;
}

// Keeps the window square, with the height as side and at least 128: 100 x 200 becomes 200 x 200.
// A new side swaps the ring image reference; if acquiring fails the key stays 0, so nothing is
// released for it later.
void RingArea_Layout(RINGAREA* self, WINDOWRECT* rect)
{
    i32 side = rect->height > 128 ? rect->height : 128;
    rect->width = rect->height = side;
    if (u32(side) == self->imageKey) return;
    if (self->imageKey) RingImage_Release(&RingImage_List, self->imageKey);
    self->imageKey = RingImage_Acquire(&RingImage_List, u32(side)) ? u32(side) : 0;
}

long RingArea_Message(WINDOW* window, int message, long a, long b, long c)
{
    RINGAREA* self = static_cast<RINGAREA*>(window);
    switch (message) {
    case MSG_CREATE: {
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        self->color = self->drawColor = 0x185A6D;
        self->capture = 1;
        self->style = 0;
        self->label = 0;
        self->loadedBitmap.Clear();
        PropertyList_Set(self, &ColorProperty, u64(uintptr_t(&self->color)));
        // attraction_x and attraction_y can hold up to RINGAREA_MAX_POINTS attraction points; the
        // defaults put one point at the centre.
        if (!Object_DefineVariable(self, &self->x, "x", 1, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->y, "y", 1, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->z, "z", 1, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->attraction, "attraction", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->friction, "friction", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->speed, "speed", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->attraction_x, "attraction_x", RINGAREA_MAX_POINTS, 0, 0) ||
            !Object_DefineVariable(self, &self->attraction_y, "attraction_y", RINGAREA_MAX_POINTS, 0, 0))
            return 0;
        Variable_SetExpression(&self->attraction, "1");
        Variable_SetExpression(&self->friction, "0.8");
        Variable_SetExpression(&self->speed, "1");
        Variable_SetExpression(&self->attraction_x, "0.5");
        Variable_SetExpression(&self->attraction_y, "0.5");
        RingArea_Layout(self, &self->rect);
        Window_SetTransparent(self, 1);
        Object_NotifyChanged(self, message, a, b, c);
        return 1;
    }
    case MSG_DESTROY:
        if (self->imageKey) RingImage_Release(&RingImage_List, self->imageKey);
        self->imageKey = 0;
        RingArea_ReleaseBitmap(self);
        break;
    case MSG_SIZE: RingArea_Layout(self, reinterpret_cast<WINDOWRECT*>(a)); break;
    case MSG_XML_READ:
        if (!Object_ReadCommonXml(self, reinterpret_cast<XML_TAG*>(a), 1)) return 0;
        Window_SetTransparent(self, 1);
        // Applies colour, bitmap and layout from what was read. The message can destroy the
        // window, so it is checked before going on.
        Window_SendMessage(self, MSG_CHANGE_END, 0, 0, 0);
        if (!Window_IsWindow(self)) return 0;
        break;
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    // Only touches of an object repaint, since lines are drawn from each one to the ball.
    case MSG_MOUSEMOVE: {
        CURSOR* t = reinterpret_cast<CURSOR*>(a);
        if (!t || Cursor_GetOwnerTag(t) != OBJECT_TOUCH_TAG) return 0;
        Object_Invalidate(self);
        return 1;
    }
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_MOUSEENTER: {
        CURSOR* t = reinterpret_cast<CURSOR*>(a);
        if (int r = ObjectTouch_Begin(self, t, message, self->capture); r != OBJECT_TOUCH_GO) return r;
        if (Cursor_GetOwnerTag(t) == OBJECT_TOUCH_TAG) return 1; // already counted
        ObjectTouch_Take(self, t, &self->touchCount);
        return 1;
    }
    case MSG_LBUTTONUP:
    case MSG_MOUSELEAVE: {
        CURSOR* t = reinterpret_cast<CURSOR*>(a);
        // ObjectTouch_End decides, also for capture, whether the touch ends here.
        if (int r = ObjectTouch_End(t, message, self->capture); r != OBJECT_TOUCH_GO) return r;
        ObjectTouch_Let(self, t, &self->touchCount);
        return 1;
    }
    case MSG_CHANGE_END: {
        self->drawColor = self->color;
        // Style 0 draws the skin ball, so any loaded bitmap is dropped.
        if (self->style == 0) {
            self->loadedBitmap.Clear();
            RingArea_ReleaseBitmap(self);
        } else {
            const char* want = self->bitmap.text ? self->bitmap.text : "";
            const char* held = self->loadedBitmap.text ? self->loadedBitmap.text : "";
            // Loads again only when the name differs from the loaded one, or when a name is set
            // but no handle is held. An empty name leaves no bitmap.
            if (std::strcmp(want, held) != 0 || (!self->bitmapHandle && *want)) {
                self->loadedBitmap.Assign(want);
                RingArea_ReleaseBitmap(self);
                if (*want) self->bitmapHandle = Resource_GetBitmap(&Resource_Manager, want);
            }
        }
        RingArea_Layout(self, &self->rect);
        return 1;
    }
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

void RingArea_Tick(OBJECT* object)
{
    RINGAREA* self = static_cast<RINGAREA*>(object);
    float* x = Variable_Floats(&self->x);
    float* y = Variable_Floats(&self->y);
    float* z = Variable_Floats(&self->z);
    float* attraction = Variable_Floats(&self->attraction);
    float* friction = Variable_Floats(&self->friction);
    float* speed = Variable_Floats(&self->speed);
    float* ax = Variable_Floats(&self->attraction_x);
    float* ay = Variable_Floats(&self->attraction_y);
    if (!x || !y || !z || !attraction || !friction || !speed || !ax || !ay) return;
    // Only points with both coordinates count, up to RINGAREA_MAX_POINTS.
    i32 n = i32(self->attraction_x.symbol.count < self->attraction_y.symbol.count ? self->attraction_x.symbol.count
                                                                                  : self->attraction_y.symbol.count);
    if (n > RINGAREA_MAX_POINTS) n = RINGAREA_MAX_POINTS;
    // A value set from outside stops the ball.
    if (self->objectFlags & OBJECT_FROM_OUTSIDE) self->velocity[0] = self->velocity[1] = 0.0f;

    i32 Bw = Skins[BALL].width, Bh = Skins[BALL].height;
    // The ball's top-left corner travels tw by th pixels; positions 0..1 map onto that travel.
    i32 tw = self->rect.width - Bw, th = self->rect.height - Bh;
    // A ball as large as the disc leaves no travel: the reciprocal is then 0
    // and the finger reads as the centre rather than NaN.
    float rw = Object_Recip(tw), rh = Object_Recip(th);
    float p[2] = {x[0], y[0]};
    i32 X = Window_GetScreenX(self), Y = Window_GetScreenY(self);
    i32 k = 0;
    float fx = 0.0f, fy = 0.0f;
    for (CURSOR* t = ObjectTouch_Next(self, nullptr); t; t = ObjectTouch_Next(self, t)) {
        // Each touch in 0..1 units from the ball's centre at position 0, y upward, averaged.
        // Example: side 128, ball 32, tw 96; a touch 64 pixels right of the window's left edge
        // reads 0.5.
        fx += float(Cursor_GetX(t) - (X + Bw / 2)) * rw;
        fy += float((Y + Bh / 2 + th) - Cursor_GetY(t)) * rh;
        k++;
    }
    if (k > 0) {
        fx = fx * Object_Recip(k) - 0.5f;
        fy = fy * Object_Recip(k) - 0.5f;
        // Centred on 0 and limited to radius 0.5, so a finger outside the disc pulls toward the
        // nearest rim point.
        Physics_LimitLength(&fx, &fy, 0.5f);
        Physics_Accelerate(self->velocity, fx + 0.5f - p[0], fy + 0.5f - p[1], attraction[0]);
    } else {
        // Without touches, every point pulls with its coordinates clamped to -1..2, and the pulls
        // add up.
        for (i32 i = 0; i < n; i++)
            Physics_Accelerate(self->velocity, Mac_ClampF(ax[i], -1.0f, 2.0f) - p[0],
                               Mac_ClampF(ay[i], -1.0f, 2.0f) - p[1], attraction[0]);
    }
    // Moves without bounce, then keeps the ball within radius 0.5 of the centre and inside 0..1 on
    // each axis.
    Physics_MoveBounce(p, self->velocity, 0, nullptr, nullptr, friction[0], speed[0]);
    p[0] -= 0.5f;
    p[1] -= 0.5f;
    Physics_LimitLength(&p[0], &p[1], 0.5f);
    p[0] = Mac_ClampF(p[0] + 0.5f, 0.0f, 1.0f);
    p[1] = Mac_ClampF(p[1] + 0.5f, 0.0f, 1.0f);
    // Written only on change; z is 1 while any touch is held.
    if (x[0] != p[0]) Variable_SetHeld(&self->x, 1, 0), x[0] = p[0];
    if (y[0] != p[1]) Variable_SetHeld(&self->y, 1, 0), y[0] = p[1];
    if ((k > 0) != (z[0] > 0.0f)) {
        Variable_SetHeld(&self->z, 1, 0);
        z[0] = k > 0 ? 1.0f : 0.0f;
    }

    // Pixel positions of points and ball are cached and the window repaints only when the count or
    // a position changed.
    bool changed = n != self->pointCount;
    for (i32 i = 0; i < n; i++) {
        // The y clamp reaches th + Bw, as the class has always drawn it
        // (the same as th + Bh for a square ball).
        i32 px = ClampI(Mac_TruncToI32(ax[i] * float(tw)), -Bw, tw + Bw);
        i32 py = ClampI(Mac_TruncToI32(ay[i] * float(th)), -Bh, th + Bw);
        if (px != self->points[i][0] || py != self->points[i][1]) changed = true;
        self->points[i][0] = px, self->points[i][1] = py;
    }
    self->pointCount = n;
    // Ball y is counted from the top, so y = 1 puts it at 0.
    i32 bx = Mac_TruncToI32(float(tw) * x[0]), by = th - Mac_TruncToI32(float(th) * y[0]);
    if (bx != self->ballPos[0] || by != self->ballPos[1]) changed = true;
    self->ballPos[0] = bx, self->ballPos[1] = by;
    if (changed) Object_Invalidate(self);
}

int RingArea_Redraw(WINDOW* window, int w, int h)
{
    RINGAREA* self = static_cast<RINGAREA*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    COLOR C = COLOR(self->drawColor);
    // Style numbers 0 and 3 tint the disc at 0x30 of the colour in each channel.
    if (RingSkin_Style == 0 || RingSkin_Style == 3) C = Gfx_MultiplyColors(C, 0x303030);
    // Images are keyed by side, and layout keeps w equal to the side; with no image, nothing is
    // drawn.
    RING_IMAGE* image = RingImage_Find(&RingImage_List, u32(w));
    if (!image || !image->image) return 0;
    i32 Bw = Skins[BALL].width, Bh = Skins[BALL].height;
    gfx->DrawBitmapTiled(0, 0, image->image, w, h, C, 3);
    i32 cx = self->ballPos[0] + Bw / 2, cy = self->ballPos[1] + Bh / 2;
    for (i32 i = 0; i < self->pointCount; i++) {
        i32 px = self->points[i][0], py = self->points[i][1];
        // Point y is flipped back from its upward count. The point skin is offset 8 pixels and its
        // line ends at the ball's centre.
        gfx->DrawBitmap(px + Bw / 2 - 8, h - Bh / 2 - 8 - py, Skin(POINT), 0xBF808080, 0);
        gfx->DrawLine(px + Bw / 2, h - Bh / 2 - py, cx, cy, 0x808000);
    }
    i32 X = Window_GetScreenX(self), Y = Window_GetScreenY(self);
    for (CURSOR* t = ObjectTouch_Next(self, nullptr); t; t = ObjectTouch_Next(self, t))
        gfx->DrawLine(Cursor_GetX(t) - X, Cursor_GetY(t) - Y, cx, cy, 0x808080);
    if (self->style == 0) {
        gfx->DrawBitmap(self->ballPos[0], self->ballPos[1], Skin(BALL), 0xBF808080, 0);
    } else if (BITMAP* b = self->bitmapHandle ? static_cast<BITMAP*>(self->bitmapHandle->data) : nullptr) {
        i32 bw = Bitmap_LogicalWidth(b), bh = Bitmap_LogicalHeight(b);
        // A bitmap without logical area has nothing to draw (and would divide by 0).
        if (bw > 0 && bh > 0) {
            // A custom ball is fitted into a Bw square keeping its aspect and centred on the short
            // axis. Example: a 64 x 32 bitmap with Bw 32 draws 32 x 16, 8 pixels lower.
            if (bw > bh) {
                i32 hh = bh * Bw / bw;
                gfx->DrawBitmapScaled(self->ballPos[0], self->ballPos[1] + (Bw - hh) / 2, b, Bw, hh, 0x3F808080, 16);
            } else {
                i32 ww = bw * Bw / bh;
                gfx->DrawBitmapScaled(self->ballPos[0] + (Bw - ww) / 2, self->ballPos[1], b, ww, Bw, 0x3F808080, 16);
            }
        }
    }
    if (self->label) {
        ObjectClass_SetLabelText(&self->nameView, Object_NameText(self));
        ObjectClass_DrawLabel(&self->nameView, 0, 0, w, h, ObjectClass_FontSize(self), 0x30 | 0x40, 4, 0x808080);
    }
    return 0;
}

void RingArea_Unregister()
{
    // The listener is removed before the resource is released, so the reload callback is not left
    // registered on it.
    if (StyleFile) {
        Resource_RemoveListener(StyleFile, RingSkin_Reload, nullptr);
        Resource_Release(&Resource_Manager, StyleFile);
        StyleFile = nullptr;
    }
    ObjectSkin_Release(Skins, SKIN_COUNT);
    ObjectClass_Unregister(&RingArea_Prototype);
}

void RingArea_Register(ENGINE*)
{
    // Unregistering first lets registration run again without holding skins, style file or class
    // twice.
    RingArea_Unregister();
    if (!ObjectSkin_Acquire(Skin_RingAreaImages, SKIN_COUNT, Skins)) return;
    StyleFile = Resource_GetData(&Resource_Manager, Skin_RingAreaStyleFile);
    if (StyleFile) {
        Resource_AddListener(StyleFile, RingSkin_Reload, nullptr);
        // A style file already loaded is applied at once instead of waiting for a later event.
        if (StyleFile->data) RingSkin_Reload(RESOURCE_EVENT_LOADED, StyleFile, nullptr);
    }
    ColorProperty.Assign("color");
    RINGAREA* p = &RingArea_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 0);
    Object_AddIntAttribute(p, "label", &p->label, 0, 3, 1, 0);
    Object_AddIntAttribute(p, "color", &p->color, INT32_MIN, INT32_MAX, 1, 0);
    Object_AddIntAttribute(p, "capture", &p->capture, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "style", &p->style, 0, 1, 1, 0);
    Object_AddStringAttribute(p, "bitmap", &p->bitmap, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
