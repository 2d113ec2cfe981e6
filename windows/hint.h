// Hints: a short help text shown in a small HINT window after the pointer
// rests on a window, and the BKG background class. Hints start switched off.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"
#include "render/bridge/label_view.h"
#include "windows/window.h"

// The HINT window: the text it shows, a second copy, and the label that lays
// it out and draws it.
struct HINT : WINDOW {
    cstring<4096> text;
    cstring<4096> savedText;
    zvOskelBridge::LabelView label;

    HINT();
    ~HINT() override;
};

WINDOW* Hint_New();
void Hint_Delete(WINDOW* window);
long Hint_Message(WINDOW* window, int message, long a, long b, long c);
int Hint_Redraw(WINDOW* window, int width, int height);
long Bkg_Message(WINDOW* window, int message, long a, long b, long c);
int Bkg_Redraw(WINDOW* window, int width, int height);

// The two prototypes, linked into the class list by Window_Init.
extern WINDOW Hint_Prototype;
extern WINDOW Bkg_Prototype;
void Hint_RegisterClasses();

void Window_EnableHints(int on);
int Window_GetHintsEnabled();
WINDOW* Window_GetHintTarget();
void Window_SetHint(WINDOW* window, const char* text);
void Window_SetHintString(WINDOW* window, const string* text);
// Shows the hovered window's hint at once when it has one.
void Window_ShowHoverHint();
// Routing calls it when a window gains its first cursor: within 800 ms of a
// hint closing the new hint opens at once, otherwise after the hover delay.
void Window_StartHintDelay();
// Routing calls it as the mouse moves over the window it hits: a disabled
// child of that window under the point takes no pointer, but its hint shows
// as if it were hovered (a disabled toolbar button still says what it does).
void Window_TrackDisabledHint(WINDOW* hit, int x, int y);
// The frame tick's part: opens the delayed hint 701 ms after the hover began.
void Window_TickHint();
// Whether a hover delay is running (the tick will open a hint).
bool Window_IsHintPending();
// Destroys the open hint window and stamps the closing time.
void Window_CloseHint();
// Forgets the hover delay and the enabled switch (window-system start).
void Window_ResetHints();
