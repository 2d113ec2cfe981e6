// The pictograms of the custom buttons: simple glyphs drawn in a unit box
// (y down) and scaled to the image. The buttons mirror some of them for
// their opposite meaning (left from right, down from up, notch from band).
#include <cmath>
#include <cstring>

#include "tools/mkskin/skin_art.h"

namespace {

using POINTS = std::vector<SKIN_POINT>;

// Scales a unit-box shape to a box of size s.
SKIN_SHAPE Scaled(SKIN_SHAPE unit, float s)
{
    // The result maps each image point back into the unit box by dividing by s before testing the
    // unit shape: at s = 24, image point (12, 6) is tested as unit point (0.5, 0.25).
    return [unit = std::move(unit), s](float x, float y) { return unit(x / s, y / s); };
}

// Strokes keep at least 2.5 logical units at the small size.
float StrokeWidth(float s) { return std::fmax(0.085f, 2.5f / s); }

// Widths are in unit-box terms, so they scale with the image: at s = 16 the width is 2.5 / 16 ≈
// 0.156, which scales to 2.5 units; at s = 40, 2.5 / 40 = 0.0625 is below the 0.085 floor, so
// strokes scale to 3.4 units.
SKIN_SHAPE Line(POINTS p, float s) { return Shape_Stroke(std::move(p), StrokeWidth(s)); }

// A triangle with its point at tip, facing along (dx, dy); its base lies size back along that
// direction and reaches 0.7 × size to each side.
SKIN_SHAPE Arrowhead(SKIN_POINT tip, float dx, float dy, float size)
{
    // Only the direction of (dx, dy) counts; its length is divided out, so (0.6, 1.0) and (3, 5)
    // give the same head.
    float l = std::hypot(dx, dy);
    dx /= l;
    dy /= l;
    return Shape_Polygon({tip,
                          {tip.x - dx * size - dy * size * 0.7f, tip.y - dy * size + dx * size * 0.7f},
                          {tip.x - dx * size + dy * size * 0.7f, tip.y - dy * size - dx * size * 0.7f}});
}

// Samples f at 49 evenly spaced t from 0 to 1 and spreads them over x 0.15 to 0.85; a positive
// f(t) goes up because y points down, and f within [-1, 1] keeps y inside 0.28 to 0.72.
SKIN_SHAPE Wave(float s, float (*f)(float t))
{
    POINTS p;
    for (int i = 0; i <= 48; i++) {
        float t = float(i) / 48.0f;
        p.push_back({0.15f + 0.7f * t, 0.5f - 0.22f * f(t)});
    }
    return Line(std::move(p), s);
}

// A 0.04-wide track from y 0.2 to 0.8, with a 0.16 × 0.1 cap centred at capY.
SKIN_SHAPE Slider(float x, float capY, float s)
{
    return Shape_Union(Shape_Rect(x - 0.02f, 0.2f, x + 0.02f, 0.8f),
                       Shape_RoundRect(x - 0.08f, capY - 0.05f, x + 0.08f, capY + 0.05f, 0.02f));
}

// Names are matched exactly and the first match wins; size affects only stroke widths, since every
// shape here is built in unit coordinates.
SKIN_SHAPE Unit(const char* n, float s)
{
    auto is = [n](const char* name) { return std::strcmp(n, name) == 0; };
    if (is("square")) return Shape_Rect(0.25f, 0.25f, 0.75f, 0.75f);
    if (is("round")) return Shape_RoundRect(0.22f, 0.22f, 0.78f, 0.78f, 0.12f);
    if (is("circle")) return Shape_Circle(0.5f, 0.5f, 0.27f);
    if (is("pause")) return Shape_Union(Shape_Rect(0.28f, 0.25f, 0.43f, 0.75f), Shape_Rect(0.57f, 0.25f, 0.72f, 0.75f));
    if (is("right")) return Shape_Polygon({{0.3f, 0.22f}, {0.78f, 0.5f}, {0.3f, 0.78f}});
    if (is("up")) return Shape_Polygon({{0.22f, 0.7f}, {0.5f, 0.24f}, {0.78f, 0.7f}});
    if (is("forward"))
        return Shape_Union(Shape_Polygon({{0.18f, 0.28f}, {0.5f, 0.5f}, {0.18f, 0.72f}}),
                           Shape_Polygon({{0.5f, 0.28f}, {0.82f, 0.5f}, {0.5f, 0.72f}}));
    if (is("end"))
        return Shape_Union(Shape_Polygon({{0.25f, 0.25f}, {0.64f, 0.5f}, {0.25f, 0.75f}}),
                           Shape_Rect(0.66f, 0.25f, 0.76f, 0.75f));
    // The arc covers 4.19 − (−1.05) = 5.24 radians, about 1.05 short of a full turn; that gap is
    // left open for the stem.
    if (is("power"))
        return Shape_Union(Shape_Arc(0.5f, 0.54f, 0.24f, StrokeWidth(s), -1.05f, 4.19f),
                           Line({{0.5f, 0.2f}, {0.5f, 0.48f}}, s));
    if (is("cross"))
        return Shape_Union(Line({{0.28f, 0.28f}, {0.72f, 0.72f}}, s), Line({{0.72f, 0.28f}, {0.28f, 0.72f}}, s));
    if (is("expand"))
        return Shape_Union(Shape_Union(Line({{0.25f, 0.45f}, {0.25f, 0.25f}, {0.45f, 0.25f}}, s),
                                       Line({{0.55f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.55f}}, s)),
                           Line({{0.3f, 0.3f}, {0.7f, 0.7f}}, s));
    if (is("expandhorizontal"))
        return Shape_Union(Line({{0.2f, 0.5f}, {0.8f, 0.5f}}, s),
                           Shape_Union(Line({{0.32f, 0.36f}, {0.2f, 0.5f}, {0.32f, 0.64f}}, s),
                                       Line({{0.68f, 0.36f}, {0.8f, 0.5f}, {0.68f, 0.64f}}, s)));
    if (is("filtershelf")) return Line({{0.15f, 0.65f}, {0.4f, 0.65f}, {0.6f, 0.35f}, {0.85f, 0.35f}}, s);
    if (is("filterlopass")) return Line({{0.15f, 0.4f}, {0.55f, 0.4f}, {0.85f, 0.75f}}, s);
    if (is("filterbandpass")) return Line({{0.15f, 0.75f}, {0.4f, 0.35f}, {0.6f, 0.35f}, {0.85f, 0.75f}}, s);
    if (is("filterpeak"))
        return Line({{0.15f, 0.62f}, {0.38f, 0.62f}, {0.5f, 0.3f}, {0.62f, 0.62f}, {0.85f, 0.62f}}, s);
    if (is("foldright")) return Line({{0.4f, 0.25f}, {0.65f, 0.5f}, {0.4f, 0.75f}}, s);
    if (is("foldup")) return Line({{0.25f, 0.62f}, {0.5f, 0.37f}, {0.75f, 0.62f}}, s);
    if (is("maximize"))
        return Shape_Union(Shape_Minus(Shape_Rect(0.25f, 0.25f, 0.75f, 0.75f), Shape_Rect(0.31f, 0.36f, 0.69f, 0.69f)),
                           Shape_Rect(0.25f, 0.25f, 0.75f, 0.36f));
    if (is("minimize")) return Shape_Rect(0.25f, 0.62f, 0.75f, 0.72f);
    // The head sits near the arc's end at angle −1.2: cos ≈ 0.362 and sin ≈ −0.932 put the tip at
    // about (0.647, 0.376) once the offsets are added.
    if (is("refresh"))
        return Shape_Union(Shape_Arc(0.5f, 0.5f, 0.24f, StrokeWidth(s), -1.2f, 4.2f),
                           Arrowhead({0.5f + 0.24f * std::cos(-1.2f) + 0.06f, 0.5f + 0.24f * std::sin(-1.2f) + 0.1f},
                                     0.6f, 1.0f, 0.16f));
    if (is("wavesine")) return Wave(s, [](float t) { return std::sin(2.0f * float(M_PI) * t); });
    if (is("wavetri")) return Line({{0.15f, 0.5f}, {0.325f, 0.28f}, {0.675f, 0.72f}, {0.85f, 0.5f}}, s);
    // The repeated x of 0.5 makes the vertical drop of the saw.
    if (is("wavesaw")) return Line({{0.15f, 0.72f}, {0.5f, 0.28f}, {0.5f, 0.72f}, {0.85f, 0.28f}}, s);
    if (is("wavesquare"))
        return Line({{0.15f, 0.72f}, {0.15f, 0.28f}, {0.5f, 0.28f}, {0.5f, 0.72f}, {0.85f, 0.72f}, {0.85f, 0.28f}}, s);
    // Each level becomes a flat step 0.14 wide, so five steps span 0.15 to 0.85; the last point of
    // one step shares its x with the first point of the next, which makes the vertical risers.
    if (is("waveranda")) {
        const float levels[] = {0.6f, 0.3f, 0.7f, 0.45f, 0.35f};
        POINTS p;
        for (int i = 0; i < 5; i++) {
            p.push_back({0.15f + 0.14f * i, levels[i]});
            p.push_back({0.15f + 0.14f * (i + 1), levels[i]});
        }
        return Line(std::move(p), s);
    }
    if (is("waverandb"))
        return Line({{0.15f, 0.55f},
                     {0.27f, 0.35f},
                     {0.4f, 0.62f},
                     {0.52f, 0.3f},
                     {0.66f, 0.7f},
                     {0.76f, 0.45f},
                     {0.85f, 0.52f}},
                    s);
    if (is("mixer"))
        return Shape_Union(Shape_Union(Slider(0.3f, 0.6f, s), Slider(0.5f, 0.35f, s)), Slider(0.7f, 0.5f, s));
    if (is("channel"))
        return Shape_Union(Shape_Rect(0.48f, 0.2f, 0.52f, 0.8f), Shape_RoundRect(0.36f, 0.38f, 0.64f, 0.5f, 0.03f));
    if (is("sends"))
        return Shape_Union(
            Shape_Union(Shape_Ring(0.32f, 0.5f, 0.13f, StrokeWidth(s)), Line({{0.5f, 0.5f}, {0.74f, 0.5f}}, s)),
            Arrowhead({0.84f, 0.5f}, 1.0f, 0.0f, 0.14f));
    if (is("plugins"))
        return Shape_Union(Shape_RoundRect(0.3f, 0.4f, 0.7f, 0.78f, 0.06f),
                           Shape_Union(Shape_Rect(0.38f, 0.2f, 0.45f, 0.41f), Shape_Rect(0.55f, 0.2f, 0.62f, 0.41f)));
    // An unknown name gives no shape; SkinArt_Pictogram then returns nullptr without scaling.
    return nullptr;
}

} // namespace

SKIN_SHAPE SkinArt_Pictogram(const char* name, float size)
{
    SKIN_SHAPE unit = Unit(name, size);
    // Scaling is done once here, after Unit has picked the stroke widths for this size.
    return unit ? Scaled(std::move(unit), size) : nullptr;
}
