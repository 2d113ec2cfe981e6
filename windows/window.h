// WINDOW: one node of the window tree. A window has a class given by a
// prototype and is driven by its procedures; messages are plain integers
// delivered synchronously. Windows are handled by raw pointer, and every
// operation first checks that the pointer is a live window (a tracked block
// tagged '_WND'); a null, stale or foreign pointer makes it do nothing and
// return the neutral value.
#pragma once

#include <climits>
#include <functional>

#include "foundation/base.h"
#include "foundation/geometry.h"
#include "foundation/list.h"
#include "foundation/str.h"
#include "windows/cursor.h"
#include "render/gfx.h"
#include "windows/window_msg.h"

struct WINDOW;
struct TIMER;
struct OSWindow;
struct RESOURCE_ENTRY;
class PROPERTY;

constexpr u32 WINDOW_TAG = FOURCC("_WND");
constexpr u32 CURSOR_TAG = FOURCC("_CUR");

typedef GFXRECT WINDOWRECT;

typedef WINDOW* (*WINDOW_NEWPROC)();
typedef void (*WINDOW_DELETEPROC)(WINDOW* window);
typedef long (*WINDOW_MESSAGEPROC)(WINDOW* window, int message, long a, long b, long c);
typedef int (*WINDOW_REDRAWPROC)(WINDOW* window, int width, int height);
typedef std::function<void(WINDOW*)> WINDOW_INIT;

// Flags word of a window.
enum : u32 {
    WINDOW_VISIBLE = 0x1,
    WINDOW_DISABLED = 0x2,
    WINDOW_TRANSPARENT = 0x4, // does not cover its parent; dirt climbs through it
    WINDOW_TEXTALIGN = 0xF0,
    WINDOW_HSCROLL = 0x100, // horizontal scroll bar shown
    WINDOW_VSCROLL = 0x200,
    WINDOW_NOFOCUS = 0x400,
    WINDOW_AUTOID = 0x800,
    WINDOW_META = 0x1000,
    WINDOW_HSCROLL_ALWAYS = 0x2000,
    WINDOW_VSCROLL_ALWAYS = 0x4000,
    WINDOW_DESTROYING = 0x40000,
    WINDOW_MODAL = 0x400000,
    WINDOW_DIRTY = 0x800000,
};

// Layout flags: alignment per axis (0 left/top, 1 right/bottom, 2 centre,
// 3 stretch) and percentage bits.
enum : u32 {
    LAYOUT_LEFT = 0x00,
    LAYOUT_RIGHT = 0x01,
    LAYOUT_HCENTER = 0x02,
    LAYOUT_HSTRETCH = 0x03,
    LAYOUT_XPERCENT = 0x04,
    LAYOUT_WPERCENT = 0x08,
    LAYOUT_TOP = 0x00,
    LAYOUT_BOTTOM = 0x10,
    LAYOUT_VCENTER = 0x20,
    LAYOUT_VSTRETCH = 0x30,
    LAYOUT_YPERCENT = 0x40,
    LAYOUT_HPERCENT = 0x80,
    LAYOUT_STRETCH = 0x33,
};

// Named 64-bit values of a window (names of at most 15 characters).
struct PROPERTYLIST : bs_list<PROPERTYLIST, PROPERTY> {};

class PROPERTY : public bs_cstring<16, PROPERTYLIST, PROPERTY> {
public:
    u64 value = 0;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

// The offscreen layer of a zoomed window: a bitmap header made by the render
// pass (allocated with Sys_Calloc, freed with Sys_Free) and the callback that
// releases what the driver attached to it.
typedef void (*WINDOWLAYER_RELEASE)(void* context, long a, long b, long c);

struct WINDOWLAYER {
    BITMAP bitmap;
    WINDOWLAYER_RELEASE release;
    void* context;
};

struct WINDOW : list<WINDOW, WINDOW>, element<WINDOW, WINDOW> {
    WINDOW* klass = nullptr; // the class prototype; null for plain windows and prototypes
    u32 flags = 0;           // in a prototype: the class tag
    WINDOWRECT rect = {};    // in the parent's client coordinates
    WINDOWLAYOUT layout = {};
    WINDOWRECT clientRect = {}; // relative to the window's origin
    WINDOWLAYOUT clientLayout = {};
    i32 scrollX = 0, scrollY = 0, contentWidth = 0, contentHeight = 0;
    i32 screenX = 0, screenY = 0;               // origin in unscaled screen units
    float zoom = 1.0f;                          // of the window's content
    float scale = 1.0f;                         // product of the ancestors' zooms
    float screenOffsetX = 0, screenOffsetY = 0; // device = screen position x scale + offset
    WINDOWRECT dirtyRect = {};                  // pending repaint area of a top-level window
    u8 dirtyValid = 0;
    u32 childrenMarked = 0; // paint stamp at which every child was last marked dirty
    WINDOWLAYER* layer = nullptr;
    i32 layerWidth = 0, layerHeight = 0;
    i32 layerScaleLevel = -1; // -1: never rendered
    u8 layerOn = 0;
    u8 layerStale = 0;
    u8 scrollBarSize = 0;
    u8 scrollBarPart = 0;
    u16 scrollBarGrab = 0;
    PROPERTYLIST properties;
    CURSORLIST cursors;
    TIMER* timer = nullptr;
    u32 id = 0;
    u32 group = 0; // 1..255, 0 = none
    RESOURCE_ENTRY* font = nullptr;
    u32 style = 0;
    u64 userData[4] = {};
    OSWindow* osWindow = nullptr; // top-level windows only
    cstring<256> text;            // in a prototype: the class name
    cstring<256> hint;
    WINDOW_NEWPROC New;
    WINDOW_DELETEPROC Delete;
    WINDOW_MESSAGEPROC Message;
    WINDOW_REDRAWPROC Redraw;
    WINDOW_REDRAWPROC OverlayPainter = nullptr;

