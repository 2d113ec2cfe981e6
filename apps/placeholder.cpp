// The placeholder main frame.
#include "apps/placeholder.h"

#include <cstdio>
#include <string>

#include "foundation/start.h"
#include "host/oswindow.h"
#include "host/pump.h"
#include "host/window_frame.h"
#include "render/bridge/label_view.h"
#include "windows/window.h"
#include "windows/window_msg.h"

using zvOskelBridge::Alignment;
using zvOskelBridge::LabelView;

// The application main that Placeholder_Main runs while its dispatch is installed; when null,
// nothing runs and the result is 0.
static int (*s_appMain)(int, char**);
static const char* s_programName = "";
static WINDOW* s_frame;
// The dispatch installed before ours: every message but MSG_CLOSE goes on to it, and it is put
// back when the run ends.
static HOSTPUMP_DISPATCH s_next;

// The two labels keep their layout between frames; one frame exists at a time.
static LabelView* s_title;
static LabelView* s_line;

static OSWindow* FrameOSWindow() { return Window_IsWindow(s_frame) ? s_frame->osWindow : nullptr; }

static void Dispatch(int code, long p1, long p2)
{
    // The frame's position and size are saved while its OS window still exists, then a quit is
    // requested; the close is not passed on.
    if (code == MSG_CLOSE) {
        if (OSWindow* os = FrameOSWindow()) Mac_SaveWindowFrame(os);
        Mac_RequestQuit();
        return;
    }
    if (s_next) s_next(code, p1, p2);
}

// For a 600x360 frame this gives {16, 132, 568, 48}: 16-pixel side margins, ending 48 pixels above
// the middle.
GFXRECT Placeholder_TitleBox(int width, int height) { return {16, height / 2 - 48, width - 32, 48}; }

static int Redraw(WINDOW* window, int width, int height)
{
    if (Gfx_Driver.FillRect) Gfx_Driver.FillRect(0, 0, width, height, PLACEHOLDER_FILL);
    // Before the labels exist, or after DestroyFrame, only the fill is drawn.
    if (!s_title || !s_line) return 0;
    GFXRECT title = Placeholder_TitleBox(width, height);
    s_title->setMaxSize(0, 0, title.width, title.height);
    s_title->draw(title.x, title.y);
    // The line gets the height below the title less a 16-pixel bottom margin: for a 360-high
    // frame, 360 - 180 - 16 = 164, drawn 12 pixels below the title box, at y 192.
    s_line->setMaxSize(0, 0, width - 32, height - (title.y + title.height) - 16);
    s_line->draw(16, title.y + title.height + 12);
    return 0;
}

WINDOW* Placeholder_CreateFrame(const char* programName)
{
    WINDOWLAYOUT frame;
    if (!Mac_GetInitialWindowFrame(&frame, 0, 0, 600, 360)) return nullptr;
    std::string name = programName ? programName : "";
    WINDOW* window = Window_Create(nullptr, name.c_str(), nullptr, 0, nullptr, frame);
    if (!window) return nullptr;
    // Labels of an earlier frame are deleted, so only one pair exists.
    delete s_title;
    delete s_line;
    // Centred across the frame; the title at its foot, the line below it.
    s_title = new LabelView(zvOskelBridge::makeBoldFont(32));
    s_title->setAlignment(Alignment::fromRaw(0xB0));
    s_title->setColor(PLACEHOLDER_TEXT);
    s_title->setText(name.c_str());
    s_line = new LabelView(zvOskelBridge::makeFont(16));
    s_line->setAlignment(Alignment::fromRaw(0x70));
    s_line->setWrapping(zvOskelBridge::Wrapping(1, 2));
    s_line->setColor(PLACEHOLDER_TEXT);
    // Any program name other than "Tavik Daemon" is called the editor.
    std::string line = "The " + std::string(name == "Tavik Daemon" ? "daemon" : "editor") +
                       " shell is not built yet; this frame stands in for it. Close it or press Ctrl+Q to quit.";
    s_line->setText(line.c_str());
    Window_SetRedrawProc(window, Redraw);
    Window_Invalidate(window);
    return window;
}

static void DestroyFrame()
{
    if (Window_IsWindow(s_frame)) Window_Destroy(s_frame);
    s_frame = nullptr;
    delete s_title;
    delete s_line;
    s_title = s_line = nullptr;
}

void Placeholder_SetAppMain(int (*appMain)(int, char**), const char* programName)
{
    s_appMain = appMain;
    s_programName = programName ? programName : "";
}

int Placeholder_Main(int argc, char** argv)
{
    s_frame = Placeholder_CreateFrame(s_programName);
    if (s_frame)
        fprintf(stderr,
                "%s: the window shows a placeholder frame (%dx%d at %d,%d) until the shell draws itself; close it "
                "or press Ctrl+Q to quit.\n",
                s_programName, s_frame->rect.width, s_frame->rect.height, s_frame->rect.x, s_frame->rect.y);
    s_next = HostPump_GetDispatch();
    HostPump_SetDispatch(Dispatch);
    // The frame and the wrapping dispatch exist for the whole run of appMain; the frame is
    // destroyed only after the earlier dispatch is back.
    int result = s_appMain ? s_appMain(argc, argv) : 0;
    HostPump_SetDispatch(s_next);
    DestroyFrame();
    return result;
}
