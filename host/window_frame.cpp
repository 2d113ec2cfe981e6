// Placing the main window. Stored values are untrusted: the identifier is
// ended within its 512 bytes and the sums are done in 64 bits.
#include <algorithm>
#include <climits>
#include <cstring>

#include "host/display_list.h"
#include "host/oswindow.h"
#include "host/prefs.h"
#include "host/window_frame.h"

static const char KEY[] = "WindowV2";

// The display list holds at most this many; the walks stop there even when a
// host repeats an id.
static const u32 DISPLAYS_MAX = 256;

u32 WindowFrame_DisplayOf(i32 x, i32 y, i32 width, i32 height)
{
    u32 best = 0;
    i64 bestArea = 0;
    for (u32 id = Sys_GetMainDisplay(), n = 0; id && n < DISPLAYS_MAX; id = Sys_GetNextDisplay(id), n++) {
        DISPLAYINFO d;
        if (!Sys_GetDisplayInfo(id, &d)) continue;
        i64 w = std::min<i64>(i64(d.x) + d.width, i64(x) + width) - std::max<i64>(d.x, x);
        i64 h = std::min<i64>(i64(d.y) + d.height, i64(y) + height) - std::max<i64>(d.y, y);
        i64 area = w > 0 && h > 0 ? w * h : 0;
        // A later display wins only with a strictly larger area.
        if (area > bestArea) {
            bestArea = area;
            best = id;
        }
    }
    return best ? best : Sys_GetMainDisplay();
}

static bool FindDisplay(const char* uuid, DISPLAYINFO* out)
{
    for (u32 id = Sys_GetMainDisplay(), n = 0; id && n < DISPLAYS_MAX; id = Sys_GetNextDisplay(id), n++)
        if (Sys_GetDisplayInfo(id, out) && out->uuid[0] && strcmp(out->uuid, uuid) == 0) return true;
    return false;
}

bool WindowFrame_Initial(const void* saved, size_t savedSize, WINDOWLAYOUT* out, int preferredWidth,
                         int preferredHeight, int minWidth, int minHeight)
{
    if (!out || minWidth < 1 || minHeight < 1) return false;
    bool preferred = preferredWidth != 0 || preferredHeight != 0;
    if (preferred && (preferredWidth < minWidth || preferredHeight < minHeight)) return false;

    WINDOWFRAME frame;
    bool valid = false;
    if (saved && savedSize == sizeof frame) {
        memcpy(&frame, saved, sizeof frame);
        frame.uuid[sizeof frame.uuid - 1] = 0;
        valid = frame.width >= 1 && frame.height >= 1;
    }
    DISPLAYINFO d;
    bool found = valid && frame.uuid[0] && FindDisplay(frame.uuid, &d);
    if (!found && !Sys_GetDisplayInfo(Sys_GetMainDisplay(), &d)) return false;
    i64 vx = d.visibleX, vy = d.visibleY, vw = d.visibleWidth, vh = d.visibleHeight;
    if (vw <= 0 || vh <= 0) return false;

    i64 mw = std::min<i64>(minWidth, vw), mh = std::min<i64>(minHeight, vh);
    i64 qx, qy, qw, qh;
    if (valid) {
        qx = frame.x, qy = frame.y, qw = frame.width, qh = frame.height;
    } else if (preferred) {
        qw = std::min<i64>(preferredWidth, vw);
        qh = std::min<i64>(preferredHeight, vh);
        qx = (vw - qw) / 2;
        qy = (vh - qh) / 2;
    } else {
        i64 mx = std::min<i64>((vw - mw) / 2, 16), my = std::min<i64>((vh - mh) / 2, 16);
        qx = mx, qy = my, qw = vw - 2 * mx, qh = vh - 2 * my;
    }
    i64 w = std::max(std::min(qw, vw), mw);
    i64 h = std::max(std::min(qh, vh), mh);
    i64 x = std::max(std::min(vx + qx, vx + vw - w), vx);
    i64 y = std::max(std::min(vy + qy, vy + vh - h), vy);

    *out = WINDOWLAYOUT();
    out->x = i32(x);
    out->y = i32(y);
    out->width = i32(w);
    out->height = i32(h);
    out->minWidth = i32(mw);
    out->minHeight = i32(mh);
    out->maxWidth = INT_MAX;
    out->maxHeight = INT_MAX;
    return true;
}

bool Mac_GetInitialWindowFrame(WINDOWLAYOUT* out, int preferredWidth, int preferredHeight, int minWidth, int minHeight)
{
    WINDOWFRAME frame;
    bool have = Mac_ReadPrefData(KEY, &frame, sizeof frame) == 1;
    return WindowFrame_Initial(have ? &frame : nullptr, have ? sizeof frame : 0, out, preferredWidth, preferredHeight,
                               minWidth, minHeight);
}

