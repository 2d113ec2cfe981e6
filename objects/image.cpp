// Image: the bitmap by name, the size rule of the three modes, drawing.
#include "objects/image.h"

#include "objects/grid_images.h"
#include "objects/object_class.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "windows/window.h"

IMAGE Image_Prototype;

namespace {
// Clearing the pointer lets MSG_DESTROY and the destructor both call this without releasing the
// same entry twice.
void Image_ReleaseBitmap(IMAGE* self)
{
    if (self->bitmap) Resource_Release(&Resource_Manager, self->bitmap);
    self->bitmap = nullptr;
}

// Mode 0 or below forces the bitmap's logical size. Mode 1 fits the request to the bitmap's
// proportions. Mode 2 keeps the request. Without a usable bitmap the request stands. Sizes below 1
// become 1, and the result is stored as the ruled size.
void Image_SizeRule(IMAGE* self, i32* w, i32* h)
{
    if (BITMAP* b = Image_Bitmap(self)) {
        i32 bw = Bitmap_LogicalWidth(b), bh = Bitmap_LogicalHeight(b);
        if (self->resizeable <= 0) {
            *w = bw;
            *h = bh;
        } else if (self->resizeable == 1 && !(*w == self->ruledWidth && *h == self->ruledHeight))
            Image_Fit(bw, bh, w, h);
    }
    if (*w < 1) *w = 1;
    if (*h < 1) *h = 1;
    self->ruledWidth = *w;
    self->ruledHeight = *h;
}

long Image_ChangeEnd(IMAGE* self)
{
    // Reloads when the name changed, and also when a name is set but nothing is held, so a failed
    // load is retried on each change.
    if (self->bitmapName.CompareString(&self->loadedName) != 0 || (!self->bitmap && self->bitmapName.length)) {
        self->loadedName.AssignString(&self->bitmapName);
        Image_ReleaseBitmap(self);
        if (self->bitmapName.length) self->bitmap = Resource_GetBitmap(&Resource_Manager, self->bitmapName.text);
    }
    i32 w = self->rect.width, h = self->rect.height;
    BITMAP* b = Image_Bitmap(self);
    // Only mode 0 takes the bitmap's size; modes 1 and 2 keep the window's current size.
    if (b && self->resizeable == 0) {
        w = Bitmap_LogicalWidth(b);
        h = Bitmap_LogicalHeight(b);
    }
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    // The size is set only when it differs, so an unchanged image causes no resize.
    if (w != self->rect.width || h != self->rect.height) Window_SetSize(self, w, h, 0);
    return 1;
}
} // namespace

IMAGE::IMAGE()
{
    text.Assign("Image");
    New = Image_New;
    Delete = Image_Delete;
    Message = Image_Message;
    Redraw = Image_Redraw;
    tickProc = Image_Tick;
}

IMAGE::~IMAGE() { Image_ReleaseBitmap(this); }

WINDOW* Image_New() { return new IMAGE(); }

void Image_Delete(WINDOW* window)
{
    if (window) delete window;
}

void Image_Tick(OBJECT*) {}

BITMAP* Image_Bitmap(IMAGE* self) { return GridImages_Bitmap(self->bitmap); }

void Image_Fit(i32 bw, i32 bh, i32* w, i32* h)
{
    if (bw <= 0 || bh <= 0) return;
    // 64-bit products: logical sizes times window sizes can pass 32 bits.
    if (i64(bw) * *h <= i64(bh) * *w)
        *w = i32(i64(bw) * *h / bh);
    else
        *h = i32(i64(bh) * *w / bw);
}

long Image_Message(WINDOW* window, int message, long a, long b, long c)
{
    IMAGE* self = static_cast<IMAGE*>(window);
    switch (message) {
    case MSG_CREATE:
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        // A new image starts with no bitmap in mode 0 and is drawn transparent.
        Image_ReleaseBitmap(self);
        self->resizeable = 0;
        Window_SetTransparent(self, 1);
        return Object_NotifyChanged(self, message, a, b, c);
    case MSG_DESTROY: Image_ReleaseBitmap(self); break;
    case MSG_SIZE: {
        WINDOWRECT* r = reinterpret_cast<WINDOWRECT*>(a);
        if (r) Image_SizeRule(self, &r->width, &r->height);
        break;
    }
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    case MSG_CHANGE_END: return Image_ChangeEnd(self);
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

int Image_Redraw(WINDOW* window, int w, int h)
{
    IMAGE* self = static_cast<IMAGE*>(window);
    BITMAP* b = Image_Bitmap(self);
    if (!b) return 0;
    GFX_DRIVER* gfx = &Gfx_Driver;
    // The unscaled modes draw the bitmap once at the top-left corner at its own size.
    if (self->resizeable <= 0) {
        gfx->DrawBitmap(0, 0, b, 0, 0);
        return 0;
    }
    i32 dw = w, dh = h;
    if (self->resizeable == 1) Image_Fit(Bitmap_LogicalWidth(b), Bitmap_LogicalHeight(b), &dw, &dh);
    // Centres the drawn area. In mode 2, dw and dh equal w and h, so the offset is 0 and the
    // bitmap is stretched to fill.
    gfx->DrawBitmapScaled((w - dw) / 2, (h - dh) / 2, b, dw, dh, 0, GFX_SMOOTH);
    return 0;
}

void Image_Unregister() { ObjectClass_Unregister(&Image_Prototype); }

void Image_Register(ENGINE*)
{
    // Unregistering first rebuilds the attribute list from scratch when registration runs again.
    Image_Unregister();
    IMAGE* p = &Image_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 0);
    Object_AddStringAttribute(p, "bitmap", &p->bitmapName, 0);
    // resizeable accepts 0 to 2, the three size modes.
    Object_AddIntAttribute(p, "resizeable", &p->resizeable, 0, 2, 1, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
