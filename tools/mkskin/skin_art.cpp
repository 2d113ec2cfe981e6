// Frames, bars, caps, balls and tab pieces. The images are grey with alpha:
// the objects tint them with their colour (0x808080 draws them as they are).
// Corner pieces hold the top left of a symmetric skin: their last row and
// column are inside, because the drawing driver stretches them.
#include <cmath>
#include <cstring>

#include "tools/mkskin/skin_art.h"

namespace {
// Grey of the one-unit rims around panels, balls, switches and tabs.
constexpr float BORDER = 0.92f;
constexpr float PANEL = 0.42f;
constexpr float PANEL_ALPHA = 0.55f;
constexpr float LIT = 1.0f;
constexpr float DARK = 0.16f;
constexpr float FAR = 1000.0f; // beyond every image: the shape goes on past its edge

// A rounded corner panel with a one-unit border, open to the right and bottom.
void Corner(SKIN_CANVAS* c, float inset, float radius, float fill, float fillAlpha, float border)
{
    // Both round rects run out to FAR, so only the top-left corner is rounded inside the image.
    // The border is outer minus inner; inner has radius - 1, so the rim stays one unit wide around
    // the curve too. For example, with inset 1 and radius 6, the rim covers x from 1 to 2 and the
    // fill starts at 2.
    SKIN_SHAPE outer = Shape_RoundRect(inset, inset, FAR, FAR, radius);
    SKIN_SHAPE inner = Shape_RoundRect(inset + 1.0f, inset + 1.0f, FAR, FAR, radius - 1.0f);
    Canvas_Fill(c, inner, fill, fillAlpha);
    Canvas_Fill(c, Shape_Minus(outer, inner), border, 1.0f);
}

// A corner whose fill brightens toward its edge: a raised look once tinted.
void RaisedCorner(SKIN_CANVAS* c, float radius)
{
    SKIN_SHAPE inner = Shape_RoundRect(1.0f, 1.0f, FAR, FAR, radius - 1.0f);
    // x and y are logical canvas coordinates, so edge is the distance from the image's top or left
    // side. The grey is 0.72 + 0.2·e^(-0.35·edge): at the inner edge (edge 1) it is about 0.86,
    // and at edge 4 it is about 0.77. The fill darkens toward the inside until it meets the flat
    // 0.72 that the driver stretches.
    Canvas_Paint(c, inner, [](float x, float y) {
        float edge = std::fmin(x, y);
        return SKIN_PAINT{0.72f + 0.2f * std::exp(-edge * 0.35f), 1.0f};
    });
    // The rim is painted last, over the gradient.
    Canvas_Fill(c, Shape_Minus(Shape_RoundRect(0.0f, 0.0f, FAR, FAR, radius), inner), BORDER, 1.0f);
}

// Vertical fader: the images are the left half, mirrored for the right one; the
// bar starts 21 units in, where the grid lines start, and widens with the fader.
void FaderPanel(SKIN_CANVAS* c, float top, float bottom)
{
    // A translucent panel from x = 3 with an opaque one-unit line at x 2..3 along its left side;
    // top and bottom bound it vertically.
    Canvas_Fill(c, Shape_Rect(3.0f, top, FAR, bottom), PANEL, PANEL_ALPHA);
    Canvas_Fill(c, Shape_Rect(2.0f, top, 3.0f, bottom), 0.75f, 1.0f);
}

void FaderEnd(SKIN_CANVAS* c, float grooveGrey)
{
    SKIN_SHAPE outer = Shape_RoundRect(2.0f, 2.0f, FAR, FAR, 8.0f);
    SKIN_SHAPE inner = Shape_RoundRect(3.0f, 3.0f, FAR, FAR, 7.0f);
    Canvas_Fill(c, inner, PANEL, PANEL_ALPHA);
    Canvas_Fill(c, Shape_Minus(outer, inner), 0.75f, 1.0f);
    // The groove starts 21 units in, rounded with radius 8 at its top-left; its grey tells the
    // empty (dark) from the filled (lit) part.
    Canvas_Fill(c, Shape_RoundRect(21.0f, 10.0f, FAR, FAR, 8.0f), grooveGrey, 1.0f);
}

// Horizontal fader pieces: the upper 20 rows, mirrored for the lower ones; the
// bar starts at row 14 and fills the rows between.
void HFaderUpper(SKIN_CANVAS* c, float grooveGrey)
{
    // Starting at x = -1 and ending at FAR makes these strips cover every column, so the piece can
    // be stretched sideways. The line at row 2 and the panel from row 3 match the vertical fader's
    // columns 2 and 3.
    Canvas_Fill(c, Shape_Rect(-1.0f, 3.0f, FAR, FAR), PANEL, PANEL_ALPHA);
    Canvas_Fill(c, Shape_Rect(-1.0f, 2.0f, FAR, 3.0f), 0.75f, 1.0f);
    Canvas_Fill(c, Shape_Rect(-1.0f, 14.0f, FAR, FAR), grooveGrey, 1.0f);
}

void Ball(SKIN_CANVAS* c, float size)
{
    // h is the centre; the disc's radius leaves 2 units of margin. The shade is brightest at
    // (0.8h, 0.8h), up and left of the centre, and falls off with the square of the distance. For
    // size 40 (h 20, r 18), the centre is about 5.7 from that point, d ≈ 0.24 and grey ≈ 0.98;
    // where d reaches 1 the grey is 0.65.
    float h = size * 0.5f, r = h - 2.0f;
    Canvas_Paint(c, Shape_Circle(h, h, r), [h, r](float x, float y) {
        float d = std::hypot(x - h * 0.8f, y - h * 0.8f) / (r * 1.3f);
        return SKIN_PAINT{1.0f - 0.35f * d * d, 1.0f};
    });
    // A ring of width 1 around r - 0.5 spans radii r - 1 to r, so the rim lies just inside the
    // disc's edge.
    Canvas_Fill(c, Shape_Ring(h, h, r - 0.5f, 1.0f), BORDER, 1.0f);
}

void Arrow(SKIN_CANVAS* c, float dx, float dy)
{
    // The direction is normalised so that diagonal arrows are as large as straight ones; dx and dy
    // must not both be 0.
    float l = std::hypot(dx, dy);
    dx /= l;
    dy /= l;
    // Around the centre (8, 8), the tip is 6.5 units ahead and the base 3.5 behind, spreading 5.5
    // to each side along the perpendicular (-dy, dx). For (1, 0): tip (14.5, 8), base corners
    // (4.5, 13.5) and (4.5, 2.5).
    SKIN_POINT tip = {8.0f + dx * 6.5f, 8.0f + dy * 6.5f};
    SKIN_POINT b1 = {8.0f - dx * 3.5f - dy * 5.5f, 8.0f - dy * 3.5f + dx * 5.5f};
    SKIN_POINT b2 = {8.0f - dx * 3.5f + dy * 5.5f, 8.0f - dy * 3.5f - dx * 5.5f};
    Canvas_Fill(c, Shape_Polygon({tip, b1, b2}), LIT, 1.0f);
}

// Tab bar: selected tabs are bright, the others dim; upper pieces get a
// rounded top, lower pieces close unselected tabs with a line.
constexpr float TAB_ON = 0.75f;
constexpr float TAB_OFF = 0.34f;

void TabEnd(SKIN_CANVAS* c, bool on, bool upper, bool flip)
{
    // Upper pieces are 40 units tall with a rounded corner, lower ones 8 tall. The width of 12 is
    // only the axis for the flip, which turns a left end into a right end.
    float w = 12.0f, h = upper ? 40.0f : 8.0f;
    float grey = on ? TAB_ON : TAB_OFF;
    // Lower shapes start at y = -1, so they run out through the top edge and join the piece above
    // without a seam.
    SKIN_SHAPE outer = upper ? Shape_RoundRect(1.0f, 1.0f, FAR, FAR, 6.0f) : Shape_Rect(1.0f, -1.0f, FAR, FAR);
    SKIN_SHAPE inner = upper ? Shape_RoundRect(2.0f, 2.0f, FAR, FAR, 5.0f) : Shape_Rect(2.0f, -1.0f, FAR, FAR);
    Canvas_Fill(c, Shape_Mirror(inner, w, h, flip, false), grey, 1.0f);
    Canvas_Fill(c, Shape_Mirror(Shape_Minus(outer, inner), w, h, flip, false), BORDER, 1.0f);
    // An unselected tab's lower end is closed by a line along its last row (7..8).
    if (!upper && !on) Canvas_Fill(c, Shape_Rect(0.0f, 7.0f, w, 8.0f), BORDER, 1.0f);
}

void TabJoin(SKIN_CANVAS* c, bool prevOn, bool nextOn, bool upper)
{
    // An 8-unit piece between two tabs: left of 3.5 in the previous tab's grey, right of 4.5 in
    // the next tab's, and a one-unit divider between them.
    float h = upper ? 40.0f : 8.0f;
    Canvas_Fill(c, Shape_Rect(0.0f, 0.0f, 3.5f, h), prevOn ? TAB_ON : TAB_OFF, 1.0f);
    Canvas_Fill(c, Shape_Rect(4.5f, 0.0f, 8.0f, h), nextOn ? TAB_ON : TAB_OFF, 1.0f);
    Canvas_Fill(c, Shape_Rect(3.5f, 0.0f, 4.5f, h), BORDER, 1.0f);
    if (upper) {
        Canvas_Fill(c, Shape_Rect(0.0f, 0.0f, 8.0f, 2.0f), 0.0f, 0.0f);
        // Upper joins carry the bar's top border across row 1, in line with TabEnd's rim at inset
        // 1.
        Canvas_Fill(c, Shape_Rect(0.0f, 1.0f, 8.0f, 2.0f), BORDER, 1.0f);
    } else {
        // Lower joins close each unselected side with the bottom line, each line covering its
        // 4-unit half.
        if (!prevOn) Canvas_Fill(c, Shape_Rect(0.0f, 7.0f, 4.0f, 8.0f), BORDER, 1.0f);
        if (!nextOn) Canvas_Fill(c, Shape_Rect(4.0f, 7.0f, 8.0f, 8.0f), BORDER, 1.0f);
    }
}

// Switch cells: 8-unit frame pieces, the bottom ones for odd and even cell heights.
void SwitchTop(SKIN_CANVAS* c) { Corner(c, 1.0f, 4.0f, 0.8f, 1.0f, BORDER); }

void SwitchBottom(SKIN_CANVAS* c, float bottom)
{
    // The mirror of SwitchTop: the shapes run from -FAR down to bottom, so only the bottom-left
    // corner is rounded. Bottoms of 7 and 7.5 give the two images for odd and even cell heights.
    SKIN_SHAPE outer = Shape_RoundRect(1.0f, -FAR, FAR, bottom, 4.0f);
    SKIN_SHAPE inner = Shape_RoundRect(2.0f, -FAR, FAR, bottom - 1.0f, 3.0f);
    Canvas_Fill(c, inner, 0.8f, 1.0f);
    Canvas_Fill(c, Shape_Minus(outer, inner), BORDER, 1.0f);
}

// Binds a resource name to its drawing; the table's captureless lambdas convert to the plain
// function pointer.
struct ART {
    const char* name;
    void (*draw)(SKIN_CANVAS* c);
};

// Searched linearly by exact name in SkinArt_Draw; a name not listed makes it return 0, and mkskin
// then stops with "no drawing".
const ART ARTS[] = {
    // Vertical fader.
    {"object/fader_bar_top", [](SKIN_CANVAS* c) { FaderEnd(c, DARK); }},
    {"object/fader_bar_bottom",
     [](SKIN_CANVAS* c) {
         // The frame of FaderEnd turned upside down: the shapes run from -FAR to 18, so the
         // rounded corner is at the bottom, and the lit groove ends at row 10.
         SKIN_SHAPE outer = Shape_RoundRect(2.0f, -FAR, FAR, 18.0f, 8.0f);
         SKIN_SHAPE inner = Shape_RoundRect(3.0f, -FAR, FAR, 17.0f, 7.0f);
         Canvas_Fill(c, inner, PANEL, PANEL_ALPHA);
         Canvas_Fill(c, Shape_Minus(outer, inner), 0.75f, 1.0f);
         Canvas_Fill(c, Shape_RoundRect(21.0f, -FAR, FAR, 10.0f, 8.0f), LIT, 1.0f);
     }},
    {"object/fader_bar_upper",
     [](SKIN_CANVAS* c) {
         FaderPanel(c, -1.0f, FAR);
         Canvas_Fill(c, Shape_Rect(21.0f, -1.0f, FAR, FAR), DARK, 1.0f);
     }},
    {"object/fader_bar_lower",
     [](SKIN_CANVAS* c) {
         FaderPanel(c, -1.0f, FAR);
         Canvas_Fill(c, Shape_Rect(21.0f, -1.0f, FAR, FAR), LIT, 1.0f);
         Canvas_Fill(c, Shape_Rect(21.0f, 7.0f, FAR, 8.0f), 0.7f, 1.0f); // segments that move with the cap
     }},
    {"object/fader_bar_lower_flat",
     [](SKIN_CANVAS* c) {
         FaderPanel(c, -1.0f, FAR);
         Canvas_Fill(c, Shape_Rect(21.0f, -1.0f, FAR, FAR), 0.88f, 1.0f);
     }},
    // The cap is drawn additively: a half-lit body with a bright rim.
    {"object/fader_button_corner", [](SKIN_CANVAS* c) { Corner(c, 1.0f, 6.0f, 0.5f, 0.6f, LIT); }},
    {"object/fader_button_left",
     [](SKIN_CANVAS* c) {
         // A 14 x 30 capsule with a dark one-unit notch across its middle (rows 15.5..16.5).
         Canvas_Fill(c, Shape_RoundRect(1.0f, 1.0f, 15.0f, 31.0f, 5.0f), BORDER, 1.0f);
         Canvas_Fill(c, Shape_RoundRect(2.0f, 2.0f, 14.0f, 30.0f, 4.0f), 0.8f, 1.0f);
         Canvas_Fill(c, Shape_Rect(4.0f, 15.5f, 12.0f, 16.5f), 0.3f, 1.0f);
     }},
    // Horizontal fader.
    {"object/hfader_upper_left",
     [](SKIN_CANVAS* c) {
         SKIN_SHAPE outer = Shape_RoundRect(2.0f, 2.0f, FAR, FAR, 8.0f);
         SKIN_SHAPE inner = Shape_RoundRect(3.0f, 3.0f, FAR, FAR, 7.0f);
         Canvas_Fill(c, inner, PANEL, PANEL_ALPHA);
         Canvas_Fill(c, Shape_Minus(outer, inner), 0.75f, 1.0f);
         Canvas_Fill(c, Shape_RoundRect(14.0f, 14.0f, FAR, FAR, 6.0f), LIT, 1.0f);
     }},
    {"object/hfader_upper_right",
     [](SKIN_CANVAS* c) {
         // The right-hand counterpart of hfader_upper_left, built by hand: rounded on the right
         // with the rim ending at x = 18, and the groove dark.
         SKIN_SHAPE outer = Shape_RoundRect(-FAR, 2.0f, 18.0f, FAR, 8.0f);
         SKIN_SHAPE inner = Shape_RoundRect(-FAR, 3.0f, 17.0f, FAR, 7.0f);
         Canvas_Fill(c, inner, PANEL, PANEL_ALPHA);
         Canvas_Fill(c, Shape_Minus(outer, inner), 0.75f, 1.0f);
         Canvas_Fill(c, Shape_RoundRect(-FAR, 14.0f, 6.0f, FAR, 6.0f), DARK, 1.0f);
     }},
    {"object/hfader_left",
     [](SKIN_CANVAS* c) {
         FaderPanel(c, -1.0f, FAR);
         Canvas_Fill(c, Shape_Rect(14.0f, -1.0f, FAR, FAR), LIT, 1.0f);
     }},
    {"object/hfader_right",
     [](SKIN_CANVAS* c) {
         // Panel, line at x 17..18 and a dark groove band in x < 6, matching the rim positions of
         // hfader_upper_right.
         Canvas_Fill(c, Shape_Rect(-1.0f, -1.0f, 17.0f, FAR), PANEL, PANEL_ALPHA);
         Canvas_Fill(c, Shape_Rect(17.0f, -1.0f, 18.0f, FAR), 0.75f, 1.0f);
         Canvas_Fill(c, Shape_Rect(-1.0f, -1.0f, 6.0f, FAR), DARK, 1.0f);
     }},
    {"object/hfader_upper", [](SKIN_CANVAS* c) { HFaderUpper(c, DARK); }},
    {"object/hfader_upper_full", [](SKIN_CANVAS* c) { HFaderUpper(c, LIT); }},
    {"object/hfader_upper_flat", [](SKIN_CANVAS* c) { HFaderUpper(c, 0.88f); }},
    {"object/hfader_left_full", [](SKIN_CANVAS* c) { Canvas_Fill(c, Shape_Rect(-1.0f, -1.0f, FAR, FAR), LIT, 1.0f); }},
    {"object/hfader_right_full",
     [](SKIN_CANVAS* c) { Canvas_Fill(c, Shape_Rect(-1.0f, -1.0f, FAR, FAR), DARK, 1.0f); }},
    // Areas: frames, balls, points and the arrows toward balls outside the view.
    {"object/area_corner", [](SKIN_CANVAS* c) { Corner(c, 0.0f, 6.0f, 0.12f, 0.85f, BORDER); }},
    {"object/area_button", [](SKIN_CANVAS* c) { Ball(c, 40.0f); }},
    {"object/area_button_small", [](SKIN_CANVAS* c) { Ball(c, 16.0f); }},
    {"object/area_arrow_upleft", [](SKIN_CANVAS* c) { Arrow(c, -1.0f, -1.0f); }},
    {"object/area_arrow_up", [](SKIN_CANVAS* c) { Arrow(c, 0.0f, -1.0f); }},
    {"object/area_arrow_upright", [](SKIN_CANVAS* c) { Arrow(c, 1.0f, -1.0f); }},
    {"object/area_arrow_left", [](SKIN_CANVAS* c) { Arrow(c, -1.0f, 0.0f); }},
    {"object/area_arrow_right", [](SKIN_CANVAS* c) { Arrow(c, 1.0f, 0.0f); }},
    {"object/area_arrow_downleft", [](SKIN_CANVAS* c) { Arrow(c, -1.0f, 1.0f); }},
    {"object/area_arrow_down", [](SKIN_CANVAS* c) { Arrow(c, 0.0f, 1.0f); }},
    {"object/area_arrow_downright", [](SKIN_CANVAS* c) { Arrow(c, 1.0f, 1.0f); }},
    {"object/led",
     [](SKIN_CANVAS* c) {
         // An opaque disc with a small bright highlight placed up and to the left of its centre.
         Canvas_Fill(c, Shape_Circle(4.0f, 4.0f, 3.6f), 0.85f, 1.0f);
         Canvas_Fill(c, Shape_Circle(3.2f, 3.2f, 1.3f), LIT, 1.0f);
     }},
    // Sliders: a separating edge, then the body that the driver extends.
    {"object/multislider_top",
     [](SKIN_CANVAS* c) {
         Canvas_Fill(c, Shape_Rect(0.0f, 0.0f, FAR, 1.0f), 0.0f, 0.0f);
         Canvas_Fill(c, Shape_Rect(0.0f, 1.0f, FAR, 2.0f), 0.55f, 1.0f);
         Canvas_Fill(c, Shape_Rect(0.0f, 2.0f, FAR, FAR), LIT, 1.0f);
     }},
    {"object/multislider_left",
     [](SKIN_CANVAS* c) {
         Canvas_Fill(c, Shape_Rect(1.0f, 0.0f, 2.0f, FAR), 0.55f, 1.0f);
         Canvas_Fill(c, Shape_Rect(2.0f, 0.0f, FAR, FAR), LIT, 1.0f);
     }},
    {"object/pads_corner", [](SKIN_CANVAS* c) { RaisedCorner(c, 5.0f); }},
    {"object/button_corner", [](SKIN_CANVAS* c) { RaisedCorner(c, 6.0f); }},
    {"object/switch_upperleft", SwitchTop},
    {"object/switch_left",
     [](SKIN_CANVAS* c) {
         // The rim column at x 1..2 lines up with SwitchTop's inset-1 border, so the stretched
         // side joins the corner.
         Canvas_Fill(c, Shape_Rect(2.0f, -1.0f, FAR, FAR), 0.8f, 1.0f);
         Canvas_Fill(c, Shape_Rect(1.0f, -1.0f, 2.0f, FAR), BORDER, 1.0f);
     }},
    {"object/switch_lowerleft_1", [](SKIN_CANVAS* c) { SwitchBottom(c, 7.0f); }},
    {"object/switch_lowerleft_0", [](SKIN_CANVAS* c) { SwitchBottom(c, 7.5f); }},
    // Containers and their tab bar.
    {"object/container_corner", [](SKIN_CANVAS* c) { Corner(c, 0.0f, 8.0f, 0.2f, 0.6f, 0.7f); }},
    {"object/container_tabs_corneroff", [](SKIN_CANVAS* c) { TabEnd(c, false, true, false); }},
    {"object/container_tabs_corneron", [](SKIN_CANVAS* c) { TabEnd(c, true, true, false); }},
    {"object/container_tabs_corneroff_flip", [](SKIN_CANVAS* c) { TabEnd(c, false, true, true); }},
    {"object/container_tabs_corneron_flip", [](SKIN_CANVAS* c) { TabEnd(c, true, true, true); }},
    {"object/container_tabs_middlecorneroff", [](SKIN_CANVAS* c) { TabEnd(c, false, false, false); }},
    {"object/container_tabs_middlecorneron", [](SKIN_CANVAS* c) { TabEnd(c, true, false, false); }},
    {"object/container_tabs_middlecorneroff_flip", [](SKIN_CANVAS* c) { TabEnd(c, false, false, true); }},
    {"object/container_tabs_middlecorneron_flip", [](SKIN_CANVAS* c) { TabEnd(c, true, false, true); }},
    {"object/container_tabs_middleoff_middleoff", [](SKIN_CANVAS* c) { TabJoin(c, false, false, false); }},
    {"object/container_tabs_middleoff_middleon", [](SKIN_CANVAS* c) { TabJoin(c, false, true, false); }},
    {"object/container_tabs_middleon_middleoff", [](SKIN_CANVAS* c) { TabJoin(c, true, false, false); }},
    {"object/container_tabs_corneroff_corneroff", [](SKIN_CANVAS* c) { TabJoin(c, false, false, true); }},
    {"object/container_tabs_corneroff_corneron", [](SKIN_CANVAS* c) { TabJoin(c, false, true, true); }},
    {"object/container_tabs_corneron_corneroff", [](SKIN_CANVAS* c) { TabJoin(c, true, false, true); }},
};
} // namespace

// The first entry whose name matches draws the image and gives 1; no match gives 0, and the canvas
// is left untouched.
int SkinArt_Draw(const char* name, SKIN_CANVAS* canvas)
{
    for (const ART& art : ARTS) {
        if (std::strcmp(art.name, name) == 0) {
            art.draw(canvas);
            return 1;
        }
    }
    return 0;
}
