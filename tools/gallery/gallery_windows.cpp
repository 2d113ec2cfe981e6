// The gallery's two top-level frames: every control of the toolkit in the
// first, with a drag source, a scrolled list and a context menu; two drop
// targets in the second.
#include <cstdio>

#include "controls/alert.h"
#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/dragdrop.h"
#include "controls/frame.h"
#include "controls/keyrec.h"
#include "controls/menu.h"
#include "controls/progress.h"
#include "controls/scrollbar.h"
#include "host/pump.h"
#include "render/resources/resource_manager.h"
#include "tools/gallery/gallery.h"
#include "windows/input.h"
#include "windows/modal.h"
#include "windows/window.h"

namespace {

// Ids of the controls. The hundreds digit groups them by kind: buttons 1xx, checkboxes 2xx,
// progress bars 3xx, and so on up to the drop targets at 8xx. Notifications carry these ids in a,
// and Gallery_ClassOf maps an id back to its control's class name.
enum : u32 {
    ID_PUSH = 101,
    ID_DISABLED = 102,
    ID_PICTURE = 103,
    ID_ALERT = 104,
    ID_SMALL_BOX = 201,
    ID_LARGE_BOX = 202,
    ID_UPLOAD = 301,
    ID_PLAIN_BAR = 302,
    ID_SHORTCUT = 401,
    ID_LIST = 501,
    ID_SOURCE = 601,
    ID_MENU_AREA = 701,
    ID_TARGET_A = 801,
    ID_TARGET_B = 802,
};

// The table ends with an entry whose label is null, and both "-" rows carry command 0. Menu_Popup
// is given the frame as its owner, and the frame's MSG_COMMAND case prints a MENU line.
const MENUENTRY kContextMenu[] = {
    {"Copy", nullptr, FOURCC("copy")},
    {"Cut", nullptr, FOURCC("cut ")},
    {"Paste", nullptr, FOURCC("past")},
    {"-", nullptr, 0},
    {"Delete", nullptr, FOURCC("del ")},
    {"Duplicate", nullptr, FOURCC("dupl")},
    {"-", nullptr, 0},
    {"Bring to Front", nullptr, FOURCC("fron")},
    {"Send to Back", nullptr, FOURCC("back")},
    {nullptr, nullptr, 0},
};

const char* ClassOf(WINDOW* parent, long id) { return Gallery_ClassOf(parent, id); }

// MakeFrame installs this handler on both top-level frames. Each notification is printed with the
// class of the child found by the id in a. Returning 1 marks a message as handled, and every other
// message goes on to the FRAME class.
long Frame_GalleryMessage(WINDOW* frame, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_BUTTON_PUSHED:
    case MSG_ITEM_CHECKED:
    case MSG_ITEM_SELECTED:
        Gallery_Print(ClassOf(frame, a), a, Window_MessageName(message), b, c);
        // The alert is opened from inside the handler. The RESULT line is printed after Alert
        // returns, with its return value and the alert button's id.
        if (message == MSG_BUTTON_PUSHED && a == ID_ALERT) {
            int result =
                Alert("Gallery", "Keep the changes made to the layout?", ALERT_YES | ALERT_NO | ALERT_CANCEL, frame);
            Gallery_Print("ALERT", a, "RESULT", result, 0);
        }
        return 1;
    case MSG_COMMAND: Gallery_Print("MENU", a, Window_MessageName(message), b, c); return 1;
    case MSG_CLOSE:
        Gallery_Print("FRAME", Window_GetId(frame), Window_MessageName(message), b, c);
        Mac_RequestQuit();
        return 1;
    default: return Window_CallClassMessage(frame, message, a, b, c);
    }
}

// A right click on the area opens the context menu at the pointer.
long MenuArea_Message(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_RBUTTONUP) {
        // The cursor arrives in a and is passed on unchanged. The menu is owned by the area's
        // parent frame, so the frame receives its command.
        Menu_Popup(Window_GetParent(window), reinterpret_cast<CURSOR*>(a), kContextMenu, -1);
        return 1;
    }
    return Window_CallClassMessage(window, message, a, b, c);
}

