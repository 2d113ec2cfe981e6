// What the driver's files share: the driver state, the GL state cache and the
// colour rules.
#pragma once

#include "render/gl/gl_api.h"
#include "render/gl/gles.h"

struct GLES_DRIVERSTATE {
    GLES_CONTEXT* current;
    GLES_CONTEXTLIST contexts;
    float backingScale;
    u8 multisampling;
};

extern GLES_DRIVERSTATE Gles_State;

inline GLES_CONTEXT* Gles_Current() { return Gles_State.current; }

// Blending columns of the colour rules: untextured primitives, the region,
// scaled and tiled bitmap slots, and DrawBitmap with the textured polygon.
enum : int { GLES_BLEND_FILL, GLES_BLEND_BITMAP, GLES_BLEND_DRAWBITMAP };

// Sets the blending switch and, when on, the colour factors (alpha factors
// one, one), issuing only what differs from the context's cache.
void Gles_SetBlend(GLES_CONTEXT* c, bool on, u32 source, u32 dest);
// Blending by a colour word's blend bits for one column; a bitmap with an
// alpha format blends even without bits; premultiplied textures use source
// factor one instead of source alpha.
void Gles_ApplyBlend(GLES_CONTEXT* c, COLOR color, int column, bool alphaFormat, bool premultiplied);
// Binds a texture to unit 0 unless it is the cached one.
void Gles_BindTexture(GLES_CONTEXT* c, u32 texture);
// After any texture is deleted: no context knows its binding any more.
void Gles_ForgetBoundTextures();
// Sets a texture parameter (wrap or filter) through the texture's cache; the
// texture must be bound.
void Gles_SetTexParameter(GLES_TEXTURE* t, u32 name, u32 value);
void Gles_SetWrap(GLES_TEXTURE* t, u32 wrapS, u32 wrapT);
void Gles_SetFilters(GLES_TEXTURE* t, u32 minFilter, u32 magFilter);

// Colour rules: the flat rule (clear: alpha 1.0 when bits 24-31 are all zero)
// and the tint rule (forceOpaque: make alpha 0 opaque when no blend bit is set).
void Gles_FlatColor(COLOR color, bool clear, float out[4]);
void Gles_TintColor(COLOR color, bool forceOpaque, float out[4]);
inline bool Gles_HasAlpha(const BITMAP* b) { return b->format == 0x8888 || b->format == 0x3454; }

// Makes the context's default program (flat or textured) current unless a
// user program is selected, sets its "color" uniform and returns the program
// that draws.
GLES_PROGRAM* Gles_PrepareProgram(GLES_CONTEXT* c, bool textured, const float color[4]);
// Uploads the projection or model-view matrix to the current program.
void Gles_UploadProjection(GLES_CONTEXT* c);
void Gles_UploadModelView(GLES_CONTEXT* c);
// Orthographic projections with the given element 0, 5, 12 and 13.
void Gles_SetProjection(GLES_CONTEXT* c, float m0, float m5, float m12, float m13);
// A zero viewport: nothing draws until the next usable one.
void Gles_ZeroViewport(GLES_CONTEXT* c);

// Ensures the bitmap has a texture; null when it cannot get one.
GLES_TEXTURE* Gles_TextureOf(BITMAP* bitmap);
// Draws a quad (x0, y0)-(x1, y1) with texture coordinates (u0, v0)-(u1, v1),
// or without texture when program has no texcoord or textured is false.
void Gles_DrawQuad(GLES_PROGRAM* p, float x0, float y0, float x1, float y1, const float* uv);
i32 Gles_MaxTextureSize();

// Slots filled by the files of the driver.
void Gles_InstallDrawSlots(GFX_DRIVER* d);
void Gles_InstallProgramSlots(GFX_DRIVER* d);
void Gles_InstallTextureSlots(GFX_DRIVER* d);
void Gles_InstallTargetSlots(GFX_DRIVER* d, u8 multisampling);
void Gles_InstallFontSlot(GFX_DRIVER* d);
void Gles_InstallGlyphRunSlot(GFX_DRIVER* d);
void Gles_AttachTexture(BITMAP* bitmap, GLES_TEXTURE* texture); // stores the record and its release