void Mac_KeepOSWindowOnScreen(OSWindow* window)
{
    if (!window || window != Mac_GetMainOSWindow() || !window->owner) return;
    DISPLAYINFO d;
    if (!Sys_GetDisplayInfo(WindowFrame_DisplayOf(window->x, window->y, window->width, window->height), &d)) return;
    i64 vx = d.visibleX, vy = d.visibleY, vw = d.visibleWidth, vh = d.visibleHeight;
    if (vw < 1 || vh < 1) return;
    int minW, minH;
    HostWindow_GetOwnerMinimumSize(window, &minW, &minH);
    i64 w = std::max<i64>(std::min<i64>(window->width, vw), std::min<i64>(minW, vw));
    i64 h = std::max<i64>(std::min<i64>(window->height, vh), std::min<i64>(minH, vh));
    i64 x = std::max<i64>(std::min<i64>(window->x, vx + vw - 62), vx - w + 62);
    i64 y = std::max<i64>(std::min<i64>(window->y, vy + vh - 62), vy);
    if (x != window->x || y != window->y) Mac_MoveOSWindow(nullptr, window, i32(x), i32(y));
    if (w != window->width || h != window->height) Mac_ResizeOSWindow(nullptr, window, i32(w), i32(h));
}

void Mac_SaveWindowFrame(OSWindow* window)
{
    if (!window) return;
    DISPLAYINFO d;
    if (!Sys_GetDisplayInfo(WindowFrame_DisplayOf(window->x, window->y, window->width, window->height), &d) ||
        d.visibleWidth < 1 || d.visibleHeight < 1)
        return;
    if (window->width < 1 || window->height < 1) return;
    WINDOWFRAME frame;
    memset(&frame, 0, sizeof frame);
    strncpy(frame.uuid, d.uuid, sizeof frame.uuid - 1);
    frame.x = i32(i64(window->x) - d.visibleX);
    frame.y = i32(i64(window->y) - d.visibleY);
    frame.width = window->width;
    frame.height = window->height;
    Mac_WritePrefData(KEY, &frame, sizeof frame);
}

int WindowFrame_EdgesAt(i32 width, i32 height, i32 x, i32 y)
{
    if (width < 1 || height < 1 || x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Each axis grabs the edge it is nearer to, so that a small window's
    // bands never overlap.
    auto side = [](i32 at, i32 size, i32 band, int low, int high) {
        if (at < size - 1 - at) return at < band ? low : 0;
        return at >= size - band ? high : 0;
    };
    int h = side(x, width, WINDOWFRAME_BORDER, WINDOWFRAME_LEFT, WINDOWFRAME_RIGHT);
    int v = side(y, height, WINDOWFRAME_BORDER, WINDOWFRAME_TOP, WINDOWFRAME_BOTTOM);
    if (!h && !v) return 0;
    if (!v) v = side(y, height, WINDOWFRAME_CORNER, WINDOWFRAME_TOP, WINDOWFRAME_BOTTOM);
    if (!h) h = side(x, width, WINDOWFRAME_CORNER, WINDOWFRAME_LEFT, WINDOWFRAME_RIGHT);
    return h | v;
}

// One axis: the start (position, size) with its low or high edge moved by d.
static void SizeAxis(i64 pos, i64 size, bool low, bool high, i64 d, i64 minimum, i32* outPos, i32* outSize)
{
    i64 p = pos, s = size;
    if (low) {
        s = std::max(size - d, minimum);
        p = pos + size - s;
    } else if (high) {
        s = std::max(size + d, minimum);
    }
    *outPos = i32(std::clamp<i64>(p, INT_MIN, INT_MAX));
    *outSize = i32(std::min<i64>(s, INT_MAX));
}

GFXRECT WindowFrame_Sized(GFXRECT start, int edges, i32 dx, i32 dy, i32 minWidth, i32 minHeight)
{
    GFXRECT r = start;
    SizeAxis(start.x, start.width, edges & WINDOWFRAME_LEFT, edges & WINDOWFRAME_RIGHT, dx, std::max(minWidth, 1), &r.x,
             &r.width);
    SizeAxis(start.y, start.height, edges & WINDOWFRAME_TOP, edges & WINDOWFRAME_BOTTOM, dy, std::max(minHeight, 1),
             &r.y, &r.height);
    return r;
}

int WindowFrame_EdgeCursor(int edges)
{
    bool h = edges & (WINDOWFRAME_LEFT | WINDOWFRAME_RIGHT), v = edges & (WINDOWFRAME_TOP | WINDOWFRAME_BOTTOM);
    if (h && v) return ((edges & WINDOWFRAME_LEFT) != 0) == ((edges & WINDOWFRAME_TOP) != 0) ? 5 : 6;
    if (h) return 2;
    if (v) return 3;
    return -1;
}

static float s_backingScale = 1.0f;
static void (*s_scaleChanged)(float scale);

float Mac_GetBackingScale() { return s_backingScale; }

void HostWindow_SetBackingScaleHook(void (*changed)(float scale)) { s_scaleChanged = changed; }

static void SetScale(float scale)
{
    if (!(scale > 0.0f) || scale == s_backingScale) return;
    s_backingScale = scale;
    if (s_scaleChanged) s_scaleChanged(scale);
}

void Mac_InitBackingScale()
{
    WINDOWFRAME frame;
    DISPLAYINFO d;
    bool valid = Mac_ReadPrefData(KEY, &frame, sizeof frame) == 1 && frame.width >= 1 && frame.height >= 1;
    if (valid) frame.uuid[sizeof frame.uuid - 1] = 0;
    if (!(valid && frame.uuid[0] && FindDisplay(frame.uuid, &d)) && !Sys_GetDisplayInfo(Sys_GetMainDisplay(), &d))
        return; // no display information: the factor stays
    SetScale(d.scale > 0.0f ? d.scale : 1.0f);
}

void HostWindow_BackingScaleSeen(OSWindow* window, float scale)
{
    if (window && window == Mac_GetMainOSWindow()) SetScale(scale);
}
