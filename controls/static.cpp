// STATIC: the label of dialogs and inspectors. It keeps the text as set (the
// label draws it) and a copy word-wrapped with the window's bitmap font,
// which is what MSG_GETTEXT answers.
#include "controls/static.h"

#include "controls/registration.h"
#include "render/bitmap_font.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"

namespace {

// Class tag passed to Control_RegisterPrototype; AsStatic uses the prototype to accept only
// windows of this class.
constexpr u32 STATIC_TAG = FOURCC("_WST");
// Bit of state set through Static_SetStyle or read from XML.
constexpr u32 STYLE_BORDER = 0x1;

// sourceText holds the text as set and is what the label shows; displayText is its wrapped copy;
// state holds the style bits.
struct STATICWINDOW : CONTROLWINDOW {
    u32 state = 0;
    cstring<256> displayText;
    cstring<256> sourceText;
    BITMAP* picture = nullptr;
    COLOR pictureTint = 0;
    COLOR background = 0x515151;
    COLOR border = 0x242C2C;
    zvOskelBridge::LabelView label;
};

WINDOW Static_Prototype;

STATICWINDOW* AsStatic(WINDOW* window) { return Control_CastAs<STATICWINDOW>(window, &Static_Prototype); }

// Display text = source text, wrapped to the window with its bitmap font.
void Wrap(STATICWINDOW* s)
{
    // Each wrap restarts from sourceText, so wrapping again after a font change does not work on
    // already wrapped text.
    s->displayText.AssignString(&s->sourceText);
    RESOURCE_ENTRY* font = Window_GetFont(s);
    auto* bitmapFont = font ? static_cast<const BITMAPFONT*>(font->data) : nullptr;
    // Without a bitmap font displayText stays an unwrapped copy.
    if (bitmapFont) Font_WrapText(&Gfx_Driver, bitmapFont, &s->displayText, Window_GetWidth(s), Window_GetHeight(s));
}

void Layout(STATICWINDOW* s)
{
    int b = (s->state & STYLE_BORDER) ? 1 : 0;
    int W = Window_GetWidth(s), H = Window_GetHeight(s);
    // The caption gets bits 4-7 of the window flags, which MSG_CREATE sets to 0xD0.
    Control_SetUpCaption(s, s->label, s->sourceText.text, s->flags & 0xF0);
    zvOskelBridge::Wrapping wrapping(0, 0);
    wrapping.set(10); // words, ending in an ellipsis
    s->label.setWrapping(wrapping);
    // A border insets the label by 4 pixels at each side and 2 at top and bottom; a width of 100
    // gives x 4 and width 92, and sizes below zero become 0.
    s->label.setMaxSize(4 * b, 2 * b, W - 8 * b > 0 ? W - 8 * b : 0, H - 4 * b > 0 ? H - 4 * b : 0);
}

// a of MSG_CREATE and MSG_SETTEXT: the text string (or null).
void SetText(STATICWINDOW* s, long a)
{
    auto* text = reinterpret_cast<const string*>(a);
    // A null text pointer sets empty text.
    Control_AssignText(&s->sourceText, text ? text->text : "");
    Wrap(s);
    Layout(s);
}

} // namespace

WINDOW* Static_New()
{
    auto* s = new STATICWINDOW();
    if (!s) return nullptr;
    s->Message = Static_Message;
    s->Redraw = Static_Redraw;
    return s;
}

void Static_Delete(WINDOW* window)
{
    if (window) delete window;
}

void Static_Register()
{
    Control_RegisterPrototype(&Static_Prototype, "STATIC", STATIC_TAG, Static_New, Static_Delete, Static_Message,
                              Static_Redraw);
}

long Static_Message(WINDOW* window, int message, long a, long b, long c)
{
    // Windows of other classes are declined with 0.
    STATICWINDOW* s = AsStatic(window);
    if (!s) return 0;
    switch (message) {
    case MSG_CREATE:
        Window_SetNoFocus(s);
        // Replaces bits 4-7 of the flags and keeps all others.
        s->flags = (s->flags & ~0xF0u) | 0xD0;
        s->background = 0x515151;
        s->border = 0x242C2C;
        SetText(s, a);
        return 1;
    case MSG_SETTEXT: SetText(s, a); return 1;
    case MSG_SETFONT:
        Wrap(s);
        Layout(s);
        return 1;
    case MSG_GETTEXT: {
        auto* out = reinterpret_cast<string*>(a);
        if (out) out->AssignString(&s->displayText);
        // The copy goes to out only when one is given; the address of displayText is returned in
        // either case.
        return long(&s->displayText);
    }
    // Repaints on focus changes but returns 0, leaving the message unconsumed.
    case MSG_SETFOCUS: Window_Invalidate(s); return 0;
    case MSG_XML_WRITE: return Control_WriteStyle(a, s->state, 0xFFFF);
    case MSG_XML_READ: {
        // Only the low 16 bits of state are read and written as XML.
        long r = Control_ReadStyle(a, &s->state, 0xFFFF);
        Window_Invalidate(s);
        return r;
    }
    default: return 0;
    }
}

int Static_Redraw(WINDOW* window, int width, int height)
{
    STATICWINDOW* s = AsStatic(window);
    if (!s) return 0;
    // Laying out on every paint keeps the label's area matching the window's current size.
    Layout(s);
    GFX_DRIVER* gfx = &Gfx_Driver;
    // A transparent window skips the fill, so what lies beneath shows through.
    if (!Window_IsTransparent(s)) gfx->FillRect(0, 0, width, height, s->background);
    if (s->picture) gfx->DrawBitmapScaled(0, 0, s->picture, width, height, s->pictureTint, 0);
    // The border is four one-pixel strips; the sides fill only the rows between the top and bottom
    // strips.
    if (s->state & STYLE_BORDER) {
        gfx->FillRect(0, 0, width, 1, s->border);
        gfx->FillRect(0, height - 1, width, 1, s->border);
        gfx->FillRect(0, 1, 1, height - 2, s->border);
        gfx->FillRect(width - 1, 1, 1, height - 2, s->border);
    }
    Control_DrawCaption(s, s->label, 0, 0);
    return 0;
}

void Static_SetStyle(WINDOW* window, u32 style)
{
    STATICWINDOW* s = AsStatic(window);
    if (!s) return;
    // Keeps bits 24-31, takes the low 16 bits of style and clears bits 16-23.
    s->state = (s->state & 0xFF000000u) | (style & 0xFFFF);
    Layout(s);
    Window_Invalidate(s);
}

void Static_SetBackgroundImage(WINDOW* window, BITMAP* picture, COLOR tint)
{
    STATICWINDOW* s = AsStatic(window);
    if (!s) return;
    s->picture = picture;
    s->pictureTint = tint;
    Window_Invalidate(s);
}

void Static_SetColors(WINDOW* window, COLOR background, COLOR border)
{
    STATICWINDOW* s = AsStatic(window);
    if (!s) return;
    s->background = background;
    s->border = border;
    Window_Invalidate(s);
}
