/*
 * Renders glyph atlases with FreeType. A constructor opens a face from a file or from shared
 * bytes. initializeFont then works out the scale, pixel size, metrics and page width, and build
 * renders every code point of the set, plus glyph 0, in each subpixel variant into one greyscale
 * page that grows downward. Rendered glyphs are kept in a map keyed by glyph index and variant.
 * glyphIndex can render code points outside the set later and report the grown page through the
 * glyphLoaded hook. quad picks the variant nearest a pen's fractional pixel and returns its screen
 * and texture rectangles.
 */
#include "render/text/freetype_font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "render/text_hooks.h"

namespace zvinternal {

namespace {

// The page-side limit shared by every atlas, read by initializeFont, build and pack. It is atomic,
// so the driver can change it while atlases are being built.
std::atomic<u32> s_maxPageSize{4096};

// The one FreeType library, made on first use and never released.
FT_Library SharedLibrary()
{
    // When initialisation fails, the null library is cached, so every later open returns at once
    // and leaves its atlas without a face.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        FT_Error error = FT_Init_FreeType(&lib);
        if (error) {
            fprintf(stderr, "FreeTypeFontAtlas: FT_Init_FreeType failed with error %d\n", error);
            return FT_Library(nullptr);
        }
        return lib;
    }();
    return library;
}

// The FreeType calls of atlases may run on any thread, one atlas at a time;
// faces share the library, so opening and closing them is serialised.
std::mutex s_faceLock;

// The variant sits in the low 8 bits, where a u8 count always fits. For example, glyph 65 in
// variant 3 gives 0x4103.
u64 GlyphKey(u32 index, u32 variant) { return (u64(index) << 8) | variant; }

// Gives the smallest power of two not below n, capped at 2^31. For example, 700 gives 1024, and 0
// or 1 gives 1.
u32 PowerOfTwoAtLeast(u64 n)
{
    u64 p = 1;
    while (p < n && p < (u64(1) << 31)) p <<= 1;
    return u32(p);
}

} // namespace

FontAtlas::~FontAtlas() = default;

struct FreeTypeFontAtlas::Impl {
    std::shared_ptr<const u8> fontData;
    FT_Face face = nullptr;
    u32 pageWidth = 0;
    u32 pageHeight = 0;
    Page page;
    Metrics metrics;
    float baseResolution = 72;
    float resolution = 144;
    FontKey key;
    Options options;
    // Packer.
    u32 padding = 2;
    u32 penX = 2;
    u32 penY = 0;
    // The height of the tallest bitmap in the row being filled. It sets how far penY moves when a
    // new row starts.
    u32 rowHeight = 0;
    // Makes sure the page-full message is printed once per atlas.
    bool pageFullLogged = false;
    u64 textureKey = 0;
    // Cached kerning in points, keyed by (left << 32) | right.
    std::unordered_map<u64, float> kerning;
    // Maps code points to glyph indices, including 0 for code points the font lacks, so such
    // lookups are not repeated.
    std::unordered_map<u32, u32> codepoints;
    std::unordered_map<u64, Glyph> glyphs;
    // Pixels per point, set by initializeFont.
    float scale = 2;
    // Kept at least 1, because metrics and unscaled kerning divide by it.
    u32 unitsPerEM = 1;

    Impl(const Source& source, const Options& opts)
    {
        key = {source.family, source.size, source.weight, source.flag0, source.flag1};
        baseResolution = source.baseResolution;
        resolution = source.resolution;
        options = opts;
        penX = padding;
    }

    ~Impl()
    {
        // Faces share the one library, so closing a face takes the same lock as opening one.
        if (face) {
            std::lock_guard<std::mutex> lock(s_faceLock);
            FT_Done_Face(face);
        }
        // Gives the host back the texture it attached, if any.
        if (textureKey && Text_Hooks.releaseTexture) Text_Hooks.releaseTexture(&textureKey);
    }

