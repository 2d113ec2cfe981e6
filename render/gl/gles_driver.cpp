// The driver's state, its contexts and frames, viewports and projections, the
// model-view slot, and the colour and blend rules.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/gl/gles_local.h"
#include "render/text_hooks.h"

// Keeps one driver-wide record: the current context, a doubly linked list of all created contexts,
// the backing scale and the multisampling switch. A context is created by linking the shared
// programs and is then appended to the list. Each frame makes a context current and builds a pixel
// projection, and Gfx viewports become a clamped GL viewport with a matching orthographic
// projection. Matrices, blending, bindings and texture parameters pass through caches so that
// repeated state issues no GL call, and colour words decode to float RGBA with 127 as full
// intensity.
GLES_DRIVERSTATE Gles_State = {nullptr, {0, nullptr, nullptr}, 1.0f, 0};

static void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Gles_SetProjection(GLES_CONTEXT* c, float m0, float m5, float m12, float m13)
{
    float* p = c->projection;
    // Only the scale and translation terms vary, and w stays 1, so a point (x, y) maps to (m0·x +
    // m12, m5·y + m13).
    std::memset(p, 0, 16 * sizeof(float));
    p[0] = m0;
    p[5] = m5;
    p[10] = -1.0f;
    p[12] = m12;
    p[13] = m13;
    p[14] = -0.0f;
    p[15] = 1.0f;
    Gles_UploadProjection(c);
}

// Uploads a matrix unless the program already holds exactly these values.
static void UploadMatrix(GLES_PROGRAM* p, i32 location, const float* m, float* uploaded, u8 bit)
{
    // Bit 1 marks the projection and bit 2 the model-view as uploaded at least once. Until a bit
    // is set the stored copy is not trusted, so the first call always uploads.
    if ((p->uploaded & bit) && std::memcmp(uploaded, m, 16 * sizeof(float)) == 0) return;
    Gl.UniformMatrix4fv(location, 1, GL_FALSE, m);
    std::memcpy(uploaded, m, 16 * sizeof(float));
    p->uploaded |= bit;
}

void Gles_UploadProjection(GLES_CONTEXT* c)
{
    GLES_PROGRAM* p = c->currentProgram;
    if (p) UploadMatrix(p, p->projectionMatrix, c->projection, p->uploadedProjection, 1);
}

void Gles_UploadModelView(GLES_CONTEXT* c)
{
    GLES_PROGRAM* p = c->currentProgram;
    if (p) UploadMatrix(p, p->modelViewMatrix, c->modelView, p->uploadedModelView, 2);
}

void Gles_ZeroViewport(GLES_CONTEXT* c) { Gl.Viewport(0, 0, 0, 0); }

// --- Contexts ---

GLES_CONTEXT* Gles_GetCurrentContext() { return Gles_State.current; }

const GLES_CONTEXTLIST* Gles_GetContextList() { return &Gles_State.contexts; }

void Gles_SetCurrentContext(GLES_CONTEXT* context) { Gles_State.current = context; }

GLES_CONTEXT* Gles_CreateContext(u32 desktop)
{
    GLES_CONTEXT* c = static_cast<GLES_CONTEXT*>(std::calloc(1, sizeof(GLES_CONTEXT)));
    if (!c) return nullptr;
    GLES_CONTEXT* previous = Gles_State.current;
    // Gles_BuildPrograms makes c current so that its shaders compile with c's desktop flag; on
    // success c stays current.
    if (!Gles_BuildPrograms(c, desktop)) {
        // The failed record must not stay current.
        Gles_State.current = previous;
        std::free(c);
        return nullptr;
    }
    Gles_LimitAtlasPages();
    GLES_CONTEXTLIST& list = Gles_State.contexts;
    c->list = &list;
    c->previous = list.last;
    if (list.last)
        list.last->next = c;
    else
        list.first = c;
    list.last = c;
    list.count++;
    c->scale = Gles_State.backingScale;
    Identity(c->modelView);
    Gles_UploadModelView(c);
    return c;
}

