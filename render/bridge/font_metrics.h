// Measures strings in a font. The box (default unlimited) limits wrapping and
// truncation of measurements with the type setter's modes; all results are
// whole points.
#pragma once

#include <memory>

#include "foundation/base.h"
#include "render/bridge/font_description.h"

namespace zvOskelBridge {

struct Size {
    i32 width;
    i32 height;
};

class FontMetrics {
public:
    FontMetrics(); // {17, 400, 0}
    explicit FontMetrics(const FontDescription& font);
    explicit FontMetrics(u32 size); // {size, 400, 0}

    FontDescription description() const;
    void setFont(const FontDescription& font);
    void setSize(u32 size);
    // As the label's: UTF-8 when valid, else code page 1252, by default.
    u32 encoding() const;
    void setEncoding(u32 encoding);
    Size maxSize() const; // truncated toward zero, saturated
    void setMaxSize(i32 width, i32 height);
    // (ceil(W) + 1, ceil(H) + 1) of the largest bounds of the strings laid out alone.
    Size measureLines(const char* const* lines, i32 count);
    Size measure(const char* text);
    i32 lineMetrics();
    i32 ascender();
    i32 descender();

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace zvOskelBridge