    void openFile(const std::string& path)
    {
        FT_Library library = SharedLibrary();
        if (!library) return;
        std::lock_guard<std::mutex> lock(s_faceLock);
        FT_Error error = FT_New_Face(library, path.c_str(), 0, &face);
        if (error) {
            fprintf(stderr, "FreeTypeFontAtlas: FT_New_Face failed for '%s' with error %d\n", path.c_str(), error);
            // The face stays null, so initializeFont and build do nothing and the atlas stays
            // empty.
            face = nullptr;
        }
    }

    void openMemory(std::shared_ptr<const u8> data, size_t size)
    {
        FT_Library library = SharedLibrary();
        if (!library) return;
        if (!data || !size) {
            fprintf(stderr, "FreeTypeFontAtlas: font data is empty\n");
            return;
        }
        // The bytes are kept for the face's whole life, because a FreeType memory face reads them
        // in place.
        fontData = std::move(data);
        std::lock_guard<std::mutex> lock(s_faceLock);
        FT_Error error = FT_New_Memory_Face(library, fontData.get(), FT_Long(size), 0, &face);
        if (error) {
            fprintf(stderr, "FreeTypeFontAtlas: FT_New_Memory_Face failed with error %d\n", error);
            face = nullptr;
        }
    }

    void closeFace()
    {
        std::lock_guard<std::mutex> lock(s_faceLock);
        FT_Done_Face(face);
        face = nullptr;
    }

    void initializeFont()
    {
        // For example, 144 / 72 gives 2. A zero base, or a result that is not finite, falls back
        // to 1.
        scale = baseResolution > 0 ? resolution / baseResolution : 0;
        if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
        // The rendering size is clamped: a font of a few hundred points
        // would make a page larger than any texture. Sizes stay in points;
        // such text is drawn from the smaller rendering.
        double pixels = std::trunc(double(scale) * double(key.size));
        if (!(pixels >= 1)) pixels = 1;
        // For example, 12 points at scale 2 is 24 pixels and passes unchanged. 100 points at scale
        // 2 would be 200, so it becomes 128, scale becomes 1.28 and resolution becomes 92.16 with
        // a base of 72. This happens before the face is checked, so even an atlas without a face
        // reports the clamped resolution.
        if (pixels > FONTATLAS_MAX_PIXEL_SIZE) {
            pixels = FONTATLAS_MAX_PIXEL_SIZE;
            if (key.size > 0) scale = float(FONTATLAS_MAX_PIXEL_SIZE / double(key.size));
            resolution = baseResolution * scale;
        }
        if (!face) return;
        // Code points are looked up as Unicode, so a face without a Unicode charmap is closed, and
        // every later step finds no face.
        FT_Error error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        if (error) {
            fprintf(stderr, "FreeTypeFontAtlas: FT_Select_Charmap failed with error %d\n", error);
            closeFace();
            return;
        }
        error = FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
        if (error) {
            fprintf(stderr, "FreeTypeFontAtlas: FT_Set_Pixel_Sizes failed with error %d\n", error);
            closeFace();
            return;
        }
        unitsPerEM = face->units_per_EM ? face->units_per_EM : 1;
        // Metrics come from design units scaled by the truncated point size, not the pixel size.
        // For example, 12 points, 2048 units per em and an ascender of 1854 give 10.86.
        double points = std::trunc(double(key.size));
        if (!std::isfinite(points)) points = 0;
        double f = points / unitsPerEM;
        metrics = {float(face->height * f),
                   float(face->ascender * f),
                   float(face->descender * f),
                   float(face->underline_thickness * f),
                   float(face->underline_position * f),
                   float(face->max_advance_width * f)};
        // max_advance is 26.6 fixed point; adding 63 and shifting by 6 rounds it up to whole
        // pixels.
        u64 maxAdvance = u64((face->size->metrics.max_advance + 63) >> 6);
        // There is room for 32 of the widest cells, rounded up to a power of two, at least 1024
        // and at most the limit. For example, a 30-pixel advance gives 960, which becomes 1024.
        // The limit is never below 1024, so the floor cannot exceed it.
        pageWidth = PowerOfTwoAtLeast(32 * maxAdvance);
        if (pageWidth < 1024) pageWidth = 1024;
        u32 cap = s_maxPageSize.load();
        if (pageWidth > cap) pageWidth = cap;
        page.width = pageWidth;
    }

