// The CustomButton: toggle and momentary presses, light, text or pictogram.
#include "objects/custom_button.h"

#include <cstring>

#include "foundation/numeric.h"
#include "objects/object_class.h"
#include "objects/object_helpers.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "windows/input.h"
#include "windows/window.h"

// The prototype instance: registration fills its attribute list and registers it as the window
// class. Its constructor supplies the class procedures.
CUSTOMBUTTON CustomButton_Prototype;

namespace {
// The background, then for each pictogram name its 64- and 32-pixel image.
OBJECT_SKIN Corner;
// Indexed by a slot of Skin_PictogramNames, not by pictogram index; Pictogram_Slot turns a name
// into that slot.
OBJECT_SKIN Large[SKIN_PICTOGRAM_COUNT];
OBJECT_SKIN Small[SKIN_PICTOGRAM_COUNT];

// One drawable pictogram: the skin image name to look up and the mirroring bits passed to the
// scaled draw.
struct PICTOGRAM {
    const char* name;
    u32 mirror;
};
// Entry k serves pictogram index k + 1, since index 0 means text. Several names appear twice with
// different bits, so one pair of images draws two pictograms: index 5 is "right" with bit 1, and
// index 6 is the same image unmirrored.
const PICTOGRAM Pictograms[CUSTOMBUTTON_PICTOGRAMS] = {
    {"square", 0},
    {"round", 0},
    {"circle", 0},
    {"pause", 0},
    {"right", 1},
    {"right", 0},
    {"up", 0},
    {"up", 2},
    {"forward", 0},
    {"forward", 1},
    {"end", 0},
    {"end", 1},
    {"power", 0},
    {"cross", 0},
    {"expand", 0},
    {"expandhorizontal", 0},
    {"filtershelf", 0},
    {"filterlopass", 0},
    {"filterbandpass", 0},
    {"filterbandpass", 2},
    {"filterpeak", 0},
    {"filterlopass", 1},
    {"filtershelf", 1},
    {"foldright", 1},
    {"foldright", 0},
    {"foldup", 0},
    {"foldup", 2},
    {"maximize", 0},
    {"minimize", 0},
    {"refresh", 0},
    {"wavesine", 0},
    {"wavetri", 0},
    {"wavesaw", 0},
    {"wavesaw", 1},
    {"wavesquare", 0},
    {"waveranda", 0},
    {"waverandb", 0},
    {"mixer", 0},
    {"channel", 0},
    {"sends", 0},
    {"plugins", 0},
};

// Linear search by string compare. The answer is -1 when a name has no skin slot, and the redraw
// then draws nothing over the background.
i32 Pictogram_Slot(const char* name)
{
    for (u32 i = 0; i < SKIN_PICTOGRAM_COUNT; i++)
        if (!std::strcmp(Skin_PictogramNames[i], name)) return i32(i);
    return -1;
}

// On for anything but an exact 0.0 (NaN and -0.5 are on).
bool Button_IsOn(const float* x) { return !(x[0] == 0.0f); }
} // namespace

// Index 0 and anything above the table give null and leave *mirror as it was, so no pictogram is
// drawn. The mirror pointer may be null when only the name is wanted.
const char* CustomButton_PictogramName(i32 index, u32* mirror)
{
    if (index < 1 || index > CUSTOMBUTTON_PICTOGRAMS) return nullptr;
    if (mirror) *mirror = Pictograms[index - 1].mirror;
    return Pictograms[index - 1].name;
}

// Three bands of s: up to 48 the small size, from 81 on the large size, and in between a linear
// blend with integer division. Example: s = 64 with a small width of 32 and a large width of 64
// gives 32 + 32 * 16 / 32 = 48. Width and height use the same fraction.
void CustomButton_PictogramSize(i32 s, i32 w32, i32 h32, i32 w64, i32 h64, i32* width, i32* height)
{
    if (s <= 48) {
        *width = w32;
        *height = h32;
    } else if (s <= 80) {
        *width = w32 + (w64 - w32) * (s - 48) / 32;
        *height = h32 + (h64 - h32) * (s - 48) / 32;
    } else {
        *width = w64;
        *height = h64;
    }
}

CUSTOMBUTTON::CUSTOMBUTTON()
{
    text.Assign("CustomButton");
    New = CustomButton_New;
    Delete = CustomButton_Delete;
    Message = CustomButton_Message;
    Redraw = CustomButton_Redraw;
    tickProc = CustomButton_Tick;
}

WINDOW* CustomButton_New() { return new CUSTOMBUTTON(); }

void CustomButton_Delete(WINDOW* window)
{
    if (window) delete window;
}

