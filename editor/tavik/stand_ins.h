// What the shell calls before the palette, the project panel, the kinds and
// the canvas zoom are linked in. Each stand-in is named after the function it
// stands for and goes when that function arrives.
#pragma once

#include "foundation/base.h"

struct WINDOW;
class TavikPlugin;

// ProjectPanel_Message and CreationPalette_Message: the plain frame.
long ProjectPanel_MessageStandIn(WINDOW* panel, int message, long a, long b, long c);
long CreationPalette_MessageStandIn(WINDOW* panel, int message, long a, long b, long c);
// Editor_BuildCreationTable: no rows.
void Editor_BuildCreationTableStandIn();
// TavikKinds_Register: no kinds.
void TavikKinds_RegisterStandIn();
// ZoomView_Message and ZoomView_Paint: the procedures the view had before.
long ZoomView_MessageStandIn(WINDOW* window, int message, long a, long b, long c);
int ZoomView_PaintStandIn(WINDOW* window, int width, int height);
// Zoom_Step, Zoom_Set and the zoom refresh: the selection alone changes.
void Zoom_StepStandIn(TavikPlugin* plugin, int direction);
void Zoom_SetStandIn(TavikPlugin* plugin, i32 selection);
void Zoom_ApplyStandIn(TavikPlugin* plugin);
// The canvas's commit of a pending nudge or drag: nothing is pending.
void Editor_CommitPendingMoveStandIn();
