// What the text-layout fuzz target runs on one input: the bytes decoded in
// all three encodings, then laid out with a box and modes taken from the
// first bytes (code page 1252 or UTF-8) over a fake atlas, with the span bookkeeping checked. Shared
// with the corpus replay test.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "render/text/charset.h"
#include "render/text/string_decoder.h"
#include "render/text_hooks.h"
#include "render/text/type_setter.h"
#include "tests/support/fake_font_atlas.h"
#include "tests/support/span_invariants.h"

namespace text_layout_fuzz {

// Prints the reason and aborts, so the fuzzer records the input as a crash.
[[noreturn]] inline void Fail(const std::string& what)
{
    fprintf(stderr, "text_layout_fuzz: %s\n", what.c_str());
    abort();
}

// Advances 1..13 by glyph, some pairs kerned, the ellipsis present or not.
class Atlas : public FakeFontAtlas {
public:
    using FakeFontAtlas::FakeFontAtlas;
    Glyph glyph(u32 index) const override
    {
        Glyph g;
        g.index = index;
        // Advances range from 1 to 13; for example, index 2 gives 1 + 14 % 13 = 2.
        g.advance = float(1 + (index * 7) % 13);
        return g;
    }
    // Pairs whose indices sum to a multiple of 5, such as 2 and 3, are pulled 2.5 closer together.
    float kerning(u32 left, u32 right) override { return (left + right) % 5 == 0 ? -2.5f : 0; }
};

// Read by Load whenever the type setter loads a font; it is set from the input before the layout.
inline bool g_ellipsis = true;

// Installed as the font-loading hook, so each layout runs over Atlas with line height 7 and
// ascender 5.
inline void Load(std::shared_ptr<zvinternal::FontAtlas>& out, const zv::Font& font)
{
    auto atlas = std::make_shared<Atlas>(font);
    atlas->hasEllipsis = g_ellipsis;
    atlas->metricsData.lineHeight = 7;
    atlas->metricsData.ascender = 5;
    out = atlas;
}

inline void Decode(std::string_view text, u32 encoding)
{
    zv::StringDecoder decoder(text, encoding);
    u64 expected = 0;
    // Each step must start where the previous one ended and cover 1 to 4 bytes within the text;
    // the steps together must end exactly at the text size.
    for (auto it = decoder.iterator(); it.hasNext();) {
        zv::DecodedChar c = it.next();
        if (c.index != expected || c.length < 1 || c.length > 4 || c.index + c.length > text.size())
            Fail("decoder steps out of order");
        if (!zv::CharSet::isValidCodepoint(c.codepoint)) Fail("decoder gave an invalid code point");
        if (encoding != zv::TEXT_ENCODING_UTF8 && c.length != 1) Fail("single-byte encoding took more bytes");
        if (encoding == zv::TEXT_ENCODING_ASCII && c.codepoint > 0x7F && c.codepoint != 0xFFFD)
            Fail("ASCII above 0x7F");
        // A replacement code point produced from several bytes is allowed only when those bytes
        // are exactly the literal sequence given.
        if (c.length > 1 && c.codepoint == 0xFFFD && text.substr(c.index, 3) != "\xEF\xBF\xBD")
            Fail("replacement with more than one byte");
        expected += c.length;
    }
    if (expected != text.size()) Fail("decoder did not reach the end");
}

inline float Dimension(u8 b)
{
    // A byte of 255 means unbounded; any other byte gives 0 to 190.5 in steps of 0.75.
    if (b == 255) return std::numeric_limits<float>::infinity();
    return float(b) * 0.75f;
}

inline void Run(const u8* data, size_t size)
{
    std::string_view all(reinterpret_cast<const char*>(data), size);
    // Every input is decoded, including ones too short for a layout.
    for (u32 encoding = 0; encoding < 3; encoding++) Decode(all, encoding);
    // The first six bytes are settings, and the text starts at offset 6.
    if (size < 6) return;
    // In byte 5, the top bit turns the ellipsis on, bit 6 chooses UTF-8 over code page 1252, and
    // the low two bits become the font's last field.
    g_ellipsis = data[5] & 0x80;
    TEXT_HOOKS saved = Text_Hooks;
    Text_Hooks.loadFont = Load;
    zv::TypeSetter setter;
    setter.setFont({"Fuzz", 10, 400, u32(data[5] & 3)});
    // The origin comes from signed bytes divided by 4, giving -32 to 31.75.
    setter.setMaxSize({float(i8(data[0])) / 4, float(i8(data[1])) / 4, Dimension(data[2]), Dimension(data[3])});
    // Byte 4 is split into four two-bit mode fields.
    setter.setHorizontalAlignment(data[4] & 3);
    setter.setVerticalAlignment((data[4] >> 2) & 3);
    setter.setLineBreakMode((data[4] >> 4) & 3);
    setter.setTruncationMode((data[4] >> 6) & 3);
    setter.setEncoding(data[5] & 0x40 ? zv::TEXT_ENCODING_UTF8 : zv::TEXT_ENCODING_CP1252);
    zv::TypeSetter::Result r = setter.layout(all.substr(6));
    std::string problem = TypeSetter_CheckSpans(r);
    if (!problem.empty()) Fail(problem);
    // Each glyph starts at a byte of its own, so there can be no more glyphs than text bytes.
    if (r.glyphs.size() > size - 6) Fail("more glyphs than bytes");
    if (r.ellipsis.size() > 3) Fail("ellipsis longer than three glyphs");
    // The hook is restored only on this path, because Fail aborts before reaching it.
    Text_Hooks = saved;
}

} // namespace text_layout_fuzz
