/*
 * FontMetrics keeps its description and a type setter in an Impl behind a shared pointer. setFont
 * rebuilds the engine font only when the description changes. All measurements go through
 * Bridge_Layout and Bridge_FontMetrics, so a font that fails falls back instead of throwing. Float
 * results are rounded up and saturated to ints.
 */
#include "render/bridge/font_metrics.h"

#include <cmath>
#include <cstring>

#include "render/bridge/bridge_layout.h"
#include "render/bridge/color.h"
#include "render/text/string_decoder.h"
#include "render/text/type_setter.h"

namespace zvOskelBridge {

struct FontMetrics::Impl {
    FontDescription description;
    zv::TypeSetter typeSetter;
    Impl() { typeSetter.setEncoding(zv::TEXT_ENCODING_UTF8_OR_CP1252); }
};

FontMetrics::FontMetrics() : FontMetrics(FontDescription()) {}

// The implicit copy of FontMetrics copies the shared pointer, so copies share one Impl and a
// setFont on one changes the others.
FontMetrics::FontMetrics(const FontDescription& font) : m_impl(std::make_shared<Impl>())
{
    m_impl->description = font;
    m_impl->typeSetter.setFont(fontFromDescription(font));
}

FontMetrics::FontMetrics(u32 size) : FontMetrics(makeFont(size)) {}

FontDescription FontMetrics::description() const { return m_impl->description; }

void FontMetrics::setFont(const FontDescription& font)
{
    // An equal description leaves the setter untouched and does not reload the font.
    if (font == m_impl->description) return;
    m_impl->description = font;
    m_impl->typeSetter.setFont(fontFromDescription(font));
}

void FontMetrics::setSize(u32 size) { setFont(m_impl->description.withSize(size)); }

u32 FontMetrics::encoding() const { return m_impl->typeSetter.encoding(); }

void FontMetrics::setEncoding(u32 encoding) { m_impl->typeSetter.setEncoding(encoding); }

Size FontMetrics::maxSize() const
{
    zv::Rect box = m_impl->typeSetter.maxSize();
    return {Bridge_SaturateToInt(box.width), Bridge_SaturateToInt(box.height)};
}

void FontMetrics::setMaxSize(i32 width, i32 height)
{
    // The box origin is always (0, 0); only the extent limits layout.
    m_impl->typeSetter.setMaxSize({0, 0, float(width), float(height)});
}

Size FontMetrics::measureLines(const char* const* lines, i32 count)
{
    float w = 0, h = 0;
    // A null array or a count of 0 measures nothing and yields (1, 1). Null entries are measured
    // as empty strings.
    for (i32 i = 0; lines && i < count; i++) {
        const char* text = lines[i] ? lines[i] : "";
        zv::TypeSetter::Result r = Bridge_Layout(m_impl->typeSetter, std::string_view(text, strlen(text)));
        w = std::fmax(w, r.bounds.width);
        h = std::fmax(h, r.bounds.height);
    }
    // For example, widest 10.2 and tallest 17 give (12, 18).
    return {Bridge_SaturateToInt(std::ceil(double(w)) + 1), Bridge_SaturateToInt(std::ceil(double(h)) + 1)};
}

Size FontMetrics::measure(const char* text) { return measureLines(&text, 1); }

i32 FontMetrics::lineMetrics()
{
    return Bridge_SaturateToInt(std::ceil(Bridge_FontMetrics(m_impl->typeSetter).lineHeight));
}

i32 FontMetrics::ascender() { return Bridge_SaturateToInt(std::ceil(Bridge_FontMetrics(m_impl->typeSetter).ascender)); }

// Unlike ascender this is not rounded up; the conversion truncates toward zero, so -3.7 gives -3.
i32 FontMetrics::descender() { return Bridge_SaturateToInt(Bridge_FontMetrics(m_impl->typeSetter).descender); }

} // namespace zvOskelBridge
