// The colour word, the bitmap header, the drawing state and the drawing-driver
// table every painter draws through. The driver is one global record: the
// operation slots followed by the drawing state; its address is the drawing
// context handed to painters and to the Gfx_* helpers.
#pragma once

#include <cstddef>

#include "foundation/base.h"
#include "foundation/geometry.h"

// Header of a toolkit bitmap; the pixel rows follow it when pixels is null.
struct BITMAP {
    u16 format; // hex digits: widths of alpha, red, green, blue (0x8888, 0x3454, else 565)
    u16 width;
    u16 height;
    u16 reserved;
    i8 drawOffsetX; // added to the position by the whole-bitmap operation
    i8 drawOffsetY;
    u16 scaleShift; // drawn at pixel size >> scaleShift
    u32 flags;      // BITMAP_STENCIL, BITMAP_MIPMAP
    void* pixels;   // null: rows follow the header
    // Frees what the drawing driver made for this bitmap (texture, framebuffer,
    // stencil); set by the driver, called by the bitmap's owner through
    // Bitmap_ReleaseTexture before it frees the bitmap.
    void (*release)(void* arg);
    void* releaseArg;
    void* texture; // the driver's cached texture, null until first upload
};

enum : u32 {
    BITMAP_STENCIL = 0x1, // render target gets an 8-bit stencil buffer
    BITMAP_MIPMAP = 0x2,  // mipmaps rebuilt when drawing into it ends
};

// Bitmap drawing flags.
enum : u32 {
    GFX_MIRROR_X = 0x1,
    GFX_MIRROR_Y = 0x2,
    GFX_CLAMP_X = 0x4, // region operation
    GFX_CLAMP_Y = 0x8,
    GFX_SMOOTH = 0x10, // scaled operation
    GFX_NO_UPLOAD = 0x20,
};

// The drawing state.
struct GFXCONTEXT {
    i32 originX; // logical position of the window being painted
    i32 originY;
    float viewScale;
    float viewOffsetX;
    float viewOffsetY;
    i32 surfaceWidth;
    i32 surfaceHeight;
    i32 osWindowWidth;
    i32 osWindowHeight;
    GFXRECT clip;    // logical, limited to what the view shows
    GFXRECT scissor; // last rectangle given to the host viewport
};

struct BITMAPFONT;

// The drawing-driver table. Slot order is fixed (static_asserts below).
struct GFX_DRIVER {
    long (*DrawGlyphRun)(const void* run, int x, int y);                                         // 0
    void (*ClearRect)(int x, int y, int width, int height, COLOR color);                         // 1
    void (*PutPixel)(int x, int y, COLOR color);                                                 // 2
    void (*FillRect)(int x, int y, int width, int height, COLOR color);                          // 3
    void (*FillRoundRect)(int x, int y, int width, int height, int radius, COLOR color);         // 4
    void (*InvertRect)(int x, int y, int width, int height);                                     // 5
    void (*DrawLine)(int x1, int y1, int x2, int y2, COLOR color);                               // 6
    void (*DrawLineAlt)(int x1, int y1, int x2, int y2, COLOR color);                            // 7
    void (*SetTransform)(const float* m);                                                        // 8 a b c d tx ty
    void (*DrawBitmap)(int x, int y, BITMAP* bitmap, COLOR tint, u32 flags);                     // 9
    void (*DrawBitmapRegion)(int x, int y, BITMAP* bitmap, int w, int h, COLOR tint, u32 flags); // 10
    void (*DrawBitmapScaled)(int x, int y, BITMAP* bitmap, int w, int h, COLOR tint, u32 flags); // 11
    void (*DrawBitmapTiled)(int x, int y, BITMAP* bitmap, int w, int h, COLOR tint, u32 flags);  // 12
    void (*Unused13)();                                                                          // 13 never filled
    int (*ReadBitmapPixels)(BITMAP* bitmap, void* buffer, int offset, u32 format);               // 14 optional
    void (*BeginClipMask)();                                                                     // 15
    void (*SetClipMaskRef)(int value);                                                           // 16
    void (*EndClipMask)();                                                                       // 17
    void (*ApplyClipMask)();                                                                     // 18
    void (*DisableClipMask)();                                                                   // 19
    void (*UploadBitmap)(BITMAP* bitmap);                                                        // 20
    void (*CreateRenderTarget)(BITMAP* bitmap);                                                  // 21
    void (*BeginRenderTarget)(BITMAP* bitmap);                                                   // 22
    void (*EndRenderTarget)(BITMAP* bitmap);                                                     // 23
    void (*UpdateBitmap)(BITMAP* bitmap, const void* pixels, int width, int height);             // 24
    int (*GetMaxSamples)();                                                                      // 25
    void (*CreateRenderTargetMultisample)(BITMAP* bitmap, int samples);                          // 26 optional
    void (*BeginRenderTargetMultisample)(BITMAP* bitmap, int samples);                           // 27 optional
    void (*ResolveRenderTarget)(BITMAP* bitmap, int resolve);                                    // 28 optional
    void* (*CreateProgram)(const char* vertexSource, const char* fragmentSource);                // 29
    void (*UseProgram)(void* program);                                                           // 30
    void (*DeleteProgram)(void* program);                                                        // 31
    int (*GetAttribLocation)(void* program, const char* name);                                   // 32
    int (*GetUniformLocation)(void* program, const char* name);                                  // 33
    void (*SetUniformFloat)(void* program, const char* name, const float* values, int count);    // 34
    void (*SetUniformInt)(void* program, const char* name, const int* values, int count);        // 35
    void (*SetUniformTexture)(void* program, const char* name, int unit, BITMAP* bitmap);        // 36
    void (*DrawVertexArrays)(const float* data, const int* locations, const int* counts,         // 37
                             int attributeCount, int vertexCount);
    // One glyph of a bitmap font at the pen (plus the origin); returns its advance
    // in logical pixels, 0 for codes outside 32..255.
    int (*DrawBitmapFontText)(int x, int y, BITMAPFONT* font, int code, COLOR color); // 38