// Returns 0 when the cursor cannot be taken or x has no storage, so the press is not claimed. With
// capture on, a touch sliding in is accepted but ignored, and a real press captures the cursor;
// with capture off, sliding in presses like a click. In toggle behaviour (0) one touch owns the
// toggle: while it is held, further presses return 1 without flipping. Momentary behaviour only
// takes the touch, and the tick decides x.
static long CustomButton_Press(CUSTOMBUTTON* self, CURSOR* t, int message)
{
    float* x = Variable_Floats(&self->x);
    if (!ObjectTouch_CanTake(t) || !x) return 0;
    if (self->capture) {
        if (message == MSG_MOUSEENTER) return 1;
        Cursor_Capture(t, self);
    }
    if (self->behavior == 0) {
        if (self->toggleOwner) return 1;
        // Any nonzero value, NaN included, flips to 0; only an exact 0 flips to 1.
        x[0] = x[0] == 0.0f ? 1.0f : 0.0f;
        Variable_SetHeld(&self->x, 1, 0);
        self->dirty = 1;
        self->toggleOwner = t;
    }
    ObjectTouch_Take(self, t, &self->touchCount);
    return 1;
}

// A non-GO answer from ObjectTouch_End is passed back unchanged and the touch stays counted.
// Clearing the owner lets the next press toggle again.
static long CustomButton_Release(CUSTOMBUTTON* self, CURSOR* t, int message)
{
    if (int r = ObjectTouch_End(t, message, self->capture); r != OBJECT_TOUCH_GO) return r;
    ObjectTouch_Let(self, t, &self->touchCount);
    if (self->toggleOwner == t) self->toggleOwner = nullptr;
    return 1;
}

