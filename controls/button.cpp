// BUTTON: input, pictures and painting.
#include "controls/button.h"

#include <algorithm>

#include "render/bitmap_font.h"
#include "render/resources/resource_manager.h"
#include "windows/input.h"

// The prototype against which AsButton checks a window's class and with which Button_Register
// registers it.
BUTTON Button_Prototype;

namespace {

// "api/edit_corner", "api/button_top", "api/button_bottom"; only the top is drawn.
RESOURCE_ENTRY* s_skins[3];
// The names are in the same order as s_skins. Button_Redraw uses only s_skins[1].
const char* const kSkinNames[3] = {"api/edit_corner", "api/button_top", "api/button_bottom"};

// Yields null for a window that is not a BUTTON, which every setter below returns early on.
BUTTON* AsButton(WINDOW* window) { return Control_CastAs<BUTTON>(window, &Button_Prototype); }

// The index into images, bitmaps and tints: 0 normal, 1 highlighted, 2 pressed or key held, 3
// disabled. Disabled wins over all the others.
int StateIndex(BUTTON* b)
{
    if (!Window_IsEnabled(b)) return 3;
    if (b->state & (BUTTON_KEY_HELD | BUTTON_PRESSED)) return 2;
    return (b->state & BUTTON_HIGHLIGHTED) ? 1 : 0;
}

void Push(WINDOW* window) { Control_Notify(Control_NoticeOf(window), MSG_BUTTON_PUSHED, 0, 0); }

// Taking the focus can destroy the button, hence the check. The capture makes the release come
// back to this button.
long OnPress(BUTTON* b, CURSOR* cursor)
{
    if (b->state & BUTTON_STYLE_TAKE_FOCUS) {
        Window_SetFocus(b, 1);
        if (!Window_IsWindow(b)) return 1;
    }
    b->state |= BUTTON_PRESSED;
    Cursor_Capture(cursor, b);
    Window_Invalidate(b);
    // A touch pushes at once unless the style asks for a mouse-like release.
    if (cursor != Cursor_GetMouse() && !(b->state & BUTTON_STYLE_TOUCH_UP)) Push(b);
    return 1;
}

long OnRelease(BUTTON* b, CURSOR* cursor, long x, long y)
{
    // Only a release of the cursor this button captured can push it.
    bool captured = Cursor_IsCaptured(cursor) && Cursor_GetWindow(cursor) == b;
    if (captured) Cursor_ReleaseCapture(cursor);
    u32 before = b->state;
    b->state &= ~BUTTON_PRESSED;
    Window_Invalidate(b);
    // A touch without BUTTON_STYLE_TOUCH_UP already pushed on press, so its release only clears
    // the pressed look.
    if (!captured || (cursor != Cursor_GetMouse() && !(before & BUTTON_STYLE_TOUCH_UP))) return 0;
    // The bounds are half-open: a release at x equal to the width counts as outside and does not
    // push.
    bool inside = x >= 0 && y >= 0 && x < Window_GetWidth(b) && y < Window_GetHeight(b);
    if ((before & BUTTON_PRESSED) && !(before & BUTTON_KEY_HELD) && inside) Push(b);
    return 1;
}

// Return (13) and Space (32) push the button.
bool IsPushKey(long key) { return key == 13 || key == 32; }

long OnKeyDown(BUTTON* b, long key)
{
    if (IsPushKey(key)) {
        b->state |= BUTTON_KEY_HELD;
        Window_Invalidate(b);
        return 1;
    }
    // Key 259 (Escape, as Alert_Procedure treats it) cancels a held capture without pushing. While
    // Return or Space is held, other keys are swallowed.
    if (key == 259) {
        if (!Window_HasCapture(b)) return 0;
        b->state &= ~(BUTTON_KEY_HELD | BUTTON_PRESSED);
        Window_ReleaseCapture(b);
        Window_Invalidate(b);
        return 1;
    }
    return (b->state & BUTTON_KEY_HELD) ? 1 : 0;
}

long OnKeyUp(BUTTON* b, long key)
{
    if (!IsPushKey(key)) return (b->state & BUTTON_KEY_HELD) ? 1 : 0;
    b->state &= ~BUTTON_KEY_HELD;
    Window_Invalidate(b);
    // The push happens on key release, and not while the pointer also holds the button pressed.
    if (!(b->state & BUTTON_PRESSED)) Push(b);
    return 1;
}

// Each slot holds its own reference, even when slots share one entry, so one release per slot
// balances Button_SetImages.
void ReleaseImages(RESOURCE_ENTRY* (&images)[4])
{
    for (RESOURCE_ENTRY*& image : images) {
        if (image) Resource_Release(&Resource_Manager, image);
        image = nullptr;
    }
}

BITMAP* BitmapOf(RESOURCE_ENTRY* entry) { return entry ? static_cast<BITMAP*>(entry->data) : nullptr; }

// The resource manager's default font at size 10, style 0.
void SetDefaultFont(WINDOW* window)
{
    RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, 10, 0);
    Window_SetFont(window, font);
    // The reference from Resource_GetFont is dropped once the font is set on the window.
    if (font) Resource_Release(&Resource_Manager, font);
}