    GFXCONTEXT context;
};

static_assert(offsetof(GFX_DRIVER, DrawGlyphRun) == 0 * sizeof(void*));
static_assert(offsetof(GFX_DRIVER, FillRect) == 3 * sizeof(void*));
static_assert(offsetof(GFX_DRIVER, InvertRect) == 5 * sizeof(void*));
static_assert(offsetof(GFX_DRIVER, DrawLineAlt) == 7 * sizeof(void*));
static_assert(offsetof(GFX_DRIVER, DrawBitmapScaled) == 11 * sizeof(void*));
static_assert(offsetof(GFX_DRIVER, Unused13) == 13 * sizeof(void*));
static_assert(offsetof(GFX_DRIVER, UploadBitmap) == 20 * sizeof(void*));
static_assert(offsetof(GFX_DRIVER, EndRenderTarget) == 23 * sizeof(void*));
static_assert(offsetof(GFX_DRIVER, ResolveRenderTarget) == 28 * sizeof(void*));
static_assert(offsetof(GFX_DRIVER, CreateProgram) == 29 * sizeof(void*));
static_assert(offsetof(GFX_DRIVER, DrawVertexArrays) == 37 * sizeof(void*));
static_assert(offsetof(GFX_DRIVER, DrawBitmapFontText) == 38 * sizeof(void*));
static_assert(offsetof(GFX_DRIVER, context) == 39 * sizeof(void*));

// Calls the bitmap's release function, if any, and forgets it and the cached
// texture; the bitmap itself stays. Null does nothing.
void Bitmap_ReleaseTexture(BITMAP* bitmap);

// The one drawing driver of the program; the installer fills its slots.
extern GFX_DRIVER Gfx_Driver;

// Colour arithmetic.
COLOR Gfx_AddColors(COLOR c1, COLOR c2);
COLOR Gfx_MultiplyColors(COLOR c1, COLOR c2);
COLOR Gfx_OffsetColor(COLOR c, i32 amount);
COLOR Gfx_GreyColor(COLOR c);

// Drawing state.
void Gfx_SetOrigin(GFX_DRIVER* gfx, i32 x, i32 y);
void Gfx_ResetViewTransform(GFX_DRIVER* gfx);
void Gfx_SetViewTransform(GFX_DRIVER* gfx, float scale, float offsetX, float offsetY);
float Gfx_GetViewScale(GFX_DRIVER* gfx);
float Gfx_GetViewOffsetX(GFX_DRIVER* gfx);
float Gfx_GetViewOffsetY(GFX_DRIVER* gfx);
void Gfx_SetClipRect(GFX_DRIVER* gfx, GFXRECT rect);
void Gfx_ApplyClipRect(GFX_DRIVER* gfx);
// Sets the viewport (logical rectangle relative to the origin): the context's
// scissor becomes that rectangle moved by the origin and cut to the clip.
// The installed driver's viewport hook then gets the scissor.
void Mac_SetViewport(GFX_DRIVER* gfx, GFXRECT rect);
// Cuts the current viewport further to rect (logical, relative to the origin)
// and returns the scissor it had, for Gfx_RestoreViewport: a window drawing an
// inner area stays inside the part of it the render pass handed over.
GFXRECT Gfx_NarrowViewport(GFX_DRIVER* gfx, GFXRECT rect);
void Gfx_RestoreViewport(GFX_DRIVER* gfx, GFXRECT scissor);
// Installed by a drawing driver that restricts drawing itself (the GL driver);
// null removes it.
void Gfx_SetViewportHook(void (*hook)(GFXRECT scissor));

// Hands a laid-out glyph run to slot 0; position packs x in the low and y in
// the high 32 bits.
long Gfx_CallDrawHook(GFX_DRIVER* gfx, const void* run, u64 position);