    void build(const zv::CharSet& charSet)
    {
        if (!face) return;
        codepoints.reserve(charSet.size());
        glyphs.reserve((charSet.size() + 1) * options.variants);
        // Room for the rows the set will need at most, so that the page does
        // not move while it grows; untouched room costs no memory.
        u64 cells = u64(charSet.size() + 1) * options.variants;
        u64 cellWidth = u64((face->size->metrics.max_advance + 63) >> 6) + padding;
        u64 rowPixels = u64((face->size->metrics.height + 63) >> 6) + padding;
        u64 perRow = cellWidth && pageWidth > cellWidth ? pageWidth / cellWidth : 1;
        u64 rows = ((cells + perRow - 1) / perRow) * rowPixels;
        u64 cap = s_maxPageSize.load();
        page.pixels.reserve(size_t((rows < cap ? rows : cap) * pageWidth));
        for (u32 c : charSet) {
            u32 g = FT_Get_Char_Index(face, c);
            // A code point the font lacks maps to glyph 0, and loading glyph 0 again is cheap,
            // since loadGlyph returns early for keys it already holds.
            codepoints[c] = g;
            loadVariants(g);
        }
        // Glyph 0 is always loaded, because glyph() falls back to it.
        loadVariants(0);
    }

    bool loadVariants(u32 g)
    {
        // Stops at the first failure, so later variants of that glyph are never rendered.
        for (u32 v = 0; v < options.variants; v++)
            if (!loadGlyph(g, v)) return false;
        return true;
    }

