// The scroll bars a window shows when its flags ask for them (0x100
// horizontal, 0x200 vertical). There is no scroll-bar class: a scrollable
// control offers every message to ScrollBar_HandleMessage first and calls
// ScrollBar_Redraw last from its painter.
#pragma once

#include "foundation/base.h"

struct WINDOW;

// Acquires the eight scroll-bar images, stopping at the first one missing.
void ScrollBar_LoadSkins();
// Non-zero when the message concerned the window's bars and was consumed.
long ScrollBar_HandleMessage(WINDOW* window, int message, long a, long b, long c);
// Draws the window's bars; 0.
int ScrollBar_Redraw(WINDOW* window, int width, int height);

// One bar's geometry along its length, as painted and hit-tested: the end
// images e1 and e2, the thumb's cap k, the track between the caps (0 when the
// view is too short for one: then there is no thumb) and the thumb's start
// and length on the track.
struct SCROLLBAR_GEOMETRY {
    i32 e1, e2, k;
    i32 track;
    i32 thumbStart, thumbLength;
};
// For a view of `view` pixels over `content` at `position` (clamped into
// 0..content - view); products in 64 bits.
SCROLLBAR_GEOMETRY ScrollBar_Geometry(i32 e1, i32 e2, i32 k, i32 view, i64 content, i64 position);
// The position that puts the thumb's start at `thumbStart` on the track,
// clamped into 0..content - view; 0 without a track.
i64 ScrollBar_PositionAt(const SCROLLBAR_GEOMETRY& g, i32 view, i64 content, i64 thumbStart);
