// mkeditorart: draws the editor's toolbar, tree and inspector images and the
// runtime's logos at 1x and @2x, with mkskin's canvas and PNG writer.
//
//   mkeditorart FOLDER   writes FOLDER/editor/<name>.png, <name>@2x.png and
//                        FOLDER/taviklogo/logo.png, logo_small.png (and @2x)
//   mkeditorart --list   prints the files it would write with their sizes
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "editor/editor_bitmaps.h"
#include "tools/mkskin/skin_canvas.h"
#include "tools/mkskin/skin_png.h"

namespace {

constexpr float PI = 3.14159265f;
constexpr float OFF = 0.62f; // a pictogram at rest, on the toolbar's dark ground
constexpr float ON = 0.96f;  // under the pointer or pressed
// The same on the light face of the project panel's buttons.
constexpr float FACE_OFF = 0.22f;
// On the light face the pressed state is darker than rest (0.06 against 0.22), the reverse of the
// dark toolbar, where it is lighter (0.96 against 0.62).
constexpr float FACE_ON = 0.06f;
// The inspector's alignment buttons stand on a button's light face: dark
// boxes against black edge lines. A disabled button fades them to a third,
// which still shows.
constexpr float ALIGN_BOX = 0.25f;
constexpr float ALIGN_LINE = 0.0f;

// Sizes in 1x pixels. The @2x file doubles both sides.
struct SIZE {
    int width, height;
};

// A string shorter than the prefix compares unequal, so the result is false.
bool Starts(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }
// The length is checked first because s.size() - n would wrap around for a string shorter than the
// suffix.
bool Ends(const std::string& s, const char* suffix)
{
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The logos are matched first, then the _off/_on suffix. For example, "editor/refresh_on" gives
// 20×20, "editor/save_off" gives 28×28, "editor/selection_grid" gives 8×8, and any other name
// gives 16×16.
SIZE SizeOf(const std::string& name)
{
    if (name == "taviklogo/logo") return {192, 56};
    if (name == "taviklogo/logo_small") return {96, 28};
    if (Ends(name, "_off") || Ends(name, "_on")) {
        if (Starts(name, "editor/refresh") || Starts(name, "editor/new_object")) return {20, 20};
        return {28, 28};
    }
    if (name == "editor/selection_grid") return {8, 8};
    return {16, 16};
}

// A page with a folded corner.
SKIN_SHAPE Page(float x0, float y0, float x1, float y1)
{
    // The fold takes 35% of the page's width. For Page(7, 4, 21, 24), f = 4.9, so the corner is
    // cut from (16.1, 4) to (21, 8.9).
    float f = (x1 - x0) * 0.35f;
    return Shape_Polygon({{x0, y0}, {x1 - f, y0}, {x1, y0 + f}, {x1, y1}, {x0, y1}});
}

// Subtracting the inner shape leaves only the border. For example, Page(7, 4, 21, 24) minus
// Page(9, 6, 19, 22) leaves edges 2 units wide.
SKIN_SHAPE Outline(SKIN_SHAPE outer, SKIN_SHAPE inner) { return Shape_Minus(outer, inner); }

// A curved arrow turning left (undo) or right (redo).
void Turn(SKIN_CANVAS* c, bool right, float grey)
{
    // The arc around (14, 16) runs through angles PI to 2 * PI. The arrow head is centred near x
    // 7, where the arc's left end lies (14 - 7).
    float cx = 14, cy = 16;
    SKIN_SHAPE arc = Shape_Arc(cx, cy, 7, 2.2f, PI, 2 * PI);
    SKIN_SHAPE head = Shape_Polygon({{3.0f, 13.0f}, {11.0f, 13.0f}, {7.0f, 19.0f}});
    SKIN_SHAPE shape = Shape_Union(arc, head);
    // Redo is the undo shape mirrored inside the 28-unit square.
    if (right) shape = Shape_Mirror(shape, 28, 28, true, false);
    Canvas_Fill(c, shape, grey, 1);
}

// Coordinates are in 28-unit space for the 28×28 pictograms. refresh and new_object are drawn in
// 20-unit space, matching their size in SizeOf. Any other name draws nothing.
void Toolbar(SKIN_CANVAS* c, const std::string& what, float g)
{
    if (what == "new") {
        Canvas_Fill(c, Outline(Page(7, 4, 21, 24), Page(9, 6, 19, 22)), g, 1);
    } else if (what == "open") {
        Canvas_Fill(c, Shape_Polygon({{4, 8}, {11, 8}, {13, 10}, {24, 10}, {24, 22}, {4, 22}}), g, 1);
        // The front flap of the open folder is drawn over the back at 70% of the grey.
        Canvas_Fill(c, Shape_Polygon({{7, 13}, {27, 13}, {24, 22}, {4, 22}}), g * 0.7f, 1);
    } else if (what == "save") {
        Canvas_Fill(c, Outline(Shape_RoundRect(5, 5, 23, 23, 2), Shape_Rect(7, 7, 21, 21)), g, 1);
        Canvas_Fill(c, Shape_Rect(9, 5, 19, 11), g, 1);
        Canvas_Fill(c, Shape_Rect(9, 15, 19, 23), g, 1);
    } else if (what == "import" || what == "export") {
        Canvas_Fill(c, Outline(Shape_RoundRect(4, 14, 24, 24, 2), Shape_Rect(6, 14, 22, 22)), g, 1);
        // Export points up, with its tip at 3, base at 11 and shaft from y 10 to 18, into the
        // tray. Import points down, with its tip at 17, base at 9 and shaft from y 4 to 10.
        bool up = what == "export";
        float tip = up ? 3 : 17, base = up ? 11 : 9;
        Canvas_Fill(c, Shape_Polygon({{14, tip}, {20, base}, {8, base}}), g, 1);
        Canvas_Fill(c, Shape_Rect(12, up ? 10 : 4, 16, up ? 18 : 10), g, 1);
    } else if (what == "copy") {
        Canvas_Fill(c, Outline(Shape_Rect(5, 4, 17, 18), Shape_Rect(7, 6, 15, 16)), g * 0.75f, 1);
        Canvas_Fill(c, Outline(Shape_Rect(11, 10, 23, 24), Shape_Rect(13, 12, 21, 22)), g, 1);
    } else if (what == "cut") {
        Canvas_Fill(c, Shape_Ring(9, 20, 3.5f, 1.8f), g, 1);
        Canvas_Fill(c, Shape_Ring(19, 20, 3.5f, 1.8f), g, 1);
        Canvas_Fill(c, Shape_Stroke({{11, 17}, {19, 4}}, 1.8f), g, 1);
        Canvas_Fill(c, Shape_Stroke({{17, 17}, {9, 4}}, 1.8f), g, 1);
    } else if (what == "paste") {
        Canvas_Fill(c, Outline(Shape_RoundRect(6, 6, 22, 24, 2), Shape_Rect(8, 8, 20, 22)), g, 1);
        Canvas_Fill(c, Shape_RoundRect(10, 3, 18, 9, 1.5f), g, 1);
        Canvas_Fill(c, Shape_Rect(11, 13, 17, 15), g * 0.8f, 1);
        Canvas_Fill(c, Shape_Rect(11, 17, 17, 19), g * 0.8f, 1);
    } else if (what == "undo" || what == "redo") {
        Turn(c, what == "redo", g);
    } else if (what == "settings") {
        SKIN_SHAPE teeth = Shape_Circle(14, 14, 6.5f);
        // Eight teeth at 45° steps, each a stroke 3.2 wide from radius 5 to 9.5. For example, i =
        // 0 runs from (19, 14) to (23.5, 14). A hole of radius 3 is then cut from the centre.
        for (int i = 0; i < 8; i++) {
            float a = float(i) * PI / 4, s = std::sin(a), k = std::cos(a);
            teeth = Shape_Union(teeth, Shape_Stroke({{14 + k * 5, 14 + s * 5}, {14 + k * 9.5f, 14 + s * 9.5f}}, 3.2f));
        }
        Canvas_Fill(c, Shape_Minus(teeth, Shape_Circle(14, 14, 3)), g, 1);
    } else if (what == "refresh") {
        // The arc covers 1.8 PI, from -0.4 PI to 1.4 PI, leaving a 0.2 PI gap. The arrow head sits
        // near the top of that gap.
        Canvas_Fill(c, Shape_Arc(10, 10, 6, 2, -PI * 0.4f, PI * 1.4f), g, 1);
        Canvas_Fill(c, Shape_Polygon({{12, 1.5f}, {17, 5}, {11, 8}}), g, 1);
    } else if (what == "new_object") {
        Canvas_Fill(c, Shape_Rect(9, 3, 11, 17), g, 1);
        Canvas_Fill(c, Shape_Rect(3, 9, 17, 11), g, 1);
    }
}

// Three lines aligned left, centre or right at the top, middle or bottom.
void TextAlign(SKIN_CANVAS* c, const std::string& where)
{
    // Any text not starting with "top" or "center" takes the bottom row, and any not ending in
    // "left" or "center" takes the right column. For example, "center_right" gives row 1 and
    // column 2, with y0 = 6.5.
    int row = Starts(where, "top") ? 0 : Starts(where, "center") ? 1 : 2;
    int col = Ends(where, "left") ? 0 : Ends(where, "center") ? 1 : 2;
    Canvas_Fill(c, Outline(Shape_Rect(0.5f, 0.5f, 15.5f, 15.5f), Shape_Rect(1.5f, 1.5f, 14.5f, 14.5f)), 0.45f, 1);
    float y0 = 3.0f + float(row) * 3.5f;
    for (int i = 0; i < 3; i++) {
        float w = i == 1 ? 6.0f : 9.0f;
        // Centred lines are placed at 8 - w / 2, so they share the centre x 8. Right-aligned lines
        // end at 13: for "center_right", the 9-wide lines start at 4 and the 6-wide one at 7.
        float x0 = col == 0 ? 3.0f : col == 1 ? 8.0f - w / 2 : 13.0f - w;
        float y = y0 + float(i) * 1.8f;
        Canvas_Fill(c, Shape_Rect(x0, y, x0 + w, y + 1.0f), 0.9f, 1);
    }
}

// Two boxes against an edge line, or spaced evenly, or stretched to one size.
void Align(SKIN_CANVAS* c, const std::string& what)
{
    auto box = [c](float x0, float y0, float x1, float y1) {
        Canvas_Fill(c, Shape_Rect(x0, y0, x1, y1), ALIGN_BOX, 1);
    };
    auto line = [c](float x0, float y0, float x1, float y1) {
        Canvas_Fill(c, Shape_Rect(x0, y0, x1, y1), ALIGN_LINE, 1);
    };
    // Each test is separate and the comma operator runs the fills in order. A name matching none
    // of them draws nothing.
    if (what == "align_left") line(1, 1, 2, 15), box(3, 3, 13, 6), box(3, 10, 9, 13);
    if (what == "align_right") line(14, 1, 15, 15), box(3, 3, 13, 6), box(7, 10, 13, 13);
    if (what == "align_top") line(1, 1, 15, 2), box(3, 3, 6, 13), box(10, 3, 13, 9);
    if (what == "align_bottom") line(1, 14, 15, 15), box(3, 3, 6, 13), box(10, 7, 13, 13);
    if (what == "align_width") line(1, 1, 2, 15), line(14, 1, 15, 15), box(3, 3, 13, 6), box(3, 10, 13, 13);
    if (what == "align_height") line(1, 1, 15, 2), line(1, 14, 15, 15), box(3, 3, 6, 13), box(10, 3, 13, 13);
    // Three boxes, each 3 wide, start at x 1, 6.5 and 12, leaving equal gaps of 2.5.
    if (what == "distribute_horizontal") box(1, 4, 4, 12), box(6.5f, 4, 9.5f, 12), box(12, 4, 15, 12);
    if (what == "distribute_vertical") box(4, 1, 12, 4), box(4, 6.5f, 12, 9.5f), box(4, 12, 12, 15);
    if (what == "group" || what == "ungroup") {
        box(3, 3, 9, 9);
        box(7, 7, 13, 13);
        // Group and ungroup draw the same two overlapping boxes. Only group adds the black border
        // around the whole image.
        if (what == "group")
            Canvas_Fill(c, Outline(Shape_Rect(0.5f, 0.5f, 15.5f, 15.5f), Shape_Rect(1.5f, 1.5f, 14.5f, 14.5f)),
                        ALIGN_LINE, 1);
    }
}

void Tree(SKIN_CANVAS* c, const std::string& what)
{
    if (what == "container_open" || what == "container_close") {
        Canvas_Fill(c, Shape_Polygon({{1, 3}, {6, 3}, {7.5f, 5}, {15, 5}, {15, 14}, {1, 14}}), 0.7f, 1);
        if (what == "container_open") Canvas_Fill(c, Shape_Polygon({{4, 8}, {16, 8}, {14, 14}, {1, 14}}), 0.9f, 1);
    } else if (what == "editor_object") {
        Canvas_Fill(c, Outline(Shape_RoundRect(2, 2, 14, 14, 2), Shape_RoundRect(3.5f, 3.5f, 12.5f, 12.5f, 1)), 0.8f,
                    1);
        Canvas_Fill(c, Shape_Rect(7, 5, 9, 11), 0.8f, 1);
    } else if (what == "selection_grid") {
        // A checker of 2-px squares, light on dark, fully opaque: tiled into
        // frames of 2 and 4 px it reads as a band on any background (the
        // tints of the other frames make it grey or red and half clear).
        Canvas_Fill(c, Shape_Rect(0, 0, 8, 8), 0.15f, 1);
        // Each row starts at x 0 or 2 in turn: y 0 and 4 give squares at x 0 and 4, and y 2 and 6
        // give squares at x 2 and 6. That makes a checker of light 2-px squares on the dark fill.
        for (int y = 0; y < 8; y += 2)
            for (int x = (y / 2 % 2) * 2; x < 8; x += 4)
                Canvas_Fill(c, Shape_Rect(float(x), float(y), float(x + 2), float(y + 2)), 0.9f, 1);
    }
}

// The wordmark: a ring with a T inside, then four bars for the letters.
void Logo(SKIN_CANVAS* c, float w, float h)
{
    // Every measure follows from the height. For logo (192×56): r = 23.52, the centre is (28, 28),
    // and t = 5.04.
    float r = h * 0.42f, cx = h * 0.5f, cy = h * 0.5f, t = h * 0.09f;
    Canvas_Fill(c, Shape_Ring(cx, cy, r, t), 0.85f, 0.9f);
    Canvas_Fill(c, Shape_Rect(cx - r * 0.5f, cy - r * 0.5f, cx + r * 0.5f, cy - r * 0.5f + t), 0.85f, 0.9f);
    Canvas_Fill(c, Shape_Rect(cx - t / 2, cy - r * 0.5f, cx + t / 2, cy + r * 0.55f), 0.85f, 0.9f);
    // The loop draws five bars after the ring. For a width of 192, x starts at 61.6 and step =
    // 26.08, each bar is 18.256 wide, and odd bars start lower (y 17.92 against 12.32).
    float x = h * 1.1f, step = (w - x) / 5.0f;
    for (int i = 0; i < 5; i++) {
        float x0 = x + float(i) * step, x1 = x0 + step * 0.7f;
        float top = h * (i % 2 ? 0.32f : 0.22f);
        Canvas_Fill(c, Shape_RoundRect(x0, top, x1, h * 0.78f, t * 0.5f), 0.85f, 0.9f);
    }
}

// Always returns 1. The checks run in order: logos, then _off and _on (toolbar), then textalign_,
// then the align group, and anything else goes to Tree. new_object uses the FACE greys; for
// example, "editor/new_object_on" draws "new_object" at 0.06.
int Draw(const std::string& name, SKIN_CANVAS* c, SIZE size)
{
    if (Starts(name, "taviklogo/")) return Logo(c, float(size.width), float(size.height)), 1;
    // Every name not starting with "taviklogo/" loses its first seven characters here, whatever
    // they are.
    std::string what = name.substr(std::strlen("editor/"));
    bool onFace = Starts(what, "new_object");
    if (Ends(what, "_off")) return Toolbar(c, what.substr(0, what.size() - 4), onFace ? FACE_OFF : OFF), 1;
    if (Ends(what, "_on")) return Toolbar(c, what.substr(0, what.size() - 3), onFace ? FACE_ON : ON), 1;
    if (Starts(what, "textalign_")) return TextAlign(c, what.substr(std::strlen("textalign_"))), 1;
    if (Starts(what, "align_") || Starts(what, "distribute_") || what == "group" || what == "ungroup")
        return Align(c, what), 1;
    return Tree(c, what), 1;
}

// A folder that already exists counts as success. mkdir makes one level only, so the parent must
// already exist.
int MakeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return 1;
    std::fprintf(stderr, "mkeditorart: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkeditorart FOLDER | --list\n");
        return 2;
    }
    // With --list nothing is created and no folder is made, and the argument is otherwise unused
    // as a path.
    bool list = std::strcmp(argv[1], "--list") == 0;
    std::string root = argv[1];
    if (!list && (!MakeFolder(root) || !MakeFolder(root + "/editor") || !MakeFolder(root + "/taviklogo"))) return 1;
    // Draw always receives the 1x size. The scale reaches only Canvas_Init.
    auto one = [&](const std::string& name) {
        SIZE size = SizeOf(name);
        for (int scale : {1, 2}) {
            std::string file = name + (scale == 2 ? "@2x" : "") + ".png";
            if (list) {
                std::printf("%s %d %d\n", file.c_str(), size.width * scale, size.height * scale);
                continue;
            }
            SKIN_CANVAS canvas;
            Canvas_Init(&canvas, size.width, size.height, scale);
            Draw(name, &canvas, size);
            // The first failed write stops the program with status 1. Files written before it are
            // left in place.
            if (!SkinPng_Write((root + "/" + file).c_str(), &canvas)) return 0;
        }
        return 1;
    };
    // The bitmaps are written before the logos. Either loop stops at the first name that fails.
    for (const char* name : Editor_BitmapNames)
        if (!one(name)) return 1;
    for (const char* name : Editor_LogoNames)
        if (!one(name)) return 1;
    return 0;
}