// Pressing the source drags the value 42 (its picture: the large tick).
long Source_Message(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_LBUTTONDOWN) {
        // The tick picture is fetched on each press and released once Window_DoDragDrop has
        // returned. The DRAG RESULT line is printed with that call's return value. The b and c
        // arguments are passed on narrowed to int.
        RESOURCE_ENTRY* picture = Resource_GetBitmap(&Resource_Manager, "api/checkbox_tick");
        int result = Window_DoDragDrop(reinterpret_cast<CURSOR*>(a), static_cast<BITMAP*>(picture->data), 42, int(b),
                                       int(c), window);
        Resource_Release(&Resource_Manager, picture);
        Gallery_Print("DRAG", ID_SOURCE, "RESULT", result, 0);
        return 1;
    }
    return Window_CallClassMessage(window, message, a, b, c);
}

// A target takes every drag and answers a drop with the value plus its id.
long Target_Message(WINDOW* window, int message, long a, long b, long c)
{
    switch (message) {
    // Answering 1 on enter, whatever is dragged, accepts every drag.
    case MSG_DRAG_ENTER: return 1;
    case MSG_DRAG_DROP:
        // The answer is the dropped value plus the target's id. For example, the source's 42
        // dropped on Target A gives 42 + 801 = 843, and on Target B 844.
        Gallery_Print(window->text.text, Window_GetId(window), Window_MessageName(message), a, 0);
        return a + Window_GetId(window);
    default: return Window_CallClassMessage(window, message, a, b, c);
    }
}

// The list: 60 rows of text in a window scrolled by its vertical bar.
long List_Message(WINDOW* window, int message, long a, long b, long c)
{
    // The scroll-bar code sees every message first. Any nonzero result means it consumed the
    // message, and that result is returned unchanged.
    long consumed = ScrollBar_HandleMessage(window, message, a, b, c);
    if (consumed) return consumed;
    // A MSG_VSCROLL_SET that the bars left unconsumed is printed with its a value and answered 0.
    if (message == MSG_VSCROLL_SET) {
        Gallery_Print("LIST", ID_LIST, Window_MessageName(message), a, 0);
        return 0;
    }
    // The list is made with no class name, so there is no class handler to fall back on.
    // MSG_CREATE gets 1 and everything else gets 0.
    return message == MSG_CREATE ? 1 : 0;
}

int List_Redraw(WINDOW* window, int width, int height)
{
    // Fills the whole window dark grey. The rows are STATIC children, and the scroll bars are
    // painted over them by the overlay painter.
    Gfx_Driver.FillRect(0, 0, width, height, 0x404040);
    return 0;
}

WINDOWLAYOUT At(int x, int y, int w, int h) { return Window_MakeLayout(x, y, w, h, 0); }

WINDOW* Make(const char* className, const char* text, WINDOW* parent, u32 id, int x, int y, int w, int h)
{
    return Window_Create(className, text, parent, int(id), {}, At(x, y, w, h));
}

void Place(const char* name, WINDOW* window) { Gallery_Place(name, window); }

// Returns null only when the FRAME itself cannot be made. Otherwise the frame gets the gallery
// style and Frame_GalleryMessage as its message proc.
WINDOW* MakeFrame(const char* title, u32 id, int x, int y, int w, int h)
{
    WINDOW* frame = Make("FRAME", title, nullptr, id, x, y, w, h);
    if (!frame) return nullptr;
    Frame_SetStyle(frame, 0x1C5);
    Window_SetMessageProc(frame, Frame_GalleryMessage, 0);
    return frame;
}

