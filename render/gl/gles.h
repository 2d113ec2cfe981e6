// The OpenGL drawing driver behind GFX_DRIVER: one GLES_CONTEXT per OS window,
// the shared shader programs, bitmap textures, render targets and clip masks.
// It runs on desktop GL 2.1 (GLSL 1.20) and on GL ES 2 (GLSL 1.00). Every call
// runs on the main thread with the window's platform GL context current.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/base.h"
#include "render/gfx.h"
#include "render/text/font_atlas.h"
#include "render/text/text_run.h"

struct GLES_PROGRAM;

struct GLES_CONTEXTLIST;

struct GLES_CONTEXT {
    GLES_CONTEXTLIST* list;
    GLES_CONTEXT* previous;
    GLES_CONTEXT* next;
    u32 desktop;          // 1: desktop GL, "#version 120"; 0: GL ES, "#version 100"
    float projection[16]; // column-major
    float modelView[16];
    GLES_PROGRAM* flatProgram;     // default for untextured drawing
    GLES_PROGRAM* texturedProgram; // default for textured drawing
    GLES_PROGRAM* userProgram;     // selected with slot 30, null when none
    float scale;                   // framebuffer pixels per logical unit of the current target
    u32 inTarget;                  // 1 while drawing into a render target
    u32 boundTexture;              // texture last bound to unit 0, 0 = none known
    u32 blendSource, blendDest;    // colour blend factors last set
    u8 blending;                   // GL blending enabled
    GLES_PROGRAM* currentProgram;  // last made current with glUseProgram
    u32 targetWidth, targetHeight; // pixel size of the render target being drawn into
};

struct GLES_CONTEXTLIST {
    u32 count;
    GLES_CONTEXT* first;
    GLES_CONTEXT* last;
};

// The texture record hung on a bitmap (and the entries of the texture cache).
struct GLES_TEXTURE {
    u32 texture;
    u32 framebuffer;
    u32 stencil;
    u32 msColor;
    u32 msFramebuffer;
    u32 savedFramebuffer;
    float savedScale;
    u32 savedInTarget;
    GLES_CONTEXT* context; // current when the texture was made; never dereferenced
    u8 premultiplied;      // render targets: blend source factor one
    u32 wrapS, wrapT;      // last set, 0 = never
    u32 minFilter, magFilter;
    u32 width, height;                       // texture size in pixels
    u32 savedTargetWidth, savedTargetHeight; // the context's target size before the last Begin
};

struct GLES_PROGRAM {
    u32 program;
    i32 projectionMatrix;
    i32 modelViewMatrix;
    i32 color;
    i32 position;
    i32 texcoord;
    i32 tex;
    i32 colorAttrib;
    std::unordered_map<std::string, i32> uniformCache;
    std::unordered_map<std::string, i32> attribCache;
    // The matrices last uploaded to this program (uniforms are program state,
    // shared by every context), so that a switch back uploads only changes.
    float uploadedProjection[16];
    float uploadedModelView[16];
    u8 uploaded; // bit 0: projection known, bit 1: model-view known
};

// Driver state.
int Gles_InstallDriver(float backingScale);
GLES_CONTEXT* Gles_CreateContext(u32 desktop);
void Gles_DestroyContext(GLES_CONTEXT* context);
void Gles_SetCurrentContext(GLES_CONTEXT* context);
GLES_CONTEXT* Gles_GetCurrentContext();
const GLES_CONTEXTLIST* Gles_GetContextList();
void Gles_BeginFrame(GLES_CONTEXT* context, i32 width, i32 height);
void Gles_EndFrame();
void Gles_SetViewport(i32 x, i32 y, i32 w, i32 h);
void Gles_SetScaleFactor(float scale);
float Gles_GetScaleFactor();
void Gles_SetMultisampling(u8 on);

// Programs.
enum : int {
    GLES_TEXTURED,
    GLES_FLAT,
    GLES_TEXTURED_DISCARD,
    GLES_FLAT_DISCARD,
    GLES_GLYPH_COVERAGE,
    GLES_DISTANCE_FIELD,
    GLES_VERTEX_COLOR,
    GLES_PROGRAM_COUNT
};
extern GLES_PROGRAM* Gles_Programs[GLES_PROGRAM_COUNT];
bool Gles_BuildPrograms(GLES_CONTEXT* context, u32 desktop);
GLES_PROGRAM* Gles_LinkProgram(const char* vertexSource, const char* fragmentSource);
// Returns the GL shader name, 0 on failure (the log goes to Mac_Log).
u32 Gles_CompileShader(const char* const* sources, int count, u32 kind);
void Gles_BindProgram(GLES_CONTEXT* context, GLES_PROGRAM* program);
i32 Gles_GetUniformLocation(GLES_PROGRAM* program, const char* name);
i32 Gles_GetAttribLocation(GLES_PROGRAM* program, const char* name);
// The shader sources (gles_shaders.cpp).
const char* Gles_ShaderSource(int program, bool fragment);
const char* Gles_ProjectionLibrary();
const char* Gles_VersionPrefix(u32 desktop);

