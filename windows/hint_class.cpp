// The HINT window class (the tooltip) and the BKG background class.
#include "render/resources/resource_manager.h"
#include "windows/hint.h"
#include "windows/window.h"

WINDOW Hint_Prototype;
WINDOW Bkg_Prototype;

HINT::HINT()
{
    // Instances take the class's procedures.
    Message = nullptr;
    // The HINT label draws in colour 0.
    Redraw = nullptr;
    label.setWrapping(zvOskelBridge::Wrapping(1, 2)); // words, ellipsis
    label.setColor(0);
}

HINT::~HINT() = default;

WINDOW* Hint_New() { return new HINT(); }

void Hint_Delete(WINDOW* window)
{
    // Deletes through the virtual destructor, so a HINT created by Hint_New is destroyed as a
    // HINT.
    if (window) delete window;
}

static HINT* AsHint(WINDOW* window)
{
    // Only a live window of the HINT class is treated as a HINT, so the static_cast never
    // reinterprets another window's record.
    return Window_IsWindow(window) && window->klass == &Hint_Prototype ? static_cast<HINT*>(window) : nullptr;
}

// Gives font size 0 when the window has no font.
static u32 FontSize(WINDOW* window) { return window->font ? u32(window->font->request.size) : 0; }

static void TakeText(HINT* hint, const string* text)
{
    // The text is kept twice, and the label shows savedText. MSG_SETFONT copies savedText back
    // into text.
    hint->text.AssignString(text);
    hint->savedText.AssignString(&hint->text);
    hint->label.setText(hint->savedText.text);
}

long Hint_Message(WINDOW* window, int message, long a, long b, long c)
{
    HINT* hint = AsHint(window);
    if (!hint) return 0;
    switch (message) {
    case MSG_CREATE:
        // A hint never takes focus. Its text comes in through a, and the label's font size follows
        // the window's font.
        hint->flags |= WINDOW_NOFOCUS;
        Window_SetTextAlign(hint, 0xD0);
        TakeText(hint, reinterpret_cast<const string*>(a));
        hint->label.setFontSize(FontSize(hint));
        return 1;
    // MSG_SETTEXT replaces both copies and the label text, and reports 0.
    case MSG_SETTEXT: TakeText(hint, reinterpret_cast<const string*>(a)); return 0;
    case MSG_GETTEXT:
        // The text is copied into a when a buffer is given. The returned pointer is what
        // Window_SetHintString compares against the new hint.
        if (a) reinterpret_cast<string*>(a)->AssignString(&hint->text);
        return long(&hint->text);
    case MSG_SETFONT:
        hint->text.AssignString(&hint->savedText);
        hint->label.setFontSize(FontSize(hint));
        return 1;
    case MSG_MOUSE_HIT: return -1; // the hint never takes the pointer from the window under it
    default: return 0;
    }
}

int Hint_Redraw(WINDOW* window, int width, int height)
{
    // Only a HINT is drawn as one; anything else is refused rather than read
    // as a record it is not.
    HINT* hint = AsHint(window);
    if (!hint) return 0;
    // After the background fill, four one-pixel strips form the border: the top row, the left and
    // right columns between, and the bottom row.
    Window_FillRect(hint, 0, 0, width, height, 0x807A5F);
    if (Gfx_Driver.FillRect) {
        Gfx_Driver.FillRect(0, 0, width, 1, 0);
        Gfx_Driver.FillRect(0, 1, 1, height - 2, 0);
        Gfx_Driver.FillRect(width - 1, 1, 1, height - 2, 0);
        Gfx_Driver.FillRect(0, height - 1, width, 1, 0);
    }
    // The label sits inside the border. For example, a 100 x 20 hint lays out text in 98 x 18,
    // drawn from (1, 1).
    hint->label.setMaxSize(0, 0, width - 2, height - 2);
    hint->label.setFontSize(FontSize(hint));
    // The alignment is read from the window's text-align bits, which MSG_CREATE sets.
    hint->label.setAlignment(zvOskelBridge::Alignment::fromRaw(hint->flags & WINDOW_TEXTALIGN));
    hint->label.draw(1, 1);
    return 0;
}

static WINDOW* Bkg_New()
{
    WINDOW* w = Window_NewPlain();
    if (w) {
        // As with HINT, nulling the procedures makes instances use the BKG class's procedures.
        w->Message = nullptr;
        w->Redraw = nullptr;
    }
    return w;
}

// BKG accepts MSG_CREATE and handles nothing else.
long Bkg_Message(WINDOW* window, int message, long a, long b, long c) { return message == MSG_CREATE ? 1 : 0; }

int Bkg_Redraw(WINDOW* window, int width, int height)
{
    // BKG only fills its whole area with one colour.
    Window_FillRect(window, 0, 0, width, height, 0x515151);
    return 0;
}

static void SetUp(WINDOW* prototype, const char* name, WINDOW_NEWPROC make, WINDOW_DELETEPROC remove,
                  WINDOW_MESSAGEPROC message, WINDOW_REDRAWPROC redraw)
{
    // The name is stored in the prototype's text, together with the four class procedures.
    prototype->text.Assign(name);
    prototype->New = make;
    prototype->Delete = remove;
    prototype->Message = message;
    prototype->Redraw = redraw;
}

void Hint_RegisterClasses()
{
    // The prototypes are filled in before registration; BKG is registered first, then HINT.
    SetUp(&Bkg_Prototype, "BKG", Bkg_New, Window_DefaultDelete, Bkg_Message, Bkg_Redraw);
    SetUp(&Hint_Prototype, "HINT", Hint_New, Hint_Delete, Hint_Message, Hint_Redraw);
    // HINT ends up first, class tag 0.
    Window_RegisterClass(&Bkg_Prototype, 0);
    Window_RegisterClass(&Hint_Prototype, 0);
}