    bool loadGlyph(u32 g, u32 v)
    {
        u64 id = GlyphKey(g, v);
        // A glyph that failed earlier was stored as the null glyph, so it also counts as present
        // and is not retried.
        if (glyphs.count(id)) return true;
        FT_Int32 flags = options.hinting == HINTING_FULL    ? FT_LOAD_DEFAULT
                         : options.hinting == HINTING_LIGHT ? FT_LOAD_TARGET_LIGHT | FT_LOAD_FORCE_AUTOHINT
                                                            : FT_LOAD_NO_HINTING;
        FT_Error error = FT_Load_Glyph(face, g, flags);
        if (error) {
            fprintf(stderr, "FreeTypeFontAtlas: FT_Load_Glyph failed for glyph %u with error %d\n", g, error);
            glyphs[id] = Glyph{};
            return false;
        }
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Emboldening is given in pixels and converted to 26.6 units at the render scale. The
            // outline is then shifted by v/variants of a pixel; with 4 variants that is 0, 16, 32
            // or 48 units, that is 0, ¼, ½ or ¾ pixel. Bitmap glyph formats get neither step.
            FT_Outline_EmboldenXY(&slot->outline, FT_Pos(options.emboldenX * scale * 64),
                                  FT_Pos(options.emboldenY * scale * 64));
            FT_Outline_Translate(&slot->outline, FT_Pos((v * 64) / options.variants), 0);
        }
        error = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
        if (error) {
            fprintf(stderr, "FreeTypeFontAtlas: FT_Render_Glyph failed for glyph %u with error %d\n", g, error);
            glyphs[id] = Glyph{};
            return false;
        }
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph glyph;
        glyph.index = g;
        float advance = 0;
        // A fully hinted advance is 26.6, a light one adds FreeType's delta corrections, and an
        // unhinted one uses the linear advance in 16.16. Dividing by scale turns each into points.
        switch (options.hinting) {
        case HINTING_FULL: advance = float(slot->advance.x) / 64; break;
        case HINTING_LIGHT: advance = float(slot->advance.x + slot->lsb_delta - slot->rsb_delta) / 64; break;
        case HINTING_NONE: advance = float(slot->linearHoriAdvance) / 65536; break;
        default: break;
        }
        glyph.advance = advance / scale;
        glyph.bearingX = float(slot->bitmap_left) / scale;
        glyph.bearingY = float(slot->bitmap_top) / scale;
        pack(bitmap, glyph);
        glyphs[id] = glyph;
        // When pack refused the glyph, pixelWidth is 0, so the pen moves only by the padding.
        penX += padding + glyph.pixelWidth;
        return true;
    }

    // Places the bitmap at the pen, starting a new row when it does not fit.
    // A bitmap wider than the page is clipped to it; one that would make the
    // page taller than the largest page keeps its metrics but no pixels.
    void pack(const FT_Bitmap& bitmap, Glyph& glyph)
    {
        u32 width = bitmap.width, rows = bitmap.rows;
        // The test is >=, so a glyph that would end exactly at the page edge also starts a new
        // row.
        if (u64(width) + penX + padding >= pageWidth) {
            penX = padding;
            penY += rowHeight + padding;
            rowHeight = 0;
        }
        if (width > pageWidth - penX) width = pageWidth > penX ? pageWidth - penX : 0;
        // The pixel row just past this bitmap and its padding, which is the page height this glyph
        // needs.
        u64 needed = u64(padding) + rows + penY;
        if (needed > s_maxPageSize.load()) {
            if (!pageFullLogged)
                fprintf(stderr, "FreeTypeFontAtlas: the page is full at %u pixels, glyph %u is not drawn\n", pageHeight,
                        glyph.index);
            pageFullLogged = true;
            // The glyph keeps its advance and bearings, but x, y and pixel size stay 0, so its
            // quad samples an empty texture rectangle.
            return;
        }
        if (rows > rowHeight) rowHeight = rows;
        if (needed > pageHeight) {
            // New rows are zero-filled, and the earlier reserve usually keeps the buffer from
            // moving.
            page.pixels.resize(size_t(needed) * pageWidth, 0);
            pageHeight = u32(needed);
            page.height = pageHeight;
        }
        bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        // Pixel modes other than grey and mono get an empty cell.
        if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) width = rows = 0;
        for (u32 r = 0; r < rows; r++) {
            const u8* src = bitmap.buffer + i64(r) * bitmap.pitch;
            // A negative pitch means the rows are stored bottom-up, so row r is read counting from
            // the far end.
            if (bitmap.pitch < 0) src = bitmap.buffer + i64(rows - 1 - r) * -bitmap.pitch;
            u8* dst = page.pixels.data() + size_t(penY + r) * pageWidth + penX;
            if (mono)
                for (u32 x = 0; x < width; x++) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else
                memcpy(dst, src, width);
        }
        glyph.x = penX;
        glyph.y = penY;
        glyph.pixelWidth = width;
        glyph.pixelHeight = rows;
        glyph.width = float(width) / scale;
        glyph.height = float(rows) / scale;
    }

    const Glyph* find(u32 g, u32 v) const
    {
        auto it = glyphs.find(GlyphKey(g, v));
        return it == glyphs.end() ? nullptr : &it->second;
    }
};

FreeTypeFontAtlas::FreeTypeFontAtlas(const FilePath& path, const Source& source, const Options& options)
    : m_impl(std::make_shared<Impl>(source, options))
{
    // The order matters, because build and pack need the page width and scale that initializeFont
    // sets.
    m_impl->openFile(FilePath::string(path));
    m_impl->initializeFont();
    m_impl->build(source.charSet);
}

FreeTypeFontAtlas::FreeTypeFontAtlas(std::shared_ptr<const u8> data, size_t size, const Source& source,
                                     const Options& options)
    : m_impl(std::make_shared<Impl>(source, options))
{
    m_impl->openMemory(std::move(data), size);
    m_impl->initializeFont();
    m_impl->build(source.charSet);
}

FreeTypeFontAtlas::~FreeTypeFontAtlas() = default;

bool FreeTypeFontAtlas::hasFace() const { return m_impl->face != nullptr; }

