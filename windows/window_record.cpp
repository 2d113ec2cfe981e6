// The window record: construction, destruction, allocation and the default procedures.
#include <cstring>

#include "foundation/mem.h"
#include "windows/window.h"

WINDOWGLOBALS Window_Globals;
WINDOW Window_ClassList;

WINDOW::WINDOW()
{
    // Maximum sizes start at INT_MAX, so layouts are unbounded until set.
    layout.maxWidth = layout.maxHeight = INT_MAX;
    clientLayout.maxWidth = clientLayout.maxHeight = INT_MAX;
    // A plain window answers 1 only to MSG_CREATE and redraws as a rectangle filled with 0.
    New = Window_NewPlain;
    Delete = Window_DefaultDelete;
    Message = Window_DefaultMessage;
    Redraw = Window_DefaultRedraw;
}

WINDOW::~WINDOW()
{
    CursorList_Clear(&cursors);
    while (PROPERTY* p = properties.first) delete p;
    // Leaves the parent's child list before the record's memory is freed.
    List_UnlinkNode<WINDOW, WINDOW>(static_cast<element<WINDOW, WINDOW>*>(this));
    // Children become parentless; they are not destroyed here.
    List_DetachAll<WINDOW, WINDOW>(this);
}

// Allocated under WINDOW_TAG and zero-filled; Window_IsWindow recognises a window by that tag.
void* WINDOW::operator new(size_t size) noexcept { return Window_Alloc(size); }

void WINDOW::operator delete(void* p) { Window_Free(p); }

void* PROPERTY::operator new(size_t size) noexcept
{
    // Properties use tag 0, so they do not carry the window tag.
    void* p = Mem_Alloc(i32(size), 0);
    if (p) memset(p, 0, size);
    return p;
}

void PROPERTY::operator delete(void* p) { Mem_Free(p, 0); }

bool Window_IsWindow(const WINDOW* window) { return Mem_IsTagged(window, WINDOW_TAG); }

void* Window_Alloc(size_t size)
{
    // Mem_Alloc takes an i32 size, so a larger request returns null instead of being truncated.
    if (size > 0x7FFFFFFF) return nullptr;
    void* p = Mem_Alloc(i32(size), WINDOW_TAG);
    if (p) memset(p, 0, size);
    return p;
}

void Window_Free(void* block) { Mem_Free(block, WINDOW_TAG); }

WINDOW* Window_NewPlain() { return new WINDOW(); }

void Window_DefaultDelete(WINDOW* window)
{
    // Null is accepted and ignored.
    if (window) delete window;
}

long Window_DefaultMessage(WINDOW* window, int message, long a, long b, long c)
{
    return message == MSG_CREATE ? 1 : 0;
}

int Window_DefaultRedraw(WINDOW* window, int width, int height)
{
    Window_FillRect(window, 0, 0, width, height, 0);
    return 0;
}

int Window_Nop() { return 1; }
