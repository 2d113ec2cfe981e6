// Bitmap textures: the power-of-two size rule, pixel conversion with edge
// replication, upload (slot 20), pixel updates (slot 24) and release.
#include <cstdlib>
#include <cstring>

#include "foundation/log.h"
#include "render/gl/gles_local.h"

// RoundUp gives the smallest power of two not below v. For example, 100 gives 128, 128 stays 128,
// and 0 gives 1.
static u32 RoundUp(u32 v)
{
    u32 p = 1;
    while (p < v) p <<= 1;
    return p;
}

i32 Gles_MaxTextureSize()
{
    GLint max = 0;
    Gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    return max;
}

bool Gles_TextureSize(u32 width, u32 height, i32 maxSize, u32* outWidth, u32* outHeight)
{
    if (!width || !height) return false;
    u32 w = RoundUp(width), h = RoundUp(height);
    // A maxSize below 1 skips the limit check, so the rounded size is accepted as it is.
    if (maxSize >= 1 && (w > u32(maxSize) || h > u32(maxSize))) return false;
    *outWidth = w;
    *outHeight = h;
    return true;
}

static const u8* PixelsOf(const BITMAP* b)
{
    // When pixels is null, the pixel data is read from memory directly after the BITMAP record.
    return b->pixels ? static_cast<const u8*>(b->pixels) : reinterpret_cast<const u8*>(b + 1);
}

static void ConvertPixel(u32 format, const u8* src, u8* out)
{
    // The four bytes are read as one native u32. Bits 16–23 become red, bits 8–15 green, bits 0–7
    // blue and bits 24–31 alpha.
    if (format == 0x8888) {
        u32 v;
        std::memcpy(&v, src, 4);
        out[0] = u8(v >> 16);
        out[1] = u8(v >> 8);
        out[2] = u8(v);
        out[3] = u8(v >> 24);
    } else if (format == 0x0888) {
        out[0] = src[0];
        out[1] = src[1];
        out[2] = src[2];
        out[3] = 255;
    } else if (format == 0x3454) {
        u16 v;
        std::memcpy(&v, src, 2);
        u32 a3 = v >> 13, r4 = (v >> 9) & 15, g5 = (v >> 4) & 31, b4 = v & 15;
        out[0] = u8(r4 * 17);
        out[1] = u8((g5 << 3) | (g5 >> 2));
        out[2] = u8(b4 * 17);
        out[3] = u8((a3 << 5) | (a3 << 2) | (a3 >> 1));
    } else {
        // Any other format is read as 5-6-5 bits, with full alpha.
        u16 v;
        std::memcpy(&v, src, 2);
        u32 r5 = v >> 11, g6 = (v >> 5) & 63, b5 = v & 31;
        out[0] = u8((r5 << 3) | (r5 >> 2));
        out[1] = u8((g6 << 2) | (g6 >> 4));
        out[2] = u8((b5 << 3) | (b5 >> 2));
        out[3] = 255;
    }
}

static u32 BytesPerPixel(u32 format) { return format == 0x8888 ? 4 : format == 0x0888 ? 3 : 2; }

bool Gles_ConvertBitmap(const BITMAP* b, u8* rgba, u32 W, u32 H)
{
    u32 w = b->width, h = b->height;
    if (!w || !h || W < w || H < h) return false;
    u32 bpp = BytesPerPixel(b->format);
    const u8* src = PixelsOf(b);
    size_t stride = size_t(W) * 4;
    for (u32 y = 0; y < h; y++) {
        u8* row = rgba + y * stride;
        // Source rows are packed tightly, w × bpp bytes each. Output rows are W × 4 bytes.
        const u8* in = src + size_t(y) * w * bpp;
        for (u32 x = 0; x < w; x++) ConvertPixel(b->format, in + size_t(x) * bpp, row + x * 4);
        // The padding columns repeat the last real pixel, so filtering at the edge does not blend
        // in undefined data. For w = 100 and W = 128, columns 100 to 127 copy column 99.
        for (u32 x = w; x < W; x++) std::memcpy(row + x * 4, row + (w - 1) * 4, 4);
    }
    // The padding rows below the image copy the row above them, which already includes its
    // replicated columns.
    for (u32 y = h; y < H; y++) std::memcpy(rgba + y * stride, rgba + (y - 1) * stride, stride);
    return true;
}