// Both fit bits give a tiled draw in mode 3, one bit alone scales or draws a region, and neither
// centres the picture at its size shifted by scaleShift. For example, 48 wide with shift 1 is 24
// wide, so in a 40-pixel button it is drawn at x 8.
void DrawPicture(BUTTON* b, BITMAP* picture, COLOR tint, int width, int y, int height)
{
    GFX_DRIVER* gfx = &Gfx_Driver;
    u32 fit = b->state & (BUTTON_STYLE_SCALE | BUTTON_STYLE_REGION);
    if (fit == (BUTTON_STYLE_SCALE | BUTTON_STYLE_REGION))
        gfx->DrawBitmapTiled(0, y, picture, width, height, tint, 3);
    else if (fit == BUTTON_STYLE_SCALE)
        gfx->DrawBitmapScaled(0, y, picture, width, height, tint, 0);
    else if (fit == BUTTON_STYLE_REGION)
        gfx->DrawBitmapRegion(0, y, picture, width, height, tint, 0);
    else {
        int pw = picture->width >> picture->scaleShift, ph = picture->height >> picture->scaleShift;
        gfx->DrawBitmap((width - pw) / 2, y + (height - ph) / 2, picture, tint, 0);
    }
}

} // namespace

// Tint 0 is the picture as it is, opaque.
COLOR Button_FadedTint(COLOR tint)
{
    u32 opacity = 127;
    // Opacity is 127 unless the top two bits are set; then it is four times the low six bits of
    // the top byte, capped at 127. For example, 0x50 in the top byte gives 64.
    if (tint >> 30) opacity = std::min<u32>(4 * ((tint >> 24) & 0x3F), 127);
    u32 rgb = tint ? tint & 0xFFFFFF : 0x808080;
    // The opacity is cut to a twelfth, with 0x40 set in the top byte. Tint 0 gives 127/3/4 = 10,
    // so 0x4A808080. BUTTON_HOVER_TINT gives 0x4A608080.
    return 0x40000000u | ((opacity / 3 / 4) << 24) | rgb;
}

WINDOW* Button_New()
{
    BUTTON* b = new BUTTON();
    if (!b) return nullptr;
    b->Delete = Button_Delete;
    b->Message = Button_Message;
    b->Redraw = Button_Redraw;
    return b;
}

void Button_Delete(WINDOW* window)
{
    if (window) delete window;
}

long Button_Message(WINDOW* window, int message, long a, long b, long c)
{
    BUTTON* self = static_cast<BUTTON*>(window);
    switch (message) {
    case MSG_CREATE: {
        // The initial style includes BUTTON_STYLE_SKIN (0x8).
        self->state = 0x9;
        // Normal and disabled start at 0 (the picture as it is); the disabled one is faded when
        // drawn.
        const COLOR tints[4] = {0, BUTTON_HOVER_TINT, BUTTON_HOVER_TINT, 0};
        for (int i = 0; i < 4; i++) self->tints[i] = tints[i];
        SetDefaultFont(self);
        Window_SetTextAlign(self, 0xF0);
        return 1;
    }
    case MSG_DESTROY: ReleaseImages(self->images); return 0;
    case MSG_HIGHLIGHT:
        self->state = a ? (self->state | BUTTON_HIGHLIGHTED) : (self->state & ~BUTTON_HIGHLIGHTED);
        Window_Invalidate(self);
        return 1;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    // For pointer messages, a carries the cursor and b and c the position.
    case MSG_LBUTTONTRPLCLK: return OnPress(self, reinterpret_cast<CURSOR*>(a));
    case MSG_LBUTTONUP: return OnRelease(self, reinterpret_cast<CURSOR*>(a), b, c);
    case MSG_KEYDOWN: return OnKeyDown(self, a);
    case MSG_KEYUP: return OnKeyUp(self, a);
    case MSG_SETFOCUS: Window_Invalidate(self); return 0;
    case MSG_GETHINT: return long(&self->hint);
    // Only the 16 style bits are written out.
    case MSG_XML_WRITE: return Control_WriteStyle(a, self->state, 0xFFFF);
    case MSG_XML_READ: {
        u32 before = self->state;
        long read = Control_ReadStyle(a, &self->state, 0xFFFF);
        // Bits 16-23 go, as with Button_SetStyle.
        self->state = (self->state & 0xFFFF) | (before & 0xFF000000);
        if (read) Window_Invalidate(self);
        return read;
    }
    default: return 0;
    }
}