// Places every control at fixed positions in the frame's coordinates, then prints PLACE lines for
// the ones a test needs to find on screen.
void FillControls(WINDOW* frame)
{
    Make("STATIC", "Controls of the toolkit. Click, drag, right-click and press keys; every notification is printed.",
         frame, 0, 12, 8, 440, 32);
    WINDOW* push = Make("BUTTON", "Push", frame, ID_PUSH, 12, 48, 100, 26);
    WINDOW* disabled = Make("BUTTON", "Disabled", frame, ID_DISABLED, 120, 48, 100, 26);
    Window_Enable(disabled, 0);
    WINDOW* picture = Make("BUTTON", "", frame, ID_PICTURE, 228, 48, 40, 26);
    // The bitmap entry is handed to the button and released right after, the same way the drag
    // source releases its picture.
    RESOURCE_ENTRY* tick = Resource_GetBitmap(&Resource_Manager, "api/checkbox_tick");
    Button_SetImages(picture, tick, nullptr, nullptr, nullptr);
    Resource_Release(&Resource_Manager, tick);
    WINDOW* alert = Make("BUTTON", "Alert...", frame, ID_ALERT, 276, 48, 100, 26);

    WINDOW* small = Make("CHECKBOX", "Small box", frame, ID_SMALL_BOX, 12, 86, 140, 16);
    WINDOW* large = Make("CHECKBOX", "Large box", frame, ID_LARGE_BOX, 160, 84, 140, 20);
    Checkbox_SetCheck(large, 1);

    WINDOW* upload = Make("PROGRESS", "Uploading the layout", frame, ID_UPLOAD, 12, 114, 250, 36);
    Progress_SetStyle(upload, 3);
    Progress_SetValue(upload, 0.42f);
    WINDOW* bar = Make("PROGRESS", "", frame, ID_PLAIN_BAR, 276, 124, 176, 20);
    Progress_SetValue(bar, 0.75f);

    WINDOW* shortcut = Make("KEYREC", "", frame, ID_SHORTCUT, 12, 162, 160, 22);
    KeyRec_SetStyle(shortcut, 1);

    // A window with a null class name, so only the procs set on the next line handle its messages
    // and drawing.
    WINDOW* list = Window_Create(nullptr, "", frame, ID_LIST, {}, At(12, 196, 250, 150));
    Window_SetProcs(list, List_Message, List_Redraw, 0);
    // A plain window is not told it was created; the bars take their size then.
    List_Message(list, MSG_CREATE, 0, 0, 0);
    // Drawn over the rows.
    Window_SetOverlayPainter(list, ScrollBar_Redraw);
    // Sixty rows, each 20 px tall, stack to 1200 px, far more than the list's 150-px height.
    for (int i = 0; i < 60; i++) {
        char row[32];
        snprintf(row, sizeof row, "Row %d", i + 1);
        Make("STATIC", row, list, 0, 4, i * 20, 220, 20);
    }
    // The scroll size matches the rows: 60 × 20 = 1200 high, and 230 wide to cover rows at x 4
    // with width 220, since 4 + 220 = 224.
    Window_SetScrollSize(list, 230, 60 * 20);

    WINDOW* source = Make("STATIC", "Drag me", frame, ID_SOURCE, 276, 196, 120, 50);
    Window_SetMessageProc(source, Source_Message, 0);
    WINDOW* area = Make("STATIC", "Right-click here", frame, ID_MENU_AREA, 276, 156, 176, 32);
    Window_SetMessageProc(area, MenuArea_Message, 0);

    Place("push", push);
    Place("disabled", disabled);
    Place("alert", alert);
    Place("small", small);
    Place("list", list);
    Place("source", source);
    Place("menu", area);
    Place("frame", frame);
}

} // namespace

// Looks up the child of parent whose id matches. It gives that child's class name, or "WINDOW"
// when no child has the id or the child has no class.
const char* Gallery_ClassOf(WINDOW* parent, long id)
{
    WINDOW* w = Window_FindById(parent, u32(id));
    return w && w->klass ? w->klass->text.text : "WINDOW";
}

// Prints "PLACE name x y width height" using screen coordinates. This function does not flush; the
// builders call fflush once they are done.
void Gallery_Place(const char* name, WINDOW* window)
{
    WINDOWRECT r;
    Window_GetScreenRect(window, &r);
    printf("PLACE %s %d %d %d %d\n", name, r.x, r.y, r.width, r.height);
}

void Gallery_Print(const char* className, long id, const char* message, long b, long c)
{
    // A null message name prints as "?". Each line is flushed at once, so anything reading stdout
    // sees it without waiting.
    printf("%s %ld %s %ld %ld\n", className, id, message ? message : "?", b, c);
    fflush(stdout);
}

WINDOW* Gallery_Build(int rows, WINDOW** second)
{
    WINDOW* controls = MakeFrame("Controls I", 1, 40, 40, 480, 400);
    WINDOW* targets = MakeFrame("Drop targets", 2, 560, 40, 260, 220);
    if (!controls || !targets) return nullptr;
    FillControls(controls);
    WINDOW* a = Make("STATIC", "Target A", targets, ID_TARGET_A, 12, 12, 110, 80);
    WINDOW* b = Make("STATIC", "Target B", targets, ID_TARGET_B, 130, 12, 110, 80);
    Window_SetMessageProc(a, Target_Message, 0);
    Window_SetMessageProc(b, Target_Message, 0);
    Place("targetA", a);
    Place("targetB", b);
    *second = Gallery_BuildControlsII(rows);
    if (!*second) return nullptr;
    fflush(stdout);
    return controls;
}
