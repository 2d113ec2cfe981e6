// KEYREC: records one key combination. The Command key of the key codes is
// Ctrl on this system, and the recorder names it so.
#include "controls/keyrec.h"

#include "controls/registration.h"
#include "controls/skin_names.h"
#include "foundation/keys.h"
#include "host/keys.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "render/text/string_decoder.h"

namespace {

constexpr u32 KEYREC_TAG = FOURCC("_WED");
constexpr u32 STYLE_MODIFIERS = 0x1;
// The modifier bits recorded with a key. MSG_KEYDOWN fills them by polling Sys_IsKeyDown with 2, 4
// and 1.
constexpr u32 MOD_SHIFT = 1, MOD_COMMAND = 2, MOD_ALT = 4;

struct KEYRECWINDOW : CONTROLWINDOW {
    u32 style = 0;
    i32 key = -1;
    u32 modifiers = 0;
    zvOskelBridge::LabelView label;
};

WINDOW KeyRec_Prototype;
RESOURCE_ENTRY* EditCorner;

KEYRECWINDOW* AsKeyRec(WINDOW* window) { return Control_CastAs<KEYRECWINDOW>(window, &KeyRec_Prototype); }

// Codes 1, 2 and 4 are the ones polled for the modifiers. So when modifiers are recorded, pressing
// a modifier alone never replaces the recorded key.
bool IsModifier(long key) { return key == 1 || key == 2 || key == 4; }

} // namespace

void KeyRec_FormatCombination(int key, u32 modifiers, bool withModifiers, string* out)
{
    out->Clear();
    if (withModifiers) {
        if (modifiers & MOD_COMMAND) out->Append("Ctrl-");
        if (modifiers & MOD_ALT) out->Append("Alt-");
        if (modifiers & MOD_SHIFT) out->Append("Sh-");
    }
    out->Append(Mac_GetKeyName(key));
}

WINDOW* KeyRec_New()
{
    auto* k = new KEYRECWINDOW();
    if (!k) return nullptr;
    k->Message = KeyRec_Message;
    k->Redraw = KeyRec_Redraw;
    return k;
}

void KeyRec_Delete(WINDOW* window)
{
    if (window) delete window;
}

void KeyRec_Register()
{
    const char* names[] = {Skin_EditCorner.name};
    // Without its corner the recorder is drawn with square ends.
    ControlSkin_AcquireEach(&EditCorner, names, 1);
    Control_RegisterPrototype(&KeyRec_Prototype, "KEYREC", KEYREC_TAG, KeyRec_New, KeyRec_Delete, KeyRec_Message,
                              KeyRec_Redraw);
}

long KeyRec_Message(WINDOW* window, int message, long a, long b, long c)
{
    KEYRECWINDOW* k = AsKeyRec(window);
    // Messages outside 1 to 49 are ignored before the switch.
    if (!k || message < 1 || message > 49) return 0;
    switch (message) {
    case MSG_CREATE:
        k->modifiers = 0;
        k->style = 0;
        k->key = -1;
        return 1;
    case MSG_LBUTTONDOWN: Window_SetFocus(k, 1); return 1;
    case MSG_SETFOCUS: Window_Invalidate(k); return 1;
    case MSG_KEYDOWN:
        // Without modifier recording, every key, a modifier included, replaces the key, and the
        // stored modifiers stay as they were.
        if (!(k->style & STYLE_MODIFIERS)) {
            k->key = i32(a);
        } else if (!IsModifier(a)) {
            k->key = i32(a);
            k->modifiers = (Sys_IsKeyDown(2) ? MOD_COMMAND : 0) | (Sys_IsKeyDown(4) ? MOD_ALT : 0) |
                           (Sys_IsKeyDown(1) ? MOD_SHIFT : 0);
        }
        Window_Invalidate(k);
        return 1;
    case MSG_KEYUP: {
        // The notice, key and modifiers are taken before focus is dropped. If the window is gone
        // after that, it returns without notifying. The parent hears b as the key and c as the
        // modifiers, 0 unless style bit 0 is on.
        CONTROL_NOTICE notice = Control_NoticeOf(k);
        long key = k->key;
        long modifiers = (k->style & STYLE_MODIFIERS) ? long(k->modifiers) : 0;
        if (Window_GetFocus() == k) Window_SetFocus(nullptr, 0);
        if (!Window_IsWindow(k)) return 1;
        Window_Invalidate(k);
        Control_Notify(notice, MSG_ITEM_SELECTED, key, modifiers);
        return 1;
    }
    default: return 0;
    }
}

int KeyRec_Redraw(WINDOW* window, int width, int height)
{
    KEYRECWINDOW* k = AsKeyRec(window);
    if (!k) return 0;
    GFX_DRIVER* gfx = &Gfx_Driver;
    // The corner image's width is also the height of the mirrored top and bottom strips, and of
    // the gap the side lines leave at each end.
    int c = ControlSkin_Width(EditCorner);
    // The fill color shows whether the recorder has focus.
    gfx->FillRect(0, 0, width, height, Window_GetFocus() == k ? 0x40407F : 0x808080);
    BITMAP* corner = ControlSkin_Bitmap(EditCorner);
    if (corner) {
        gfx->DrawBitmapTiled(0, 0, corner, width, c, 0x515151, GFX_MIRROR_X);
        gfx->DrawBitmapTiled(0, height - c, corner, width, c, 0x515151, GFX_MIRROR_X | GFX_MIRROR_Y);
    }
    gfx->FillRect(0, c, 1, height - 2 * c, 0x515151);
    gfx->FillRect(width - 1, c, 1, height - 2 * c, 0x515151);
    // With no key recorded, only the empty box is drawn.
    if (k->key < 0) return 0;
    cstring<64> text;
    // The text is rebuilt on every redraw: modifiers 3 with recording on give "Ctrl-Sh-" before
    // the key's name.
    KeyRec_FormatCombination(k->key, k->modifiers, (k->style & STYLE_MODIFIERS) != 0, &text);
    RESOURCE_ENTRY* font = Window_GetFont(k);
    k->label.setEncoding(zv::TEXT_ENCODING_UTF8);
    k->label.setText(text.text);
    k->label.setFontSize(font ? u32(font->request.size) : 0u);
    k->label.setAlignment(zvOskelBridge::Alignment::fromRaw(0xF0));
    zvOskelBridge::Wrapping wrapping(0, 0);
    wrapping.set(4); // one line, stopped at the edge
    k->label.setWrapping(wrapping);
    k->label.setColor(0);
    k->label.setMaxSize(0, 0, width, height);
    k->label.draw(0, 0);
    return 0;
}

void KeyRec_SetStyle(WINDOW* window, u32 style)
{
    if (KEYRECWINDOW* k = AsKeyRec(window)) {
        k->style = style;
        Window_Invalidate(k);
    }
}

void KeyRec_SetKey(WINDOW* window, int key)
{
    if (KEYRECWINDOW* k = AsKeyRec(window)) {
        k->key = key;
        Window_Invalidate(k);
    }
}

void KeyRec_SetModifiers(WINDOW* window, u32 modifiers)
{
    if (KEYRECWINDOW* k = AsKeyRec(window)) {
        k->modifiers = modifiers;
        Window_Invalidate(k);
    }
}

int KeyRec_GetKey(WINDOW* window)
{
    KEYRECWINDOW* k = AsKeyRec(window);
    return k ? k->key : 0;
}

u32 KeyRec_GetModifiers(WINDOW* window)
{
    KEYRECWINDOW* k = AsKeyRec(window);
    return k ? k->modifiers : 0;
}