    WINDOW();
    virtual ~WINDOW();
    WINDOW(const WINDOW&) = delete;
    WINDOW& operator=(const WINDOW&) = delete;

    // Instances are zeroed tracked blocks tagged '_WND' (null when out of memory).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

// Window-system references (main thread only).
struct WINDOWGLOBALS {
    WINDOW* root = nullptr; // parent of all top-level windows
    WINDOW* focus = nullptr;
    WINDOW* prevFocus = nullptr;
    WINDOW* hover = nullptr;       // set by cursor routing
    CURSOR* hoverCursor = nullptr; // the cursor routed last, and its device point
    i32 hoverX = 0, hoverY = 0;
    WINDOW* marked = nullptr;
    WINDOW* hintWindow = nullptr; // the open hint window
    WINDOW* hintTarget = nullptr;
    u32 hintCloseTime = 0; // ms
    RESOURCE_ENTRY* defaultFont = nullptr;
    CURSOR* mouse = nullptr; // the system mouse cursor
    CURSORLIST windowless;   // cursors over no window
    CURSORLIST spare;
    u32 invalidateMode = 1;        // 1: dirt climbs only through transparent windows
    u8 repaint = 0;                // read and cleared by the frame
    WINDOW* layerWindow = nullptr; // the window whose layer is being painted
    u32 destroyCount = 0;          // windows destroyed so far, for callers that run class code
    // Changes whenever a frame or a layer clears a dirty flag, a stale layer,
    // a pending rectangle or the repaint flag: marks made since the last
    // change still stand.
    u32 paintStamp = 1;
};

extern WINDOWGLOBALS Window_Globals;
// Its children are the registered prototypes, the most recent first.
extern WINDOW Window_ClassList;

// Record, classes and procedures.
bool Window_IsWindow(const WINDOW* window);
int Window_RegisterClass(WINDOW* prototype, u32 tag);
long Window_SendMessage(WINDOW* window, int message, long a, long b, long c);
long Window_CallClassMessage(WINDOW* window, int message, long a, long b, long c);
int Window_CallClassRedraw(WINDOW* window, int width, int height);
int Window_IsClass(WINDOW* window, u32 tag);
WINDOW* Window_CastClass(WINDOW* window, u32 tag);
void Window_SetProcs(WINDOW* window, WINDOW_MESSAGEPROC message, WINDOW_REDRAWPROC redraw, int init);
void Window_SetMessageProc(WINDOW* window, WINDOW_MESSAGEPROC message, int init);
void Window_SetRedrawProc(WINDOW* window, WINDOW_REDRAWPROC redraw);
WINDOW_MESSAGEPROC Window_GetMessageProc(WINDOW* window);
WINDOW_REDRAWPROC Window_GetRedrawProc(WINDOW* window);
void* Window_Alloc(size_t size);
void Window_Free(void* block);
WINDOW* Window_NewPlain();
void Window_DefaultDelete(WINDOW* window);
long Window_DefaultMessage(WINDOW* window, int message, long a, long b, long c);
int Window_DefaultRedraw(WINDOW* window, int width, int height);
int Window_Nop();

// Tree, z-order and ids.
WINDOW* Window_GetParent(WINDOW* window);
WINDOW* Window_GetNext(WINDOW* window);
WINDOW* Window_GetPrev(WINDOW* window);
WINDOW* Window_GetFirstSibling(WINDOW* window);
WINDOW* Window_GetLastSibling(WINDOW* window);
int Window_GetIndex(WINDOW* window);
void Window_SetId(WINDOW* window, u32 id);
int Window_GetId(WINDOW* window);
WINDOW* Window_FindById(WINDOW* window, u32 id);
void Window_BringToFront(WINDOW* window);
void Window_InsertAfter(WINDOW* window, WINDOW* sibling);
void Window_InsertBefore(WINDOW* window, WINDOW* sibling);
void Window_SetParent(WINDOW* window, WINDOW* parent);
int Window_FindFreeGroup(WINDOW* window);
// Appends a window as the parent's last child (no checks, no marking).
void Window_LinkChild(WINDOW* parent, WINDOW* window);
// Takes a window out of its parent's children (no checks, no marking).
void Window_Unlink(WINDOW* window);

// Layout records, rectangles and sizing.
WINDOWRECT Window_ComputeLayout(const WINDOWLAYOUT* layout, int parentWidth, int parentHeight);
int Window_SetRect(WINDOW* window, int x, int y, int width, int height);
void Window_SetSize(WINDOW* window, int width, int height, int noNotify);
void Window_Move(WINDOW* window, int x, int y, int noNotify);
void Window_CenterInParent(WINDOW* window);
void Window_SetLayout(WINDOW* window, int x, int y, int width, int height, u32 flags);
void Window_SetLayoutRecord(WINDOW* window, const WINDOWLAYOUT* layout);
void Window_SetClientLayout(WINDOW* window, int x, int y, int width, int height, u32 flags);
int Window_LayoutChildren(WINDOW* window, WINDOWRECT client);
void Window_SetClientRect(WINDOW* window, int x, int y, int width, int height);
int Window_GetX(WINDOW* window);
int Window_GetY(WINDOW* window);
int Window_GetWidth(WINDOW* window);
int Window_GetHeight(WINDOW* window);
void Window_GetRect(WINDOW* window, WINDOWRECT* out);
int Window_GetClientWidth(WINDOW* window);
int Window_GetClientHeight(WINDOW* window);
void Window_GetClientRect(WINDOW* window, WINDOWRECT* out);
void Window_GetChildrenExtent(WINDOW* window, WINDOWRECT* out);
void Window_MinimizeOSWindow(WINDOW* window);
// A layout with the given rect and no bounds (max INT_MAX), flags and margins 0.
WINDOWLAYOUT Window_MakeLayout(int x, int y, int width, int height, u32 flags);
// Positions and sizes that come from outside (window-tree texts, the device
// link, OSC, scripts) are held to -limit..limit and 0..limit pixels, so the
// screen coordinates made from them stay inside the int range.
constexpr i32 WINDOW_COORD_LIMIT = 1000000;
i32 Window_ClampPosition(i64 v);
i32 Window_ClampSize(i64 v);
// A 64-bit coordinate sum held to the int range.
i32 Window_SaturateCoord(i64 v);

// Properties, user data, text, font, flags, focus.
int Window_SetProperty(WINDOW* window, const string* name, u64 value);
u64 Window_GetProperty(WINDOW* window, const string* name);
int PropertyList_Set(WINDOW* window, const string* name, u64 value);
u64 PropertyList_Get(WINDOW* window, const string* name);
void Window_SetUserData(WINDOW* window, u32 index, u64 value);
u64 Window_GetUserData(WINDOW* window, u32 index);
void Window_SetUserDataRange(WINDOW* window, int first, const u64* values, int count);
void Window_GetUserDataRange(WINDOW* window, int first, u64* out, int count);
void Window_SetText(WINDOW* window, const char* text);
void Window_SetTextString(WINDOW* window, const string* text);
string* Window_GetText(WINDOW* window, string* out);
void Window_SetDefaultFont(RESOURCE_ENTRY* font);
RESOURCE_ENTRY* Window_GetDefaultFont();
void Window_SetFont(WINDOW* window, RESOURCE_ENTRY* font);
RESOURCE_ENTRY* Window_GetFont(WINDOW* window);
void Window_SetStyle(WINDOW* window, u32 style);
u32 Window_GetStyle(WINDOW* window);
void Window_SetTextAlign(WINDOW* window, u32 align);
void Window_Show(WINDOW* window, int show, int exclusive);
void Window_ShowChildren(WINDOW* window, int show);
int Window_IsVisible(WINDOW* window);
void Window_Enable(WINDOW* window, int enable);
void Window_EnableChildren(WINDOW* window, int enable);
int Window_IsEnabled(WINDOW* window);
void Window_SetTransparent(WINDOW* window, int on);
int Window_IsTransparent(WINDOW* window);
void Window_SetNoFocus(WINDOW* window);
void Window_SetAutoId(WINDOW* window, int on);
int Window_HasAutoId(WINDOW* window);
void Window_SetMeta(WINDOW* window, int on);
int Window_IsMeta(WINDOW* window);
u32 Window_GetFlags(WINDOW* window);
WINDOW* Window_SetFocus(WINDOW* window, int reason);
WINDOW* Window_GetFocus();
WINDOW* Window_GetPrevFocus();
WINDOW* Window_FocusNext(WINDOW* window);
WINDOW* Window_FocusPrev(WINDOW* window);
WINDOW* Window_GetHover();
void Window_SetMarkedWindow(WINDOW* window);
WINDOW* Window_GetMarkedWindow();
void Window_ShowHint(WINDOW* target, const string* text);

// Dirty marking and the background fill.
void Window_MarkDirty(WINDOW* window, int markLayers);
// After a move or resize: the parent and every other child of it.
void Window_MarkSiblingsDirty(WINDOW* window);
void Window_Invalidate(WINDOW* window);
void Window_InvalidateUnchecked(WINDOW* window);
void Window_SetInvalidateMode(u32 mode);
void Window_FillRect(WINDOW* window, int x, int y, int width, int height, COLOR color);

// Scrolling, zoom, layers and screen coordinates.
void Window_UpdateScreenTransform(WINDOW* window);
int Window_GetScreenX(WINDOW* window);
int Window_GetScreenY(WINDOW* window);
void Window_ClientToScreen(WINDOW* window, int x, int y, int* outX, int* outY);
void Window_ScreenToClient(WINDOW* window, int x, int y, int* outX, int* outY);
void Window_GetScreenRect(WINDOW* window, WINDOWRECT* out);
float Window_GetScreenScale(WINDOW* window);
WINDOWRECT Window_GetDisplayBounds();
// The OS window a window is drawn in (its top-level window's), null when none.
OSWindow* Window_GetOSWindow(WINDOW* window);
WINDOWRECT Window_GetOSWindowFrame(WINDOW* window);
WINDOWRECT Window_GetOSWindowContentRect(WINDOW* window);
void Window_SetScrollPos(WINDOW* window, int x, int y);
void Window_SetScrollX(WINDOW* window, int x);
void Window_SetScrollY(WINDOW* window, int y);
void Window_GetScrollPos(WINDOW* window, int* x, int* y);
void Window_SetScrollSize(WINDOW* window, int contentWidth, int contentHeight);
int Window_GetViewWidth(WINDOW* window);
int Window_GetViewHeight(WINDOW* window);
void Window_GetScrollRect(WINDOW* window, WINDOWRECT* out);
void Window_SetScrollBarSize(WINDOW* window, u8 size);
u8 Window_GetScrollBarSize(WINDOW* window);
void Window_SetScrollBarPart(WINDOW* window, u8 part, int grab);
int Window_GetScrollBarPart(WINDOW* window);
int Window_GetScrollBarGrab(WINDOW* window);
void Window_SetScale(WINDOW* window, float zoom);
float Window_GetScale(WINDOW* window);
void Window_SetLayer(WINDOW* window, int on, int width, int height);
void Window_FreeLayer(WINDOW* window, long a, long b, long c);
// The scroll-bar rule: resets positions that need no bar and sets the shown-bar flags.
void Window_ApplyScrollBarRule(WINDOW* window);

// Region arithmetic and device-to-local conversion, shared by the background
// fill and the render pass.
int Region_Subtract(WINDOWRECT* rects, int count, int capacity, WINDOWRECT cut);
WINDOWRECT Window_ScreenRectToLocal(WINDOW* window, WINDOWRECT rect);
// Fills region with the pieces of area (window coordinates) that no opaque
// child inside the client rect and no opaque window above covers, up to the
// layer being painted; returns their count. The background fill and the
// per-piece painting share it.
int Window_VisibleRegion(WINDOW* window, WINDOWRECT area, WINDOWRECT* region, int capacity);

// Creation and destruction.
WINDOW* Window_Create(const char* className, const char* text, WINDOW* parent, int id, const WINDOW_INIT& init,
                      WINDOWLAYOUT layout);
WINDOW* Window_CreateFromString(const char* className, const string* text, WINDOW* parent, int id,
                                const WINDOW_INIT& init, WINDOWLAYOUT layout);
long Window_Destroy(WINDOW* window);
int Window_DestroyChildren(WINDOW* window);
