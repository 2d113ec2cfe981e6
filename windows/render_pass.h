// The frame: the tick (timers, caret, delayed hint), then, when something was
// marked dirty or a repaint is forced, each top-level window is repainted into
// its host window and presented. Painting follows the painter's order: a
// window, then its children, then its overlay; a repainted window forces its
// children and dirties every later sibling that overlaps it, so what lies
// above is painted again on top. The pass keeps a region of what was not
// repainted and hands it to the host's present.
#pragma once

#include "foundation/base.h"
#include "render/gfx.h"

struct WINDOW;
struct RESOURCE_ENTRY;

constexpr int REGION_CAPACITY = 1024;

// Where a subtree is painted: target coordinates = (device - origin) / scale;
// the layer window is the window whose offscreen layer is being rendered.
struct RENDERTARGET {
    float originX;
    float originY;
    float scale; // 0 or less counts as 1.0
    WINDOW* layerWindow;
};

typedef int (*WINDOW_PAINTPROC)(WINDOW* window, int width, int height);

// One frame; the main-loop step passes 0.
void Window_RenderFrame(int force);
// Timers, caret blink and the delayed hint.
void Window_Tick();
// Renders and presents one top-level window at once (the host asks for it).
void Window_RenderOSWindow(WINDOW* window);
// Paints a window and its subtree; returns the new region count.
int Window_RenderTree(WINDOW* window, GFXRECT* region, int count, int capacity, GFXRECT clip, int force,
                      RENDERTARGET target);
int Window_RenderTreeAt(WINDOW* window, GFXRECT* region, int count, int capacity, GFXRECT clip, int force, int originX,
                        int originY);
int Window_NeedsLayerUpdate(WINDOW* window, int force);
void Window_UpdateLayers(WINDOW* window, int force);
void Window_RenderLayer(WINDOW* window);
// Calls the procedure once per piece of the window not covered by its opaque
// children or by opaque windows above it, with the host scissor set to it.
void Window_EnumVisibleRects(WINDOW* window, WINDOW_PAINTPROC paint);

// The frame statistics overlay (off at start).
void Window_SetFrameStats(int on);
int Window_GetFrameStats();
void Window_InitStatsText();
// The overlay's font (the window system takes it at start; the reference is
// handed over, a previous one released).
void Window_SetOverlayFont(RESOURCE_ENTRY* font);
// Draws the overlay over the window being rendered and updates the statistics.
void Window_DrawFrameStats();