const FontAtlas::FontKey& FreeTypeFontAtlas::fontKey() const { return m_impl->key; }

const FontAtlas::Page& FreeTypeFontAtlas::page() const { return m_impl->page; }

const FontAtlas::Metrics& FreeTypeFontAtlas::metrics() const { return m_impl->metrics; }

FontAtlas::Resolution FreeTypeFontAtlas::resolution() const { return {m_impl->baseResolution, m_impl->resolution}; }

float FreeTypeFontAtlas::kerning(u32 left, u32 right)
{
    Impl& d = *m_impl;
    u64 id = (u64(left) << 32) | right;
    auto it = d.kerning.find(id);
    if (it != d.kerning.end()) return it->second;
    // Glyph 0 stands for a missing glyph, so it never kerns. Zero results from these checks or
    // from a failed call are not cached.
    if (!d.face || !FT_HAS_KERNING(d.face) || !left || !right) return 0;
    FT_Vector v;
    // The hinting value is passed as the kerning mode: 0 is FT_KERNING_DEFAULT, 1 is
    // FT_KERNING_UNFITTED and 2 is FT_KERNING_UNSCALED. An unscaled result is in font units, so
    // the HINTING_NONE branch scales it by size / unitsPerEM. For example, -100 at 12 points and
    // 2048 units per em gives -0.586 points.
    if (FT_Get_Kerning(d.face, left, right, d.options.hinting, &v)) return 0;
    float k = 0;
    if (d.options.hinting == HINTING_FULL || d.options.hinting == HINTING_LIGHT)
        k = float(v.x) / 64 / d.scale;
    else if (d.options.hinting == HINTING_NONE)
        k = float(double(v.x) * std::trunc(double(d.key.size)) / d.unitsPerEM);
    d.kerning[id] = k;
    return k;
}

u32 FreeTypeFontAtlas::glyphIndex(u32 codepoint)
{
    Impl& d = *m_impl;
    auto it = d.codepoints.find(codepoint);
    if (it != d.codepoints.end()) return it->second;
    // Without the glyphLoaded hook, a code point outside the set answers 0 and is not cached.
    if (!Text_Hooks.glyphLoaded || !d.face) return 0;
    u32 g = FT_Get_Char_Index(d.face, codepoint);
    // Cached even when it is 0, so a missing character is looked up only once.
    d.codepoints[codepoint] = g;
    if (d.loadVariants(g)) {
        printf("Loaded new codepoint U+%04X\n", codepoint);
        // The host receives the whole grown page, and only when every variant was rendered.
        Text_Hooks.glyphLoaded(d.textureKey, d.page.width, d.page.height, d.page.pixels.data());
    }
    return g;
}

FontAtlas::Glyph FreeTypeFontAtlas::glyph(u32 index, u32 variant) const
{
    const Impl& d = *m_impl;
    // The variant is wrapped modulo the variant count. A missing glyph falls back to glyph 0 in
    // the same variant, then to glyph 0 in variant 0, then to the null glyph.
    u32 v = d.options.variants ? variant % d.options.variants : 0;
    if (const Glyph* g = d.find(index, v)) return *g;
    if (const Glyph* g = d.find(0, v)) return *g;
    if (const Glyph* g = d.find(0, 0)) return *g;
    return Glyph{};
}

FontAtlas::Glyph FreeTypeFontAtlas::glyph(u32 index) const { return glyph(index, 0); }

