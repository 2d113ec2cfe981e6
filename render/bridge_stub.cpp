// Label and measuring classes of the text engine, reduced to what the window
// system needs until the text engine is in: labels keep their settings and
// hand themselves to the glyph-run slot; measuring assumes a fixed advance.
#include <cmath>
#include <cstring>

#include "foundation/mem.h"
#include "render/bridge.h"

namespace zvOskelBridge {

LabelView::LabelView()
    : m_text(nullptr), m_maxSize{0, 0, 32767, 32767}, m_fontSize(17), m_weight(400), m_alignment(0), m_wrapping(0),
      m_color(0)
{}

LabelView::~LabelView() { Sys_Free(m_text); }

void LabelView::setText(const char* text)
{
    Sys_Free(m_text);
    m_text = nullptr;
    if (!text) return;
    size_t n = strlen(text);
    m_text = static_cast<char*>(Sys_Malloc(n + 1));
    if (m_text) memcpy(m_text, text, n + 1);
}

void LabelView::setMaxSize(GFXRECT rect) { m_maxSize = rect; }

void LabelView::setFontSize(float size) { m_fontSize = size; }

void LabelView::setAlignment(u32 alignment) { m_alignment = alignment; }

void LabelView::setWrapping(int mode) { m_wrapping = mode; }

void LabelView::setColor(COLOR color) { m_color = color; }

void LabelView::draw(int x, int y) { Gfx_CallDrawHook(&Gfx_Driver, this, u64(u32(x)) | (u64(u32(y)) << 32)); }

// Without the text engine every character is taken as 0.6 of the font size.
static int Advance(float size) { return int(std::ceil(size * 0.6f)); }

FontMetrics::FontMetrics(float size) : m_size(size), m_max{32767, 32767} {}

int FontMetrics::lineMetrics() const { return int(std::ceil(m_size * 1.2f)); }

Size FontMetrics::maxSize() const { return m_max; }

void FontMetrics::setMaxSize(int width, int height) { m_max = {width, height}; }

Size FontMetrics::measure(const char* text) const
{
    int advance = Advance(m_size), line = lineMetrics();
    int perLine = advance > 0 && m_max.width > 0 ? m_max.width / advance : 0;
    if (perLine < 1) perLine = 1;
    int widest = 0, lines = 0, col = 0;
    for (const char* p = text ? text : ""; *p; p++) {
        if (*p == '\n' || col == perLine) {
            lines++;
            col = 0;
            if (*p == '\n') continue;
        }
        col++;
        if (col * advance > widest) widest = col * advance;
    }
    lines++;
    int height = lines * line;
    if (height > m_max.height) height = m_max.height;
    return {widest, height};
}

} // namespace zvOskelBridge