void Gles_DestroyContext(GLES_CONTEXT* c)
{
    if (!c) return;
    GLES_CONTEXTLIST& list = Gles_State.contexts;
    if (c->list == &list) {
        if (c->previous)
            c->previous->next = c->next;
        else
            list.first = c->next;
        if (c->next)
            c->next->previous = c->previous;
        else
            list.last = c->previous;
        list.count--;
    }
    // When the current context is destroyed, the first remaining one becomes current, or null once
    // the list is empty.
    if (Gles_State.current == c) Gles_State.current = list.first;
    std::free(c);
}

void Gles_BeginFrame(GLES_CONTEXT* c, i32 width, i32 height)
{
    if (!c) return;
    Gles_State.current = c;
    c->inTarget = 0;
    c->scale = Gles_State.backingScale;
    if (width <= 0 || height <= 0) {
        // A minimised or empty window: no projection can be made from it.
        Gles_ZeroViewport(c);
        return;
    }
    // Maps logical pixels to clip space with y pointing down. For an 800 by 600 frame m0 is 0.0025
    // and m5 is about -0.00333, so (0, 0) lands at (-1, 1) and (800, 600) at (1, -1).
    Gles_SetProjection(c, 2.0f / float(width), -2.0f / float(height), -1.0f, 1.0f);
    float f = Gles_State.backingScale;
    Gl.Viewport(0, 0, GLsizei(float(width) * f), GLsizei(float(height) * f));
}

void Gles_EndFrame() {}

void Gles_SetScaleFactor(float scale) { Gles_State.backingScale = scale; }

float Gles_GetScaleFactor() { return Gles_State.backingScale; }

void Gles_SetViewport(i32 x, i32 y, i32 w, i32 h)
{
    GLES_CONTEXT* c = Gles_Current();
    if (!c) return;
    const GFXCONTEXT& g = Gfx_Driver.context;
    // Inside a target the context's own scale is kept; otherwise the backing scale applies.
    // Whichever is chosen is stored back on the context.
    float f = c->inTarget ? c->scale : Gles_State.backingScale;
    float s = g.viewScale, ox = g.viewOffsetX, oy = g.viewOffsetY;
    // The logical rectangle goes through the view scale and offset, then the pixel scale: x 10, w
    // 100, s 1, offset 0 and f 2 give X0 20 and X1 220.
    double X0 = (double(x) * s + ox) * f, Y0 = (double(y) * s + oy) * f;
    double X1 = ((double(x) + w) * s + ox) * f, Y1 = ((double(y) + h) * s + oy) * f;
    c->scale = f;
    if (X0 < X1 && Y0 < Y1) {
        double maxX = std::trunc(double(g.osWindowWidth) * f), maxY = std::trunc(double(g.osWindowHeight) * f);
        if (c->inTarget) {
            // A target may be larger than the window: its own pixels bound it.
            maxX = c->targetWidth;
            maxY = c->targetHeight;
        }
        double cx0 = std::clamp(std::floor(X0), 0.0, maxX), cy0 = std::clamp(std::floor(Y0), 0.0, maxY);
        double cx1 = std::clamp(std::ceil(X1), 0.0, maxX), cy1 = std::clamp(std::ceil(Y1), 0.0, maxY);
        if (cx0 < cx1 && cy0 < cy1) {
            // The clamped pixel edges are mapped back to logical units, so the projection covers
            // exactly what the viewport shows. For example, x -10 and w 100 at scale 1 clamp X0
            // from -10 to 0, which yields lx0 0 and lx1 90.
            double lx0 = x + (cx0 - X0) * w / (X1 - X0), lx1 = x + (cx1 - X0) * w / (X1 - X0);
            double ly0 = y + (cy0 - Y0) * h / (Y1 - Y0), ly1 = y + (cy1 - Y0) * h / (Y1 - Y0);
            float m0 = float(2.0 / (lx1 - lx0)), m12 = float(-(lx1 + lx0) / (lx1 - lx0));
            // For the window m5 is negative, which puts ly0 at clip y 1 (the top); for a target it
            // is positive, which puts ly0 at -1.
            if (c->inTarget)
                Gles_SetProjection(c, m0, float(2.0 / (ly1 - ly0)), m12, float(-(ly0 + ly1) / (ly1 - ly0)));
            else
                Gles_SetProjection(c, m0, float(2.0 / (ly0 - ly1)), m12, float(-(ly0 + ly1) / (ly0 - ly1)));
            // GL viewports count from the bottom, so window rows are flipped: with maxY 1200 and
            // cy1 140 the viewport starts at 1060. Target pixels are used as they are.
            double vy = c->inTarget ? cy0 : maxY - cy1;
            Gl.Viewport(GLint(cx0), GLint(vy), GLsizei(cx1 - cx0), GLsizei(cy1 - cy0));
            return;
        }
    }
    Gles_ZeroViewport(c);
}