FontAtlas::Quad FreeTypeFontAtlas::quad(float x, float y, u32 index) const
{
    const Impl& d = *m_impl;
    double s = d.scale, n = d.options.variants ? d.options.variants : 1;
    // Rounds the pen to a 1/n pixel, then splits it into a whole pixel f and a variant k. For
    // example, x = 10.3, scale 2 and n = 4 give 20.6 pixels, which becomes 20.5, so f = 20 and k =
    // 2. If k rounds up to n, it wraps to 0 on the next pixel.
    double q = std::round(double(x) * s * n) / n;
    double f = std::floor(q);
    double k = std::round((q - f) * n);
    if (k >= n) {
        f += 1;
        k = 0;
    }
    // The baseline is the line top plus the ascender, rounded to a whole pixel. The quad's top is
    // that baseline minus bearingY.
    double b = std::round((double(y) + d.metrics.ascender) * s);
    Glyph g = glyph(index, u32(k >= 0 ? k : 0));
    // Texture coordinates are divided by the page size, and a zero side counts as 1 so an empty
    // page does not divide by zero.
    float w = float(d.page.width ? d.page.width : 1), h = float(d.page.height ? d.page.height : 1);
    return {
        float(f / s + g.bearingX),     float(b / s - g.bearingY),     g.width, g.height, float(g.x) / w, float(g.y) / h,
        float(g.x + g.pixelWidth) / w, float(g.y + g.pixelHeight) / h};
}

std::vector<FontAtlas::Uniform> FreeTypeFontAtlas::uniforms(const float color[4]) const
{
    const Impl& d = *m_impl;
    // Rec. 709 luminance weights. Text at 0.5 or brighter counts as light and gets its own
    // smoothing, and the values differ again above scale 1.
    float luminance = 0.2126f * color[0] + 0.7152f * color[1] + 0.0722f * color[2];
    bool light = luminance >= 0.5f;
    float smoothing;
    if (d.resolution / d.baseResolution > 1)
        smoothing = light ? 1.45f : 0.88235295f;
    else
        smoothing = light ? 0.6f : 0.1f;
    std::vector<Uniform> list(2);
    list[0].name = "uGamma";
    list[0].kind = UNIFORM_FLOAT;
    list[0].value.f = 1.0f;
    list[1].name = "uFontSmoothing";
    list[1].kind = UNIFORM_FLOAT;
    list[1].value.f = smoothing;
    return list;
}

void FreeTypeFontAtlas::setTextureKey(u64& key)
{
    Impl& d = *m_impl;
    // The old key is released only when it differs, so handing over the same key again keeps that
    // texture alive.
    if (d.textureKey && d.textureKey != key && Text_Hooks.releaseTexture) Text_Hooks.releaseTexture(&d.textureKey);
    d.textureKey = key;
    key = 0;
}

u64 FreeTypeFontAtlas::textureKey() const { return m_impl->textureKey; }

FontAtlas::Options FontAtlas::defaultOptions(const Source& source)
{
    Options options;
    // A resolution no higher than the base, such as 72 over 72, gets the stronger emboldening.
    if (source.resolution / source.baseResolution <= 1) {
        options.emboldenX = 0.1f;
        options.emboldenY = 0.05f;
    } else {
        options.emboldenX = 0.01f;
        options.emboldenY = 0.01f;
    }
    options.hinting = HINTING_NONE;
    options.variants = 4;
    return options;
}

std::shared_ptr<FontAtlas> FontAtlas::create(const FilePath& path, const Source& source)
{
    return create(path, source, defaultOptions(source));
}

std::shared_ptr<FontAtlas> FontAtlas::create(const FilePath& path, const Source& source, const Options& options)
{
    return std::make_shared<FreeTypeFontAtlas>(path, source, options);
}

std::shared_ptr<FontAtlas> FontAtlas::create(std::shared_ptr<const u8> data, size_t size, const Source& source)
{
    return create(std::move(data), size, source, defaultOptions(source));
}

std::shared_ptr<FontAtlas> FontAtlas::create(std::shared_ptr<const u8> data, size_t size, const Source& source,
                                             const Options& options)
{
    return std::make_shared<FreeTypeFontAtlas>(std::move(data), size, source, options);
}

} // namespace zvinternal

// Values below 1024 are raised to 1024, so the page width's 1024 floor in initializeFont never
// exceeds the limit.
void FontAtlas_SetMaxPageSize(u32 pixels) { zvinternal::s_maxPageSize = pixels < 1024 ? 1024 : pixels; }

u32 FontAtlas_GetMaxPageSize() { return zvinternal::s_maxPageSize.load(); }