// Textures.
void Gles_UploadBitmap(BITMAP* bitmap);
void Gles_ReleaseTexture(GLES_TEXTURE* texture);
// Converts a bitmap into the RGBA bytes of a W x H texture, replicating the
// last column and row; false when the bitmap has no usable size.
bool Gles_ConvertBitmap(const BITMAP* bitmap, u8* rgba, u32 textureWidth, u32 textureHeight);
// Power-of-two texture size of a bitmap; false when either side is 0 or the
// texture would exceed the GL limit (maxSize < 1 skips that test).
bool Gles_TextureSize(u32 width, u32 height, i32 maxSize, u32* outWidth, u32* outHeight);

// Primitives the host calls directly.
void Gles_FillPolygon(i32 count, const float* points, COLOR color);
void Gles_DrawTexturedQuad(i32 count, const float* points, BITMAP* bitmap, const float* texturePoints, COLOR color);

// Bitmap-font glyph grid (slot 38): 16 x 16 cells of the glyph box rounded up
// to powers of two; the character c sits in column c % 16, row c / 16.
struct GLES_FONTGRID {
    u32 cellWidth, cellHeight; // pixels
    u32 width, height;         // 16 cells each way
    std::vector<u8> rgba;
};
// The CPU half of slot 38: decodes every glyph of a font that passed
// Font_Validate (size = the whole font block) into the grid. False for a font
// without glyph images or a grid above 4096 pixels a side.
bool Gles_ConvertBitmapFont(const BITMAPFONT* font, u32 size, GLES_FONTGRID* grid);

// Glyph runs (slot 0). The colours of a glyph list: glyph i takes entry i of
// the first list, the glyphs after it the second list read from its end; an
// entry without its set flag, or none, means the default colour.
struct GLES_GLYPHCOLORS {
    const std::vector<zv::TextColorEntry>* first;
    const std::vector<zv::TextColorEntry>* second;
    const float* defaultColor; // 4 floats
};
// Rectangles in one colour, moved by the offset, through the vertex-colour
// program; nothing without a context or that program, or for an empty list.
void Gles_DrawColorRects(const std::vector<zv::Rect>& rects, const float color[4], float offsetX, float offsetY,
                         size_t begin = 0, size_t end = SIZE_MAX);
// The visible glyphs of a list (begin..end) as quads of the atlas page, one
// draw; nothing when the program or texture is null, without a context, or
// for no quads.
void Gles_DrawGlyphQuads(GLES_PROGRAM* program, GLES_TEXTURE* page, zvinternal::FontAtlas& atlas,
                         const std::vector<zv::TypeSetter::Glyph>& glyphs, const GLES_GLYPHCOLORS& colors,
                         float offsetX, float offsetY, size_t begin = 0, size_t end = SIZE_MAX);
// Sets the atlas's uniforms for the text colour on the current program:
// floats and ints by name where the program has them, other kinds skipped.
void Gles_ApplyAtlasUniforms(zvinternal::FontAtlas& atlas, GLES_PROGRAM* program, const float color[4]);
// Tells the text engine how large a glyph page GL can hold; needs GL loaded
// and a context current, else it leaves the engine's limit alone.
void Gles_LimitAtlasPages();

namespace zvgl {

// Textures of glyph atlas pages, keyed by GL texture name.
class TextureCache {
public:
    struct Description {
        u32 internalFormat, format, type;
        u32 minFilter, magFilter, wrapS, wrapT;
        i32 unpackAlignment;
        u8 premultiplied;
    };
    static TextureCache& shared();
    // The upload description of glyph atlas pages: luminance bytes, linear
    // filters, clamp-to-edge, unpack alignment 1, not premultiplied.
    static const Description& pageDescription();
    u64 createTexture(const Description& description, const void* pixels, int width, int height);
    // The page texture of an atlas, made from its page on first use (the
    // atlas takes the key); null for an empty page, a page larger than GL
    // allows or when GL gives no texture.
    GLES_TEXTURE* textureForAtlas(zvinternal::FontAtlas& atlas);
    GLES_TEXTURE* texture(u64 key) const;
    static void releaseTexture(u64* key);
    void flushPendingDeletes();
    size_t pendingCount() const { return pending.size(); }

private:
    std::vector<u64> pending;
    std::unordered_map<u64, GLES_TEXTURE*> textures;
};

} // namespace zvgl