// Slot 8.
static void SetTransform(const float* m)
{
    GLES_CONTEXT* c = Gles_Current();
    if (!c || !m) return;
    float* v = c->modelView;
    // The transform arrives as a row-major 2×3 affine matrix (a, b, tx, c, d, ty) and is spread
    // into the column-major 4×4 model view, leaving z untouched.
    std::memset(v, 0, 16 * sizeof(float));
    v[0] = m[0];
    v[4] = m[1];
    v[12] = m[2];
    v[1] = m[3];
    v[5] = m[4];
    v[13] = m[5];
    v[10] = v[15] = 1.0f;
    Gles_UploadModelView(c);
}

// Mac_SetViewport hands its rectangle on while this driver is installed.
static void ViewportHook(GFXRECT rect) { Gles_SetViewport(rect.x, rect.y, rect.width, rect.height); }

int Gles_InstallDriver(float backingScale)
{
    GFX_DRIVER* d = &Gfx_Driver;
    Gles_InstallGlyphRunSlot(d);
    d->Unused13 = nullptr;
    d->ReadBitmapPixels = nullptr;
    d->SetTransform = SetTransform;
    Gles_InstallDrawSlots(d);
    Gles_InstallProgramSlots(d);
    Gles_InstallTextureSlots(d);
    // The flag is set to 1 together with the multisample target slots, so a later
    // Gles_SetMultisampling(1) changes nothing.
    Gles_State.multisampling = 1;
    Gles_InstallTargetSlots(d, 1);
    Gles_InstallFontSlot(d);
    Gles_State.backingScale = backingScale;
    Text_Hooks.getScaleFactor = Gles_GetScaleFactor;
    Text_Hooks.releaseTexture = zvgl::TextureCache::releaseTexture;
    // Before any atlas is made, when the host made its GL context first;
    // the first GLES context sets it again.
    Gles_LimitAtlasPages();
    Gfx_SetViewportHook(ViewportHook);
    return 1;
}

void Gles_LimitAtlasPages()
{
    // No size can be queried until the GL entry points are loaded, and a non-positive result
    // leaves the page limit unchanged.
    if (!Gl.GetIntegerv) return;
    i32 max = Gles_MaxTextureSize();
    if (max > 0) FontAtlas_SetMaxPageSize(u32(max));
}

void Gles_SetMultisampling(u8 on)
{
    if (on == Gles_State.multisampling) return;
    Gles_State.multisampling = on;
    Gles_InstallTargetSlots(&Gfx_Driver, on);
}

// --- State cache ---

void Gles_SetBlend(GLES_CONTEXT* c, bool on, u32 source, u32 dest)
{
    // Toggling blending resets the cached factors to 0, so the next enabled call always issues
    // BlendFuncSeparate.
    if (on != (c->blending != 0)) {
        if (on)
            Gl.Enable(GL_BLEND);
        else
            Gl.Disable(GL_BLEND);
        c->blending = on;
        c->blendSource = c->blendDest = 0;
    }
    if (!on) return;
    if (source == c->blendSource && dest == c->blendDest) return;
    Gl.BlendFuncSeparate(source, dest, GL_ONE, GL_ONE);
    c->blendSource = source;
    c->blendDest = dest;
}

