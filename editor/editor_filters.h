// The message filters of design windows with link records. The canvas
// editing of the shell completes them; here they keep the record's life tied
// to its window's.
#pragma once

struct WINDOW;

long Editor_ObjectFilter(WINDOW* window, int message, long a, long b, long c);
long Editor_ContainerFilter(WINDOW* window, int message, long a, long b, long c);
// What the filters do with MSG_DESTROY: the class first, then the record goes
// (also in live mode, where every other message bypasses the editing).
long Editor_FilterDestroy(WINDOW* window, int message, long a, long b, long c);
