// Primitives and bitmap drawing: slots 1 to 7, 9 to 12 and 37, and the two
// polygon functions the host calls directly.
#include <cmath>

#include "render/gl/gles_local.h"
#include "render/screen_rotation.h"

// The largest point count Gles_FillPolygon and Gles_DrawTexturedQuad accept. A larger count draws
// nothing instead of overrunning the buffers below.
enum : u32 { POLYGON_POINTS = 2048 };

// The static point buffers of the polygon functions.
static float polygonPositions[POLYGON_POINTS * 2];
// Both functions share these buffers. Each fills them and draws before returning, because GL reads
// client arrays at the draw call.
static float polygonTexcoords[POLYGON_POINTS * 2];

static float OriginX() { return float(Gfx_Driver.context.originX); }
static float OriginY() { return float(Gfx_Driver.context.originY); }

// A location below 0 means the program has no such attribute, so nothing is set. A stride of 0
// means tightly packed pairs.
static void PositionPointer(GLES_PROGRAM* p, const float* data, int stride)
{
    if (p && p->position >= 0) Gl.VertexAttribPointer(GLuint(p->position), 2, GL_FLOAT, GL_FALSE, stride, data);
}

static void TexcoordPointer(GLES_PROGRAM* p, const float* data, int stride)
{
    if (p && p->texcoord >= 0) Gl.VertexAttribPointer(GLuint(p->texcoord), 2, GL_FLOAT, GL_FALSE, stride, data);
}

