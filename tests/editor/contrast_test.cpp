// What the user reads against what is behind it, computed from the images the
// build drew (<build>/resources) and the colours the controls draw over them:
// every text at least 4.5:1 and every picture of an enabled control (a
// button's, a checkbox's box and tick, a combo's arrow and its items'
// pictures, in the combo and in its drop-down list) at least 3:1 against its
// face (relative-luminance contrast), while a disabled control's picture stays
// well below that, so that it still looks disabled, but shows.
// Pictures and faces are composed as the GL driver does: a tint multiplies
// the picture, channels 0..127 drawn at full range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/dock_skin.h"
#include "controls/skin_images.h"
#include "editor/main_window.h"
#include "editor/tavik/icon_names.h"
#include "editor/tavik/plugin.h"
#include "tests/support/control_skins.h"
#include "tests/support/golden_image.h"
#include "windows/window.h"

namespace {

constexpr double TEXT_MINIMUM = 4.5;
constexpr double PICTURE_MINIMUM = 3.0;
// A disabled picture still shows.
constexpr double DISABLED_SHOWS = 1.25;

struct RGB {
    double r, g, b; // 0..255
};

double Linear(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(RGB c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

double Contrast(RGB a, RGB b)
{
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double Channel(u32 v) { return double(std::min<u32>(v, 127)) / 127.0; }

// A colour word as a flat fill or a text draws it.
RGB Drawn(COLOR c)
{
    return {Channel((c >> 16) & 0xFF) * 255.0, Channel((c >> 8) & 0xFF) * 255.0, Channel(c & 0xFF) * 255.0};
}

// A tint as a picture is multiplied with (0: the picture as it is).
struct TINT {
    double r, g, b, a;
};

TINT TintOf(COLOR color)
{
    u32 w = (color & 0xFFFFFF) | (((color >> 24) & 0x3F) << 26);
    if (w == 0)
        w = 0x80808080u;
    else if (!(w >> 24) && !(color >> 30))
        w |= 0x80000000u;
    return {Channel((w >> 16) & 0xFF), Channel((w >> 8) & 0xFF), Channel(w & 0xFF), Channel(w >> 24)};
}

struct IMAGE {
    std::string name;
    std::vector<u8> rgba;
    int width = 0, height = 0, scale = 1;
};

// "Toolkit/api/dock_corner" at 1x or 2x.
IMAGE Load(const std::string& name, int scale)
{
    IMAGE image;
    image.name = name + (scale == 2 ? "@2x" : "");
    image.scale = scale;
    std::string path = std::string(TAVIK_BUILD_RESOURCES) + "/" + image.name + ".png";
    EXPECT_TRUE(ReadPng(path, &image.rgba, &image.width, &image.height)) << path;
    return image;
}

// The pixel (in pixels) tinted and laid over the ground.
RGB Over(const IMAGE& image, int x, int y, TINT tint, RGB ground)
{
    const u8* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    double a = p[3] / 255.0 * tint.a;
    return {p[0] * tint.r * a + ground.r * (1 - a), p[1] * tint.g * a + ground.g * (1 - a),
            p[2] * tint.b * a + ground.b * (1 - a)};
}

// The least contrast of the text against the image's pixels inside the box
// (logical units) behind the text, the image tinted over the ground.
struct BOX {
    int x0, y0, x1, y1;
};

double TextContrast(RGB text, const IMAGE& image, BOX box, TINT tint, RGB ground)
{
    double least = 1e9;
    for (int y = box.y0 * image.scale; y < box.y1 * image.scale; y++)
        for (int x = box.x0 * image.scale; x < box.x1 * image.scale; x++)
            least = std::min(least, Contrast(text, Over(image, x, y, tint, ground)));
    return least;
}

// The least contrast of the picture's solid pixels against the face, the
// most of any of its pixels, and the most that a tenth of its solid pixels
// reach (a picture of two colours meant for a light and a dark ground).
struct SPREAD {
    double least = 1e9, most = 1.0, tenth = 1.0;
};

SPREAD PictureContrast(const IMAGE& image, TINT tint, RGB face)
{
    SPREAD s;
    std::vector<double> solid;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            double c = Contrast(Over(image, x, y, tint, face), face);
            s.most = std::max(s.most, c);
            if (image.rgba[(size_t(y) * image.width + x) * 4 + 3] == 255) solid.push_back(c);
        }
    if (!solid.empty()) {
        std::sort(solid.begin(), solid.end(), std::greater<>());
        s.least = solid.back();
        s.tenth = solid[solid.size() / 10];
    }
    return s;
}

WINDOW* NewControl(const char* className)
{
    TestControls_Register();
    return Window_Create(className, "", nullptr, 0, {}, Window_MakeLayout(0, 0, 80, 24, 0));
}

// What the controls take as their text colour: a frame's title and a
// button's caption are the window's style colour.
COLOR StyleColourOf(const char* className)
{
    WINDOW* w = NewControl(className);
    EXPECT_TRUE(w) << className;
    COLOR c = w ? COLOR(Window_GetStyle(w)) : 0;
    if (w) Window_Destroy(w);
    return c;
}

} // namespace

TEST(Contrast, EveryTextOverADrawnImageReadsAtFourAndAHalfToOne)
{
    const COLOR title = StyleColourOf("FRAME");
    const COLOR caption = StyleColourOf("BUTTON");
    struct CASE {
        const char* what;
        COLOR text;
        const char* image;
        BOX box; // behind the text, in the image's logical units
        COLOR tint;
    } cases[] = {
        // The tab bars of the editor's docks and of its Settings window.
        {"a dock's visible tab", DOCK_TITLE_SHOWN, "Toolkit/api/dock_corner", {19, 4, 20, 16}, 0},
        {"a dock's other tabs", DOCK_TITLE_HIDDEN, "Toolkit/api/dock_corner_off", {7, 4, 8, 16}, 0},
        // A hidden first tab shows the bar behind most of its title.
        {"a dock's hidden first tab", DOCK_TITLE_HIDDEN, "Toolkit/api/dock_topcorner", {7, 4, 8, 16}, 0},
        // The main window's dock: the tabs but the visible one of several.
        {"a large dock's tabs", DOCK_LARGE_TITLE, "Toolkit/api/dock_large_topcorner", {7, 2, 8, 8}, 0},
        // Windows and dialogs of the editor and the daemon.
        {"an active title bar", title, "Toolkit/api/frame_titlecorner", {7, 2, 8, 8}, 0x808080},
        {"an inactive title bar", title, "Toolkit/api/frame_titlecorner_off", {7, 2, 8, 8}, 0x808080},
        {"a skinned button at rest", caption, "Toolkit/api/button_top", {7, 2, 8, 8}, 0},
        {"a skinned button under the pointer", caption, "Toolkit/api/button_top", {7, 2, 8, 8}, BUTTON_HOVER_TINT},
    };
    const RGB ground = Drawn(EDITOR_GROUND);
    for (const CASE& c : cases)
        for (int scale : {1, 2}) {
            IMAGE image = Load(c.image, scale);
            if (image.rgba.empty()) continue;
            double ratio = TextContrast(Drawn(c.text), image, c.box, TintOf(c.tint), ground);
            EXPECT_GE(ratio, TEXT_MINIMUM) << c.what << " (" << image.name << "): " << ratio << ":1";
        }
    // The visible tab of a large dock's group is a plain fill.
    double ratio = Contrast(Drawn(DOCK_LARGE_TITLE), Drawn(DOCK_LARGE_SHOWN_FILL));
    EXPECT_GE(ratio, TEXT_MINIMUM) << "a large dock's visible tab: " << ratio << ":1";
}

TEST(Contrast, EveryEnabledButtonsPictureStandsOutOfItsFaceAndADisabledOneDoesNot)
{
    struct CASE {
        std::string what, off, on;
        RGB face;
        COLOR rest, hover; // the tints
        bool disables = true;
        COLOR disabled = 0; // the tint a disabled one is faded from; 0: the one at rest
    };
    std::vector<CASE> cases;
    const RGB ground = Drawn(EDITOR_GROUND), face = Drawn(BUTTON_FACE);
    // The editor's toolbar, on the main window's ground.
    for (const EDITOR_TOOL& t : Editor_Tools)
        cases.push_back(
            {"toolbar", std::string("Editor/") + t.off, std::string("Editor/") + t.on, ground, 0, BUTTON_HOVER_TINT});
    // The plug-in's toolbar buttons, plain and while connected or in synchro.
    for (const char* name : {"connect", "disconnect", "sync", "midi_map"}) {
        std::string base = std::string("Bitmaps/tavikplugin/") + name;
        cases.push_back({"toolbar", base + "_off", base + "_on", ground, 0, BUTTON_HOVER_TINT});
        if (std::string(name) != "midi_map")
            cases.push_back({"live toolbar", base + "_off", base + "_on", ground, TAVIK_LIVE_TINT, TAVIK_LIVE_TINT});
    }
    // The project panel's buttons: filled faces, pictures as they are.
    cases.push_back({"project panel", "Editor/editor/new_object_off", "Editor/editor/new_object_on", face, 0, 0});
    for (const char* name : {"new_int", "new_expr", "new_midi", "new_reso", "new_script"}) {
        std::string base = std::string("Bitmaps/tavikplugin/") + name;
        cases.push_back({"project panel", base + "_off", base + "_on", face, 0, 0});
    }
    // A large dock's collapse arrow, on the dock's own ground.
    IMAGE large = Load("Toolkit/api/dock_large_topcorner", 1);
    if (!large.rgba.empty()) {
        RGB behind = Over(large, large.width - 1, large.height - 1, TintOf(0), ground);
        for (const char* name : {"Toolkit/api/dock_large_collapse", "Toolkit/api/dock_large_uncollapse"})
            cases.push_back({"large dock", name, name, behind, 0, 0, false});
    }
    // The inspector's alignment, same-size, distribution and group buttons
    // and a Menu's item buttons, on the light face of a button; pressed they
    // are green, disabled faded from grey.
    for (const char* name : {"align_left", "align_right", "align_top", "align_bottom", "align_width", "align_height",
                             "distribute_horizontal", "distribute_vertical", "group", "ungroup"}) {
        std::string image = std::string("Editor/editor/") + name;
        cases.push_back({"inspector", image, image, face, 0, BUTTON_HOVER_TINT, true, 0x606060});
        cases.push_back({"inspector pressed", image, image, face, 0, 0x5000, true, 0x606060});
    }
    for (const char* name : {"minimize", "maximize", "up", "down"}) {
        std::string image = std::string("Bitmaps/tavikplugin/icon_button_") + name;
        cases.push_back({"Menu page", image, image, face, 0, BUTTON_HOVER_TINT});
    }
    for (const CASE& c : cases)
        for (int scale : {1, 2}) {
            IMAGE off = Load(c.off, scale), on = Load(c.on, scale);
            if (off.rgba.empty() || on.rgba.empty()) continue;
            SPREAD rest = PictureContrast(off, TintOf(c.rest), c.face);
            SPREAD hover = PictureContrast(on, TintOf(c.hover), c.face);
            SPREAD disabled = PictureContrast(off, TintOf(Button_FadedTint(c.disabled ? c.disabled : c.rest)), c.face);
            EXPECT_GE(rest.least, PICTURE_MINIMUM) << c.what << " " << off.name << " at rest: " << rest.least << ":1";
            EXPECT_GE(hover.least, PICTURE_MINIMUM)
                << c.what << " " << on.name << " under the pointer: " << hover.least << ":1";
            if (c.disables) {
                EXPECT_LT(disabled.most, PICTURE_MINIMUM)
                    << c.what << " " << off.name << " disabled: " << disabled.most << ":1";
                EXPECT_GE(disabled.most, DISABLED_SHOWS)
                    << c.what << " " << off.name << " disabled shows nothing: " << disabled.most << ":1";
            }
        }
}

// A checkbox's box and ticks on its own light face, drawn through a grey
// tint; the pictures of a Container's lock box too.
TEST(Contrast, EveryCheckboxPictureStandsOutOfItsFace)
{
    const RGB face = Drawn(0x515151);
    std::vector<std::string> names;
    for (const CONTROL_SKIN_IMAGE& image : Skin_CheckboxImages) names.push_back(std::string("Toolkit/") + image.name);
    names.push_back("Bitmaps/tavikplugin/locked");
    names.push_back("Bitmaps/tavikplugin/unlock");
    for (const std::string& name : names)
        for (int scale : {1, 2}) {
            IMAGE image = Load(name, scale);
            if (image.rgba.empty()) continue;
            SPREAD enabled = PictureContrast(image, TintOf(0x808080), face);
            SPREAD disabled = PictureContrast(image, TintOf(Button_FadedTint(0x808080)), face);
            EXPECT_GE(enabled.least, PICTURE_MINIMUM) << image.name << ": " << enabled.least << ":1";
            EXPECT_LT(disabled.most, PICTURE_MINIMUM) << image.name << " disabled: " << disabled.most << ":1";
            EXPECT_GE(disabled.most, DISABLED_SHOWS) << image.name << " disabled shows nothing";
        }
}

// A combo's arrow lies on its parent's ground: the light one of the
// inspector and the Settings, the dark frame skin of the MAPPING dock; a
// tree's are on black or white. A colour of each stands out on every one of
// them, and a disabled combo's fades.
// The decorations of a CustomButton stand out in the combo and in its list,
// on a plain row and on the chosen one.
TEST(Contrast, EveryComboPictureStandsOutOnEachGround)
{
    IMAGE skin = Load("Toolkit/api/frame_topborder", 1);
    ASSERT_FALSE(skin.rgba.empty());
    const RGB light = Drawn(0x515151), dark = Over(skin, skin.width - 1, skin.height - 1, TintOf(0), light),
              black = {0, 0, 0}, white = {255, 255, 255};
    for (const char* name : {SKIN_ARROW_DOWN, SKIN_ARROW_RIGHT})
        for (int scale : {1, 2}) {
            IMAGE arrow = Load(std::string("Toolkit/") + name, scale);
            if (arrow.rgba.empty()) continue;
            for (RGB ground : {light, dark, black, white}) {
                SPREAD enabled = PictureContrast(arrow, TintOf(0), ground);
                SPREAD disabled = PictureContrast(arrow, TintOf(Button_FadedTint(0)), ground);
                EXPECT_GE(enabled.tenth, PICTURE_MINIMUM)
                    << arrow.name << " on " << ground.r << ": " << enabled.tenth << ":1";
                if (ground.r != light.r) continue; // disabled combos stand on the light ground
                EXPECT_LT(disabled.most, PICTURE_MINIMUM) << arrow.name << " disabled: " << disabled.most << ":1";
                EXPECT_GE(disabled.most, DISABLED_SHOWS) << arrow.name << " disabled shows nothing";
            }
        }
    const RGB list = Drawn(0x808080), chosen = Drawn(0x606060);
    int decorations = 0;
    for (const char* name : TavikPlugin_IconNames) {
        if (std::string(name).rfind("tavikplugin/icon_", 0) != 0) continue;
        decorations++;
        for (int scale : {1, 2}) {
            IMAGE icon = Load(std::string("Bitmaps/") + name, scale);
            if (icon.rgba.empty()) continue;
            for (RGB ground : {light, list, chosen}) {
                double ratio = PictureContrast(icon, TintOf(0), ground).least;
                EXPECT_GE(ratio, PICTURE_MINIMUM) << icon.name << " on " << ground.r << ": " << ratio << ":1";
            }
        }
    }
    EXPECT_GE(decorations, 30);
}
