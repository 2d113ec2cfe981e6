// The canvas zoom of the product plug-in: the zoom selection ("Fit" or a
// percentage of the table), applying it to the root design window with the
// point under the pointer kept in place, the steps of the wheel and the
// keys, and the view's message and paint procedures that sit in front of the
// runtime's.
#pragma once

#include "foundation/base.h"
#include "windows/window.h"

// The zoom state the product plug-in owns.
struct ENGINE;

struct CANVAS_ZOOM {
    i32 selection = 100;      // -1 "Fit", else a percentage of the table
    ENGINE* engine = nullptr; // the runtime whose project is shown
    WINDOW* view = nullptr;   // the root design window once installed
    WINDOW* combo = nullptr;  // the toolbar's 'zoom' combo, when there is one
    WINDOW_MESSAGEPROC runtimeMessage = nullptr;
    WINDOW_REDRAWPROC runtimeRedraw = nullptr;
};

constexpr i32 ZOOM_FIT = -1;
constexpr u32 ZOOM_COMBO_ID = FOURCC("zoom");
constexpr int ZOOM_TABLE_SIZE = 8;
struct ZOOM_ENTRY {
    const char* text;
    i32 value;
};
extern const ZOOM_ENTRY Zoom_Table[ZOOM_TABLE_SIZE];

// 1 for a value of the table ("Fit" included).
int Zoom_IsTableValue(i32 value);
// The scale "Fit" gives the view for its project (1.0 without a usable size).
float Zoom_FitScale(const CANVAS_ZOOM* zoom);

// Puts the zoom procedures in front of the ones the runtime installed on its
// host window (call after the runtime has started) and applies the selection.
void Zoom_Install(CANVAS_ZOOM* zoom, ENGINE* engine);
// Takes them out again (the runtime's stay).
void Zoom_Uninstall(CANVAS_ZOOM* zoom);

// Clears the combo and fills it with the table, selecting the current entry
// without notification.
void Zoom_FillCombo(CANVAS_ZOOM* zoom, WINDOW* combo);
// Sets the selection and applies it, keeping the content point under the
// anchor (a coordinate below 0: the middle of the view) in place.
void Zoom_Set(CANVAS_ZOOM* zoom, i32 value, int anchorX, int anchorY);
void Zoom_Apply(CANVAS_ZOOM* zoom);
// One step in (1) or out (-1 or 0) from the current selection.
void Zoom_Step(CANVAS_ZOOM* zoom, int direction, int anchorX, int anchorY);
// The zoom keys with Command held: "=" or "+" in, "-" out (Alt up), "0" fit
// (Alt and Shift up). 1 when the key was one of them.
int Zoom_HandleKey(CANVAS_ZOOM* zoom, long key);

long ZoomView_Message(WINDOW* window, int message, long a, long b, long c);
int ZoomView_Paint(WINDOW* window, int width, int height);
