// The drawings of the product plug-in's images: plain grey pictograms on a
// transparent ground, in logical units, drawn with mkskin's canvas. The lock
// marks and the custom-button icons are mkskin's own drawings.
#include "tools/mkicons/icon_art.h"

#include <cmath>
#include <cstring>
#include <string>

#include "tools/mkskin/skin_art.h"

namespace {

constexpr float PI = 3.14159265f;
// Default fill for the tree, trigger and palette drawings.
constexpr float GREY = 0.82f;
// Fill that TreeShape selects for the internal entries.
constexpr float DIM = 0.55f;
// The custom button's decorations stand on the inspector's light combo and
// in its white list.
constexpr float INK = 0.15f;
// Toolbar buttons stand on the main window's dark ground, at rest bright
// enough to read under the green tint of the connected and synchro states.
constexpr float OFF = 0.82f; // a button at rest
// Both button values are bright, because those buttons stand on a dark ground.
constexpr float ON = 0.96f;  // under the pointer or pressed
// The project panel's creation buttons ("new_...") stand on a light face.
constexpr float FACE_OFF = 0.22f;
// Unlike OFF and ON, the face values get darker under the pointer, because the ground they stand
// on is light.
constexpr float FACE_ON = 0.06f;

// When the prefix is longer than s, compare uses the whole of s and gives a nonzero result, so a
// short string returns false.
bool Starts(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }
bool Ends(const std::string& s, const char* suffix)
{
    size_t n = std::strlen(suffix);
    // The size test comes first so that s.size() - n cannot wrap around for a short string.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// A hollow rectangle with border w, made by cutting out the rectangle inset by w on every side.
SKIN_SHAPE Frame(float x0, float y0, float x1, float y1, float w)
{
    return Shape_Minus(Shape_Rect(x0, y0, x1, y1), Shape_Rect(x0 + w, y0 + w, x1 - w, y1 - w));
}
// A straight stroke of width w between two points.
SKIN_SHAPE Line(float x0, float y0, float x1, float y1, float w) { return Shape_Stroke({{x0, y0}, {x1, y1}}, w); }
SKIN_SHAPE Plus(float cx, float cy, float r, float w)
{
    return Shape_Union(Line(cx - r, cy, cx + r, cy, w), Line(cx, cy - r, cx, cy + r, w));
}
// A shaft from top to bottom with a triangular head 4 units long and 7 wide at the tip end; for up
// with top 2, the tip is at y 2 and the head's base at y 6.
SKIN_SHAPE Arrow(float x, float top, float bottom, bool up, float w)
{
    float tip = up ? top : bottom, back = up ? top + 4 : bottom - 4;
    return Shape_Union(Line(x, top, x, bottom, w), Shape_Polygon({{x, tip}, {x + 3.5f, back}, {x - 3.5f, back}}));
}
// A diagonal across the middle 70% of a square icon, a tenth of its size wide: at 16 it runs from
// (2.4, 13.6) to (13.6, 2.4) and is 1.6 wide.
SKIN_SHAPE Slash(float size) { return Line(size * 0.15f, size * 0.85f, size * 0.85f, size * 0.15f, size * 0.1f); }

// A round MIDI socket: a ring with three pins.
SKIN_SHAPE Socket(float cx, float cy, float r)
{
    // The ring is 22% of the radius thick; the three pins lie at half the radius, 0.7π apart, each
    // with 14% of the radius.
    SKIN_SHAPE s = Shape_Ring(cx, cy, r, r * 0.22f);
    for (float a : {PI * 0.8f, PI * 1.5f, PI * 2.2f})
        s = Shape_Union(s, Shape_Circle(cx + std::cos(a) * r * 0.5f, cy + std::sin(a) * r * 0.5f, r * 0.14f));
    return s;
}

// ---- 16 x 16: the project tree and the script triggers ---------------------------------------

SKIN_SHAPE TreeShape(const std::string& what, float* grey)
{
    // Names are matched in order, so an exact name has to come before a prefix it also matches;
    // TreeShape changes *grey only for the internal entries.
    if (what == "alias_object")
        return Shape_Union(Frame(1.5f, 1.5f, 10.5f, 10.5f, 1.3f),
                           Shape_Union(Line(7, 9, 13, 3, 1.6f), Shape_Polygon({{14.5f, 1.5f}, {14.5f, 7}, {9, 1.5f}})));
    if (Starts(what, "vond_param")) {
        SKIN_SHAPE diamond = Shape_Polygon({{8, 2}, {14, 8}, {8, 14}, {2, 8}});
        // The "_send" form is a solid diamond; every other form has its middle cut out.
        return Ends(what, "_send")
                   ? diamond
                   : Shape_Minus(diamond, Shape_Polygon({{8, 4.5f}, {11.5f, 8}, {8, 11.5f}, {4.5f, 8}}));
    }
    // This exact name must be tested before the "vond_internal" prefix test below, which it would
    // also match.
    if (what == "vond_internal_variable") {
        *grey = DIM;
        return Shape_RoundRect(4, 4, 12, 12, 1.5f);
    }
    // The "_send" form is a filled disc, the "_bad" form a ring crossed by the slash, anything
    // else a plain ring.
    if (Starts(what, "vond_variable")) {
        SKIN_SHAPE dot = Shape_Ring(8, 8, 5.5f, 1.6f);
        if (Ends(what, "_send")) return Shape_Circle(8, 8, 6);
        return Ends(what, "_bad") ? Shape_Union(dot, Slash(16)) : dot;
    }
    if (Starts(what, "vond_function")) {
        // Two opposed arcs of radius 6, centred 2 units apart, form a pair of parentheses.
        SKIN_SHAPE parens = Shape_Union(Shape_Arc(9, 8, 6, 1.6f, PI * 0.7f, PI * 1.3f),
                                        Shape_Arc(7, 8, 6, 1.6f, -PI * 0.3f, PI * 0.3f));
        return Ends(what, "_bad") ? Shape_Union(parens, Slash(16)) : parens;
    }
    if (Starts(what, "vond_midi")) {
        SKIN_SHAPE socket = Socket(8, 8, 6.5f);
        return Ends(what, "_bad") ? Shape_Union(socket, Slash(16)) : socket;
    }
    if (Starts(what, "vond_global")) {
        SKIN_SHAPE globe = Shape_Union(Shape_Ring(8, 8, 6.5f, 1.3f), Line(1.5f, 8, 14.5f, 8, 1.1f));
        // The "_open" form adds an inner ring; the closed form adds a vertical line instead,
        // making a cross.
        if (Ends(what, "_open")) return Shape_Union(globe, Shape_Ring(8, 8, 3, 1.1f));
        return Shape_Union(globe, Line(8, 1.5f, 8, 14.5f, 1.1f));
    }
    // The exact name gets a ring around a dot, again tested before the prefix check that follows.
    if (what == "vond_internal") {
        *grey = DIM;
        return Shape_Union(Shape_Ring(8, 8, 4.5f, 2), Shape_Circle(8, 8, 1.5f));
    }
    // Only names starting "vond_internal" that matched neither exact test reach here.
    if (Starts(what, "vond_internal")) { // a box, its lid up when open
        *grey = DIM;
        SKIN_SHAPE box = Shape_Rect(2, 6, 14, 14);
        return Shape_Union(box, Ends(what, "_open") ? Shape_Polygon({{2, 4}, {13, 1}, {14, 3}, {3, 5.5f}})
                                                    : Shape_Rect(1.5f, 3.5f, 14.5f, 5.5f));
    }
    if (what == "trigger_none") return Line(4, 8, 12, 8, 1.6f);
    if (what == "trigger_any") {
        SKIN_SHAPE star = Line(8, 3, 8, 13, 1.5f);
        // A vertical stroke plus two strokes at ±30°, each reaching 5 units from the centre, give
        // a six-pointed asterisk.
        for (float a : {PI / 6, -PI / 6})
            star = Shape_Union(
                star, Line(8 - std::cos(a) * 5, 8 - std::sin(a) * 5, 8 + std::cos(a) * 5, 8 + std::sin(a) * 5, 1.5f));
        return star;
    }
    if (what == "trigger_up") return Arrow(8, 2, 14, true, 1.6f);
    if (what == "trigger_down") return Arrow(8, 2, 14, false, 1.6f);
    if (what == "trigger_both") return Shape_Union(Arrow(5, 2, 14, true, 1.5f), Arrow(11, 2, 14, false, 1.5f));
    if (what == "trigger_inc") return Plus(8, 8, 5, 1.8f);
    if (what == "trigger_dec") return Line(3, 8, 13, 8, 1.8f);
    if (what == "magic_wand") {
        SKIN_SHAPE star = Shape_Polygon({{11, 1}, {12, 4}, {15, 5}, {12, 6}, {11, 9}, {10, 6}, {7, 5}, {10, 4}});
        return Shape_Union(Line(2, 14, 9, 7, 1.8f), star);
    }
    if (what == "icon_text") return Shape_Union(Shape_Rect(3, 2.5f, 13, 4.5f), Shape_Rect(7, 2.5f, 9, 13.5f));
    // Null means no drawing; IconArt_Draw then returns 0.
    return nullptr;
}

// ---- 24 x 24: the toolbar and panel buttons --------------------------------------------------

SKIN_SHAPE ButtonShape(const std::string& what)
{
    // Creation buttons: a picture of what is made, with a plus at the lower right.
    auto creation = [](SKIN_SHAPE thing) {
        // The lower-right quadrant (12..24 on both axes) is cut out of the picture first, so the
        // plus, spanning 13..22, never overlaps it.
        return Shape_Union(Shape_Minus(thing, Shape_Rect(12, 12, 24, 24)), Plus(17.5f, 17.5f, 4.5f, 2));
    };
    if (what == "connect" || what == "disconnect") {
        // A plug and a socket, apart and crossed out when disconnected.
        bool cut = what == "disconnect";
        // Connected, the pins reach x 14, inside a socket starting at 13; disconnected, they stop
        // at 12 and the socket moves to 15..21, leaving a gap.
        float reach = cut ? 12 : 14;
        SKIN_SHAPE plug = Shape_Union(Shape_RoundRect(2, 9, 9, 19, 1.5f),
                                      Shape_Union(Line(9, 12, reach, 12, 1.6f), Line(9, 16, reach, 16, 1.6f)));
        SKIN_SHAPE socket =
            Shape_Union(Shape_RoundRect(cut ? 15 : 13, 9, cut ? 21 : 19, 19, 1.5f), Line(cut ? 21 : 19, 14, 23, 14, 2));
        SKIN_SHAPE both = Shape_Union(plug, socket);
        return cut ? Shape_Union(both, Line(11, 5, 14, 23, 1.4f)) : both;
    }
    if (what == "sync") {
        SKIN_SHAPE top = Shape_Union(Shape_Arc(12, 12, 7, 2, PI * 1.05f, PI * 1.95f),
                                     Shape_Polygon({{19, 6}, {22.5f, 13}, {15.5f, 12}}));
        // Mirroring both axes in the 24 x 24 box turns the upper arrow half a turn about (12, 12)
        // to make the lower one.
        return Shape_Union(top, Shape_Mirror(top, 24, 24, true, true));
    }
    if (what == "midi_map") {
        SKIN_SHAPE grid = Frame(3, 3, 21, 21, 1.5f);
        // A 3 x 3 grid of dots at 8, 12 and 16 inside the frame.
        for (float x : {8.0f, 12.0f, 16.0f})
            for (float y : {8.0f, 12.0f, 16.0f}) grid = Shape_Union(grid, Shape_Circle(x, y, 1.3f));
        return grid;
    }
    if (what == "new_int") return creation(Shape_Union(Frame(2, 3, 20, 19, 1.5f), Shape_Rect(2, 3, 20, 7)));
    if (what == "new_expr")
        return creation(Shape_Union(Shape_Union(Line(3, 6, 9, 14, 1.8f), Line(9, 6, 3, 14, 1.8f)),
                                    Shape_Union(Shape_Rect(11, 7, 19, 9), Shape_Rect(11, 11, 19, 13))));
    if (what == "new_midi") return creation(Socket(10, 10, 8));
    if (what == "new_reso")
        return creation(Shape_Union(Frame(2, 3, 20, 18, 1.5f), Shape_Union(Shape_Polygon({{4, 16}, {9, 9}, {13, 16}}),
                                                                           Shape_Circle(15, 7.5f, 2))));
    if (what == "new_script") {
        SKIN_SHAPE page = Frame(4, 2, 18, 20, 1.5f);
        for (float y : {6.5f, 10.0f, 13.5f}) page = Shape_Union(page, Shape_Rect(7, y, 15, y + 1.4f));
        return creation(page);
    }
    return nullptr;
}

// ---- 32 x 32: the creation palette -----------------------------------------------------------

SKIN_SHAPE PaletteShape(const std::string& what)
{
    if (what == "breakpoint") {
        // A polyline with a dot on each of its four vertices; the loop repeats the same points.
        SKIN_SHAPE s = Shape_Stroke({{3, 26}, {11, 10}, {20, 18}, {29, 5}}, 1.6f);
        for (SKIN_POINT p : {SKIN_POINT{3, 26}, {11, 10}, {20, 18}, {29, 5}})
            s = Shape_Union(s, Shape_Circle(p.x, p.y, 2.5f));
        return s;
    }
    if (what == "canvas")
        return Shape_Union(Frame(3, 4, 29, 28, 1.5f), Shape_Stroke({{7, 22}, {12, 12}, {17, 19}, {25, 9}}, 2.2f));
    if (what == "container") return Shape_Union(Frame(3, 4, 29, 28, 1.5f), Shape_Rect(3, 4, 29, 10));
    if (what == "custombutton")
        return Shape_Minus(Shape_RoundRect(4, 8, 28, 24, 4), Shape_RoundRect(6, 10, 26, 22, 2.5f));
    if (what == "fader") return Shape_Union(Shape_Rect(15, 3, 17, 29), Shape_RoundRect(9, 15, 23, 21, 1.5f));
    if (what == "gesture")
        return Shape_Union(Shape_Stroke({{5, 26}, {10, 14}, {18, 20}, {26, 6}}, 2), Shape_Ring(26, 6, 3.5f, 1.3f));
    if (what == "image")
        return Shape_Union(
            Frame(3, 5, 29, 27, 1.5f),
            Shape_Union(Shape_Polygon({{5, 25}, {13, 13}, {19, 21}, {22, 17}, {27, 25}}), Shape_Circle(22, 10, 2.5f)));
    if (what == "knob") return Shape_Union(Shape_Ring(16, 16, 11, 2), Line(16, 16, 9, 8, 2.2f));
    if (what == "leds") {
        SKIN_SHAPE s = Shape_Circle(6, 16, 3.5f);
        for (float x : {16.0f, 26.0f}) s = Shape_Union(s, Shape_Ring(x, 16, 3.5f, 1.3f));
        return s;
    }
    if (what == "tavikmenu")
        return Shape_Union(Frame(3, 8, 29, 24, 1.5f), Shape_Polygon({{19, 14}, {26, 14}, {22.5f, 19}}));
    if (what == "monitor") {
        SKIN_SHAPE s = Frame(3, 6, 29, 26, 1.5f);
        // The middle line ends at x 19 instead of 25; the exact float test works because the loop
        // values are the same literals.
        for (float y : {10.0f, 15.0f, 20.0f}) s = Shape_Union(s, Shape_Rect(7, y, y == 15.0f ? 19 : 25, y + 2));
        return s;
    }
    if (what == "multiball")
        return Shape_Union(Shape_Union(Shape_Circle(9, 10, 4), Shape_Circle(22, 13, 4)), Shape_Circle(13, 23, 4));
    if (what == "multislider") {
        // The first piece becomes s and later ones are unioned onto it.
        SKIN_SHAPE s = nullptr;
        float heights[] = {12, 20, 8, 16, 22};
        for (int i = 0; i < 5; i++) {
            // Bars 4 wide at a 5.5 step, standing on y 28 with the listed heights.
            SKIN_SHAPE bar = Shape_Rect(3 + float(i) * 5.5f, 28 - heights[i], 7 + float(i) * 5.5f, 28);
            s = s ? Shape_Union(s, bar) : bar;
        }
        return s;
    }
    if (what == "pads") {
        SKIN_SHAPE s = nullptr;
        for (float x : {4.0f, 17.0f})
            for (float y : {4.0f, 17.0f}) {
                SKIN_SHAPE pad = Shape_RoundRect(x, y, x + 11, y + 11, 2);
                s = s ? Shape_Union(s, pad) : pad;
            }
        return s;
    }
    if (what == "range")
        return Shape_Union(Shape_Rect(15, 3, 17, 29),
                           Shape_Union(Shape_RoundRect(9, 7, 23, 11, 1.5f), Shape_RoundRect(9, 21, 23, 25, 1.5f)));
    if (what == "ringarea") return Shape_Union(Shape_Ring(16, 16, 12, 2), Shape_Circle(21, 11, 3));
    if (what == "signalscope") {
        std::vector<SKIN_POINT> wave;
        for (int i = 0; i <= 32; i++) {
            float t = float(i) / 32.0f;
            // 33 points give one full sine period over x 6..26, swinging 6 units around y 16.
            wave.push_back({6 + 20 * t, 16 - 6 * std::sin(t * 2 * PI)});
        }
        return Shape_Union(Frame(3, 5, 29, 27, 1.5f), Shape_Stroke(wave, 1.6f));
    }
    if (what == "stepnote" || what == "stepswitch") {
        SKIN_SHAPE s = nullptr;
        int rows = what == "stepnote" ? 3 : 1;
        for (int c = 0; c < 4; c++)
            for (int r = 0; r < rows; r++) {
                // stepnote has three rows from y 5 at a step of 8; stepswitch has one row at y 12.
                float x = 3 + float(c) * 7, y = (rows == 1 ? 12 : 5) + float(r) * 8;
                // Cells are filled when (c + r) % 3 == 0: row 0 fills columns 0 and 3, row 1
                // column 2, row 2 column 1.
                bool on = (c + r) % 3 == 0;
                SKIN_SHAPE cell = on ? Shape_Rect(x, y, x + 5, y + 6) : Frame(x, y, x + 5, y + 6, 1.2f);
                s = s ? Shape_Union(s, cell) : cell;
            }
        return s;
    }
    if (what == "stepslider") {
        SKIN_SHAPE s = Line(3, 28, 29, 28, 1.2f);
        float heights[] = {10, 18, 6, 14};
        for (int i = 0; i < 4; i++) {
            float x = 4 + float(i) * 7;
            // Each step is a 1-wide stem from the baseline up to 28 - height, topped by a 5 x 2
            // cap.
            s = Shape_Union(s, Shape_Union(Shape_Rect(x + 2, 28 - heights[i], x + 3, 28),
                                           Shape_Rect(x, 26 - heights[i], x + 5, 28 - heights[i])));
        }
        return s;
    }
    if (what == "surfacelcd") {
        SKIN_SHAPE s = Frame(2, 9, 30, 23, 1.5f);
        // Four 4-wide segments at a 6.5 step inside the frame.
        for (int i = 0; i < 4; i++) s = Shape_Union(s, Shape_Rect(5 + float(i) * 6.5f, 13, 9 + float(i) * 6.5f, 19));
        return s;
    }
    if (what == "switches") return Shape_Union(Shape_RoundRect(4, 9, 14, 23, 2), Frame(18, 9, 28, 23, 1.5f));
    if (what == "text") return Shape_Union(Shape_Rect(7, 5, 25, 8.5f), Shape_Rect(14.25f, 5, 17.75f, 27));
    return nullptr;
}

} // namespace

ICON_SIZE IconArt_Size(const char* name)
{
    // The prefix is dropped by its length. The tests run in the same order as in IconArt_Draw, so
    // a name ending "_on" or "_off" gets 24 x 24 whatever its prefix.
    std::string what = name + std::strlen("tavikplugin/");
    if (Ends(what, "_off") || Ends(what, "_on")) return {24, 24};
    if (Starts(what, "palette_")) return {32, 32};
    return {16, 16};
}

int IconArt_Draw(const char* name, SKIN_CANVAS* canvas)
{
    // A name without the prefix has no drawing.
    if (!Starts(name, "tavikplugin/")) return 0;
    std::string what = name + std::strlen("tavikplugin/");
    // mkskin draws the marks the inspector pages already show.
    if (SkinArt_DrawPlugin(name, canvas)) return 1;
    if (Starts(what, "icon_button_")) {
        std::string picto = what.substr(std::strlen("icon_button_"));
        bool down = picto == "down";
        // "down" reuses the "up" pictogram at size 16 and flips it vertically.
        SKIN_SHAPE shape = SkinArt_Pictogram(down ? "up" : picto.c_str(), 16);
        if (!shape) return 0;
        if (down) shape = Shape_Mirror(shape, 16, 16, false, true);
        Canvas_Fill(canvas, shape, INK, 1);
        return 1;
    }
    if (Ends(what, "_off") || Ends(what, "_on")) {
        bool on = Ends(what, "_on");
        // Strips "_on" (3 characters) or "_off" (4): "sync_off" gives "sync".
        SKIN_SHAPE shape = ButtonShape(what.substr(0, what.size() - (on ? 3 : 4)));
        if (!shape) return 0;
        // Creation buttons take the face values because they stand on a light face.
        bool onFace = Starts(what, "new_");
        Canvas_Fill(canvas, shape, onFace ? (on ? FACE_ON : FACE_OFF) : (on ? ON : OFF), 1);
        return 1;
    }
    if (Starts(what, "palette_")) {
        SKIN_SHAPE shape = PaletteShape(what.substr(std::strlen("palette_")));
        if (!shape) return 0;
        Canvas_Fill(canvas, shape, GREY, 1);
        return 1;
    }
    // Starts at GREY; TreeShape lowers it to DIM for the internal entries.
    float grey = GREY;
    SKIN_SHAPE shape = TreeShape(what, &grey);
    if (!shape) return 0;
    Canvas_Fill(canvas, shape, grey, 1);
    return 1;
}
