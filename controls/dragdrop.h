// Drag and drop inside the program: a 64-bit value carried from a source
// window to the window under the pointer that accepts it (MSG_DRAG_ENTER
// answered non-zero), under a picture that follows the pointer. One
// operation at a time; it runs as a modal loop of the small drag window.
#pragma once

#include "foundation/base.h"
#include "windows/window.h"

struct BITMAP;
struct CURSOR;

// The target's answer to MSG_DRAG_DROP; 0 when cancelled, dropped where no
// window accepted, or refused (a null argument or an operation running).
int Window_DoDragDrop(CURSOR* cursor, BITMAP* picture, u64 data, int x, int y, WINDOW* source);
// The same with a drag window of width x height painted by paint.
int Window_DoDragDropCustom(CURSOR* cursor, WINDOW_REDRAWPROC paint, int width, int height, u64 data, int x, int y,
                            WINDOW* source);
// Ends a running operation with 0: the target gets MSG_DRAG_LEAVE and the
// pointer's capture is released.
void Window_CancelDragDrop();