int Button_Redraw(WINDOW* window, int width, int height)
{
    BUTTON* b = static_cast<BUTTON*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    if (!(b->state & BUTTON_STYLE_NO_FILL)) gfx->FillRect(0, 0, width, height, BUTTON_FACE);

    RESOURCE_ENTRY* fontEntry = Window_GetFont(b);
    const BITMAPFONT* font = fontEntry ? static_cast<const BITMAPFONT*>(fontEntry->data) : nullptr;
    cstring<256> text;
    Control_AssignText(&text, b->text.text);
    Font_WrapText(gfx, font, &text, width, height);
    FONTSIZE measured = {0, 0};
    Font_MeasureText(gfx, font, &measured, text.text, -1, 0);
    // T is the caption height. Aligned bottom (0x80), the picture loses T+4 rows at the foot;
    // aligned top (0x40), it loses them at the head. For example, height 60 with T 15 leaves a
    // 41-row picture and a caption at y 45.
    int T = measured.height + 1;

    u32 align = Window_GetFlags(b) & WINDOW_TEXTALIGN;
    int pictureY = 0, pictureH = height, captionY = 0, captionH = height;
    if ((align & 0xC0) == 0x80) {
        pictureH = height - T - 4;
        captionY = height - T;
        captionH = T;
    } else if ((align & 0xC0) == 0x40) {
        pictureY = T + 4;
        pictureH = height - T - 4;
        captionH = T;
    }

    int index = StateIndex(b);
    // A disabled button's tint is always faded, even when none was set.
    COLOR tint = index == 3 ? Button_FadedTint(b->tints[index]) : b->tints[index];
    BITMAP* top = ControlSkin_Bitmap(s_skins[1]);
    // The skin is tiled one pixel in from each edge of the picture area.
    if ((b->state & BUTTON_STYLE_SKIN) && top)
        gfx->DrawBitmapTiled(1, pictureY + 1, top, width - 2, pictureH - 2, tint, 3);
    // A resource image in a slot takes priority over a plain bitmap in the same slot.
    BITMAP* picture = b->images[index] ? BitmapOf(b->images[index]) : b->bitmaps[index];
    if (picture) DrawPicture(b, picture, tint, width, pictureY, pictureH);

    int captionX = 0, captionW = width;
    // With both alignment bits set, the caption is inset 4 pixels on each side.
    if ((align & 0xC0) == 0xC0) {
        captionX = 4;
        captionW = width - 8;
    }
    u32 value = (align & 0x30) + (align & 0xC0) + 0x4000;
    // The focused button passes an extra 0x8000 to the caption setup.
    if (Window_GetFocus() == b) value += 0x8000;
    Control_SetUpCaption(b, b->label, text.text, value);
    b->label.setMaxSize(captionX, captionY, captionW, captionH);
    Control_DrawCaption(b, b->label, 0, 0);
    return 0;
}

void Button_Register()
{
    // A missing image is drawn as nothing: the button still registers.
    ControlSkin_AcquireEach(s_skins, kSkinNames, 3);
    Control_RegisterPrototype(&Button_Prototype, "BUTTON", BUTTON_TAG, Button_New, Button_Delete, Button_Message,
                              Button_Redraw);
}

void Button_SetStyle(WINDOW* window, u32 style)
{
    BUTTON* b = AsButton(window);
    if (!b) return;
    // The style replaces the low 16 bits and the top byte's transient bits are kept, while bits
    // 16-23 are cleared.
    b->state = (style & 0xFFFF) | (b->state & 0xFF000000);
    Window_Invalidate(b);
}

void Button_SetImages(WINDOW* window, RESOURCE_ENTRY* normal, RESOURCE_ENTRY* highlighted, RESOURCE_ENTRY* pressed,
                      RESOURCE_ENTRY* disabled)
{
    BUTTON* b = AsButton(window);
    if (!b) return;
    RESOURCE_ENTRY* slots[4];
    slots[0] = normal;
    // The fallback chain resolves before the references are taken, so a shared entry gets one
    // reference per slot it fills.
    slots[1] = highlighted ? highlighted : normal;
    slots[2] = pressed ? pressed : slots[1];
    slots[3] = disabled ? disabled : normal;
    // The new references are taken before the old ones go: an image set again
    // may be held by this button alone.
    for (RESOURCE_ENTRY* slot : slots)
        if (slot) Resource_AddRef(&Resource_Manager, slot);
    ReleaseImages(b->images);
    for (int i = 0; i < 4; i++) b->images[i] = slots[i];
    Window_Invalidate(b);
}

void Button_SetBitmaps(WINDOW* window, BITMAP* normal, BITMAP* highlighted, BITMAP* pressed, BITMAP* disabled)
{
    BUTTON* b = AsButton(window);
    if (!b) return;
    // No references are taken: the caller keeps these bitmaps alive while the button shows them.
    // Images set with Button_SetImages still take priority.
    b->bitmaps[0] = normal;
    b->bitmaps[1] = highlighted ? highlighted : normal;
    b->bitmaps[2] = pressed ? pressed : b->bitmaps[1];
    b->bitmaps[3] = disabled ? disabled : normal;
    Window_Invalidate(b);
}

void Button_SetTextColors(WINDOW* window, COLOR normal, COLOR highlighted, COLOR pressed, COLOR disabled)
{
    BUTTON* b = AsButton(window);
    if (!b) return;
    b->tints[0] = normal;
    // A tint of 0 falls back along the same chain as the pictures; tint 0 itself draws the picture
    // unchanged.
    b->tints[1] = highlighted ? highlighted : normal;
    b->tints[2] = pressed ? pressed : b->tints[1];
    b->tints[3] = disabled ? disabled : normal;
    Window_Invalidate(b);
}
