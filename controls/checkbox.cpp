// CHECKBOX: toggling, pictures and painting.
#include "controls/checkbox.h"

#include "controls/button.h"
#include "render/resources/resource_manager.h"

// The class prototype: Checkbox_Register registers it, and AsCheckbox casts against it, so the
// public setters and getter act only on checkbox windows.
CHECKBOX Checkbox_Prototype;

namespace {

// The box, the small tick and the large tick.
RESOURCE_ENTRY* s_skins[3];
// The order matches s_skins: 0 is the box frame, 1 the tick for boxes up to 16 high, and 2 the
// tick for taller ones.
const char* const kSkinNames[3] = {"api/checkbox_box", "api/checkbox_small_tick", "api/checkbox_tick"};

CHECKBOX* AsCheckbox(WINDOW* window) { return Control_CastAs<CHECKBOX>(window, &Checkbox_Prototype); }

BITMAP* BitmapOf(RESOURCE_ENTRY* entry) { return entry ? static_cast<BITMAP*>(entry->data) : nullptr; }

// Each slot holds one reference. Releasing and then nulling every slot lets the destructor and
// Checkbox_SetImages both call this without releasing twice.
void ReleaseImages(CHECKBOX* box)
{
    for (RESOURCE_ENTRY*& image : box->images) {
        if (image) Resource_Release(&Resource_Manager, image);
        image = nullptr;
    }
}

// Flips the box and tells the parent; the notification is the last thing done.
void Toggle(CHECKBOX* box)
{
    box->state ^= CHECKBOX_CHECKED;
    Window_Invalidate(box);
    // c is read after the flip: 1 when the box is now checked, 0 otherwise.
    Control_Notify(Control_NoticeOf(box), MSG_ITEM_CHECKED, 0, (box->state & CHECKBOX_CHECKED) ? 1 : 0);
}

} // namespace

// Releases the image references; the plain bitmaps are not owned and are left alone.
CHECKBOX::~CHECKBOX() { ReleaseImages(this); }

WINDOW* Checkbox_New()
{
    CHECKBOX* box = new CHECKBOX();
    if (!box) return nullptr;
    // The instance gets the same three handlers that Checkbox_Register gives the prototype.
    box->Delete = Checkbox_Delete;
    box->Message = Checkbox_Message;
    box->Redraw = Checkbox_Redraw;
    return box;
}

void Checkbox_Delete(WINDOW* window)
{
    if (window) delete window;
}

long Checkbox_Message(WINDOW* window, int message, long a, long b, long c)
{
    // The cast is unchecked because only checkbox windows are given this handler, by Checkbox_New
    // and Checkbox_Register.
    CHECKBOX* self = static_cast<CHECKBOX*>(window);
    switch (message) {
    case MSG_CREATE:
        // The state becomes the box style alone, so a new checkbox starts unchecked with its tick
        // box shown.
        self->state = CHECKBOX_STYLE_BOX;
        Window_SetTextAlign(self, 0xD0);
        Window_SetTransparent(self, 1);
        return 1;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
        // The state flips before the focus moves. Setting focus can run other handlers, and if the
        // window is gone afterwards it returns without painting or notifying.
        self->state ^= CHECKBOX_CHECKED;
        Window_SetFocus(self, 1);
        if (!Window_IsWindow(self)) return 1;
        Window_Invalidate(self);
        Control_Notify(Control_NoticeOf(self), MSG_ITEM_CHECKED, 0, (self->state & CHECKBOX_CHECKED) ? 1 : 0);
        return 1;
    case MSG_SETFOCUS:
        // Focus gained by a click is given up at once. Only while it is still
        // ours: on losing it the new holder already has it.
        if (b && Window_GetFocus() == self) Window_SetFocus(nullptr, 0);
        if (Window_IsWindow(self)) Window_Invalidate(self);
        return 0;
    case MSG_KEYDOWN:
        // Code 32, the space, toggles only when b is zero; the flip and the notice go through
        // Toggle.
        if (a == 32 && !b) {
            Toggle(self);
            return 1;
        }
        // Key 259 gives the focus away, but only while this box holds it.
        if (a == 259 && Window_GetFocus() == self) Window_SetFocus(nullptr, 0);
        return 0;
    // Answers with the address of the hint field.
    case MSG_GETHINT: return long(&self->hint);
    default: return 0;
    }
}

