// What the path files share: the bounded growth of a sub-path inside its path.
#pragma once

#include "objects/canvas/canvas_path.h"

// Makes room for n more points in sub (the path's last sub-path) within the
// path's and its pool's bounds. The buffer grows to at least twice its size,
// so that long runs of single points cost linear time. false: no room,
// nothing changed.
bool CanvasPath_MakeRoom(CanvasPath* path, CanvasSubPath* sub, i32 n);
// Appends a point for which room was made.
void CanvasPath_AppendPoint(CanvasPath* path, CanvasSubPath* sub, CanvasPoint p);
// Counts points added (positive) or dropped (negative) in the path and its pool.
void CanvasPath_Account(CanvasPath* path, i32 delta);
