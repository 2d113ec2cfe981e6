// The toolkit's control images: frame pieces and icons, edit and button
// corners, check marks and scroll-bar pieces. Grey with alpha; corner pieces
// hold the top left of a symmetric skin, the drawing driver mirrors them and
// stretches their last row and column.
#include <cstring>

#include "tools/mkskin/skin_art.h"

namespace {

constexpr float FAR = 1000.0f;
constexpr float CHECK_INK = 0.12f;

void Corner(SKIN_CANVAS* c, float radius, float fill, float border)
{
    SKIN_SHAPE outer = Shape_RoundRect(0.0f, 0.0f, FAR, FAR, radius);
    SKIN_SHAPE inner = Shape_RoundRect(1.0f, 1.0f, FAR, FAR, radius - 1.0f);
    Canvas_Fill(c, inner, fill, 1.0f);
    Canvas_Fill(c, Shape_Minus(outer, inner), border, 1.0f);
}

// A round icon of 12 units: a ring, brighter and filled while hovered, with a
// sign drawn over it.
void Icon(SKIN_CANVAS* c, bool hover, const SKIN_SHAPE& sign)
{
    if (hover) Canvas_Fill(c, Shape_Circle(6.0f, 6.0f, 5.5f), 0.55f, 1.0f);
    Canvas_Fill(c, Shape_Ring(6.0f, 6.0f, 5.5f, 1.0f), hover ? 0.9f : 0.6f, 1.0f);
    Canvas_Fill(c, sign, hover ? 1.0f : 0.7f, 1.0f);
}

SKIN_SHAPE Cross()
{
    return Shape_Union(Shape_Stroke({{4.0f, 4.0f}, {8.0f, 8.0f}}, 1.3f),
                       Shape_Stroke({{8.0f, 4.0f}, {4.0f, 8.0f}}, 1.3f));
}

SKIN_SHAPE Dash() { return Shape_Rect(3.5f, 5.4f, 8.5f, 6.6f); }

SKIN_SHAPE Box() { return Shape_Minus(Shape_Rect(3.5f, 3.5f, 8.5f, 8.5f), Shape_Rect(4.7f, 4.7f, 7.3f, 7.3f)); }

SKIN_SHAPE Tick(float size)
{
    float u = size / 12.0f;
    return Shape_Stroke({{2.5f * u, 6.5f * u}, {5.0f * u, 9.0f * u}, {9.5f * u, 3.0f * u}}, 1.6f * u);
}

// A scroll-bar end of 12 x 12: the track's rounded end with an arrow. The
// vertical pieces point up or down; horizontal ones are the same turned.
void ScrollEnd(SKIN_CANVAS* c, bool vertical, bool first)
{
    SKIN_SHAPE body =
        vertical
            ? (first ? Shape_RoundRect(1.0f, 1.0f, 11.0f, FAR, 5.0f) : Shape_RoundRect(1.0f, -FAR, 11.0f, 11.0f, 5.0f))
            : (first ? Shape_RoundRect(1.0f, 1.0f, FAR, 11.0f, 5.0f) : Shape_RoundRect(-FAR, 1.0f, 11.0f, 11.0f, 5.0f));
    Canvas_Fill(c, body, 0.22f, 1.0f);
    std::vector<SKIN_POINT> arrow;
    if (vertical)
        arrow = first ? std::vector<SKIN_POINT>{{3.5f, 8.0f}, {6.0f, 4.5f}, {8.5f, 8.0f}}
                      : std::vector<SKIN_POINT>{{3.5f, 4.0f}, {6.0f, 7.5f}, {8.5f, 4.0f}};
    else
        arrow = first ? std::vector<SKIN_POINT>{{8.0f, 3.5f}, {4.5f, 6.0f}, {8.0f, 8.5f}}
                      : std::vector<SKIN_POINT>{{4.0f, 3.5f}, {7.5f, 6.0f}, {4.0f, 8.5f}};
    Canvas_Fill(c, Shape_Polygon(arrow), 0.7f, 1.0f);
}

struct ART {
    const char* name;
    void (*draw)(SKIN_CANVAS* c);
};

const ART ARTS[] = {
    {"api/frame_icon_close_on", [](SKIN_CANVAS* c) { Icon(c, true, Cross()); }},
    {"api/frame_icon_close", [](SKIN_CANVAS* c) { Icon(c, false, Cross()); }},
    {"api/frame_icon_reduce_on", [](SKIN_CANVAS* c) { Icon(c, true, Dash()); }},
    {"api/frame_icon_reduce", [](SKIN_CANVAS* c) { Icon(c, false, Dash()); }},
    {"api/frame_icon_enlarge_on", [](SKIN_CANVAS* c) { Icon(c, true, Box()); }},
    {"api/frame_icon_enlarge", [](SKIN_CANVAS* c) { Icon(c, false, Box()); }},
    {"api/frame_resize",
     [](SKIN_CANVAS* c) {
         for (float d : {4.0f, 7.5f, 11.0f})
             Canvas_Fill(c, Shape_Stroke({{12.0f - d, 11.0f}, {11.0f, 12.0f - d}}, 1.0f), 0.65f, 1.0f);
     }},
    // Title bar: a rounded top, lighter while active.
    {"api/frame_titlecorner",
     [](SKIN_CANVAS* c) {
         Corner(c, 5.0f, 0.26f, 0.16f);
         Canvas_Fill(c, Shape_Rect(1.0f, 1.0f, FAR, 2.0f), 0.34f, 1.0f);
     }},
    {"api/frame_titlecorner_off", [](SKIN_CANVAS* c) { Corner(c, 5.0f, 0.2f, 0.14f); }},
    // Bodies.
    {"api/frame_topcorner", [](SKIN_CANVAS* c) { Corner(c, 3.0f, 0.3f, 0.17f); }},
    {"api/frame_topborder",
     [](SKIN_CANVAS* c) {
         Canvas_Fill(c, Shape_Rect(0.0f, 0.0f, FAR, FAR), 0.3f, 1.0f);
         Canvas_Fill(c, Shape_Rect(0.0f, 0.0f, FAR, 1.0f), 0.17f, 1.0f);
         Canvas_Fill(c, Shape_Rect(0.0f, 0.0f, 1.0f, FAR), 0.17f, 1.0f);
     }},
    {"api/frame_bottomcorner",
     [](SKIN_CANVAS* c) {
         SKIN_SHAPE outer = Shape_RoundRect(0.0f, -FAR, FAR, 8.0f, 3.0f);
         SKIN_SHAPE inner = Shape_RoundRect(1.0f, -FAR, FAR, 7.0f, 2.0f);
         Canvas_Fill(c, inner, 0.26f, 1.0f);
         Canvas_Fill(c, Shape_Minus(outer, inner), 0.17f, 1.0f);
     }},
    // Fields and buttons.
    {"api/edit_corner",
     [](SKIN_CANVAS* c) {
         SKIN_SHAPE outer = Shape_RoundRect(0.0f, 0.0f, FAR, FAR, 3.0f);
         SKIN_SHAPE inner = Shape_RoundRect(1.0f, 1.0f, FAR, FAR, 2.0f);
         Canvas_Fill(c, Shape_Minus(outer, inner), 0.5f, 1.0f);
     }},
    // Black captions read on it at 4.5:1 also under the pointer's tint.
    {"api/button_top",
     [](SKIN_CANVAS* c) {
         SKIN_SHAPE inner = Shape_RoundRect(1.0f, 1.0f, FAR, FAR, 3.0f);
         Canvas_Paint(c, inner, [](float x, float y) { return SKIN_PAINT{0.66f - 0.02f * y, 1.0f}; });
         Canvas_Fill(c, Shape_Minus(Shape_RoundRect(0.0f, 0.0f, FAR, FAR, 4.0f), inner), 0.2f, 1.0f);
     }},
    {"api/button_bottom",
     [](SKIN_CANVAS* c) {
         SKIN_SHAPE inner = Shape_RoundRect(1.0f, -FAR, FAR, 7.0f, 3.0f);
         Canvas_Paint(c, inner, [](float x, float y) { return SKIN_PAINT{0.48f - 0.02f * y, 1.0f}; });
         Canvas_Fill(c, Shape_Minus(Shape_RoundRect(0.0f, -FAR, FAR, 8.0f, 4.0f), inner), 0.2f, 1.0f);
     }},
    // A checkbox fills its own light face: its box and tick are dark on it.
    {"api/checkbox_box",
     [](SKIN_CANVAS* c) {
         SKIN_SHAPE outer = Shape_RoundRect(0.0f, 0.0f, FAR, FAR, 3.0f);
         SKIN_SHAPE inner = Shape_RoundRect(1.0f, 1.0f, FAR, FAR, 2.0f);
         Canvas_Fill(c, Shape_Minus(outer, inner), CHECK_INK, 1.0f);
     }},
    {"api/checkbox_tick", [](SKIN_CANVAS* c) { Canvas_Fill(c, Tick(12.0f), CHECK_INK, 1.0f); }},
    {"api/checkbox_small_tick", [](SKIN_CANVAS* c) { Canvas_Fill(c, Tick(8.0f), CHECK_INK, 1.0f); }},
    // Scroll bars.
    {"api/scroll_v_upper", [](SKIN_CANVAS* c) { ScrollEnd(c, true, true); }},
    {"api/scroll_v_lower", [](SKIN_CANVAS* c) { ScrollEnd(c, true, false); }},
    {"api/scroll_v_center", [](SKIN_CANVAS* c) { Canvas_Fill(c, Shape_Rect(1.0f, 0.0f, 11.0f, FAR), 0.22f, 1.0f); }},
    {"api/scroll_v_up",
     [](SKIN_CANVAS* c) { Canvas_Fill(c, Shape_RoundRect(2.0f, 0.5f, 10.0f, FAR, 4.0f), 0.62f, 1.0f); }},
    {"api/scroll_h_upper", [](SKIN_CANVAS* c) { ScrollEnd(c, false, true); }},
    {"api/scroll_h_lower", [](SKIN_CANVAS* c) { ScrollEnd(c, false, false); }},
    {"api/scroll_h_center", [](SKIN_CANVAS* c) { Canvas_Fill(c, Shape_Rect(0.0f, 1.0f, FAR, 11.0f), 0.22f, 1.0f); }},
    {"api/scroll_h_up",
     [](SKIN_CANVAS* c) { Canvas_Fill(c, Shape_RoundRect(0.5f, 2.0f, FAR, 10.0f, 4.0f), 0.62f, 1.0f); }},
};

} // namespace

int SkinArt_DrawControl(const char* name, SKIN_CANVAS* canvas)
{
    for (const ART& art : ARTS) {
        if (std::strcmp(art.name, name) == 0) {
            art.draw(canvas);
            return 1;
        }
    }
    return 0;
}
