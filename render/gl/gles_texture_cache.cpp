// The shared cache of glyph-page textures, keyed by GL texture name; keys
// released by the text engine are deleted when a context is current.
#include <cstdlib>

#include "render/gl/gles_local.h"

namespace zvgl {

TextureCache& TextureCache::shared()
{
    // The holder is destroyed at program exit. Its destructor frees the records without calling
    // GL.
    static struct Holder {
        TextureCache cache;
        ~Holder()
        {
            // At exit no GL context is current: only the records are freed.
            for (auto& entry : cache.textures) std::free(entry.second);
        }
    } holder;
    return holder.cache;
}

u64 TextureCache::createTexture(const Description& d, const void* pixels, int width, int height)
{
    GLES_CONTEXT* c = Gles_Current();
    // 0 means failure, since GL never returns 0 as a texture name.
    if (!c || width < 1 || height < 1) return 0;
    GLuint name = 0;
    Gl.GenTextures(1, &name);
    if (!name) return 0;
    GLES_TEXTURE* t = static_cast<GLES_TEXTURE*>(std::calloc(1, sizeof(GLES_TEXTURE)));
    if (!t) {
        Gl.DeleteTextures(1, &name);
        return 0;
    }
    t->texture = name;
    t->context = c;
    t->premultiplied = d.premultiplied;
    t->width = u32(width);
    t->height = u32(height);
    Gles_BindTexture(c, name);
    Gl.PixelStorei(GL_UNPACK_ALIGNMENT, d.unpackAlignment);
    // A description field of 0 leaves that texture parameter at its GL default.
    if (d.minFilter) Gles_SetTexParameter(t, GL_TEXTURE_MIN_FILTER, d.minFilter);
    if (d.magFilter) Gles_SetTexParameter(t, GL_TEXTURE_MAG_FILTER, d.magFilter);
    if (d.wrapS) Gles_SetTexParameter(t, GL_TEXTURE_WRAP_S, d.wrapS);
    if (d.wrapT) Gles_SetTexParameter(t, GL_TEXTURE_WRAP_T, d.wrapT);
    Gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(d.internalFormat), width, height, 0, d.format, d.type, pixels);
    // The GL texture name itself is both the map key and the value returned to the caller.
    textures[name] = t;
    return name;
}

const TextureCache::Description& TextureCache::pageDescription()
{
    static const Description page = {
        GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 1, 0};
    return page;
}

GLES_TEXTURE* TextureCache::textureForAtlas(zvinternal::FontAtlas& atlas)
{
    // A key of 0 means the atlas has no texture yet, so its page is uploaded now and the new key
    // is stored in the atlas.
    u64 key = atlas.textureKey();
    if (key == 0) {
        const zvinternal::FontAtlas::Page& page = atlas.page();
        // An atlas without glyphs has no page; one larger than GL allows
        // would get a texture without an image.
        if (page.width == 0 || page.height == 0 || page.pixels.size() < size_t(page.width) * page.height)
            return nullptr;
        i32 max = Gles_MaxTextureSize();
        if (max > 0 && (page.width > u32(max) || page.height > u32(max))) return nullptr;
        key = createTexture(pageDescription(), page.pixels.data(), int(page.width), int(page.height));
        if (key == 0) return nullptr;
        atlas.setTextureKey(key);
    }
    // The lookup gives null if the key's texture was deleted in the meantime.
    return texture(atlas.textureKey());
}

GLES_TEXTURE* TextureCache::texture(u64 key) const
{
    auto found = textures.find(key);
    return found == textures.end() ? nullptr : found->second;
}

void TextureCache::releaseTexture(u64* key)
{
    if (!key) return;
    TextureCache& cache = shared();
    // The caller's key is zeroed at once, so an atlas builds a new texture on its next use.
    // Deletion waits in pending until a context is current.
    cache.pending.push_back(*key);
    *key = 0;
    cache.flushPendingDeletes();
}

void TextureCache::flushPendingDeletes()
{
    // Without a current context the keys stay queued, and the next release tries again.
    if (!Gles_Current()) return;
    while (!pending.empty()) {
        u64 key = pending.back();
        pending.pop_back();
        auto found = textures.find(key);
        // Keys that are no longer in the map are skipped, so a key queued twice is deleted only
        // once.
        if (found == textures.end()) continue;
        GLES_TEXTURE* t = found->second;
        textures.erase(found);
        Gles_ReleaseTexture(t);
        Gles_ForgetBoundTextures();
    }
}

} // namespace zvgl
