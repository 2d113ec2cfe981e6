// The text engine's label and measuring classes as the window system uses them.
#pragma once

#include "foundation/base.h"
#include "render/gfx.h"

namespace zvOskelBridge {

// A laid-out text label drawn through the driver's glyph-run slot.
class LabelView {
public:
    LabelView();
    ~LabelView();
    LabelView(const LabelView&) = delete;
    LabelView& operator=(const LabelView&) = delete;

    void setText(const char* text);
    void setMaxSize(GFXRECT rect);
    void setFontSize(float size);
    void setAlignment(u32 alignment); // horizontal bits 4-5, vertical bits 6-7
    void setWrapping(int mode);
    void setColor(COLOR color);
    void draw(int x, int y);

    // Read by the glyph-run slot of a driver.
    const char* text() const { return m_text ? m_text : ""; }
    GFXRECT maxSize() const { return m_maxSize; }
    float fontSize() const { return m_fontSize; }
    u32 alignment() const { return m_alignment; }
    int wrapping() const { return m_wrapping; }
    COLOR color() const { return m_color; }

private:
    char* m_text;
    GFXRECT m_maxSize;
    float m_fontSize;
    int m_weight;
    u32 m_alignment;
    int m_wrapping;
    COLOR m_color;
};

struct Size {
    int width;
    int height;
};

// Measures text for a font size (weight 400).
class FontMetrics {
public:
    explicit FontMetrics(float size);
    int lineMetrics() const; // line height in whole pixels, rounded up
    Size maxSize() const;
    void setMaxSize(int width, int height);
    Size measure(const char* text) const; // size needed when wrapped within maxSize

private:
    float m_size;
    Size m_max;
};

} // namespace zvOskelBridge
