// SignalScope: the sample ring, the trace or the point cloud.
#include "objects/signal_scope.h"

#include "objects/object_class.h"
#include "render/gfx.h"
#include "runtime/attribute.h"
#include "windows/window.h"

// The prototype that SignalScope_Register fills with the attribute list and registers as the
// class; SignalScope_New builds each instance as a separate object.
SIGNALSCOPE SignalScope_Prototype;

namespace {
// Acquired in SignalScope_Register and released in SignalScope_Unregister; drawn tiled behind the
// scope only when the window is not transparent.
OBJECT_SKIN Background;
// Set to "color" at registration and used in MSG_CREATE as the property name under which the
// address of the instance's color is published.
cstring<8> ColorName;
} // namespace

SIGNALSCOPE::SIGNALSCOPE()
{
    text.Assign("SignalScope");
    New = SignalScope_New;
    Delete = SignalScope_Delete;
    Message = SignalScope_Message;
    Redraw = SignalScope_Redraw;
    tickProc = SignalScope_Tick;
}

WINDOW* SignalScope_New() { return new SIGNALSCOPE(); }

void SignalScope_Delete(WINDOW* window)
{
    if (window) delete window;
}

// Converts seconds to samples at 60 per second, clamped to 1..255 so a window never covers the
// whole 256-slot ring: 0.1 gives 6, 10 gives 255, and zero, negative or NaN give 1 because !(n >
// 1) holds for them.
i32 SignalScope_SampleCount(float timebase)
{
    float n = timebase * 60.0f;
    if (!(n > 1.0f)) return 1;
    if (n > 255.0f) return 255;
    return i32(n);
}

// 0.5 gives 32767, because 32767.5 is truncated.
u16 SignalScope_Sample(float value)
{
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 65535;
    return u16(value * 65535.0f);
}

long SignalScope_Message(WINDOW* window, int message, long a, long b, long c)
{
    SIGNALSCOPE* self = static_cast<SIGNALSCOPE*>(window);
    switch (message) {
    case MSG_CREATE:
        // Any failure to attach or to define a variable returns 0 and creation fails; by default
        // the trace follows y = 0.5 over the last 0.1 s, which is 6 samples.
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        self->label = 1;
        self->mode = 0;
        self->color = self->drawnColor = 0x185A6D;
        Window_SetProperty(self, &ColorName, u64(reinterpret_cast<uintptr_t>(&self->color)));
        if (!Object_DefineVariable(self, &self->x, "x", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->y, "y", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->timebase, "timebase", 1, 0, 0))
            return 0;
        Variable_SetExpression(&self->x, "time%1");
        Variable_SetExpression(&self->y, "0.5");
        Variable_SetExpression(&self->timebase, "0.1");
        self->layout.minWidth = 32;
        self->layout.minHeight = 32;
        return Object_NotifyChanged(self, message, a, b, c);
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    // Returning -1 for a hit test lets touches fall through to what lies beneath the scope.
    case MSG_MOUSE_HIT: return -1;
    // drawnColor copies color only when a change ends, so redraws keep using the last committed
    // color.
    case MSG_CHANGE_END: self->drawnColor = self->color; return 1;
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

void SignalScope_Tick(OBJECT* object)
{
    SIGNALSCOPE* self = static_cast<SIGNALSCOPE*>(object);
    float* x = Variable_Floats(&self->x);
    float* y = Variable_Floats(&self->y);
    if (!x || !y) return;
    // Because 256 divides 2^32, writeIndex can wrap around u32 without a jump in the slot
    // sequence; if x or y has no floats, the tick writes nothing and the index stays put.
    u32 slot = self->writeIndex % SIGNALSCOPE_SAMPLES;
    self->xSamples[slot] = SignalScope_Sample(x[0]);
    self->ySamples[slot] = SignalScope_Sample(y[0]);
    self->writeIndex++;
    Object_Invalidate(self);
}

int SignalScope_Redraw(WINDOW* window, int w, int h)
{
    SIGNALSCOPE* self = static_cast<SIGNALSCOPE*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    COLOR c = COLOR(self->drawnColor);
    i32 m = 0;
    if (!Window_IsTransparent(self)) {
        gfx->DrawBitmapTiled(0, 0, ObjectSkin_Bitmap(&Background), w, h, c, 3);
        // The 5-pixel margin applies only when the background frame is drawn.
        m = 5;
    }
    if (float* timebase = Variable_Floats(&self->timebase)) {
        i32 n = SignalScope_SampleCount(timebase[0]);
        i32 hh = h - (2 * m + 1), s = w - (2 * m + 1);
        for (i32 i = 0; i < n; i++) {
            // This reads the last n samples from oldest to newest; for example, writeIndex 3 and n
            // 6 give slots 253, 254, 255, 0, 1, 2, and the unsigned wrap keeps this right.
            u32 slot = (self->writeIndex - u32(n) + u32(i)) % SIGNALSCOPE_SAMPLES;
            // The y axis is inverted and then divided by 65536 with >>16: a sample of 65535 lands
            // at the top margin, and 0 lands near m + hh.
            i32 y = i32((i64(65535 - self->ySamples[slot]) * hh) >> 16) + m;
            if (self->mode == 1) {
                i32 x = i32((i64(self->xSamples[slot]) * s) >> 16) + m;
                gfx->FillRect(x, y, 2, 2, c);
            } else {
                // In trace mode each sample fills its own 1/n of the width, so with s = 100 and n
                // = 6, sample 0 spans 0..16 and sample 1 spans 16..33.
                i32 left = m + i * s / n, right = m + (i + 1) * s / n;
                gfx->FillRect(left, y, right - left, 2, c);
            }
        }
    }
    if (self->label) {
        ObjectClass_SetLabelText(&self->nameLabel, Object_NameText(self));
        ObjectClass_DrawLabel(&self->nameLabel, 10, 10, w - 20, h - 20, ObjectClass_FontSize(self), 0x50, 4, 0x808080);
    }
    return 0;
}

void SignalScope_Unregister()
{
    ObjectSkin_Release(&Background, 1);
    ObjectClass_Unregister(&SignalScope_Prototype);
}

void SignalScope_Register(ENGINE*)
{
    // Unregistering first means a repeated call does not acquire the skin twice; if the image is
    // missing, the class stays unregistered.
    SignalScope_Unregister();
    if (!ObjectSkin_Acquire(Skin_SignalScopeImages, 1, &Background)) return;
    ColorName.Assign("color");
    SIGNALSCOPE* p = &SignalScope_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 1);
    Object_AddIntAttribute(p, "label", &p->label, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "mode", &p->mode, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "color", &p->color, INT32_MIN, INT32_MAX, 1, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