void Gles_ReleaseTexture(GLES_TEXTURE* t)
{
    if (!t) return;
    // Images released after the driver went (at program exit) only free their
    // records: their textures went with the contexts.
    if (Gl.DeleteTextures) {
        if (t->texture) Gl.DeleteTextures(1, &t->texture);
        if (t->framebuffer) Gl.DeleteFramebuffers(1, &t->framebuffer);
        if (t->stencil) Gl.DeleteRenderbuffers(1, &t->stencil);
        if (t->msColor) Gl.DeleteRenderbuffers(1, &t->msColor);
        if (t->msFramebuffer) Gl.DeleteFramebuffers(1, &t->msFramebuffer);
    }
    // GL may reuse the deleted names, so any cached record of bound textures is dropped.
    std::free(t);
    Gles_ForgetBoundTextures();
}

static void ReleaseThunk(void* arg) { Gles_ReleaseTexture(static_cast<GLES_TEXTURE*>(arg)); }

// The bitmap's release callback then frees this record through ReleaseThunk.
void Gles_AttachTexture(BITMAP* b, GLES_TEXTURE* t)
{
    b->texture = t;
    b->release = ReleaseThunk;
    b->releaseArg = t;
}

void Gles_UploadBitmap(BITMAP* b)
{
    GLES_CONTEXT* c = Gles_Current();
    if (!b || !c) return;
    u32 W, H;
    // Too large for GL: no texture rather than one without an image.
    if (!Gles_TextureSize(b->width, b->height, Gles_MaxTextureSize(), &W, &H)) return;
    // The size is computed in 64 bits so that W × H × 4 cannot wrap. The SIZE_MAX check covers
    // platforms where size_t is 32 bits.
    u64 bytes = u64(W) * H * 4;
    if (bytes > SIZE_MAX) return;
    u8* rgba = static_cast<u8*>(std::malloc(size_t(bytes)));
    if (!rgba) return;
    GLuint name = 0;
    Gl.GenTextures(1, &name);
    GLES_TEXTURE* t = name ? static_cast<GLES_TEXTURE*>(std::calloc(1, sizeof(GLES_TEXTURE))) : nullptr;
    if (!t) {
        if (name) Gl.DeleteTextures(1, &name);
        std::free(rgba);
        return;
    }
    t->texture = name;
    t->context = c;
    t->width = W;
    t->height = H;
    Gles_BindTexture(c, name);
    // Bitmaps with a scale shift are filtered linearly; unscaled ones use nearest filtering.
    u32 filter = b->scaleShift ? GL_LINEAR : GL_NEAREST;
    Gles_SetFilters(t, filter, filter);
    Gles_ConvertBitmap(b, rgba, W, H);
    // Alignment 4 suits RGBA rows, which are always a multiple of 4 bytes.
    Gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(W), GLsizei(H), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    std::free(rgba);
    Gles_AttachTexture(b, t);
}

GLES_TEXTURE* Gles_TextureOf(BITMAP* b)
{
    if (!b) return nullptr;
    // A bitmap without a texture is uploaded on first use, so null is returned only when the
    // upload failed.
    if (!b->texture) Gles_UploadBitmap(b);
    return static_cast<GLES_TEXTURE*>(b->texture);
}

// Slot 20.
static void UploadBitmap(BITMAP* b)
{
    if (b && !b->texture) Gles_UploadBitmap(b);
}

// Slot 24.
static void UpdateBitmap(BITMAP* b, const void* pixels, int width, int height)
{
    // No pixels: nothing to put into the texture.
    if (!b || !pixels || width < 0 || height < 0) return;
    GLES_TEXTURE* t = Gles_TextureOf(b);
    if (!t) return;
    // The update always starts at (0, 0), so the region must fit inside the texture.
    if (u32(width) > t->width || u32(height) > t->height) return;
    if (b->format != 0x8888 && b->format != 0x0888) {
        Mac_Log("GLES: Unsupported texture format when updating bitmap\n");
        return;
    }
    Gles_BindTexture(Gles_Current(), t->texture);
    // The incoming rows are tightly packed, so alignment 1 is set for both formats.
    Gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (b->format == 0x8888) {
        Gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        return;
    }
    // Packed RGB bytes into the RGBA texture the upload made: GL ES takes
    // sub-images only in the texture's own format, so they are widened here.
    size_t count = size_t(width) * size_t(height);
    u8* rgba = static_cast<u8*>(std::malloc(count * 4 + 1));
    if (!rgba) return;
    const u8* in = static_cast<const u8*>(pixels);
    for (size_t i = 0; i < count; i++) {
        // Each three-byte pixel is copied into four bytes, with alpha set to 255.
        rgba[i * 4] = in[i * 3];
        rgba[i * 4 + 1] = in[i * 3 + 1];
        rgba[i * 4 + 2] = in[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    Gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    std::free(rgba);
}

void Gles_InstallTextureSlots(GFX_DRIVER* d)
{
    d->UploadBitmap = UploadBitmap;
    d->UpdateBitmap = UpdateBitmap;
}
