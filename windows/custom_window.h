// Class-based windows: CUSTOMWINDOW turns the procedure interface of a window
// into virtual operations, so a panel overrides what it handles and inherits
// forwarding of control notifications to its parent. A CUSTOMWINDOW has no
// class prototype: the caller allocates and constructs it (new goes through
// Window_Alloc, so the block is zeroed and tagged '_WND') and attaches it with
// CustomWindow_Create.
#pragma once

#include <functional>

#include "windows/window.h"

struct CUSTOMWINDOW : WINDOW {
    CUSTOMWINDOW() = default;
    ~CUSTOMWINDOW() override = default;

    virtual void OnCreate();
    // rect: the window's new rect (x, y, width, height).
    virtual void OnSize(const WINDOWRECT* rect);
    virtual int OnPaint(int width, int height);
    virtual void OnDestroy();
    // First look at every message; a non-zero answer is final. The default
    // passes control notifications (MSG_TEXT_CHANGED and up) to the parent
    // unless the parent is the root window.
    virtual long OnMessage(int message, long a, long b, long c);
};

typedef std::function<void(CUSTOMWINDOW*)> CUSTOMWINDOW_INIT;

// Attaches a constructed window as the last child of parent (the root when
// null) and creates it. Null for a null or untracked window and for a parent
// that is given but not live (the window then stays unattached and the caller
// still owns it); null also when the window died during creation or init.
WINDOW* CustomWindow_Create(CUSTOMWINDOW* window, const char* text, WINDOW* parent, int id,
                            const CUSTOMWINDOW_INIT& init, WINDOWLAYOUT layout);
long CustomWindow_Message(WINDOW* window, int message, long a, long b, long c);
int CustomWindow_Redraw(WINDOW* window, int width, int height);