void Gles_ApplyBlend(GLES_CONTEXT* c, COLOR color, int column, bool alphaFormat, bool premultiplied)
{
    // The top two bits of the colour word choose the rule: 0 none, 1 alpha over, 2 additive, and 3
    // multiply for DrawBitmap but alpha over elsewhere. Bitmap columns with an alpha format
    // promote 0 to 1.
    u32 bits = color >> 30;
    if (bits == 0 && column != GLES_BLEND_FILL && alphaFormat) bits = 1;
    u32 src = premultiplied ? GL_ONE : GL_SRC_ALPHA;
    switch (bits) {
    case 0: Gles_SetBlend(c, false, 0, 0); break;
    case 1: Gles_SetBlend(c, true, src, GL_ONE_MINUS_SRC_ALPHA); break;
    case 2: Gles_SetBlend(c, true, src, GL_ONE); break;
    default:
        if (column == GLES_BLEND_DRAWBITMAP)
            Gles_SetBlend(c, true, GL_DST_COLOR, GL_ZERO);
        else
            Gles_SetBlend(c, true, src, GL_ONE_MINUS_SRC_ALPHA);
    }
}

void Gles_BindTexture(GLES_CONTEXT* c, u32 texture)
{
    // Binding texture 0 is always issued; a null context binds without caching.
    if (c && c->boundTexture == texture && texture) return;
    Gl.BindTexture(GL_TEXTURE_2D, texture);
    if (c) c->boundTexture = texture;
}

void Gles_ForgetBoundTextures()
{
    for (GLES_CONTEXT* c = Gles_State.contexts.first; c; c = c->next) c->boundTexture = 0;
}

void Gles_SetTexParameter(GLES_TEXTURE* t, u32 name, u32 value)
{
    u32* cached = name == GL_TEXTURE_WRAP_S       ? &t->wrapS
                  : name == GL_TEXTURE_WRAP_T     ? &t->wrapT
                  : name == GL_TEXTURE_MIN_FILTER ? &t->minFilter
                                                  : &t->magFilter;
    if (*cached == value) return;
    Gl.TexParameteri(GL_TEXTURE_2D, name, GLint(value));
    *cached = value;
}

void Gles_SetWrap(GLES_TEXTURE* t, u32 wrapS, u32 wrapT)
{
    Gles_SetTexParameter(t, GL_TEXTURE_WRAP_S, wrapS);
    Gles_SetTexParameter(t, GL_TEXTURE_WRAP_T, wrapT);
}

void Gles_SetFilters(GLES_TEXTURE* t, u32 minFilter, u32 magFilter)
{
    Gles_SetTexParameter(t, GL_TEXTURE_MIN_FILTER, minFilter);
    Gles_SetTexParameter(t, GL_TEXTURE_MAG_FILTER, magFilter);
}

// --- Colour rules ---

static float Channel(u32 v) { return float(v > 127 ? 127 : v) / 127.0f; }

void Gles_FlatColor(COLOR color, bool clear, float out[4])
{
    // Channels saturate at 127: 0x7F and anything above give 1.0, while 0x40 gives about 0.504.
    out[0] = Channel((color >> 16) & 0xFF);
    out[1] = Channel((color >> 8) & 0xFF);
    out[2] = Channel(color & 0xFF);
    // Alpha is the six bits 24-29 times 4, so 0x10 gives 64/127 and 0x20 or more saturates. With
    // clear set, a zero top byte means opaque.
    out[3] = clear && !(color >> 24) ? 1.0f : Channel(4 * ((color >> 24) & 0x3F));
}

void Gles_TintColor(COLOR color, bool forceOpaque, float out[4])
{
    u32 w = (color & 0xFFFFFF) | (((color >> 24) & 0x3F) << 26);
    // An all-zero word becomes 0x80808080, which saturates to opaque white. A colour with zero
    // alpha and no blend bits is made opaque only when forceOpaque is set.
    if (w == 0)
        w = 0x80808080u;
    else if (!(w >> 24) && !(color >> 30) && forceOpaque)
        w |= 0x80000000u;
    out[0] = Channel((w >> 16) & 0xFF);
    out[1] = Channel((w >> 8) & 0xFF);
    out[2] = Channel(w & 0xFF);
    out[3] = Channel(w >> 24);
}

GLES_PROGRAM* Gles_PrepareProgram(GLES_CONTEXT* c, bool textured, const float color[4])
{
    if (!c->userProgram) Gles_BindProgram(c, textured ? c->texturedProgram : c->flatProgram);
    GLES_PROGRAM* p = c->currentProgram;
    if (p && p->color >= 0) Gl.Uniform4f(p->color, color[0], color[1], color[2], color[3]);
    return p;
}
