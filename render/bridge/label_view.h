// A text label: its text (UTF-8 when valid, else code page 1252, unless another encoding is set), font, colour, alignment and
// wrapping inside a box. It lays out lazily, once per change, and draws
// through the driver's glyph-run slot. Copies have their own state.
#pragma once

#include <memory>
#include <string>

#include "foundation/base.h"
#include "foundation/geometry.h"
#include "render/bridge/alignment.h"
#include "render/bridge/font_description.h"
#include "render/bridge/font_metrics.h"

namespace zv {
struct TextRun;
}

namespace zvOskelBridge {

class LabelView {
public:
    LabelView(); // {17, 400, 0}
    explicit LabelView(const FontDescription& font);
    LabelView(const LabelView& other);
    LabelView& operator=(const LabelView& other);
    ~LabelView();

    const std::string& text() const;
    void setText(const char* text);
    FontDescription font() const;
    void setFont(const FontDescription& font);
    void setFontSize(u32 size);
    GFXRECT maxSize() const; // x, y rounded down, width, height rounded up (saturated)
    void setMaxSize(i32 x, i32 y, i32 width, i32 height);
    Alignment alignment() const;
    void setAlignment(Alignment alignment);
    Wrapping wrapping() const;
    void setWrapping(Wrapping wrapping);
    // TEXT_ENCODING_* of render/text/string_decoder.h; by default UTF-8 when
    // the text is valid UTF-8, else code page 1252 (runtime objects' labels);
    // UTF-8 for the controls' captions.
    u32 encoding() const;
    void setEncoding(u32 encoding);
    COLOR color() const;
    void setColor(COLOR color);
    // The size the text needs inside that box; repeated questions are answered
    // from a cache, and the drawn layout is left alone.
    Size sizeThatFits(i32 width, i32 height);
    GFXRECT size();
    void sizeToFit();
    void draw(i32 x, i32 y);

    // What the glyph-run slot is handed (laid out at the last size or draw).
    const zv::TextRun& run() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace zvOskelBridge