// One quad as a strip: top left, top right, bottom left, bottom right. uv:
// u0, v0, u1, v1 or null.
void Gles_DrawQuad(GLES_PROGRAM* p, float x0, float y0, float x1, float y1, const float* uv)
{
    // The order suits a triangle strip: (top left, top right, bottom left) and (top right, bottom
    // left, bottom right) together cover the box.
    const float positions[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    PositionPointer(p, positions, 0);
    // This array is declared outside the branch because GL reads it at DrawArrays, by which time
    // the branch's own array t has gone out of scope.
    float texcoords[8];
    if (uv) {
        const float t[8] = {uv[0], uv[1], uv[2], uv[1], uv[0], uv[3], uv[2], uv[3]};
        for (int i = 0; i < 8; i++) texcoords[i] = t[i];
        TexcoordPointer(p, texcoords, 0);
    }
    Gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// --- Untextured ---

static void ClearRect(int x, int y, int w, int h, COLOR color)
{
    GLES_CONTEXT* c = Gles_Current();
    if (!c) return;
    float s = c->scale;
    // Clears work in framebuffer pixels, so the logical box is multiplied by the target's scale.
    GLint top = GLint(float(y + Gfx_Driver.context.originY) * s);
    GLsizei rows = GLsizei(float(h) * s);
    // GL counts scissor rows from the bottom: on screen the box is turned
    // over, so that a partial clear lands where it was asked for (inside a
    // render target the rows already match).
    if (!c->inTarget) top = GLint(float(Gfx_Driver.context.osWindowHeight) * s) - top - rows;
    Gl.Enable(GL_SCISSOR_TEST);
    Gl.Scissor(GLint(float(x + Gfx_Driver.context.originX) * s), top, GLsizei(float(w) * s), rows);
    float rgba[4];
    Gles_FlatColor(color, true, rgba);
    Gl.ClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    // A clear ignores blending and programs and simply replaces pixels; only the scissor limits
    // it.
    Gl.Clear(GL_COLOR_BUFFER_BIT);
    // The scissor is switched off again so that later draws are not cut to this box.
    Gl.Disable(GL_SCISSOR_TEST);
}

static void FillRect(int x, int y, int w, int h, COLOR color)
{
    GLES_CONTEXT* c = Gles_Current();
    if (!c) return;
    float rgba[4];
    Gles_FlatColor(color, false, rgba);
    Gles_ApplyBlend(c, color, GLES_BLEND_FILL, false, false);
    GLES_PROGRAM* p = Gles_PrepareProgram(c, false, rgba);
    float x0 = float(x) + OriginX(), y0 = float(y) + OriginY();
    Gles_DrawQuad(p, x0, y0, x0 + float(w), y0 + float(h), nullptr);
}

static void PutPixel(int x, int y, COLOR color) { FillRect(x, y, 1, 1, color); }

static void InvertRect(int x, int y, int w, int h)
{
    GLES_CONTEXT* c = Gles_Current();
    if (!c) return;
    // With a white source this blend computes (1 - destination) x 1 + 0, which inverts each
    // channel, so 0.25 becomes 0.75.
    Gles_SetBlend(c, true, GL_ONE_MINUS_DST_COLOR, GL_ZERO);
    const float white[4] = {1, 1, 1, 1};
    GLES_PROGRAM* p = Gles_PrepareProgram(c, false, white);
    float x0 = float(x) + OriginX(), y0 = float(y) + OriginY();
    Gles_DrawQuad(p, x0, y0, x0 + float(w), y0 + float(h), nullptr);
}

// The host's screen rotation applied to a line's end point.
static void Rotate(float* x, float* y)
{
    // Bit 0 swaps the axes. x is mirrored when bits 1 and 2 differ. y is mirrored when bit 3
    // disagrees with whether the low two bits are 1 or 2. Example: 0 changes nothing, and 1 swaps
    // the axes and mirrors y.
    i32 r = Mac_GetScreenRotation();
    if (r & 1) {
        float t = *x;
        *x = *y;
        *y = t;
    }
    if (((r >> 1) ^ (r >> 2)) & 1) *x = float(Gfx_Driver.context.osWindowWidth) - *x;
    bool low = (r & 3) == 1 || (r & 3) == 2;
    if (((r >> 3) & 1) != low) *y = float(Gfx_Driver.context.osWindowHeight) - *y;
}

static void DrawLine(int x1, int y1, int x2, int y2, COLOR color)
{
    GLES_CONTEXT* c = Gles_Current();
    if (!c) return;
    float rgba[4];
    Gles_FlatColor(color, false, rgba);
    Gles_ApplyBlend(c, color, GLES_BLEND_FILL, false, false);
    GLES_PROGRAM* p = Gles_PrepareProgram(c, false, rgba);
    // Both ends are moved by the drawing origin before rotation, so the rotation works in window
    // coordinates.
    float v[4] = {float(x1) + OriginX(), float(y1) + OriginY(), float(x2) + OriginX(), float(y2) + OriginY()};
    Rotate(&v[0], &v[1]);
    Rotate(&v[2], &v[3]);
    Gl.LineWidth(1.0f);
    PositionPointer(p, v, 0);
    Gl.DrawArrays(GL_LINES, 0, 2);
}

void Gles_FillPolygon(i32 count, const float* points, COLOR color)
{
    GLES_CONTEXT* c = Gles_Current();
    // Nothing is drawn without a context or points, or for a count outside 1..POLYGON_POINTS.
    if (!c || count <= 0 || count > i32(POLYGON_POINTS) || !points) return;
    float rgba[4];
    Gles_TintColor(color, true, rgba);
    Gles_ApplyBlend(c, color, GLES_BLEND_FILL, false, false);
    GLES_PROGRAM* p = Gles_PrepareProgram(c, false, rgba);
    for (i32 i = 0; i < count; i++) {
        polygonPositions[2 * i] = points[2 * i] + OriginX();
        polygonPositions[2 * i + 1] = points[2 * i + 1] + OriginY();
    }
    PositionPointer(p, polygonPositions, 0);
    // The polygon is filled as a fan around its first point.
    Gl.DrawArrays(GL_TRIANGLE_FAN, 0, count);
}

static void FillRoundRect(int x, int y, int w, int h, int radius, COLOR color)
{
    // The radius is clamped to half the shorter side: a 40 x 10 box with radius 8 gets 5.
    int limit = (w < h ? w : h) / 2;
    int r = radius < 0 ? 0 : radius > limit ? limit : radius;
    if (r < 0) r = 0; // a negative size leaves no room for corners
    const float pi = 3.14159265358979f;
    // There is one quarter arc per corner, given as centre x, centre y, start angle and end angle,
    // in the order top right, bottom right, bottom left, top left. With y growing downward this
    // runs clockwise on screen.
    const float arcs[4][4] = {{float(x + w - r), float(y + r), -pi / 2, 0},
                              {float(x + w - r), float(y + h - r), 0, pi / 2},
                              {float(x + r), float(y + h - r), pi / 2, pi},
                              {float(x + r), float(y + r), pi, 3 * pi / 2}};
    float points[72];
    int n = 0;
    for (const auto& arc : arcs) {
        for (int i = 0; i <= 8; i++) {
            // Each arc has nine points an eighth of a quarter turn apart; 4 x 9 = 36 points fill
            // the 72 floats. A radius of 0 puts all nine points on the corner, which gives a plain
            // rectangle.
            float t = arc[2] + float(i) * 0.125f * (arc[3] - arc[2]);
            points[n++] = arc[0] + float(r) * std::cos(t);
            points[n++] = arc[1] + float(r) * std::sin(t);
        }
    }
    // The points are relative to x and y; Gles_FillPolygon adds the drawing origin.
    Gles_FillPolygon(36, points, color);
}

// --- Bitmaps ---

struct BITMAPDRAW {
    GLES_CONTEXT* c;
    GLES_TEXTURE* t;
    GLES_PROGRAM* p;
};

// The common start of every bitmap slot: texture, tint, blending, program,
// bound texture. False when nothing can be drawn.
static bool BeginBitmap(BITMAP* b, COLOR color, int column, bool blendOff, BITMAPDRAW* d)
{
    d->c = Gles_Current();
    if (!d->c || !b) return false;
    d->t = Gles_TextureOf(b);
    if (!d->t) return false;
    float rgba[4];
    Gles_TintColor(color, Gles_HasAlpha(b), rgba);
    // With blendOff, blending is switched off so the bitmap replaces the destination. Otherwise
    // the blend depends on the column, on whether the bitmap has alpha, and on the texture's
    // premultiplied flag.
    if (blendOff)
        Gles_SetBlend(d->c, false, 0, 0);
    else
        Gles_ApplyBlend(d->c, color, column, Gles_HasAlpha(b), d->t->premultiplied);
    d->p = Gles_PrepareProgram(d->c, true, rgba);
    Gles_BindTexture(d->c, d->t->texture);
    return true;
}

static void Mirror(float* uv, u32 flags)
{
    // Swapping u0 and u1 changes which edge of the quad gets which edge of the texture.
    if (flags & GFX_MIRROR_X) std::swap(uv[0], uv[2]);
    if (flags & GFX_MIRROR_Y) std::swap(uv[1], uv[3]);
}

static void DrawBitmap(int x, int y, BITMAP* b, COLOR color, u32 flags)
{
    BITMAPDRAW d;
    if (!BeginBitmap(b, color, GLES_BLEND_DRAWBITMAP, false, &d)) return;
    Gles_SetWrap(d.t, GL_REPEAT, GL_REPEAT);
    if (flags & GFX_SMOOTH) Gles_SetFilters(d.t, GL_LINEAR, GL_LINEAR);
    float x0 = float(x + b->drawOffsetX) + OriginX(), y0 = float(y + b->drawOffsetY) + OriginY();
    // On screen the bitmap takes its pixel size shifted by scaleShift: 200 pixels with a shift of
    // 1 cover 100 units.
    float w = float(b->width >> b->scaleShift), h = float(b->height >> b->scaleShift);
    // The texture can be larger than its bitmap, so only the bitmap's share is sampled: 100 of 128
    // texels gives u1 = 0.78125.
    float uv[4] = {0, 0, float(b->width) / float(d.t->width), float(b->height) / float(d.t->height)};
    Mirror(uv, flags);
    Gles_DrawQuad(d.p, x0, y0, x0 + w, y0 + h, uv);
}

static void DrawBitmapRegion(int x, int y, BITMAP* b, int w, int h, COLOR color, u32 flags)
{
    BITMAPDRAW d;
    if (!BeginBitmap(b, color, GLES_BLEND_BITMAP, false, &d)) return;
    Gles_SetWrap(d.t, flags & GFX_CLAMP_X ? GL_CLAMP_TO_EDGE : GL_REPEAT,
                 flags & GFX_CLAMP_Y ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    float x0 = float(x) + OriginX(), y0 = float(y) + OriginY();
    // The region shows w x 2^scaleShift texels across, and the wrap mode decides what happens past
    // the texture's edge.
    float uv[4] = {0, 0, float(i64(w) << b->scaleShift) / float(d.t->width),
                   float(i64(h) << b->scaleShift) / float(d.t->height)};
    Mirror(uv, flags);
    Gles_DrawQuad(d.p, x0, y0, x0 + float(w), y0 + float(h), uv);
}

static void DrawBitmapScaled(int x, int y, BITMAP* b, int w, int h, COLOR color, u32 flags)
{
    if (!b) return;
    bool copy = flags & GFX_NO_UPLOAD;
    // With GFX_NO_UPLOAD only a bitmap that already has a texture is drawn, and it is drawn with
    // blending off, as a straight copy.
    if (copy && !b->texture) return;
    BITMAPDRAW d;
    if (!BeginBitmap(b, color, GLES_BLEND_BITMAP, copy, &d)) return;
    Gles_SetWrap(d.t, flags & GFX_CLAMP_X ? GL_CLAMP_TO_EDGE : GL_REPEAT,
                 flags & GFX_CLAMP_Y ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    if (flags & GFX_SMOOTH)
        Gles_SetFilters(d.t, b->flags & BITMAP_MIPMAP ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR, GL_LINEAR);
    float W = float(d.t->width), H = float(d.t->height);
    // When clamped in a larger texture, u stops half a texel short: a 100-pixel bitmap in a 128
    // texture gives 99.5/128, so filtering does not reach past the last column.
    float uS = (flags & GFX_CLAMP_X) && d.t->width > b->width ? (float(b->width) - 0.5f) / W : float(b->width) / W;
    float vS = (flags & GFX_CLAMP_Y) && d.t->height > b->height ? (float(b->height) - 0.5f) / H : float(b->height) / H;
    float uv[4] = {0, 0, uS, vS};
    Mirror(uv, flags);
    float x0 = float(x) + OriginX(), y0 = float(y) + OriginY();
    Gles_DrawQuad(d.p, x0, y0, x0 + float(w), y0 + float(h), uv);
}

static void DrawBitmapTiled(int x, int y, BITMAP* b, int w, int h, COLOR color, u32 flags)
{
    BITMAPDRAW d;
    if (!BeginBitmap(b, color, GLES_BLEND_BITMAP, false, &d)) return;
    // S always clamps. T clamps when the draw is mirrored or clamped vertically, and repeats
    // otherwise.
    Gles_SetWrap(d.t, GL_CLAMP_TO_EDGE, flags & (GFX_MIRROR_Y | GFX_CLAMP_Y) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    u32 shift = b->scaleShift;
    float W = float(d.t->width), H = float(d.t->height);
    float wl = float(b->width >> shift), hl = float(b->height >> shift);
    float x0 = float(x) + OriginX(), x1 = x0 + float(w), y0 = float(y) + OriginY(), y1 = y0 + float(h);
    // With mirroring, the last bitmap-sized band, from xm or ym to the far edge, is drawn reversed
    // and the rest is drawn normally. Example: for w 300 and a 100-wide bitmap at shift 0 in a 128
    // texture, xm is 200 in, the left piece spans u 0 to 200/128, and the right piece runs u from
    // 100/128 down to 0.
    float xm = x1 - wl, ym = y1 - hl;
    float uA = float((i64(w) - i64(wl)) << shift) / W, uE = float(b->width) / W;
    float vB = float((i64(h) - i64(hl)) << shift) / H, vE = float(b->height) / H;
    float uF = float(i64(w) << shift) / W, vF = float(i64(h) << shift) / H;
    // Pieces: x0, y0, x1, y1, u0, v0, u1, v1.
    float pieces[4][8];
    int n = 0;
    auto piece = [&](float a, float b_, float c, float e, float u0, float v0, float u1, float v1) {
        float* q = pieces[n++];
        q[0] = a, q[1] = b_, q[2] = c, q[3] = e, q[4] = u0, q[5] = v0, q[6] = u1, q[7] = v1;
    };
    bool mx = flags & GFX_MIRROR_X, my = flags & GFX_MIRROR_Y;
    if (!mx && !my) {
        piece(x0, y0, x1, y1, 0, 0, uF, vF);
    } else if (mx && !my) {
        piece(x0, y0, xm, y1, 0, 0, uA, vF);
        piece(xm, y0, x1, y1, uE, 0, 0, vF);
    } else if (!mx && my) {
        piece(x0, y0, x1, ym, 0, 0, uF, vB);
        piece(x0, ym, x1, y1, 0, vE, uF, 0);
    } else {
        piece(x0, y0, xm, ym, 0, 0, uA, vB);
        piece(xm, y0, x1, ym, uE, 0, 0, vB);
        piece(x0, ym, xm, y1, 0, vE, uA, 0);
        piece(xm, ym, x1, y1, uE, vE, 0, 0);
    }
    // All pieces in one draw call, two triangles each.
    float positions[4 * 12], texcoords[4 * 12];
    for (int i = 0; i < n; i++) {
        const float* q = pieces[i];
        // Each piece becomes the triangles (top left, top right, bottom left) and (top right,
        // bottom right, bottom left), with positions and texcoords in the same corner order.
        const float pos[12] = {q[0], q[1], q[2], q[1], q[0], q[3], q[2], q[1], q[2], q[3], q[0], q[3]};
        const float tex[12] = {q[4], q[5], q[6], q[5], q[4], q[7], q[6], q[5], q[6], q[7], q[4], q[7]};
        for (int k = 0; k < 12; k++) {
            positions[i * 12 + k] = pos[k];
            texcoords[i * 12 + k] = tex[k];
        }
    }
    PositionPointer(d.p, positions, 0);
    TexcoordPointer(d.p, texcoords, 0);
    // There are at most four pieces, so at most 24 vertices.
    Gl.DrawArrays(GL_TRIANGLES, 0, n * 6);
}

void Gles_DrawTexturedQuad(i32 count, const float* points, BITMAP* b, const float* texturePoints, COLOR color)
{
    if (!b || count > i32(POLYGON_POINTS) || count <= 0 || !points || !texturePoints) return;
    BITMAPDRAW d;
    if (!BeginBitmap(b, color, GLES_BLEND_DRAWBITMAP, false, &d)) return;
    Gles_SetWrap(d.t, GL_REPEAT, GL_REPEAT);
    Gles_SetFilters(d.t, GL_LINEAR, GL_LINEAR);
    // Texture points are in logical bitmap units. Multiplying by 2^scaleShift and dividing by the
    // texture size gives u and v: at shift 1 in a 256 texture, 64 becomes 0.5.
    float su = float(1u << b->scaleShift) / float(d.t->width), sv = float(1u << b->scaleShift) / float(d.t->height);
    for (i32 i = 0; i < count; i++) {
        polygonPositions[2 * i] = points[2 * i] + OriginX();
        polygonPositions[2 * i + 1] = points[2 * i + 1] + OriginY();
        polygonTexcoords[2 * i] = texturePoints[2 * i] * su;
        polygonTexcoords[2 * i + 1] = texturePoints[2 * i + 1] * sv;
    }
    PositionPointer(d.p, polygonPositions, 0);
    TexcoordPointer(d.p, polygonTexcoords, 0);
    Gl.DrawArrays(GL_TRIANGLE_FAN, 0, count);
}

static void DrawVertexArrays(const float* data, const int* locations, const int* counts, int attributeCount,
                             int vertexCount)
{
    GLES_CONTEXT* c = Gles_Current();
    // Draws with whatever program is already current, since this function selects none.
    if (!c || vertexCount <= 0) return;
    Gles_SetBlend(c, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    int stride = 0;
    // Attributes are interleaved floats: counts {2, 4} give a stride of 6 floats (24 bytes), and
    // the second attribute starts 2 floats in.
    for (int i = 0; i < attributeCount; i++) stride += counts[i];
    int offset = 0;
    for (int i = 0; i < attributeCount; i++) {
        // An attribute with a negative location is skipped, but its floats still advance the
        // offset.
        if (locations[i] >= 0) {
            Gl.EnableVertexAttribArray(GLuint(locations[i]));
            Gl.VertexAttribPointer(GLuint(locations[i]), counts[i], GL_FLOAT, GL_FALSE, stride * 4, data + offset);
        }
        offset += counts[i];
    }
    Gl.DrawArrays(GL_TRIANGLE_FAN, 0, vertexCount);
    for (int i = 0; i < attributeCount; i++)
        if (locations[i] >= 0) Gl.DisableVertexAttribArray(GLuint(locations[i]));
    // The current program's arrays are enabled only when it becomes current:
    // switch back on what was just switched off, or its next draw would read
    // a constant attribute.
    if (GLES_PROGRAM* p = c->currentProgram) {
        for (i32 l : {p->position, p->texcoord, p->colorAttrib})
            if (l >= 0) Gl.EnableVertexAttribArray(GLuint(l));
    }
}

void Gles_InstallDrawSlots(GFX_DRIVER* d)
{
    d->ClearRect = ClearRect;
    d->PutPixel = PutPixel;
    d->FillRect = FillRect;
    d->FillRoundRect = FillRoundRect;
    d->InvertRect = InvertRect;
    d->DrawLine = DrawLine;
    // Both line slots use the same function.
    d->DrawLineAlt = DrawLine;
    d->DrawBitmap = DrawBitmap;
    d->DrawBitmapRegion = DrawBitmapRegion;
    d->DrawBitmapScaled = DrawBitmapScaled;
    d->DrawBitmapTiled = DrawBitmapTiled;
    d->DrawVertexArrays = DrawVertexArrays;
}