long CustomButton_Message(WINDOW* window, int message, long a, long b, long c)
{
    CUSTOMBUTTON* self = static_cast<CUSTOMBUTTON*>(window);
    switch (message) {
    case MSG_CREATE: {
        // a carries the parent name; when attaching fails, 0 refuses the creation.
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        self->outline = 1;
        self->behavior = 0;
        // Index 0 is the off state and 1 the on state. activeColor is the copy the redraw reads,
        // refreshed from color at MSG_CHANGE_END.
        self->color[0] = self->activeColor[0] = 0x0D343F;
        self->color[1] = self->activeColor[1] = 0x185A6D;
        self->bitmap[0] = self->bitmap[1] = 0;
        self->capture = 1;
        Window_SetTextAlign(self, 0xF0);
        RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, 20, 0);
        Window_SetFont(self, font);
        Resource_Release(&Resource_Manager, font);
        // Either definition failing refuses the creation. light feeds the colour shift computed in
        // the tick.
        if (!Object_DefineVariable(self, &self->x, "x", 1, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->light, "light", 1, 0, 0))
            return 0;
        Variable_SetExpression(&self->light, "0");
        // At the 48 x 48 minimum the inner size s is 28, so a pictogram is drawn from the small
        // image at its small size.
        self->layout.minWidth = 48;
        self->layout.minHeight = 48;
        return Object_NotifyChanged(self, message, a, b, c);
    }
    case MSG_DESTROY: self->toggleOwner = nullptr; break;
    // Size changes need no layout, and presses are decided by press, release and the tick, so both
    // are just accepted.
    case MSG_SIZE:
    case MSG_MOUSEMOVE: return 1;
    case MSG_SETFONT: Object_Invalidate(self); return 1;
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_MOUSEENTER: return CustomButton_Press(self, reinterpret_cast<CURSOR*>(a), message);
    case MSG_LBUTTONUP:
    case MSG_MOUSELEAVE: return CustomButton_Release(self, reinterpret_cast<CURSOR*>(a), message);
    // Edits of the two colour attributes reach the drawing only here, when a change completes.
    case MSG_CHANGE_END:
        self->activeColor[0] = COLOR(self->color[0]);
        self->activeColor[1] = COLOR(self->color[1]);
        return 1;
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

void CustomButton_Tick(OBJECT* object)
{
    CUSTOMBUTTON* self = static_cast<CUSTOMBUTTON*>(object);
    i32 w = self->rect.width, h = self->rect.height;
    float* x = Variable_Floats(&self->x);
    float* light = Variable_Floats(&self->light);
    if (!x || !light) return;
    // A momentary button is on while any taken touch lies inside it, measured from its screen
    // origin: with width 100, dx 99 is inside and dx 100 outside. This is skipped when the value
    // came from outside, so an external value is not overwritten.
    if (self->behavior == 1 && !(self->objectFlags & OBJECT_FROM_OUTSIDE)) {
        float target = 0.0f;
        i32 sx = Window_GetScreenX(self), sy = Window_GetScreenY(self);
        for (CURSOR* t = ObjectTouch_Next(self, nullptr); t; t = ObjectTouch_Next(self, t)) {
            i32 dx = Cursor_GetX(t) - sx, dy = Cursor_GetY(t) - sy;
            if (dx >= 0 && dx < w && dy >= 0 && dy < h) target = 1.0f;
        }
        // Written as a negated equality so that a NaN in x is replaced too. The variable is marked
        // held before the write.
        if (!(x[0] == target)) {
            Variable_SetHeld(&self->x, 1, 0);
            x[0] = target;
            self->dirty = 1;
        }
    }
    // The light value becomes a signed offset. The redraw shifts the text and pictogram colour by
    // twice that offset, so a change must repaint.
    i8 offset = i8(Object_LightLevel(light[0]));
    if (offset != self->lightOffset) {
        self->lightOffset = offset;
        self->dirty = 1;
    }
    // One invalidation per tick covers both the press state and the light.
    if (self->dirty) {
        Object_Invalidate(self);
        self->dirty = 0;
    }
}

int CustomButton_Redraw(WINDOW* window, int w, int h)
{
    CUSTOMBUTTON* self = static_cast<CUSTOMBUTTON*>(window);
    float* x = Variable_Floats(&self->x);
    if (!x) return 0;
    GFX_DRIVER* gfx = &Gfx_Driver;
    // The frame uses the unshifted state colour; only the text or pictogram carries the light
    // shift.
    int on = Button_IsOn(x) ? 1 : 0;
    COLOR stateColor = self->activeColor[on];
    COLOR drawColor = Gfx_OffsetColor(stateColor, 2 * self->lightOffset);
    if (self->outline)
        gfx->DrawBitmapTiled(0, 0, ObjectSkin_Bitmap(&Corner), w, h, stateColor, 3);
    else
        gfx->FillRect(0, 0, w, h, 0);
    // A bitmap of 0 for the current state means that state's label text is drawn instead of a
    // pictogram.
    i32 index = self->bitmap[on];
    if (index == 0) {
        zvOskelBridge::LabelView* view = on ? &self->onView : &self->offView;
        const char* text = on ? self->label_on.text : self->label_off.text;
        // The view gets the text before the empty check, so it never keeps an older text. Text is
        // drawn inside a 10-pixel margin.
        ObjectClass_SetLabelText(view, text);
        if (!text || !text[0]) return 0;
        ObjectClass_DrawLabel(view, 10, 10, w - 20, h - 20, ObjectClass_FontSize(self), self->flags & 0xF0, 10,
                              drawColor);
        return 0;
    }
    u32 mirror = 0;
    const char* name = CustomButton_PictogramName(index, &mirror);
    if (!name) return 0;
    i32 slot = Pictogram_Slot(name);
    if (slot < 0) return 0;
    // s is the smaller inner side. Example: 120 x 80 gives s = 60, which means a blended size and
    // the large image.
    i32 s = (w - 20) < (h - 20) ? (w - 20) : (h - 20);
    const OBJECT_SKIN* small = &Small[slot];
    const OBJECT_SKIN* large = &Large[slot];
    i32 iw, ih;
    CustomButton_PictogramSize(s, small->width, small->height, large->width, large->height, &iw, &ih);
    BITMAP* image = ObjectSkin_Bitmap(s <= 48 ? small : large);
    // Centres the image in the inner area: w = 120 and iw = 40 give px = (100 - 40) / 2 + 10 = 40.
    i32 px = ((w - 20 - iw) >> 1) + 10, py = ((h - 20 - ih) >> 1) + 10;
    gfx->DrawBitmapScaled(px, py, image, iw, ih, drawColor, mirror | GFX_SMOOTH);
    return 0;
}

// Also undoes a partial registration. Register calls it first, so registering twice starts from
// nothing.
void CustomButton_Unregister()
{
    ObjectSkin_Release(&Corner, 1);
    ObjectSkin_Release(Large, SKIN_PICTOGRAM_COUNT);
    ObjectSkin_Release(Small, SKIN_PICTOGRAM_COUNT);
    ObjectClass_Unregister(&CustomButton_Prototype);
}

// Any skin image that cannot be acquired undoes everything, and the class stays unregistered. Each
// pictogram name needs a large and a small image.
void CustomButton_Register(ENGINE*)
{
    CustomButton_Unregister();
    if (!ObjectSkin_AcquireNamed(Skin_ButtonCorner.name, &Corner)) return;
    for (u32 i = 0; i < SKIN_PICTOGRAM_COUNT; i++) {
        cstring<128> name;
        name.Format("object/button_%s%d", Skin_PictogramNames[i], SKIN_PICTOGRAM_LARGE);
        bool ok = ObjectSkin_AcquireNamed(name.text, &Large[i]);
        if (ok) {
            name.Format("object/button_%s%d", Skin_PictogramNames[i], SKIN_PICTOGRAM_SMALL);
            ok = ObjectSkin_AcquireNamed(name.text, &Small[i]);
        }
        if (!ok) {
            CustomButton_Unregister();
            return;
        }
    }
    CUSTOMBUTTON* p = &CustomButton_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 0);
    Object_AddIntAttribute(p, "outline", &p->outline, 0, 1, 1, 0);
    Object_AddStringAttribute(p, "label_on", &p->label_on, 0);
    Object_AddStringAttribute(p, "label_off", &p->label_off, 0);
    // bitmap and color are two-element attributes, off first, then on.
    Object_AddIntAttribute(p, "bitmap", p->bitmap, 0, CUSTOMBUTTON_PICTOGRAMS, 2, 0);
    Object_AddIntAttribute(p, "color", p->color, INT32_MIN, INT32_MAX, 2, 0);
    Object_AddIntAttribute(p, "capture", &p->capture, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "behavior", &p->behavior, 0, 1, 1, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
