/*
 * LabelView keeps its text, font and settings in an Impl with two type setters. typeSetter lays
 * out the run that is drawn, and measureSetter answers sizeThatFits for other boxes without
 * disturbing that layout. Each setter compares before changing anything and then marks
 * layoutDirty, sizeCacheDirty or both. layIn rebuilds the run lazily on the next size, sizeToFit
 * or draw. Copies get their own Impl, unlike FontMetrics.
 */
#include "render/bridge/label_view.h"

#include <cmath>
#include <cstring>

#include "render/bridge/bridge_layout.h"
#include "render/bridge/color.h"
#include "render/gfx.h"
#include "render/text/string_decoder.h"
#include "render/text/text_run.h"
#include "render/text/type_setter.h"

namespace zvOskelBridge {

struct LabelView::Impl {
    FontDescription description;
    zv::TextRun run;
    zv::TypeSetter typeSetter;
    zv::TypeSetter measureSetter;
    std::string text;
    // layoutDirty means run no longer matches typeSetter. sizeCacheDirty invalidates the one
    // cached sizeThatFits answer whatever the request is.
    u8 layoutDirty = 1;
    u8 sizeCacheDirty = 1;
    float cachedRequest[2] = {0, 0};
    float cachedSize[2] = {0, 0};
    // Last origin passed to draw; nothing in this file reads it.
    i32 position[2] = {0, 0};

    void layIn()
    {
        if (!layoutDirty) return;
        // Goes through Bridge_Layout, so a font failure leaves an empty run instead of throwing
        // out of size or draw.
        zv::TypeSetter::Result r = Bridge_Layout(typeSetter, text);
        run.glyphs = std::move(r.glyphs);
        run.ellipsis = std::move(r.ellipsis);
        run.lines = std::move(r.lines);
        run.bounds = r.bounds;
        // The layout may have fallen back to the default family; the run is drawn with what laid it out.
        run.font = typeSetter.font();
        layoutDirty = 0;
    }

    Impl()
    {
        typeSetter.setEncoding(zv::TEXT_ENCODING_UTF8_OR_CP1252);
        measureSetter.setEncoding(zv::TEXT_ENCODING_UTF8_OR_CP1252);
    }

