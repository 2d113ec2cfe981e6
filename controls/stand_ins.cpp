// Minimal control classes: each takes its text and paints plainly; BUTTON
// reports a push to its parent. Enough for the dialogs built on them until
// the full controls replace these classes under the same names.
#include <cmath>

#include "controls/controls.h"
#include "render/bridge/font_metrics.h"
#include "render/resources/resource_manager.h"
#include "windows/stack.h"
#include "windows/window.h"

namespace {

// Class tags registered by SetUp; Frame_SetStyle and Progress_SetValue check them with
// Window_IsClass before touching class fields.
enum : u32 {
    FRAME_TAG = FOURCC("_FRM"),
    STATIC_TAG = FOURCC("_STA"),
    BUTTON_TAG = FOURCC("_BTN"),
    TEXTFIELD_TAG = FOURCC("_TXF"),
    CHECKBOX_TAG = FOURCC("_CHK"),
    COMBO_TAG = FOURCC("_CMB"),
    RGBCOLOR_TAG = FOURCC("_RGB"),
    PROGRESS_TAG = FOURCC("_PRG"),
};

// Only NewProgress creates this larger type, so the cast in Progress_SetValue holds for windows of
// the PROGRESS class alone.
struct PROGRESSBAR : WINDOW {
    float value = 0.0f;
};

WINDOW Frame_Prototype, Static_Prototype, Button_Prototype, TextField_Prototype, CheckBox_Prototype, Combo_Prototype,
    RgbColor_Prototype, Progress_Prototype;

// Instances use their class's procedures.
WINDOW* NewControl()
{
    WINDOW* w = Window_NewPlain();
    if (w) {
        w->Message = nullptr;
        w->Redraw = nullptr;
    }
    return w;
}

WINDOW* NewProgress()
{
    WINDOW* w = new PROGRESSBAR();
    if (w) {
        w->Message = nullptr;
        w->Redraw = nullptr;
    }
    return w;
}

void DeleteControl(WINDOW* window)
{
    if (window) delete window;
}

// Accepts creation and declines every other message.
long Control_Message(WINDOW* window, int message, long a, long b, long c) { return message == MSG_CREATE ? 1 : 0; }

long Button_Message(WINDOW* window, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_CREATE: return 1;
    case MSG_LBUTTONDOWN: return 1;
    case MSG_LBUTTONUP: {
        // b and c are the pointer's position in the button.
        if (b < 0 || c < 0 || b >= Window_GetWidth(window) || c >= Window_GetHeight(window)) return 1;
        WINDOW* parent = Window_GetParent(window);
        // The parent receives the button's identifier in a.
        if (parent) Window_SendMessage(parent, MSG_BUTTON_PUSHED, long(Window_GetId(window)), 0, 0);
        return 1;
    }
    default: return 0;
    }
}

int Control_Redraw(WINDOW* window, int width, int height) { return 0; }

int Frame_Redraw(WINDOW* window, int width, int height)
{
    Window_FillRect(window, 0, 0, width, height, 0x303030);
    return 0;
}

// The prototype's text holds the class name, and its New, Delete, Message and Redraw are what the
// class's instances use.
void SetUp(WINDOW* prototype, const char* name, u32 tag, WINDOW_NEWPROC make, WINDOW_MESSAGEPROC message,
           WINDOW_REDRAWPROC redraw)
{
    prototype->text.Assign(name);
    prototype->New = make;
    prototype->Delete = DeleteControl;
    prototype->Message = message;
    prototype->Redraw = redraw;
    Window_RegisterClass(prototype, tag);
}

} // namespace

void Controls_RegisterClasses()
{
    SetUp(&Frame_Prototype, "FRAME", FRAME_TAG, NewControl, Control_Message, Frame_Redraw);
    SetUp(&Static_Prototype, "STATIC", STATIC_TAG, NewControl, Control_Message, Control_Redraw);
    SetUp(&Button_Prototype, "BUTTON", BUTTON_TAG, NewControl, Button_Message, Control_Redraw);
    SetUp(&TextField_Prototype, "TEXTFIELD", TEXTFIELD_TAG, NewControl, Control_Message, Control_Redraw);
    SetUp(&CheckBox_Prototype, "CHECKBOX", CHECKBOX_TAG, NewControl, Control_Message, Control_Redraw);
    SetUp(&Combo_Prototype, "COMBO", COMBO_TAG, NewControl, Control_Message, Control_Redraw);
    SetUp(&RgbColor_Prototype, "RGBCOLOR", RGBCOLOR_TAG, NewControl, Control_Message, Control_Redraw);
    SetUp(&Progress_Prototype, "PROGRESS", PROGRESS_TAG, NewProgress, Control_Message, Control_Redraw);
    Stack_Register();
}

int Frame_GetTitleBarHeight(WINDOW* window)
{
    RESOURCE_ENTRY* font = Window_GetFont(window);
    // A window without a font is measured with size 0.
    zvOskelBridge::FontMetrics metrics(font ? u32(font->request.size) : 0u);
    // The title bar is one line high plus 8 pixels.
    return metrics.lineMetrics() + 8;
}

void Frame_SetStyle(WINDOW* frame, u32 style)
{
    if (!Window_IsClass(frame, FRAME_TAG)) return;
    // Only the low 24 bits are kept. Bit 0 asks for a title bar and any of bits 7-9 for a
    // one-pixel border; style 0x81 gives a top margin of the title bar's height and 1 on the other
    // three sides.
    frame->style = style & 0xFFFFFF;
    bool border = (frame->style & 0x380) != 0;
    WINDOWLAYOUT& L = frame->clientLayout;
    L.marginTop = (frame->style & 1) ? Frame_GetTitleBarHeight(frame) : border ? 1 : 0;
    L.marginLeft = L.marginRight = L.marginBottom = border ? 1 : 0;
    // The client layout is set again with its own rectangle so the new margins take effect.
    Window_SetClientLayout(frame, L.x, L.y, L.width, L.height, L.flags);
    Window_Invalidate(frame);
}

void Progress_SetValue(WINDOW* bar, float value)
{
    if (!Window_IsClass(bar, PROGRESS_TAG)) return;
    auto* p = static_cast<PROGRESSBAR*>(bar);
    // An unchanged value causes no repaint.
    if (p->value == value) return;
    p->value = value;
    Window_Invalidate(bar);
}

long ScrollBar_HandleMessage(WINDOW* window, int message, long a, long b, long c) { return 0; }