int Checkbox_Redraw(WINDOW* window, int width, int height)
{
    CHECKBOX* box = static_cast<CHECKBOX*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    // The whole area is filled first, so an earlier tick or picture does not linger.
    gfx->FillRect(0, 0, width, height, 0x515151);
    int x0 = 0;
    // Heights above 16 take the large box and tick. For example, height 20 gives a 14-pixel box at
    // y = (20-14)/2+1 = 4, and height 16 gives a 10-pixel box at y = (16-11)/2+1 = 3.
    bool large = height > 16;
    // Disabled, the pictures fade as a button's do.
    COLOR tint = Window_IsEnabled(box) ? COLOR(0x808080) : Button_FadedTint(0x808080);
    if (box->state & CHECKBOX_STYLE_BOX) {
        int size = large ? 14 : 10;
        int y = large ? (height - 14) / 2 + 1 : (height - 11) / 2 + 1;
        BITMAP* frame = ControlSkin_Bitmap(s_skins[0]);
        if (frame) gfx->DrawBitmapTiled(1, y, frame, size, size, tint, 3);
        BITMAP* tick = ControlSkin_Bitmap(s_skins[large ? 2 : 1]);
        // The tick is drawn over the frame at the same origin, and only when checked and its image
        // has loaded.
        if ((box->state & CHECKBOX_CHECKED) && tick) gfx->DrawBitmap(1, y, tick, tint, 0);
        // The picture and caption start past the box: 16 pixels for the large box, 10 for the
        // small one.
        x0 = large ? 16 : 10;
    }
    // Slot 0 is the checked picture and slot 1 the unchecked one; a resource image in a slot wins
    // over the plain bitmap there.
    int slot = (box->state & CHECKBOX_CHECKED) ? 0 : 1;
    BITMAP* picture = box->images[slot] ? BitmapOf(box->images[slot]) : box->bitmaps[slot];
    if (picture) {
        int pw = picture->width >> picture->scaleShift, ph = picture->height >> picture->scaleShift;
        int cellY = large ? (height - 14) / 2 : (height - 11) / 2;
        // The picture, reduced by its scale shift, is centred in a 16 by 14 cell after the box; a
        // picture 12 wide sits 2 pixels into the cell.
        gfx->DrawBitmap(x0 + (16 - pw) / 2, cellY + (14 - ph) / 2, picture, tint, 0);
        x0 += 16;
    }
    // The caption starts 4 pixels past whatever was drawn, or at 0 when nothing was; with the
    // large box and a picture, x0 is 32 and the caption starts at 36.
    int x = x0 > 0 ? x0 + 4 : 0;
    Control_SetUpCaption(box, box->label, box->text.text, Window_GetFlags(box) & WINDOW_TEXTALIGN);
    box->label.setMaxSize(x, 0, width - x, height);
    Control_DrawCaption(box, box->label, 0, 0);
    return 0;
}

void Checkbox_Register()
{
    // A missing image is drawn as nothing: the checkbox still registers.
    ControlSkin_AcquireEach(s_skins, kSkinNames, 3);
    Control_RegisterPrototype(&Checkbox_Prototype, "CHECKBOX", CHECKBOX_TAG, Checkbox_New, Checkbox_Delete,
                              Checkbox_Message, Checkbox_Redraw);
}

void Checkbox_SetCheck(WINDOW* window, int on)
{
    CHECKBOX* box = AsCheckbox(window);
    // Any nonzero on counts as checked. When the box already matches, nothing changes and nothing
    // repaints, and unlike a click no MSG_ITEM_CHECKED is sent.
    if (!box || ((box->state & CHECKBOX_CHECKED) != 0) == (on != 0)) return;
    box->state ^= CHECKBOX_CHECKED;
    Window_Invalidate(box);
}

int Checkbox_GetCheck(WINDOW* window)
{
    CHECKBOX* box = AsCheckbox(window);
    // Answers 0 both for an unchecked box and for a window of another class.
    return box && (box->state & CHECKBOX_CHECKED) ? 1 : 0;
}

void Checkbox_SetImages(WINDOW* window, RESOURCE_ENTRY* checked, RESOURCE_ENTRY* unchecked)
{
    CHECKBOX* box = AsCheckbox(window);
    if (!box) return;
    // Both slots then hold the same entry, so it gets two references, one per slot, matching the
    // one release per slot in ReleaseImages.
    if (!unchecked) unchecked = checked;
    // New references first: an image set again may be held by this box alone.
    if (checked) Resource_AddRef(&Resource_Manager, checked);
    if (unchecked) Resource_AddRef(&Resource_Manager, unchecked);
    ReleaseImages(box);
    box->images[0] = checked;
    box->images[1] = unchecked;
    Window_Invalidate(box);
}

void Checkbox_SetBitmaps(WINDOW* window, BITMAP* checked, BITMAP* unchecked)
{
    CHECKBOX* box = AsCheckbox(window);
    if (!box) return;
    box->bitmaps[0] = checked;
    // Bitmaps are stored without references; a null unchecked bitmap reuses the checked one.
    box->bitmaps[1] = unchecked ? unchecked : checked;
    Window_Invalidate(box);
}

void Checkbox_SetStyle(WINDOW* window, u32 style)
{
    CHECKBOX* box = AsCheckbox(window);
    if (!box) return;
    // Only the low 24 bits come from style. The top byte, which holds CHECKBOX_CHECKED, is kept,
    // so a style change never changes the check; style 0x2 on a checked box gives 0x80000002.
    box->state = (style & 0xFFFFFF) | (box->state & 0xFF000000);
    Window_Invalidate(box);
}
