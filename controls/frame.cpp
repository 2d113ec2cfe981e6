// Stand-in FRAME: a plain grey window whose style sets its client margins.
#include "controls/frame.h"

#include "controls/registration.h"
#include "render/bridge/font_metrics.h"
#include "render/resources/resource_manager.h"

namespace {

WINDOW Frame_Prototype;

int Frame_Redraw(WINDOW* window, int width, int height)
{
    Window_FillRect(window, 0, 0, width, height, 0x303030);
    return 0;
}

} // namespace

void Frame_Register() { Control_RegisterStandIn(&Frame_Prototype, "FRAME", FOURCC("_FRM"), nullptr, Frame_Redraw); }

int Frame_GetTitleBarHeight(WINDOW* window)
{
    RESOURCE_ENTRY* font = Window_GetFont(window);
    zvOskelBridge::FontMetrics metrics(font ? u32(font->request.size) : 0u);
    return metrics.lineMetrics() + 8;
}

void Frame_SetStyle(WINDOW* frame, u32 style)
{
    if (!Control_Cast(frame, &Frame_Prototype)) return;
    frame->style = style & 0xFFFFFF;
    bool border = (frame->style & 0x380) != 0;
    WINDOWLAYOUT& L = frame->clientLayout;
    L.marginTop = (frame->style & 1) ? Frame_GetTitleBarHeight(frame) : border ? 1 : 0;
    L.marginLeft = L.marginRight = L.marginBottom = border ? 1 : 0;
    Window_SetClientLayout(frame, L.x, L.y, L.width, L.height, L.flags);
    Window_Invalidate(frame);
}
