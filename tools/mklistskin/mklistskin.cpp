// mklistskin: draws the list, tree and dock skin images at 1x and @2x.
//
//   mklistskin FOLDER   writes FOLDER/api/<name>.png and <name>@2x.png
//   mklistskin --list   prints the files it would write
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "controls/skin_images.h"
#include "tools/mkskin/skin_canvas.h"
#include "tools/mkskin/skin_png.h"

namespace {

constexpr float FAR = 1000.0f;

SKIN_SHAPE Triangle(bool down, float w, float h, float grow)
{
    return down ? Shape_Polygon({{w * 0.15f - grow * 1.7f, h * 0.3f - grow},
                                 {w * 0.85f + grow * 1.7f, h * 0.3f - grow},
                                 {w * 0.5f, h * 0.75f + grow * 1.6f}})
                : Shape_Polygon({{w * 0.3f - grow, h * 0.15f - grow * 1.7f},
                                 {w * 0.75f + grow * 1.6f, h * 0.5f},
                                 {w * 0.3f - grow, h * 0.85f + grow * 1.7f}});
}

// A triangle pointing right (or down) in a box of the canvas's size; light
// for the trees' dark ground unless told.
void Arrow(SKIN_CANVAS* c, bool down, float w, float h, float grey = 0.85f)
{
    Canvas_Fill(c, Triangle(down, w, h, 0.0f), grey, 1.0f);
}

// The combos' and trees' arrows: a combo lies on its parent's ground, light
// in the inspector and the Settings, dark in the MAPPING dock; a tree is
// black in the editor and white in the daemon's picker. The light arrow has a
// black rim, which stands out on a light ground and is lost in black.
void RimmedArrow(SKIN_CANVAS* c, bool down, float w, float h)
{
    Canvas_Fill(c, Triangle(down, w, h, 1.0f), 0.0f, 1.0f);
    Arrow(c, down, w, h);
}

void CheckBox(SKIN_CANVAS* c, bool on)
{
    Canvas_Fill(c, Shape_RoundRect(1.0f, 1.0f, 11.0f, 11.0f, 2.0f), 0.25f, 1.0f);
    Canvas_Fill(c, Shape_RoundRect(2.0f, 2.0f, 10.0f, 10.0f, 1.5f), 0.55f, 1.0f);
    if (on) Canvas_Fill(c, Shape_Stroke({{3.5f, 6.0f}, {5.5f, 8.5f}, {9.0f, 3.5f}}, 1.5f), 0.1f, 1.0f);
}

// A tab's top: a rounded top edge over a flat body, the driver stretching
// the middle column.
void Tab(SKIN_CANVAS* c, float body, float edge)
{
    Canvas_Fill(c, Shape_RoundRect(0.0f, 0.0f, FAR, FAR, 3.0f), edge, 1.0f);
    Canvas_Fill(c, Shape_RoundRect(1.0f, 1.0f, FAR, FAR, 2.0f), body, 1.0f);
}

// The dock draws its visible tab's title in a light green and the others'
// in a dark grey: the visible tab is dark and the bar with the other tabs
// light, so that both read at 4.5:1 at least.
constexpr float TAB_SHOWN = 0.22f;
constexpr float TAB_BAR = 0.8f;
// A large dock writes its titles in black over its own ground.
constexpr float LARGE_GROUND = 0.66f;

int Draw(const char* name, SKIN_CANVAS* c, float w, float h)
{
    if (!std::strcmp(name, SKIN_ARROW_RIGHT)) return RimmedArrow(c, false, w, h), 1;
    if (!std::strcmp(name, SKIN_ARROW_DOWN)) return RimmedArrow(c, true, w, h), 1;
    if (!std::strcmp(name, SKIN_TREECHECK_ON)) return CheckBox(c, true), 1;
    if (!std::strcmp(name, SKIN_TREECHECK_OFF)) return CheckBox(c, false), 1;
    if (!std::strcmp(name, "api/dock_corner")) return Tab(c, TAB_SHOWN, 0.5f), 1;
    if (!std::strcmp(name, "api/dock_corner_off")) return Tab(c, TAB_BAR, 0.6f), 1;
    if (!std::strcmp(name, "api/dock_topcorner")) {
        Canvas_Fill(c, Shape_Rect(0.0f, 0.0f, FAR, FAR), TAB_BAR, 1.0f);
        Canvas_Fill(c, Shape_Rect(0.0f, h - 1.0f, FAR, FAR), 0.5f, 1.0f);
        return 1;
    }
    if (!std::strcmp(name, "api/dock_large_topcorner")) {
        Canvas_Fill(c, Shape_RoundRect(0.0f, 0.0f, FAR, FAR, 4.0f), 0.45f, 1.0f);
        Canvas_Fill(c, Shape_RoundRect(1.0f, 1.0f, FAR, FAR, 3.0f), LARGE_GROUND, 1.0f);
        return 1;
    }
    if (!std::strcmp(name, "api/dock_large_collapse") || !std::strcmp(name, "api/dock_large_uncollapse")) {
        bool collapsed = !std::strcmp(name, "api/dock_large_uncollapse");
        Canvas_Fill(c, Shape_Ring(6.0f, 6.0f, 5.5f, 1.0f), 0.25f, 1.0f);
        Arrow(c, !collapsed, 12.0f, 12.0f, 0.15f);
        return 1;
    }
    if (!std::strcmp(name, "api/grid2x2")) {
        // A checker of 2 x 2 blocks.
        Canvas_Fill(c, Shape_Rect(0.0f, 0.0f, 2.0f, 2.0f), 0.9f, 1.0f);
        Canvas_Fill(c, Shape_Rect(2.0f, 2.0f, 4.0f, 4.0f), 0.9f, 1.0f);
        Canvas_Fill(c, Shape_Rect(2.0f, 0.0f, 4.0f, 2.0f), 0.2f, 1.0f);
        Canvas_Fill(c, Shape_Rect(0.0f, 2.0f, 2.0f, 4.0f), 0.2f, 1.0f);
        return 1;
    }
    return 0;
}

bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mklistskin FOLDER | --list\n");
        return 2;
    }
    bool list = std::strcmp(argv[1], "--list") == 0;
    std::string root = argv[1];
    if (!list && (!MakeFolder(root) || !MakeFolder(root + "/api"))) {
        std::fprintf(stderr, "mklistskin: cannot make %s/api\n", root.c_str());
        return 1;
    }
    for (const CONTROL_SKIN_IMAGE& image : Skin_ListTreeDockImages) {
        for (int scale : {1, 2}) {
            std::string file = std::string(image.name) + (scale == 2 ? "@2x" : "") + ".png";
            if (list) {
                std::printf("%s %d %d\n", file.c_str(), image.width * scale, image.height * scale);
                continue;
            }
            SKIN_CANVAS canvas;
            Canvas_Init(&canvas, image.width, image.height, scale);
            if (!Draw(image.name, &canvas, float(image.width), float(image.height))) {
                std::fprintf(stderr, "mklistskin: no drawing for %s\n", image.name);
                return 1;
            }
            if (!SkinPng_Write((root + "/" + file).c_str(), &canvas)) return 1;
        }
    }
    return 0;
}
