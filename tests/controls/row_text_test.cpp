// The text colour of rows on a light ground: a caption colour meant for a dark
// ground must not make enabled rows look disabled, and a dimmed part of a row
// must still be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "controls/row_text.h"

TEST(RowTextTest, LightColoursGiveWayToBlackOnLightRows)
{
    const struct {
        COLOR text, ground, drawn;
    } rows[] = {
        {0x707070, 0x808080, 0},        // the toolbar's caption on the drop-down: black
        {0x707070, 0x606060, 0},        // the same on the highlighted row
        {0x000000, 0x808080, 0},        // black stays
        {0x282828, 0x808080, 0x282828}, // a dark row colour stays
        {0x282828, 0x707070, 0x282828}, // on the list's darker rows too
        {0x800000, 0x808080, 0x800000}, // a red error text stays
        {0x606060, 0x808080, 0},        // mid grey is what disabled looks like
    };
    for (const auto& r : rows) EXPECT_EQ(RowText_Readable(r.text, r.ground), r.drawn) << std::hex << r.text;
}

namespace {

// Relative luminance of a colour word (channels 0..127, more is full).
double Luminance(COLOR c)
{
    auto linear = [](u32 v) {
        double x = double(std::min<u32>(v & 0xFF, 127)) / 127.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c >> 16) + 0.7152 * linear(c >> 8) + 0.0722 * linear(c);
}

double Contrast(COLOR a, COLOR b)
{
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// A dimmed part reads clearly dimmer than the row's text and keeps 4.5:1 on
// every ground a row or item is drawn on; text with no room to spare stays.
TEST(RowTextTest, DimmedPartsStayReadableOnEveryGround)
{
    const struct {
        COLOR text, ground;
    } rows[] = {
        {0x000000, 0x808080}, // a list's light row
        {0x000000, 0x707070}, // its darker row
        {0x000000, 0x395580}, // its selected row
        {0x00000E, 0x808080}, // a tree item (the daemon's style as its colour) on the tree
        {0x00000E, 0x606060}, // on the tree's selection
        {0x808080, 0x202020}, // light text on a dark ground
    };
    for (const auto& r : rows) {
        COLOR dimmed = RowText_Dimmed(r.text, r.ground);
        EXPECT_GE(Contrast(dimmed, r.ground), 4.5) << std::hex << r.text << " on " << r.ground;
        EXPECT_LE(Contrast(dimmed, r.ground), 0.8 * Contrast(r.text, r.ground))
            << std::hex << r.text << " on " << r.ground;
    }
    // Grey on grey has no room: the text stays as it is.
    EXPECT_EQ(RowText_Dimmed(0x303030, 0x606060), COLOR(0x303030));
}