    void applyFont()
    {
        // run.font is set too, so the run names the current face even before the next layIn.
        zv::Font font = fontFromDescription(description);
        typeSetter.setFont(font);
        run.font = font;
    }
};

namespace {
GFXRECT Outer(const zv::Rect& r)
{
    // Floors the origin and rounds the extent up: {1.5, 2.2, 10.1, 3} gives {1, 2, 11, 3}.
    return {Bridge_SaturateToInt(std::floor(r.x)), Bridge_SaturateToInt(std::floor(r.y)),
            Bridge_SaturateToInt(std::ceil(r.width)), Bridge_SaturateToInt(std::ceil(r.height))};
}
} // namespace

LabelView::LabelView() : LabelView(FontDescription()) {}

LabelView::LabelView(const FontDescription& font) : m_impl(std::make_shared<Impl>())
{
    m_impl->description = font;
    m_impl->applyFont();
}

// Deep-copies the Impl, so the copy's setters, run and caches are independent of the source.
LabelView::LabelView(const LabelView& other) : m_impl(std::make_shared<Impl>(*other.m_impl)) {}

LabelView& LabelView::operator=(const LabelView& other)
{
    if (this != &other) m_impl = std::make_shared<Impl>(*other.m_impl);
    return *this;
}

LabelView::~LabelView() = default;

const std::string& LabelView::text() const { return m_impl->text; }

void LabelView::setText(const char* text)
{
    const char* s = text ? text : "";
    // Compares by content, so setting the same text keeps the current layout and size cache.
    if (m_impl->text == s) return;
    m_impl->text = s;
    m_impl->layoutDirty = m_impl->sizeCacheDirty = 1;
}

FontDescription LabelView::font() const { return m_impl->description; }

void LabelView::setFont(const FontDescription& font)
{
    if (font == m_impl->description) return;
    m_impl->description = font;
    m_impl->applyFont();
    m_impl->layoutDirty = m_impl->sizeCacheDirty = 1;
}

void LabelView::setFontSize(u32 size) { setFont(m_impl->description.withSize(size)); }

GFXRECT LabelView::maxSize() const { return Outer(m_impl->typeSetter.maxSize()); }

void LabelView::setMaxSize(i32 x, i32 y, i32 width, i32 height)
{
    zv::Rect box{float(x), float(y), float(width), float(height)};
    // A box change marks only the layout dirty. sizeThatFits supplies its own box, so its cache
    // stays valid.
    if (box.x == m_impl->typeSetter.maxSize().x && box.y == m_impl->typeSetter.maxSize().y &&
        box.width == m_impl->typeSetter.maxSize().width && box.height == m_impl->typeSetter.maxSize().height)
        return;
    m_impl->typeSetter.setMaxSize(box);
    m_impl->layoutDirty = 1;
}

Alignment LabelView::alignment() const
{
    return Alignment(m_impl->typeSetter.horizontalAlignment(), m_impl->typeSetter.verticalAlignment());
}

void LabelView::setAlignment(Alignment alignment)
{
    zv::TypeSetter& t = m_impl->typeSetter;
    u32 h = alignment.horizontal(), v = alignment.vertical();
    // Compares decoded codes, so raw pairs that decode alike (00 and 01 both read as 0) count as
    // no change.
    if (h == t.horizontalAlignment() && v == t.verticalAlignment()) return;
    t.setHorizontalAlignment(h);
    t.setVerticalAlignment(v);
    m_impl->layoutDirty = m_impl->sizeCacheDirty = 1;
}

Wrapping LabelView::wrapping() const
{
    return Wrapping(m_impl->typeSetter.lineBreakMode(), m_impl->typeSetter.truncationMode());
}

void LabelView::setWrapping(Wrapping wrapping)
{
    zv::TypeSetter& t = m_impl->typeSetter;
    u32 lineBreak = wrapping.firstMode(), truncation = wrapping.secondMode();
    if (lineBreak == t.lineBreakMode() && truncation == t.truncationMode()) return;
    t.setLineBreakMode(lineBreak);
    t.setTruncationMode(truncation);
    m_impl->layoutDirty = m_impl->sizeCacheDirty = 1;
}

COLOR LabelView::color() const
{
    const float* c = m_impl->run.defaultColor;
    // Rebuilt from the run's floats with mode 0, so blend bits of the COLOR passed to setColor are
    // not returned, and an alpha below 2/127 sets bit 31.
    return Color(c[0], c[1], c[2], c[3], 0).value();
}

u32 LabelView::encoding() const { return m_impl->typeSetter.encoding(); }

void LabelView::setEncoding(u32 encoding)
{
    zv::TypeSetter& t = m_impl->typeSetter;
    if (encoding == t.encoding()) return;
    t.setEncoding(encoding);
    // Both setters are kept on the same encoding because sizeThatFits copies the other settings on
    // each miss but not the encoding.
    m_impl->measureSetter.setEncoding(encoding);
    m_impl->layoutDirty = m_impl->sizeCacheDirty = 1;
}

// No dirty flag is set because colour does not affect layout.
void LabelView::setColor(COLOR color) { Color(color).toFloat(m_impl->run.defaultColor); }

Size LabelView::sizeThatFits(i32 width, i32 height)
{
    Impl& d = *m_impl;
    float request[2] = {float(width), float(height)};
    // The cache holds one entry and hits only for the same request when nothing relevant changed.
    if (!d.sizeCacheDirty && request[0] == d.cachedRequest[0] && request[1] == d.cachedRequest[1])
        return {Bridge_SaturateToInt(d.cachedSize[0]), Bridge_SaturateToInt(d.cachedSize[1])};
    zv::TypeSetter& m = d.measureSetter;
    // The font is taken from typeSetter rather than the description, so a default-family fallback
    // there carries over to measuring.
    m.setFont(d.typeSetter.font());
    m.setVerticalAlignment(d.typeSetter.verticalAlignment());
    m.setHorizontalAlignment(d.typeSetter.horizontalAlignment());
    m.setLineBreakMode(d.typeSetter.lineBreakMode());
    m.setTruncationMode(d.typeSetter.truncationMode());
    m.setMaxSize({0, 0, request[0], request[1]});
    zv::TypeSetter::Result r = Bridge_Layout(m, d.text);
    d.cachedSize[0] = std::ceil(r.bounds.width);
    d.cachedSize[1] = std::ceil(r.bounds.height);
    d.cachedRequest[0] = request[0];
    d.cachedRequest[1] = request[1];
    d.sizeCacheDirty = 0;
    return {Bridge_SaturateToInt(d.cachedSize[0]), Bridge_SaturateToInt(d.cachedSize[1])};
}

GFXRECT LabelView::size()
{
    m_impl->layIn();
    return Outer(m_impl->run.bounds);
}

void LabelView::sizeToFit()
{
    // The layout must be current before its bounds are read.
    m_impl->layIn();
    zv::TypeSetter& t = m_impl->typeSetter;
    zv::Rect box = t.maxSize();
    float w = std::ceil(m_impl->run.bounds.width), h = std::ceil(m_impl->run.bounds.height);
    if (box.width == w && box.height == h) return;
    // Keeps the origin and sets the extent to the laid-out bounds rounded up. The next layIn then
    // lays out again in that box; the size cache is not touched.
    t.setMaxSize({box.x, box.y, w, h});
    m_impl->layoutDirty = 1;
}

void LabelView::draw(i32 x, i32 y)
{
    m_impl->layIn();
    // Packs x into the low 32 bits and y into the high 32 bits as unsigned words, so x = -1
    // appears as 0xFFFFFFFF in the low word.
    Gfx_CallDrawHook(&Gfx_Driver, &m_impl->run, u64(u32(x)) | (u64(u32(y)) << 32));
    m_impl->position[0] = x;
    m_impl->position[1] = y;
}

const zv::TextRun& LabelView::run() const { return m_impl->run; }

} // namespace zvOskelBridge
